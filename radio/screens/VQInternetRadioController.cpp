/*
 * Lists the radio categories below a now-playing row and the user's favourites, and turns a chosen
 * row into a search for stations that ends in a pushed screen or a playing station. A favourite
 * takes two searches in turn, first for its category and then for its station. These searches go
 * through _submit, which keeps the latest query of each purpose in a slot; a reply counts only
 * while its query is still there. Item queries enter the client one at a time and later ones wait.
 * Player and favourites notifications renew the fields the list is drawn from.
 */
#include "radio/screens/VQInternetRadioController.h"

#include "media/images/GXInternetRadioImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXLog.h"
#include "podcasts/favorites/KRXFavoriteUnavailableController.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "radio/screens/VQInternetRadioGenreController.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr const char* kLog = "InternetRadio";
// Shares one space with the favourites' item IDs and the category names, and is compared before
// them when an ID is looked up.
constexpr const char* kNowPlayingID = "NowPlayingID";
// The section numbers are also the order on screen. gxEventAction relies on now playing being the
// first section.
constexpr int32_t kNowPlayingSection = 0;
constexpr int32_t kFavoritesSection = 1;
constexpr int32_t kCategoriesSection = 2;
constexpr int32_t kPlayingState = 3;

GXMediaPlayerManager* manager() { return GXMediaPlayerManager::sharedInstance().get(); }

std::string nameOf(const pf::Value& object) {
    // A value that holds no data object gives an empty name, so callers can pass a row's value
    // without testing it.
    auto data = object.objectValueAs<KRXDataObject>();
    return data ? data->valueForProperty(kKRXDataPropertyName).stringValue() : std::string();
}

// The audio player's asset while it is a radio station.
pf::IRef<GXMediaAsset> currentStation() {
    pf::Ref<GXMediaPlayer> player = manager()->audioPlayer();
    pf::IRef<GXMediaAsset> asset = player ? player->media() : nullptr;
    if (!asset) return nullptr;
    pf::Ref<GXMediaType> type = asset->mediaType();
    // Asks for the kind and not for an equal type, so types derived from the radio station type
    // count too. An asset without a type doesn't.
    if (!type || !type->isKindOfMediaType(GXMediaType::radioStation().get())) return nullptr;
    return asset;
}

void push(pf::Ref<GXController> controller) {
    // Without a stack nothing is shown and the controller is released when its reference goes.
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(std::move(controller));
}

}  // namespace

// The base class gets a copy of the client and the member takes the original. Bases are
// initialised before members, so the move can't empty the reference too early.
VQInternetRadioController::VQInternetRadioController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType)
    : GXDataQueryController(dataClient, dataClientType), _tunerDataClient(std::move(dataClient)) {
    setTitle(localizedStoreString("RadioStationsBroadcast"));
    setIdentifier("InternetRadioCategory");
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    // Both notifications are needed: a change of asset can add or remove the now-playing row, and
    // a change of state can alter the now-playing mark on a favourite.
    if (pf::Ref<GXMediaPlayer> audio = manager()->audioPlayer()) {
        center->addObserverSelectorNameObject(this, &VQInternetRadioController::_nowPlayingStateChanged,
                                              GXMPStateChanged, audio.get());
        center->addObserverSelectorNameObject(this, &VQInternetRadioController::_nowPlayingStateChanged,
                                              GXMPCurrentAssetChanged, audio.get());
    }
    // Before start-up has made the favourites manager there are no favourites to list.
    if (pf::Ref<KRXFavoritesManager> favorites = KRXFavoritesManager::sharedInstance()) {
        center->addObserverSelectorNameObject(this, &VQInternetRadioController::_favoritesChanged,
                                              KRXFavoriteItemInsertedNotification, favorites.get());
        center->addObserverSelectorNameObject(this, &VQInternetRadioController::_favoritesChanged,
                                              KRXFavoriteItemRemovedNotification, favorites.get());
        // Read after the observers are registered, so insertions and removals that the update
        // below announces reach _favoritesChanged and replace this list.
        _favorites = favorites->radioFavorites();
        favorites->updateFromKeyValueStore(nullptr);
    }
    // The notifications tell of later changes only, so a station that is already playing has to be
    // read here.
    _nowPlayingStation = currentStation();
    auto header = pf::make<GXHeaderControl>();
    header->setTitle(localizedStoreString("InternetRadioCategory"));
    mediaMenuView()->setListHeader(header);
}

