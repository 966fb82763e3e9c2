/*
 * Fills the top area of the main menu for Computers with a shelf of two sections: what is playing
 * now, and recent items of one shared library. _reloadLanshareItems picks the library, connects to
 * it if needed and submits two queries; when both have ended, _lanshareQueryComplete merges them
 * into _lanshareItems, reloads the shelf and lets _validateTopShelf choose between shelf, logo,
 * sharing panel and error. Notifications about servers, clients, accounts, network and wake lead
 * back into these same steps. The remembered library and media kind are the shared state that
 * decides what is queried and how many columns show.
 */
#include "apps/computers/COMPUTERSTopShelfController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/KRXLanshareEnablingInterface.h"
#include "apps/computers/COMPUTERSAppliance.h"
#include "apps/computers/ComputersBrowsersInterface.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXNowPlayingProvider.h"
#include "music/MUSICDataClientTopShelfHelper.h"
#include "platform/base/Date.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryCompoundFilter.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXMainMenuControlFactory.h"
#include "ui/lists/GXMediaShelfView.h"

#include <algorithm>
#include <map>

namespace {

// Used both to ask a server for its client and, as a bit mask, to test a client's type in
// _dataClientStatusChanged.
constexpr uint32_t kLibraryClientType = kKRXDataClientTypeSharedLibrary;
// Media libraries and photo applications.
constexpr uint32_t kShelfServerTypes = kKRXDataServerTypeLibrary | kKRXDataServerTypePhotoApp;
// The limit is for each query, so the two together can bring up to 200 candidates, which are then
// merged and cut to kMostShownItems.
constexpr uint64_t kQueriedItems = 100;
constexpr double kRefreshDelay = 5;
constexpr int32_t kQueryPriority = 1;
// The most of each kind of rental when both kinds would fill the shelf.
constexpr size_t kRentalMoviesShare = 13;
constexpr size_t kRentalShowsShare = 12;
// Six columns serve movies and rentals that include a movie; four serve the other kinds, rentals
// made up of shows alone, and a lone playing item without library items.
constexpr int32_t kWideColumns = 6;
constexpr int32_t kNarrowColumns = 4;

// Never destroyed: a shelf torn down at exit would reach the drawing layer's per-thread state after
// it is gone.
pf::Ref<COMPUTERSTopShelfController>& sharedSlot() {
    // Starts as a slot with a null reference, which initWithAppliance takes as the sign that no
    // controller has been made yet.
    static auto* shared = new pf::Ref<COMPUTERSTopShelfController>();
    return *shared;
}

// Null when the item has no media type or the value is of another class, so callers must allow for
// an empty result.
pf::Ref<KRXDataType> mediaTypeOf(const KRXDataItem& item) {
    return item.valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
}

// A null query gives an empty list, and results that are not data items are skipped, so callers
// can use the elements without checking them.
std::vector<pf::Ref<KRXDataItem>> itemsOf(const KRXDataQuery* query) {
    std::vector<pf::Ref<KRXDataItem>> items;
    if (!query) return items;
    for (const pf::Value& result : query->results().arrayValue())
        if (auto item = result.objectValueAs<KRXDataItem>()) items.push_back(item);
    return items;
}

// Failure counts as an end too, so one failed query does not keep the results of the other from
// being shown. A null query is not final, which stops _lanshareQueryComplete once the slots have
// been emptied.
bool isFinal(const KRXDataQuery* query) {
    return query && (query->status() == kKRXDataQueryStatusFinished || query->status() == kKRXDataQueryStatusFailed);
}

// Newest first by the date added, else the date played; undated items last, in their order.
double dateOf(const KRXDataItem& item) {
    // The order of the properties decides: an item that carries a date added is ranked by it even
    // if it was played later, and the date played counts only when there is no date added.
    for (const char* property : {kKRXDataPropertyDateAdded, kKRXDataPropertyDatePlayed}) {
        pf::Value date = item.valueForProperty(property);
        if (date.isDate()) return date.dateValue().timeIntervalSinceReferenceDate();
        if (date.isNumber()) return date.doubleValue();
    }
    // Lower than any real date, so undated items sink to the end of the descending sort. They all
    // get this same value, and the stable sort then leaves them in the order they came.
    return -1e300;
}

// Without a manager the state is 1, for which _validateTopShelf shows the text that sharing is not
// turned on.
int32_t sharingState() {
    auto* lanshare = KRXLNSManagerInterface::shared();
    return lanshare ? lanshare->sharingState() : 1;
}

std::vector<pf::Ref<KRXDataServer>> shelfLibraries() {
    auto* lanshare = KRXLNSManagerInterface::shared();
    return lanshare ? lanshare->lansharesOfTypes(kShelfServerTypes) : std::vector<pf::Ref<KRXDataServer>>{};
}

// A client that is still connecting counts, so a reload in that time does not ask for a second
// connection. A null client gives false.
bool isConnectedOrConnecting(const KRXDataClient* client) {
    return client && (client->status() == kKRXDataClientStatusConnecting ||
                      client->status() == kKRXDataClientStatusConnected);
}

}  // namespace