VQInternetRadioController::~VQInternetRadioController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // Queries still under way are cancelled, as nobody is left to use their replies. Their
    // handlers hold this object weakly and return at once when it has gone.
    for (pf::Ref<KRXDataQuery>* slot : {&_categoryQuery, &_stationQuery, &_favoriteCategoryQuery, &_favoriteStationQuery}) {
        if (*slot) (*slot)->cancelProcessing();
        *slot = nullptr;
    }
    // The screen disconnects the client it was given, so that client must not be shared with a
    // screen that may outlive this one.
    if (_tunerDataClient) _tunerDataClient->disconnect();
}

void VQInternetRadioController::wasPushed() {
    GXDataQueryController::wasPushed();
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.visit.radio");
}

void VQInternetRadioController::wasExhumed() {
    const int32_t fetching = _fetchingStationsForIndex;
    // Cleared before the row is made again below, because a row takes its spinner from this field.
    // If no fetch was under way the saved value is -1 and the row reload does nothing.
    _fetchingStationsForIndex = -1;
    GXDataQueryController::wasExhumed();
    // A reply that came while another screen was on top left its row's spinner.
    _reloadCategoryRow(fetching);
}

pf::Ref<KRXDataQuery> VQInternetRadioController::newDataQuery() {
    // A second request replaces the first, and keeping the query in a field lets the destructor
    // cancel it.
    if (_categoryQuery) _categoryQuery->cancelProcessing();
    _categoryQuery = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    return _categoryQuery;
}

bool VQInternetRadioController::dataQueryComplete(KRXDataQuery& query) {
    _categoryQuery = nullptr;
    // The results are kept as they come, so a category's row number is its position in this array.
    _categories = query.results();
    return false;
}

pf::Ref<pf::Error> VQInternetRadioController::errorForNoContent() { return errorWithGXError(kNoContentError); }

int32_t VQInternetRadioController::_rowCount(int32_t section) const {
    // Row callbacks check against these counts before they index, so a path from before a change
    // of data can't reach past the end of a list. A new section needs its count here first.
    switch (section) {
        case kNowPlayingSection: return _nowPlayingStation ? 1 : 0;
        case kFavoritesSection: return int32_t(_favorites.size());
        case kCategoriesSection: return int32_t(_categories.arrayValue().size());
        default: return 0;
    }
}

pf::Ref<KRXDataItem> VQInternetRadioController::dataItemAtIndexPath(const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= _rowCount(path.section())) return nullptr;
    // Only category rows have a data item; now-playing and favourite rows give null.
    if (path.section() == kCategoriesSection)
        return _categories[size_t(path.row())].objectValueAs<KRXDataItem>();
    return nullptr;
}

std::optional<int32_t> VQInternetRadioController::numberOfSectionsInList(GXListView&) {
    // With no categories there are no sections at all, which hides the now-playing row and the
    // favourites too. Afterwards there are three, and a section with nothing in it simply has no
    // rows.
    return _categories.arrayValue().empty() ? 0 : 3;
}

std::optional<int32_t> VQInternetRadioController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return _rowCount(section);
}

std::optional<pf::Ref<GXControl>> VQInternetRadioController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= _rowCount(path.section())) return pf::Ref<GXControl>();
    auto row = GXMenuItem::control();
    switch (path.section()) {
        case kNowPlayingSection:
            row->setText(localizedStoreString("MusicNowPlayingMenuItem"));
            break;
        case kFavoritesSection: {
            const pf::Ref<KRXInternetRadioFavorite>& favorite = _favorites[size_t(path.row())];
            row->setText(favorite->title());
            // The row carries its object along, here the favourite and for a category the
            // category's value.
            row->setObject(pf::Value(pf::Ref<pf::Object>(favorite)));
            if (favorite->isPlayingOrPaused()) row->addAccessoryOfType(kGXMenuItemAccessoryNowPlaying);
            break;
        }
        default: {
            const pf::Value& category = _categories[size_t(path.row())];
            row->setText(nameOf(category));
            row->setObject(category);
            // The spinner is drawn from the field and not remembered by the row, so a row made
            // again during a fetch keeps it. With the field at 4, row 4 gets the spinner and the
            // others the arrow; -1 matches no row.
            row->addAccessoryOfType(path.row() == _fetchingStationsForIndex ? kGXMenuItemAccessorySpinner
                                                                            : kGXMenuItemAccessoryMenuArrow);
            break;
        }
    }
    return pf::Ref<GXControl>(row);
}

std::optional<pf::Ref<GXControl>> VQInternetRadioController::listSectionHeaderForSection(GXListView&, int32_t section) {
    const char* key = nullptr;
    // The favourites' divider goes away with the last favourite. The categories need no such test,
    // because the list has no sections while they are empty.
    if (section == kFavoritesSection && !_favorites.empty()) key = "InternetRadioFavoritesLabel";
    if (section == kCategoriesSection) key = "InternetRadioCategoriesLabel";
    if (!key) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(localizedStoreString(key));
    return pf::Ref<GXControl>(divider);
}

std::optional<std::string> VQInternetRadioController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.row() < 0 || path.row() >= _rowCount(path.section())) return std::nullopt;
    switch (path.section()) {
        case kNowPlayingSection: return std::string(kNowPlayingID);
        case kFavoritesSection: return _favorites[size_t(path.row())]->itemID();
        // Categories are identified by name, so a selection can follow its category when the row
        // number changes.
        default: return nameOf(_categories[size_t(path.row())]);
    }
}

std::optional<pf::Ref<pf::IndexPath>> VQInternetRadioController::listIndexPathForItemID(GXListView&,
                                                                                       const std::string& itemID) {
    // The sections are searched in screen order and the first match wins. The now-playing ID
    // resolves only while there is a station to show.
    if (itemID == kNowPlayingID && _nowPlayingStation) return pf::IndexPath::make(kNowPlayingSection, 0);
    for (size_t i = 0; i < _favorites.size(); ++i)
        if (_favorites[i]->itemID() == itemID) return pf::IndexPath::make(kFavoritesSection, int32_t(i));
    const pf::Value::Array& categories = _categories.arrayValue();
    for (size_t i = 0; i < categories.size(); ++i)
        if (nameOf(categories[i]) == itemID) return pf::IndexPath::make(kCategoriesSection, int32_t(i));
    return pf::Ref<pf::IndexPath>();
}

bool VQInternetRadioController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || path->row() >= _rowCount(path->section())) return false;
    pf::IRef<GXImageProxy> proxy;
    switch (path->section()) {
        // The station can be used without a null test: this section has a row only while
        // _nowPlayingStation is set, and the range check above has passed.
        case kNowPlayingSection: proxy = _nowPlayingStation->imageProxy(); break;
        case kFavoritesSection:
            // A favourite takes its picture from its category's name, as the category rows do from
            // their own.
            proxy = pf::IRef<GXImageProxy>(pf::make<GXInternetRadioImageProxy>(_favorites[size_t(path->row())]->category()));
            break;
        default:
            proxy = pf::IRef<GXImageProxy>(
                pf::make<GXInternetRadioImageProxy>(nameOf(_categories[size_t(path->row())])));
            break;
    }
    if (!proxy) return false;
    auto preview = pf::make<GXCoverArtPreviewControl>();
    preview->setMissingAssetType(GXMediaType::radioStation());
    preview->setDeletterboxAssetArtwork(false);
    preview->setImageProxy(proxy);
    mediaMenuView()->setPreview(preview);
    return true;
}