// The completions of the shelf's queries reach it through this, weakly.
class COMPUTERSTopShelfController::QueryContext final : public pf::Object {
public:
    // The controller owns the context strongly and the context points back weakly, so the two do
    // not keep each other alive.
    explicit QueryContext(COMPUTERSTopShelfController* controller) : controller(controller) {}
    pf::Weak<COMPUTERSTopShelfController> controller;
};

// The sharing panel.

pf::Rect COMPUTERSTopShelfSharingView::imageFrame() const {
    // Rounded only after scaling, since scaling to the screen can turn whole numbers into
    // fractions.
    return GXScaleRectToScreen(pf::Rect(298, -18, 219, 282)).integral();
}

// Making the one controller.

pf::Ref<COMPUTERSTopShelfController> COMPUTERSTopShelfController::singleton() { return sharedSlot(); }

// Replaces the shared controller, or empties the slot when given null; after that the next
// initWithAppliance makes a new one.
void COMPUTERSTopShelfController::setSingleton(pf::Ref<COMPUTERSTopShelfController> controller) {
    sharedSlot() = std::move(controller);
}

// Makes the controller on the first call only. Later calls return the existing one, and the
// appliance they pass is not used.
pf::Ref<COMPUTERSTopShelfController> COMPUTERSTopShelfController::initWithAppliance(pf::IRef<GXAppliance> appliance) {
    if (!sharedSlot()) {
        // Shared before the first reload, which may already ask for it.
        sharedSlot() = pf::make<COMPUTERSTopShelfController>(std::move(appliance));
        // Run here and not in the constructor, so that singleton() already returns the controller
        // while the first reload is under way.
        sharedSlot()->_reloadLanshareItems();
    }
    return sharedSlot();
}

// Sets up the sources and registers for notifications, but loads nothing itself; initWithAppliance
// starts the first load. Most observers are registered with a null object and so hear every
// sender, which is why the server, client and account handlers check who sent the notification
// before acting.
COMPUTERSTopShelfController::COMPUTERSTopShelfController(pf::IRef<GXAppliance> appliance)
    : _appliance(std::move(appliance)), _lastAccessedMediaType(kKRXDataTypeSong),
      _queryContext(pf::make<QueryContext>(this)) {
    auto center = pf::NotificationCenter::defaultCenter();
    // Must exist before the loop below, which registers for the changes of this one provider and
    // not of others.
    _nowPlayingProvider = GXNowPlayingProvider::providerForTypes(
        {GXMediaType::song(), GXMediaType::musicVideo(), GXMediaType::audioBook(), GXMediaType::melvira(),
         GXMediaType::radioStation(), GXMediaType::podcast(), GXMediaType::streamingPodcast()});
    for (const char* name : {GXProviderDataSetChangedNotification, GXProviderItemsModifiedNotification})
        center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_nowPlayingProviderUpdated, name,
                                              _nowPlayingProvider.get());
    _lanshareFactory = pf::IRef<GXControlFactory>(GXMainMenuControlFactory::factory());
    center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_lanshareServersChanged,
                                          kKRXDataServersChangedNotification, nullptr);
    center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_dataServerStatusChanged,
                                          kKRXDataServerStatusDidChangeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_dataClientStatusChanged,
                                          kKRXDataClientStatusDidChangeNotification, nullptr);
    for (const char* name : {GXPreferredEstablished, GXPreferredAccountRemoved})
        center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_preferredAccountStateChanged, name,
                                              nullptr);
    for (const char* name : {LNSAccountsChangedNotification, kKRXPhysicalNetworkStateChanged, GXLanguageChanged})
        center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_validateTopShelfOn, name, nullptr);
    center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_willWakeFromSleep,
                                          kKRXPowerManagerDeviceWillWakeNotification, nullptr);
    center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_handleWindowMaxBoundsChanged,
                                          kGXWindowMaxBoundsChanged, nullptr);
}

// Stops what could still call back: observers first, then the queries in progress, the delay timer
// and the registered background task.
COMPUTERSTopShelfController::~COMPUTERSTopShelfController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    for (pf::Ref<KRXDataQuery>* query : {&_lanshareDateAddedQuery, &_lanshareDatePlayedQuery, &_lanshareSongsToAlbumQuery})
        if (*query) (*query)->cancelProcessing();
    if (_lanshareRefreshDelayTimer) _lanshareRefreshDelayTimer->invalidate();
    _cancelLanshareRefreshTask();
}

// Built on first request. Until then _reloadShelf and _validateTopShelf do nothing, while queries
// still run and fill _lanshareItems, so a view made late can show its items at once.
GXTopShelfView* COMPUTERSTopShelfController::mainMenuShelfView() {
    if (!_topShelf) {
        _topShelf = pf::make<GXTopShelfView>();
        _topShelf->shelf()->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(this));
        _topShelf->shelf()->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(this));
        // Set before _validateTopShelf runs, because validation writes its title and description
        // into this panel.
        _topShelf->setCustomLogoControl(pf::make<COMPUTERSTopShelfSharingView>());
        _validateTopShelf();
    }
    return _topShelf.get();
}

// The library and the kind shown.

void COMPUTERSTopShelfController::setLastAccessedMediaTypeFromDataServer(const pf::Ref<KRXDataType>& type,
                                                                        const pf::Ref<KRXDataServer>& server) {
    // A null type means that the caller does not care: the same library keeps its current kind,
    // while another library starts with songs. For example, null with the current library showing
    // movies stays on movies.
    pf::Ref<KRXDataType> kind = type;
    if (!kind) kind = server == _lastAccessedDataServer ? _lastAccessedMediaType : kKRXDataTypeSong;
    // The reload that follows checks this library against the current list and replaces it with
    // the first one listed if it is not there.
    _setLastAccessedMediaTypeFromDataServer(kind, server);
    _reloadLanshareItems();
}

// Only remembers the choice and loads nothing, so _reloadLanshareItems can call it without
// starting itself again.
void COMPUTERSTopShelfController::_setLastAccessedMediaTypeFromDataServer(const pf::Ref<KRXDataType>& type,
                                                                         const pf::Ref<KRXDataServer>& server) {
    if (type == _lastAccessedMediaType && server == _lastAccessedDataServer) return;
    _lastAccessedMediaType = type;
    _lastAccessedDataServer = server;
}

// Falls back to songs, so that callers never have to deal with a null kind.
pf::Ref<KRXDataType> COMPUTERSTopShelfController::lastAccessedMediaType() const {
    return _lastAccessedMediaType ? _lastAccessedMediaType : kKRXDataTypeSong;
}

// Drops a refresh that is still waiting, as the reload made here already does its work.
void COMPUTERSTopShelfController::requeryLanshare() {
    _cancelLanshareRefreshTask();
    _reloadLanshareItems();
}

void COMPUTERSTopShelfController::_reloadShelf() {
    if (_topShelf) _topShelf->shelf()->reloadData();
}

// The central step, called again whenever something about the library changes. It settles which
// library to show, makes sure that its client is connected, follows that client's updates and
// submits both queries. It can return early at each stage and relies on a later notification to be
// called again.
void COMPUTERSTopShelfController::_reloadLanshareItems() {
    std::vector<pf::Ref<KRXDataServer>> libraries = shelfLibraries();
    pf::Ref<KRXDataServer> server = _lastAccessedDataServer;
    // The remembered library is kept only while it is still among the listed ones; otherwise the
    // first of the list takes over, or none if the list is empty.
    bool listed = server && std::find(libraries.begin(), libraries.end(), server) != libraries.end();
    if (!listed) {
        server = libraries.empty() ? nullptr : libraries.front();
        // A new library (or none): nothing of the old one stays, not even its updates.
        if (_observedClient) {
            pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
                this, kKRXDataClientDataUpdateNotification, _observedClient.get());
            _observedClient = nullptr;
        }
        // Cleared at once, before any answer from the new library, so the shelf does not offer
        // items of a library that is no longer chosen.
        _lanshareItems.clear();
        _lanshareTitle.clear();
        _cancelLanshareRefreshTask();
        _reloadShelf();
        _validateTopShelf();
    }
    // Stores the library settled on above. The kind is kept, so a switch of library made here does
    // not reset it to songs.
    _setLastAccessedMediaTypeFromDataServer(lastAccessedMediaType(), server);
    if (!server || server->serverStatus() == kKRXDataServerStatusGone) return;

    pf::Ref<KRXDataClient> client = server->dataClientOfType(kLibraryClientType);
    if (!isConnectedOrConnecting(client.get())) {
        // Its client's status change brings the items.
        if (auto* lanshare = KRXLNSManagerInterface::shared()) lanshare->connectToServer(server.get());
        // No query is submitted without a connection. When the client reports that it is
        // connected, _dataClientStatusChanged calls this method again and it gets past this point.
        return;
    }
    // Registers only when the client has changed. Without this test each reload would add one more
    // observer for the same client, and a single update would be reported several times.
    if (_observedClient != client) {
        auto center = pf::NotificationCenter::defaultCenter();
        if (_observedClient)
            center->removeObserverNameObject(this, kKRXDataClientDataUpdateNotification, _observedClient.get());
        _observedClient = client;
        center->addObserverSelectorNameObject(this, &COMPUTERSTopShelfController::_dataClientDataUpdated,
                                              kKRXDataClientDataUpdateNotification, client.get());
    }
    // Kept as a copy for the title of the library section, which the shelf asks for later, when
    // the client is no longer at hand.
    _lanshareTitle = client->name();
    _queryResultsParsed = false;

    // Rentals use the same two slots in another way: the first query brings movie rentals and the
    // second show rentals, both ordered by date added. For other kinds both queries ask for the
    // same kind, once by date added and once by date played.
    const bool rentals = lastAccessedMediaType() == kKRXDataTypeRentals;
    pf::Ref<KRXDataQuery> added = newBaseQuery(rentals ? kKRXDataTypeMovieRental : lastAccessedMediaType());
    pf::Ref<KRXDataQuery> played = newBaseQuery(rentals ? kKRXDataTypeTVShowRental : lastAccessedMediaType());
    if (!rentals) {
        added->addProperty(kKRXDataPropertyDateAdded);
        played->addProperty(kKRXDataPropertyDatePlayed);
    }
    added->setGroupingProperty(kKRXDataPropertyDateAdded);
    played->setGroupingProperty(rentals ? kKRXDataPropertyDateAdded : kKRXDataPropertyDatePlayed);
    // The first 100 are the newest: the shelf shows what is recent.
    added->setGroupingDirection(kKRXDataQueryGroupingDescending);
    played->setGroupingDirection(kKRXDataQueryGroupingDescending);
    // Each call replaces the query that was in its slot, so after two quick reloads only the later
    // pair is still accepted.
    _submit(_lanshareDateAddedQuery, added, *client);
    _submit(_lanshareDatePlayedQuery, played, *client);
}