bool VQInternetRadioController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kFavoritesSection) {
        _handleDidSelectRadioFavorite(*path);
    } else {
        // A now-playing row comes this way too; the called method opens the player for it before
        // it looks at the categories.
        _performStationsQueryForListWithIndexPathWithFollowUpAction(list, *path, kFollowUpBrowse);
    }
    return true;
}

bool VQInternetRadioController::listDidPlayItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    switch (path->section()) {
        case kNowPlayingSection: return false;  // the Play button resumes it (gxEventAction)
        case kFavoritesSection: _handleDidSelectRadioFavorite(*path); return true;
        default: _performStationsQueryForListWithIndexPathWithFollowUpAction(list, *path, kFollowUpPlay); return true;
    }
}

bool VQInternetRadioController::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if ((action == kGXRemotePlay || action == kGXRemotePlayPauseButton) && _nowPlayingStation) {
        GXListView* list = mediaMenuView()->list();
        // Selection 0 is the now-playing row, because its section comes first and has its row
        // whenever _nowPlayingStation is set. With the focus or the selection elsewhere, the event
        // goes on to the base class.
        if (list && mediaMenuView()->_listIsFocused() && list->selection() == 0) {
            // The event counts as handled even when no player is active, so the base class doesn't
            // act on the same press.
            if (pf::Ref<GXMediaPlayer> player = manager()->activePlayer()) player->setStateWithError(kPlayingState, nullptr);
            return true;
        }
    }
    return GXDataQueryController::gxEventAction(event);
}

void VQInternetRadioController::_submit(const pf::Ref<KRXDataQuery>& query, QuerySlot slot, QueryDone done) {
    // Each purpose has one current query, and `slot` points to the member that holds it. The query
    // being replaced is cancelled, and its entry among the waiting ones is dropped, so at most one
    // query per slot waits.
    if (this->*slot) (this->*slot)->cancelProcessing();
    this->*slot = query;
    std::erase_if(_waitingStationQueries, [slot](const WaitingQuery& waiting) { return waiting.slot == slot; });
    // A cancelled item query still holds the client until its handler has run, so its successor
    // waits. Choose row 2 and then row 5: the query for 2 is cancelled and that for 5 is queued;
    // when the first handler runs, its reply is ignored and the second query is sent. Collection
    // queries don't wait.
    if (query->queryType() == kKRXDataQueryTypeItems && _stationQueryInClient) {
        _waitingStationQueries.push_back({query, slot, done});
        return;
    }
    _send(query, slot, done);
}

void VQInternetRadioController::_send(const pf::Ref<KRXDataQuery>& query, QuerySlot slot, QueryDone done) {
    // Marked before the query is handed over, so that another item query submitted from now on is
    // queued.
    if (query->queryType() == kKRXDataQueryTypeItems) _stationQueryInClient = query;
    // The client keeps the handler until the query ends. A strong reference in it would keep a
    // closed screen alive for that long.
    pf::Weak<VQInternetRadioController> weak(this);
    // The handler runs once, when the client lets go of the query: at its reply, or at once for a
    // query cancelled before the client started it.
    _tunerDataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [weak, query, slot, done] {
            pf::Ref<VQInternetRadioController> self = weak.strongRef();
            if (!self) return;
            // Worked out before `done` runs, because `done` may submit queries and so change the
            // field. A collection query, or any other that doesn't hold the client, must not free
            // it.
            const bool freesClient = self->_stationQueryInClient == query;
            // Freed before `done` is called, so that an item query submitted from there could go
            // out at once and not wait for the one that has just ended.
            if (freesClient) self->_stationQueryInClient = nullptr;
            // A cancelled or replaced query, or a reply while another screen is on top, does nothing.
            if ((self.get()->*slot) == query && self->topOfStack()) (self.get()->*done)(*query);
            // Comes after `done` and runs even when the reply was ignored; otherwise a query that
            // waited behind a cancelled one would never be sent.
            if (freesClient) self->_sendWaitingStationQuery();
        });
}