// Builds the part common to both shelf queries: the properties, the filter by kind and the range.
// The caller adds the grouping, which decides which items fall within the range. A null type is
// treated as songs.
pf::Ref<KRXDataQuery> COMPUTERSTopShelfController::newBaseQuery(const pf::Ref<KRXDataType>& type) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->setProperties(MUSICDataClientTopShelfHelper::shelfItemProperties());
    pf::Ref<KRXDataType> kind = type ? type : kKRXDataTypeSong;
    if (kind == kKRXDataTypeSong) {
        // Songs and music videos, no audiobooks.
        query->addDataQueryFilter(pf::make<KRXDataQueryCompoundFilter>(
            std::vector<pf::Ref<KRXDataQueryFilter>>{
                KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual,
                                                              pf::Value(kKRXDataTypeSong)),
                KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, kKRXDataQueryFilterOpEqual,
                                                              pf::Value(kKRXDataTypeMusicVideo))},
            kKRXDataQueryCompoundFilterOpAny));
    } else {
        // Movies, TV shows and the two kinds of rental are matched by equality; the remaining
        // kinds, such as podcasts, go through the media type operator instead.
        bool exact = kind == kKRXDataTypeMovie || kind == kKRXDataTypeMovieRental || kind == kKRXDataTypeTVShow ||
                     kind == kKRXDataTypeTVShowRental;
        query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(
            kKRXDataPropertyMediaType, exact ? kKRXDataQueryFilterOpEqual : kKRXDataQueryFilterOpMediaType,
            pf::Value(kind)));
    }
    // Starts at item 0 and takes 100, so with the descending order set by the caller the oldest
    // items are the ones left out.
    query->setRange(KRXDataQueryMakeRange(0, kQueriedItems));
    return query;
}

// Puts a query into its slot and sends it. The slot marks the query as the current one, since
// _queryCompleted compares against it and ignores others.
void COMPUTERSTopShelfController::_submit(pf::Ref<KRXDataQuery>& slot, pf::Ref<KRXDataQuery> query,
                                          KRXDataClient& client) {
    // The earlier query of this slot is cancelled first, as its answer would no longer be wanted.
    if (slot) slot->cancelProcessing();
    // Filled before the query is submitted, so a completion finds its query in the slot however
    // early it comes.
    slot = std::move(query);
    // The completion gets the context as a bare pointer. Attaching a reference to the query lets
    // the context live as long as the query, even if the controller goes first.
    slot->setObjectForKey(pf::Value(pf::Ref<pf::Object>(_queryContext)), "COMPUTERSTopShelfContext");
    slot->setCompletionFnContext(&COMPUTERSTopShelfController::_queryCompleted, _queryContext.get());
    client.submitDataQueryPriorityWithCompletionQueueCompletionHandler(slot, kQueryPriority, nullptr, nullptr);
}

// Static, as it is passed as a plain function; the controller comes from the context and may be
// gone by now. A query that matches none of the three slots has been replaced and its results are
// dropped.
void COMPUTERSTopShelfController::_queryCompleted(KRXDataQuery* query, void* context) {
    pf::Ref<COMPUTERSTopShelfController> controller = static_cast<QueryContext*>(context)->controller.strongRef();
    if (!controller) return;
    if (query == controller->_lanshareSongsToAlbumQuery.get()) return controller->_songsToAlbumsQueryComplete();
    if (query == controller->_lanshareDateAddedQuery.get() || query == controller->_lanshareDatePlayedQuery.get())
        controller->_lanshareQueryComplete();
}

// Puts movies before shows and keeps the total within kMostShownItems. If everything fits, nothing
// is cut; if both kinds exceed their shares, 13 movies and 12 shows remain; if only one does, the
// other is shown whole and the larger kind gets the places left. So 5 movies with too many shows
// keep all 5, and shows get kMostShownItems minus 5.
std::vector<pf::Ref<KRXDataItem>> COMPUTERSTopShelfController::rentalsToShow(
    const std::vector<pf::Ref<KRXDataItem>>& movieRentals, const std::vector<pf::Ref<KRXDataItem>>& showRentals) {
    size_t movies = movieRentals.size(), shows = showRentals.size();
    if (movies + shows > kMostShownItems) {
        if (movies > kRentalMoviesShare && shows > kRentalShowsShare) {
            movies = kRentalMoviesShare;
            shows = kRentalShowsShare;
        } else if (movies > kRentalMoviesShare) {
            // The total was over the limit, so this is less than the number of movies there are,
            // and the iterator range below stays within the list.
            movies = kMostShownItems - shows;
        } else {
            shows = kMostShownItems - movies;
        }
    }
    std::vector<pf::Ref<KRXDataItem>> shown(movieRentals.begin(), movieRentals.begin() + ptrdiff_t(movies));
    shown.insert(shown.end(), showRentals.begin(), showRentals.begin() + ptrdiff_t(shows));
    return shown;
}

// Called when either query ends, and goes on only once both have. The first call returns at the
// test below and the second does the work.
void COMPUTERSTopShelfController::_lanshareQueryComplete() {
    if (!isFinal(_lanshareDateAddedQuery.get()) || !isFinal(_lanshareDatePlayedQuery.get())) return;
    _queryResultsParsed = true;
    _lanshareItems.clear();
    std::vector<pf::Ref<KRXDataItem>> added = itemsOf(_lanshareDateAddedQuery.get());
    std::vector<pf::Ref<KRXDataItem>> played = itemsOf(_lanshareDatePlayedQuery.get());
    // The results have been copied out, so the slots are emptied; a further completion of either
    // query no longer matches a slot.
    _lanshareDateAddedQuery = nullptr;
    _lanshareDatePlayedQuery = nullptr;

    pf::Ref<KRXDataType> kind = lastAccessedMediaType();
    std::vector<pf::Ref<KRXDataItem>> list;
    if (kind == kKRXDataTypeRentals) {
        list = rentalsToShow(added, played);
        // An empty list must not count as shows only, and all_of is true for an empty list, hence
        // the separate test. No rentals therefore gives six columns.
        bool showsOnly = !list.empty() && std::all_of(list.begin(), list.end(), [](const pf::Ref<KRXDataItem>& item) {
            return mediaTypeOf(*item) == kKRXDataTypeTVShowRental;
        });
        // Holds the number of columns for rentals, not a number of items: four when all are shows,
        // six otherwise.
        _numOfRentalsOnShelf = showsOnly ? kNarrowColumns : kWideColumns;
        _lanshareItems = std::move(list);
    } else {
        if (kind == kKRXDataTypeMovie) {
            // A movie both added and played lately shows once.
            for (const auto* from : {&added, &played})
                for (const auto& item : *from)
                    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
        } else {
            // One item per album (per show), the first seen.
            std::vector<pf::Value> albums;
            // The list by date added goes first, so its item stands for the album when both lists
            // have one. With songs A and B of album 1 added and song C of album 1 played, only A
            // is kept.
            for (const auto* from : {&added, &played})
                for (const auto& item : *from) {
                    pf::Value album = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
                    if (std::find(albums.begin(), albums.end(), album) != albums.end()) continue;
                    albums.push_back(album);
                    list.push_back(item);
                }
        }
        // The merged list holds all added items before the played ones, so it has to be put into
        // one order by date. The stable sort keeps the added ones first where dates are equal.
        std::stable_sort(list.begin(), list.end(), [](const pf::Ref<KRXDataItem>& a, const pf::Ref<KRXDataItem>& b) {
            return dateOf(*a) > dateOf(*b);
        });
        // Cut only after sorting, so that the newest of both lists stay and not simply those
        // merged first.
        if (list.size() > kMostShownItems) list.resize(kMostShownItems);
        _lanshareItems = std::move(list);
    }
    _reloadShelf();
    _validateTopShelf();
}

// What the area shows.

void COMPUTERSTopShelfController::_validateTopShelf() {
    // The tests run from the broadest cause to the narrowest: no network beats everything, then
    // the sharing state, then whether the shelf has content. The first that applies sets the state
    // and returns.
    if (!_topShelf) return;
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) {
        _topShelf->error()->setText(GXLocalizedString("NotConnectedToNetwork"));
        _topShelf->error()->setSubtext(GXLocalizedString("CheckNetworkConnection"));
        _topShelf->setState(GXTopShelfView::kStateError);
        return;
    }
    int32_t state = sharingState();
    // Something playing keeps the shelf in use whatever the sharing state is, since that section
    // does not need a library. Without it only state 2 goes on to the shelf.
    if (_nowPlayingProvider->dataCount() == 0 && state != 2) {
        std::string description;
        if (state == 3) {
            auto* lanshare = KRXLNSManagerInterface::shared();
            // The account name is put into the localized text; with no manager or no name an empty
            // string takes its place.
            description = pf::format(GXLocalizedString("NoLansharesAvailableText"),
                                     lanshare ? lanshare->lnsAccountName().value_or("") : std::string());
        } else if (state == 1) {
            description = GXLocalizedString("LansharesNotTurnedOnSubtext");
        } else {
            description = GXLocalizedString("NotConnectedToNetwork") + " " + GXLocalizedString("CheckNetworkConnection");
        }
        if (auto* panel = dynamic_cast<COMPUTERSTopShelfSharingView*>(_topShelf->customLogoControl()))
            panel->setTitleAndDescription(GXLocalizedString("LanshareShelfTitle"), description);
        _topShelf->setState(GXTopShelfView::kStateCustomLogo);
        return;
    }
    // With nothing in either section the product logo shows instead of an empty shelf.
    _topShelf->setState(_topShelf->shelf()->dataCount() >= 1 ? GXTopShelfView::kStateShelf
                                                              : GXTopShelfView::kStateProductLogo);
}