void VQInternetRadioController::_sendWaitingStationQuery() {
    // Sending an item query fills _stationQueryInClient and so ends the loop. An entry whose slot
    // has since been given another query is dropped, and the loop goes on to the next.
    while (!_stationQueryInClient && !_waitingStationQueries.empty()) {
        WaitingQuery next = _waitingStationQueries.front();
        // Removed before the send, so the queue no longer contains a query that is already in the
        // client. `next` is a copy and stays valid after the erase.
        _waitingStationQueries.erase(_waitingStationQueries.begin());
        if ((this->*next.slot) == next.query) _send(next.query, next.slot, next.done);
    }
}

void VQInternetRadioController::_performStationsQueryForListWithIndexPathWithFollowUpAction(GXListView& list,
                                                                                          const pf::IndexPath& path,
                                                                                          int32_t followUp) {
    GXSoundHandler::playSound(1);
    // The now-playing row starts no query: it brings up the active player and leaves a fetch that
    // is under way alone.
    if (_nowPlayingStation && path.section() == kNowPlayingSection && path.row() == 0) {
        manager()->presentPlayer(manager()->activePlayer());
        return;
    }
    const int32_t count = int32_t(_categories.arrayValue().size());
    // Favourites have their own handler and would end here, as would a row beyond the categories.
    // Nothing has been changed at this point, so a bad path leaves a running fetch and its spinner
    // as they are.
    if (path.section() != kCategoriesSection || path.row() < 0 || path.row() >= count) {
        _KRXLog(3, kLog, "InternetRadio: radio category index %ld out of range (0-%ld)", int64_t(path.row()),
                int64_t(count));
        return;
    }
    const pf::Value category = _categories[size_t(path.row())];
    // A row whose stations are no longer wanted loses its spinner.
    const int32_t previous = _fetchingStationsForIndex;
    // Set before the earlier row is made again, since rows are drawn from this field. Going from
    // row 2 to row 5, the field becomes 5, row 2 is rebuilt with its arrow, and row 5 gets the
    // spinner below.
    _fetchingStationsForIndex = path.row();
    if (previous != path.row()) _reloadCategoryRow(previous);
    // A visible row is changed in place. One that is out of sight has no control to change and
    // gets its spinner from the field when it is made.
    if (GXControl* row = list.visibleRowAtIndexPath(path))
        if (auto* item = dynamic_cast<GXMenuItem*>(row)) {
            item->removeAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
        }
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    if (auto collection = category.objectValueAs<KRXDataObject>()) {
        const pf::Value id = collection->valueForProperty(kKRXDataPropertyID);
        // A category without an ID adds no entry for it, so the query isn't given a null one.
        if (!id.isNull()) query->setObjectForKey(id, kKRXDataPropertyID);
    }
    // The category and the follow-up travel with the query, so the reply works on what was chosen
    // at the time even if the selection has moved since.
    query->setObjectForKey(category, "collection");
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setGroupingDirection(1);
    query->addProperty(kKRXDataPropertyName);
    query->addProperty(kKRXDataPropertyGenre);
    query->addProperty(kKRXDataPropertyMediaItemPlaybackURL);
    query->setObjectForKey(pf::Value(int64_t(followUp)), "followUpAction");
    _submit(query, &VQInternetRadioController::_stationQuery, &VQInternetRadioController::_stationsQueryComplete);
}

void VQInternetRadioController::_reloadList() {
    if (GXListView* list = mediaMenuView()->list()) list->reload();
}

// The row is made again at once: a whole-list reload waits for a layout, which a screen pushed over
// this one in the same turn never lets happen.
void VQInternetRadioController::_reloadCategoryRow(int32_t row) {
    GXListView* list = mediaMenuView()->list();
    // Row -1 stands for no fetch and is ignored, so callers can pass a saved index without testing
    // it.
    if (list && row >= 0) list->reloadItemAtIndexPath(*pf::IndexPath::make(kCategoriesSection, row));
}

void VQInternetRadioController::_stationsQueryComplete(KRXDataQuery& query) {
    // Clearing the slot gives up a reference to this query; `hold` keeps it alive while its status
    // and results are read below.
    pf::Ref<KRXDataQuery> hold(&query);
    _stationQuery = nullptr;
    const int32_t fetched = _fetchingStationsForIndex;
    // Reset before the row is made again, or the row would come back with its spinner. It is done
    // ahead of the status test, so a failed query clears the spinner as well.
    _fetchingStationsForIndex = -1;
    _reloadCategoryRow(fetched);
    if (query.status() != kKRXDataQueryStatusFinished) {
        _KRXLog(3, kLog, "InternetRadio: station query failed");
        if (pf::Ref<pf::Error> error = errorWithGXError(kNoContentError)) push(GXAlertController::alertForError(*error));
        return;
    }
    std::vector<pf::Ref<KRXDataItem>> stations;
    // Results that aren't data items are left out, so there may be fewer stations than results.
    for (const pf::Value& result : query.results().arrayValue())
        if (auto item = result.objectValueAs<KRXDataItem>()) stations.push_back(item);
    if (query.objectForKey("followUpAction").intValue() == kFollowUpPlay) {
        pf::Ref<pf::Error> error;
        // The category's stations go in together as the track list. Without a player nothing is
        // presented, and no station screen is opened in its place.
        if (pf::Ref<GXMediaPlayer> player = manager()->playerForKRXMediaAssetAtIndexInTrackList(-1, stations, &error))
            manager()->presentPlayer(player);
        return;
    }
    const pf::Value collection = query.objectForKey("collection");
    // The stations can be moved away here because the play branch above has already returned. A
    // null screen falls through to the log line and the sound below.
    if (auto screen = VQInternetRadioGenreController::menuForRadioCategoryStations(
            collection.objectValueAs<KRXDataCollection>(), std::move(stations))) {
        push(screen);
        return;
    }
    _KRXLog(3, kLog, "InternetRadio: no category controller for radio category %@", nameOf(collection));
    GXSoundHandler::playSound(9);
}

void VQInternetRadioController::_handleDidSelectRadioFavorite(const pf::IndexPath& path) {
    GXSoundHandler::playSound(1);
    if (path.row() < 0 || path.row() >= int32_t(_favorites.size())) return;
    // Kept in a field because the two searches end in separate callbacks: the title is needed for
    // the second one, and the favourite itself if either finds nothing.
    _selectedFavorite = _favorites[size_t(path.row())];
    _getFavoriteCategoryFromString(_selectedFavorite->category().value_or(std::string()));
}

void VQInternetRadioController::_getFavoriteCategoryFromString(const std::string& name) {
    // The favourite gives its category as a name, so the collection has to be looked up before its
    // ID can narrow the search for the station.
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, 0, pf::Value(name)));
    // Favourites use slots of their own, so looking one up doesn't cancel the fetch of a
    // category's stations.
    _submit(query, &VQInternetRadioController::_favoriteCategoryQuery,
            &VQInternetRadioController::_favoriteCategoryReply);
}

// A lookup that failed says nothing about the favourite: offering to remove it then would lose a
// station the directory still has, so the user hears of the failure instead.
void VQInternetRadioController::_favoriteLookupFailed() {
    _KRXLog(3, kLog, "InternetRadio: favorite lookup failed");
    if (pf::Ref<pf::Error> error = errorWithGXError(kNoContentError)) push(GXAlertController::alertForError(*error));
}

void VQInternetRadioController::_favoriteCategoryReply(KRXDataQuery& query) {
    pf::Ref<KRXDataQuery> hold(&query);
    // A failed query and an empty answer part ways here: a failure raises an alert, while a
    // finished search without a match goes on and ends in the screen for an unavailable favourite.
    if (query.status() != kKRXDataQueryStatusFinished) {
        _favoriteCategoryQuery = nullptr;
        _favoriteLookupFailed();
        return;
    }
    _favoriteCategoryQueryComplete(query.results());
}