// The shelf's data.

std::optional<int32_t> COMPUTERSTopShelfController::numberOfFlatColumnsInMediaShelf(GXMediaShelfView&) {
    // Tested before the kind, so a single playing item alone gets four columns even when the
    // remembered kind is movies, which would otherwise give six.
    if (_nowPlayingProvider->dataCount() == 1 && _lanshareItems.empty()) return kNarrowColumns;
    pf::Ref<KRXDataType> kind = lastAccessedMediaType();
    if (kind == kKRXDataTypeMovie) return kWideColumns;
    // Below 1 means that no rental result has set the number yet, and six columns are used until
    // one does.
    if (kind == kKRXDataTypeRentals) return _numOfRentalsOnShelf < 1 ? kWideColumns : _numOfRentalsOnShelf;
    return kNarrowColumns;
}

std::optional<double> COMPUTERSTopShelfController::horizontalGapForMediaShelf(GXMediaShelfView&) {
    return GXScaleWidthToScreen(35);
}

std::optional<int32_t> COMPUTERSTopShelfController::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&,
                                                                                       int32_t section) {
    // Columns here are the items of a section, not the columns visible at once, which
    // numberOfFlatColumnsInMediaShelf gives.
    if (section == kSectionNowPlaying) return _nowPlayingProvider->dataCount();
    if (section == kSectionLibrary) return int32_t(_lanshareItems.size());
    return 0;
}

std::optional<pf::Ref<GXControl>> COMPUTERSTopShelfController::mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                                        const pf::IndexPath& path) {
    pf::Ref<GXControl> control;
    if (path.section() == kSectionLibrary) {
        // A row outside the current items gives an empty control instead of reading past the list,
        // which can have been cleared or replaced since the shelf last counted it.
        if (path.row() < 0 || size_t(path.row()) >= _lanshareItems.size()) return pf::Ref<GXControl>();
        control = _lanshareFactory->controlForData(pf::Value(_lanshareItems[size_t(path.row())]), nullptr, &shelf);
    } else if (path.section() == kSectionNowPlaying) {
        pf::IRef<GXControlFactory> factory = _nowPlayingProvider->controlFactory();
        if (factory) control = factory->controlForData(_nowPlayingProvider->dataAtIndex(path.row()), nullptr, &shelf);
    }
    // Applies to posters of both sections; other kinds of control, and an empty one, fail the cast
    // and are returned as they are.
    if (auto* poster = dynamic_cast<GXPosterControl*>(control.get())) {
        poster->setReflectionAmount(0.18);
        poster->setTitleVerticalOffset(0.16);
        poster->setShowsPuddleShadow(true);
    }
    return control;
}

std::optional<pf::Ref<GXControl>> COMPUTERSTopShelfController::mediaShelfSectionHeaderForSection(GXMediaShelfView& shelf,
                                                                                                int32_t section) {
    // A divider between the two sections only when both are filled.
    return dividerBeforeFilledSection(shelf, section);
}

std::optional<pf::Ref<GXControl>> COMPUTERSTopShelfController::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&,
                                                                                               int32_t section) {
    // The playing section uses a fixed string key, the library section the client name stored by
    // the last reload; any other section gets an empty title.
    std::string key = section == kSectionNowPlaying ? "MusicNowPlayingMenuItem"
                      : section == kSectionLibrary  ? _lanshareTitle
                                                    : std::string();
    auto title = pf::make<GXTextControl>();
    title->setTextWithAttributes(GXLocalizedString(GXApplianceLocalizedString(key, kCOMPUTERSApplianceIdentifier)),
                                 GXThemeInfo::sharedTheme()->topShelfSectionTitleAttributes());
    return pf::Ref<GXControl>(title);
}

// Choosing and playing.

std::optional<bool> COMPUTERSTopShelfController::mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&,
                                                                                   const pf::IndexPath& path) {
    if (path.section() == kSectionNowPlaying) {
        GXSoundHandler::playSound(1);
        GXMediaPlayerManager::sharedInstance()->presentActiveAudioPlayer();
        return true;
    }
    // False tells the shelf that the selection was not handled. From here on the result is true
    // even if nothing can be opened, for example when the item has no media type.
    if (path.section() != kSectionLibrary || path.row() < 0 || size_t(path.row()) >= _lanshareItems.size()) return false;
    pf::Ref<KRXDataItem> item = _lanshareItems[size_t(path.row())];
    GXSoundHandler::playSound(1);
    pf::Ref<KRXDataType> kind = mediaTypeOf(*item);
    if (!kind) return true;
    // Movies go straight to the player. The other kinds open a browsing screen, which needs a
    // client that still has its server.
    if (kind == kKRXDataTypeMovie || kind == kKRXDataTypeMovieRental) {
        GXMediaPlayerManager::sharedInstance()->presentKRXMediaAsset(item);
        return true;
    }
    pf::Ref<KRXDataClient> client = item->dataClient();
    auto* browsers = ComputersBrowsersInterface::shared();
    if (!client || !client->dataServer() || !browsers) return true;
    pf::Value albumID = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
    pf::Ref<GXController> screen;
    // Kinds that come in series open the screen of their show, found by the same album ID property
    // that identifies an album for the rest.
    if (kind == kKRXDataTypeTVShow || kind == kKRXDataTypeTVShowRental || kind == kKRXDataTypePodcast ||
        kind == kKRXDataTypeVideoPodcast || kind == kKRXDataTypeLumoraU)
        screen = browsers->showsControllerForShowWithID(albumID,
                                                        item->valueForProperty(kKRXDataPropertyCollectionName).stringValue(),
                                                        false, kind, client, kLibraryClientType);
    else
        screen = browsers->songsControllerForAlbumWithID(albumID, client, kLibraryClientType);
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (screen && stack) stack->pushController(screen);
    return true;
}

std::optional<bool> COMPUTERSTopShelfController::mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&,
                                                                                 const pf::IndexPath& path) {
    // For the playing section this brings up the active player, if there is one, and leaves what
    // it plays alone.
    if (path.section() == kSectionNowPlaying) {
        GXSoundHandler::playSound(1);
        auto manager = GXMediaPlayerManager::sharedInstance();
        if (pf::Ref<GXMediaPlayer> player = manager->activeAudioPlayer()) manager->presentPlayer(player);
        return true;
    }
    if (path.section() != kSectionLibrary || path.row() < 0 || size_t(path.row()) >= _lanshareItems.size()) return false;
    pf::Ref<KRXDataItem> item = _lanshareItems[size_t(path.row())];
    // Anything but a song, an item without a media type included, is handed over for playing as it
    // is.
    if (mediaTypeOf(*item) != kKRXDataTypeSong) {
        _play(pf::Value(item));
        return true;
    }
    // A song plays its whole album.
    pf::Value albumID = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
    pf::Ref<KRXDataClient> client = item->dataClient();
    // The album cannot be looked up without its ID or a client, so the press is taken as handled
    // and nothing plays.
    if (albumID.isNull() || !client) return true;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyAlbumIDForItem, kKRXDataQueryFilterOpEqual, albumID));
    // Playing starts later, in _songsToAlbumsQueryComplete. Pressing play on another song before
    // then cancels this query, so only the last choice plays.
    _submit(_lanshareSongsToAlbumQuery, query, *client);
    return true;
}

void COMPUTERSTopShelfController::_songsToAlbumsQueryComplete() {
    // Moved into a local, which empties the slot and keeps the query alive while its results are
    // read.
    pf::Ref<KRXDataQuery> query = std::move(_lanshareSongsToAlbumQuery);
    // The first collection found is the album and is played as a whole; if the query brought
    // nothing, nothing happens.
    if (query->results().count() > 0) _play(query->results()[size_t(0)]);
}

void COMPUTERSTopShelfController::_play(const pf::Value& object) {
    if (auto* browsers = ComputersBrowsersInterface::shared()) browsers->playObject(object);
}

// Following the libraries.

void COMPUTERSTopShelfController::_lanshareServersChanged(pf::Notification* notification) {
    // Two separate cases: with no library chosen, a newly discovered one starts a load; with one
    // chosen, only its own disappearance matters and other changes are ignored.
    auto changed = notification->userInfo()[kKRXDataServersChangedServer].objectValueAs<KRXDataServer>();
    if (!_lastAccessedDataServer) {
        if (changed && changed->serverStatus() == kKRXDataServerStatusDiscovered) {
            _reloadLanshareItems();
            _validateTopShelf();
        }
        return;
    }
    if (_lastAccessedDataServer->serverStatus() != kKRXDataServerStatusGone) return;
    // The library shown went away: another connected library takes its place, or none.
    _lastAccessedDataServer = nullptr;
    // Looks only for a library that is available and has a client connected or connecting. If none
    // qualifies the choice stays null, and the reload below falls back to the first library
    // listed, if there is one.
    for (const auto& library : shelfLibraries()) {
        if (library->serverStatus() != kKRXDataServerStatusAvailable) continue;
        if (!isConnectedOrConnecting(library->dataClientOfType(kLibraryClientType).get())) continue;
        _lastAccessedDataServer = library;
        break;
    }
    if (!_lastAccessedDataServer) _lanshareItems.clear();
    _reloadLanshareItems();
    _validateTopShelf();
}