void VQInternetRadioController::_favoriteCategoryQueryComplete(const pf::Value& results) {
    _favoriteCategoryQuery = nullptr;
    const pf::Value::Array& list = results.arrayValue();
    // The first match is used and further ones are ignored. An empty result, or a first entry that
    // isn't a collection, counts as not found.
    if (auto category = list.empty() ? nullptr : list.front().objectValueAs<KRXDataCollection>()) {
        _getStationInCategory(category);
        return;
    }
    _favoriteUnavailable(_selectedFavorite);
}

void VQInternetRadioController::_getStationInCategory(const pf::Ref<KRXDataCollection>& category) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    const std::string title = _selectedFavorite ? _selectedFavorite->title() : std::string();
    // The station is matched by its title, and the category's ID below, where there is one,
    // confines the search to that category.
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, 0, pf::Value(title)));
    const pf::Value id = category->valueForProperty(kKRXDataPropertyID);
    if (!id.isNull()) query->setObjectForKey(id, kKRXDataPropertyID);
    _submit(query, &VQInternetRadioController::_favoriteStationQuery, &VQInternetRadioController::_favoriteStationReply);
}

void VQInternetRadioController::_favoriteStationReply(KRXDataQuery& query) {
    pf::Ref<KRXDataQuery> hold(&query);
    // The slot is cleared on both paths, here on failure and in _favoriteStationQueryComplete on
    // success, so a finished query doesn't stay current.
    if (query.status() != kKRXDataQueryStatusFinished) {
        _favoriteStationQuery = nullptr;
        _favoriteLookupFailed();
        return;
    }
    _favoriteStationQueryComplete(query.results());
}

void VQInternetRadioController::_favoriteStationQueryComplete(const pf::Value& results) {
    _favoriteStationQuery = nullptr;
    const pf::Value::Array& list = results.arrayValue();
    // Here the search did finish, so having no station means the directory didn't list it under
    // that title, and the favourite is shown as unavailable.
    if (auto station = list.empty() ? nullptr : list.front().objectValueAs<KRXDataItem>()) {
        manager()->presentKRXMediaAsset(station);
        return;
    }
    _favoriteUnavailable(_selectedFavorite);
}

void VQInternetRadioController::_favoriteUnavailable(const pf::Ref<KRXInternetRadioFavorite>& favorite) {
    // Nothing has been selected yet in this case, and the screen below needs a favourite to show.
    if (!favorite) return;
    push(pf::make<KRXFavoriteUnavailableController>(pf::Ref<KRXFavorite>(favorite)));
}

void VQInternetRadioController::_favoritesChanged(pf::Notification*) {
    // This local hides the file's manager() function, so the media player manager can't be reached
    // by that name inside this method.
    pf::Ref<KRXFavoritesManager> manager = KRXFavoritesManager::sharedInstance();
    // The whole list is taken again instead of applying the single change, so contents and order
    // follow the favourites manager. Without a manager the list becomes empty.
    _favorites = manager ? manager->radioFavorites() : std::vector<pf::Ref<KRXInternetRadioFavorite>>();
    GXUsageReporter::setValueForScalarKey(int64_t(_favorites.size()), "com.zelto.vimmera.favs.radio");
    _reloadList();
}

void VQInternetRadioController::_nowPlayingStateChanged(pf::Notification*) {
    pf::Weak<VQInternetRadioController> weak(this);
    // Put off to a later turn of the main queue, so the list isn't reloaded from inside the
    // player's notification and the work runs on the main thread wherever the notification was
    // posted. The screen may have gone by then, hence the weak reference.
    pf::DispatchQueue::main()->async([weak] {
        if (auto self = weak.strongRef()) self->_updateNowPlaying();
    });
}

void VQInternetRadioController::_updateNowPlaying() {
    // Reads the player afresh and takes nothing from the notification, so after several quick
    // changes the last update still shows the current station.
    _nowPlayingStation = currentStation();
    _reloadList();
}

bool VQInternetRadioController::typeaheadPhraseAccumulatorPhraseChanged(GXTypeaheadPhraseAccumulator&,
                                                                        const std::optional<std::string>& phrase) {
    // While the base class is still processing its query there are no settled rows to match, and
    // an absent phrase matches nothing.
    if (isProcessingQuery() || !phrase) return false;
    GXListView* list = mediaMenuView()->list();
    if (!list) return false;
    pf::Value favorites = pf::Value::array();
    for (const auto& favorite : _favorites) favorites.append(pf::Value(favorite->title()));
    pf::Value nowPlaying = pf::Value::array();
    nowPlaying.append(pf::Value(localizedStoreString("MusicNowPlayingMenuItem")));
    pf::Ref<pf::IndexPath> selected = list->selectedIndexPath();
    const bool categoriesFirst = selected && selected->section() == kCategoriesSection;
    // Now playing is tried first, then the section the selection is in, if that is the categories,
    // and then the remaining one. A phrase that fits both a favourite and a category thus picks
    // the category when the selection is among the categories, and the favourite otherwise. The
    // entries point to locals and members that outlast the loop.
    const std::pair<int32_t, const pf::Value*> order[] = {
        {kNowPlayingSection, &nowPlaying},
        {categoriesFirst ? kCategoriesSection : kFavoritesSection, categoriesFirst ? &_categories : &favorites},
        {categoriesFirst ? kFavoritesSection : kCategoriesSection, categoriesFirst ? &favorites : &_categories},
    };
    for (const auto& [section, items] : order) {
        const int32_t index = itemIndexForPhraseInItems(*phrase, *items);
        if (index == kItemNotFound) continue;
        // The now-playing label matches even without its row; there is nothing to select then.
        if (index < _rowCount(section)) list->selectRowAtIndexPath(*pf::IndexPath::make(section, index));
        return true;
    }
    return false;
}

std::vector<pf::IRef<GXProvider>> VQInternetRadioController::providersForContextMenu() {
    GXListView* list = mediaMenuView()->list();
    pf::Ref<pf::IndexPath> path = list ? list->selectedIndexPath() : nullptr;
    // Only favourites offer a context menu from here. The row is checked against the present list,
    // as it is used as an index below.
    if (!path || path->section() != kFavoritesSection || path->row() < 0 || path->row() >= int32_t(_favorites.size()))
        return {};
    // The provider keeps this callback and may outlast the screen, so the callback holds the
    // screen weakly and does nothing once it has gone.
    pf::Weak<VQInternetRadioController> weak(this);
    pf::IRef<GXProvider> provider = GXMusicContextMenuUtility::utility()->contextMenuProviderForObject(
        pf::Value(pf::Ref<pf::Object>(_favorites[size_t(path->row())])), [weak](const pf::Value& sender) {
            if (auto self = weak.strongRef()) self->_handleContextMenuSelection(sender);
        });
    if (!provider) return {};
    return {provider};
}

void VQInternetRadioController::_handleContextMenuSelection(const pf::Value& sender) {
    GXSoundHandler::playSound(1);
    GXListView* list = mediaMenuView()->list();
    // The selection is read again and not captured when the menu was built, because the favourites
    // may have changed while it was open.
    pf::Ref<pf::IndexPath> path = list ? list->selectedIndexPath() : nullptr;
    if (!path) return;
    // Stays null for a now-playing row or a row that has gone, and is passed on like that. The
    // ranges are checked again, directly for favourites and through dataItemAtIndexPath for
    // categories.
    pf::Value object;
    if (path->section() == kFavoritesSection && path->row() >= 0 && path->row() < int32_t(_favorites.size()))
        object = pf::Value(pf::Ref<pf::Object>(_favorites[size_t(path->row())]));
    else if (auto item = dataItemAtIndexPath(*path))
        object = pf::Value(pf::Ref<pf::Object>(item));
    GXMusicContextMenuUtility::utility()->handleSelectionForObjectSenderContext(
        object, sender.objectValue(), pf::Value(pf::Ref<pf::Object>(this)));
}