void COMPUTERSTopShelfController::_dataServerStatusChanged(pf::Notification* notification) {
    auto* server = dynamic_cast<KRXDataServer*>(notification->object());
    // Matters only while no library is chosen, so a newly discovered server does not displace the
    // one on show.
    if (_lastAccessedDataServer || !server || server->serverStatus() != kKRXDataServerStatusDiscovered) return;
    // The server must also be found by its ID among the known ones; otherwise the notification is
    // ignored.
    if (!KRXDataServer::findServerWithServerIDComparator(server->serverID())) return;
    _reloadLanshareItems();
    _validateTopShelf();
}

void COMPUTERSTopShelfController::_dataClientStatusChanged(pf::Notification* notification) {
    auto* client = dynamic_cast<KRXDataClient*>(notification->object());
    auto server = notification->userInfo()[kKRXDataClientStatusDataServer].objectValueAs<KRXDataServer>();
    // Other servers and other types of client send this notification too. Without these tests, a
    // different client of the same server losing its connection would empty the shelf.
    if (!_lastAccessedDataServer || !client || !server || server != _lastAccessedDataServer ||
        !(client->clientType() & kLibraryClientType))
        return;
    // The new status is read from the notification. Only lost and made connections are acted on;
    // steps in between, such as connecting, change nothing.
    int64_t status = notification->userInfo()[kKRXDataClientStatusChangeToInfo].intValue();
    if (status == kKRXDataClientStatusNotConnected) {
        // The items go but the chosen library stays, so the same one is loaded again when its
        // client reconnects.
        _lanshareItems.clear();
        _reloadShelf();
        _validateTopShelf();
    } else if (status == kKRXDataClientStatusConnected) {
        _reloadLanshareItems();
        _validateTopShelf();
    }
}

void COMPUTERSTopShelfController::_preferredAccountStateChanged(pf::Notification* notification) {
    auto* account = dynamic_cast<GXAccount*>(notification->object());
    // Accounts of other types can be established or removed without any effect on what this area
    // shows.
    if (account && account->type() == GXAccountType::lanshare()) _validateTopShelf();
}

void COMPUTERSTopShelfController::_validateTopShelfOn(pf::Notification*) { _validateTopShelf(); }

// Acts only if the chosen library is in the discovered state on waking; the reload then asks for a
// connection if its client has none.
void COMPUTERSTopShelfController::_willWakeFromSleep(pf::Notification*) {
    if (!_lastAccessedDataServer || _lastAccessedDataServer->serverStatus() != kKRXDataServerStatusDiscovered) return;
    _reloadLanshareItems();
    _validateTopShelf();
}

void COMPUTERSTopShelfController::_nowPlayingProviderUpdated(pf::Notification*) {
    _validateTopShelf();
    _reloadShelf();
}

// The view may not have been built yet, in which case there is nothing to adjust.
void COMPUTERSTopShelfController::_handleWindowMaxBoundsChanged(pf::Notification*) {
    if (_topShelf) _topShelf->windowMaxBoundsChanged();
}

// The deferred refresh.

void COMPUTERSTopShelfController::_dataClientDataUpdated(pf::Notification*) {
    // A burst refreshes once, 5 s after its last update.
    if (_lanshareRefreshDelayTimer) _lanshareRefreshDelayTimer->invalidate();
    // The timer holds the controller weakly, so a refresh that is still waiting does not keep it
    // alive.
    pf::Weak<COMPUTERSTopShelfController> weakThis(this);
    // Each update starts the wait afresh: with updates at 0, 3 and 6 s, the first two timers are
    // cancelled and the refresh is triggered at 11 s.
    _lanshareRefreshDelayTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRefreshDelay, false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_lanshareRefreshDelayTimerFired();
        });
}

// The delay is over, but the query is not sent from here; it is left to a background task, whose
// block calls requeryLanshare.
void COMPUTERSTopShelfController::_lanshareRefreshDelayTimerFired() {
    _lanshareRefreshDelayTimer = nullptr;
    _scheduleLanshareRefreshTask();
}

void COMPUTERSTopShelfController::_scheduleLanshareRefreshTask() {
    // At most one refresh task is registered at a time, so an earlier one that has not run yet is
    // withdrawn first.
    _cancelLanshareRefreshTask();
    _lanshareRefreshTask = pf::make<KRXBackgroundTask>(0, 0, 0, false);
    pf::Weak<COMPUTERSTopShelfController> weakThis(this);
    _lanshareRefreshTask->setPerformBlock([weakThis](KRXBackgroundTask*) {
        if (auto self = weakThis.strongRef()) self->requeryLanshare();
        return true;
    });
    KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_lanshareRefreshTask.get());
}

// Can be called at any time and does nothing without a task. The task is unregistered before its
// reference is dropped, since the manager identifies it by its pointer.
void COMPUTERSTopShelfController::_cancelLanshareRefreshTask() {
    if (!_lanshareRefreshTask) return;
    KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(_lanshareRefreshTask.get());
    _lanshareRefreshTask = nullptr;
}
