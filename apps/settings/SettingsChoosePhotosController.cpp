/*
 * Drives the list of photo sources for the screen saver: it groups source dictionaries into
 * sections, previews the focused row and starts the handling of the selected one. A row's
 * canonical name and merchant ID decide its route through focus, title and selection, while the
 * computers section takes its rows from the shared servers instead. Previews that need a service
 * are fetched asynchronously; their handlers run on the main queue, hold the controller weakly and
 * check that their query is still the current one. Being pushed, or a change of data servers,
 * rebuilds the sections and cancels the store fetches.
 */
#include "apps/settings/SettingsChoosePhotosController.h"

#include "channels/screens/KRXFeedImages.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "channels/script/KRXJSDataItem.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "platform/services/NetworkUtilities.h"
#include "apps/settings/SettingsCloudPhotoRootMaker.h"
#include "apps/settings/SettingsParentalFotorillController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "settings/store/KRXDefaultPhotos.h"
#include "settings/store/KRXSettingsFacade.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

namespace {

// Keys read from a row's dictionary. The canonical name and merchant ID choose the row's
// behaviour; the collection ID narrows a row to one collection and may be absent.
constexpr const char* kCanonicalName = "canonical-name";
constexpr const char* kMerchantID = "KRXScreenSaverMerchantID";
constexpr const char* kCollectionID = "photo-collection-identifier";
// Values of the canonical name. The computers, default-photos and ad-hoc rows are recognised by it
// before the merchant ID is looked at.
constexpr const char* kComputers = "KRXNativeScreensaverComputers";
constexpr const char* kDefaultPhotos = "KRXNativeScreensaverDefaultPhotos";
constexpr const char* kAlbumArtworks = "KRXNativeScreensaverAlbumArtworks";
constexpr const char* kAdhocPhotos = "KRXAdhocScreensaverPhotos";
constexpr const char* kFeedPhotos = "KRXFeedScreensaverPhotos";
constexpr const char* kHalvernMerchant = "fotorill";
constexpr uint32_t kSharedLibraryTypes = 10;
constexpr uint32_t kStoreClientType = 1;
constexpr uint32_t kCloudPhotoClientType = 16;
constexpr int32_t kCollectionsQueryType = 2;
constexpr int32_t kItemsQueryType = 1;
// The store preview acts on these three client states: connected queries at once, the other two
// wait for a status notification, and a client in some other state is left alone.
constexpr int32_t kClientConnected = 2;
constexpr int32_t kClientNotConnected = 0;
constexpr int32_t kClientConnecting = 1;
constexpr int32_t kOpEqual = 0;
constexpr int kQueryPriority = 1;
constexpr int32_t kHiddenAccessMode = 1;
constexpr int32_t kAskAccessMode = 2;
constexpr int32_t kLimitSound = 17;
// The store's built-in collections and the built-in photo set each previews.
constexpr std::pair<const char*, int64_t> kLocalStoreCollections[] = {
    {"KRXStoreAnimalPhotosCollectionID", 1},
    {"KRXStoreFlowerPhotosCollectionID", 2},
};

// The static reference keeps the one factory alive, so the returned reference stays valid between
// calls.
const GXMediaPreviewControlFactory& previewFactory() {
    static pf::Ref<GXMediaPreviewControlFactory> factory = GXMediaPreviewControlFactory::factory();
    return *factory;
}

// Entries that are not data objects, or that yield no image proxy, are skipped, so the result can
// be shorter than the input or empty. The order is kept.
GXMediaPreviewControlFactory::ProxyList proxiesForObjects(const pf::Value& objects) {
    GXMediaPreviewControlFactory::ProxyList proxies;
    for (const pf::Value& item : objects.arrayValue())
        if (auto object = item.objectValueAs<KRXDataObject>())
            if (auto proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(object)) proxies.emplace_back(proxy);
    return proxies;
}

// Null when there is no default-photos object or no collection for the type. The focus code hands
// that null on to _setPreview, so no earlier preview stays up.
pf::Ref<GXControl> defaultPhotosPreview(int64_t type) {
    KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
    if (!photos) return nullptr;
    pf::Ref<pf::Object> collection = photos->zeltoDefaultPhotosCollection(type);
    if (!collection) return nullptr;
    pf::Ref<GXMediaPreviewControlFactory> factory = GXMediaPreviewControlFactory::factory();
    return factory->controlForData(pf::Value(collection), nullptr, nullptr);
}

// Both helpers return references, so the dictionary must outlive the use of the string. Callers
// also pass the null value that _dictionaryAt gives for a missing row, before checking that it is
// a dictionary.
const std::string& merchantIDOf(const pf::Value& dictionary) { return dictionary[kMerchantID].stringValue(); }
const std::string& canonicalNameOf(const pf::Value& dictionary) { return dictionary[kCanonicalName].stringValue(); }

pf::Ref<KRXMerchant> merchantFor(const pf::Value& dictionary) {
    auto coordinator = KRXMerchantCoordinator::sharedInstance();
    return coordinator ? screensaverMerchantWithIdentifier(*coordinator, merchantIDOf(dictionary)) : nullptr;
}

}  // namespace

// Server changes are observed from construction until destruction, not just while the screen is
// pushed. The list gets its data source and delegate later, in wasPushed.
SettingsChoosePhotosController::SettingsChoosePhotosController() {
    _menuView = pf::make<GXMediaMenuView>();
    setView(_menuView);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsChoosePhotosController::_dataServersChanged, kKRXDataServersChangedNotification, nullptr);
}

SettingsChoosePhotosController::~SettingsChoosePhotosController() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserver(this);
    // The client status observer is registered under its own token, so it is removed separately
    // from the observation made for this object.
    if (_ntLMRSConnection) center->removeObserver(_ntLMRSConnection.get());
    // The list may outlive the controller if something else holds the view, so its links back are
    // cut here.
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

void SettingsChoosePhotosController::wasPushed() {
    GXViewController::wasPushed();
    // A controller can be pushed more than once; the flag keeps the list from being wired again,
    // while the sections below are rebuilt on each push.
    if (!_listWired) {
        _listWired = true;
        pf::Ref<SettingsChoosePhotosController> self(this);
        _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
        _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    }
    _sections = _configureSections();
    _cancelLMRSQueries();
    _configureView();
}

void SettingsChoosePhotosController::wasPopped() {
    GXViewController::wasPopped();
    // The query pointer is not cleared here. The completion handler clears it when it sees the
    // cancelled status, and until then _halvernPreview starts no second query.
    if (_halvernPreviewQuery) _halvernPreviewQuery->cancelProcessing();
    _cancelLMRSQueries();
}

void SettingsChoosePhotosController::setNTLMRSConnection(pf::Ref<pf::Object> token) {
    // Replacing the token unregisters the previous observer, so at most one wait for the store
    // client exists at a time. Passing null just ends the current wait.
    if (_ntLMRSConnection) pf::NotificationCenter::defaultCenter()->removeObserver(_ntLMRSConnection.get());
    _ntLMRSConnection = std::move(token);
}

// MARK: The list

pf::Value SettingsChoosePhotosController::_dictionaryAt(int32_t section, int32_t row) const {
    // A missing row gives a null value rather than an error. The computers section stores a single
    // marker dictionary, so with three computers rows 1 and 2 give null here; code that needs a
    // computer's row tests _isComputersSection first.
    if (section < 0 || size_t(section) >= _sections.size() || row < 0) return {};
    const auto& rows = _sections[size_t(section)].arrayValue();
    return size_t(row) < rows.size() ? rows[size_t(row)] : pf::Value();
}

std::optional<int32_t> SettingsChoosePhotosController::numberOfSectionsInList(GXListView&) {
    return int32_t(_sections.size());
}

std::optional<int32_t> SettingsChoosePhotosController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section < 0 || size_t(section) >= _sections.size()) return 0;
    const pf::Value& rows = _sections[size_t(section)];
    // The count comes from the servers, not from the stored array: three shared computers give
    // three rows although the section holds one dictionary.
    if (_isComputersSection(rows)) return int32_t(servers().size());
    return int32_t(rows.arrayValue().size());
}

std::optional<pf::Ref<GXControl>> SettingsChoosePhotosController::listSectionHeaderForSection(GXListView&,
                                                                                             int32_t section) {
    // The first section has no header, since a divider is only wanted between sections.
    if (section <= 0 || size_t(section) >= _sections.size()) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    if (_isComputersSection(_sections[size_t(section)])) {
        // With no computers the section also has zero rows, so it leaves no trace in the list.
        if (servers().empty()) return std::nullopt;
        divider->setLabel(GXLocalizedString("Computers"));
    }
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsChoosePhotosController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                               const pf::IndexPath&) {
    return std::nullopt;
}

bool SettingsChoosePhotosController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() < 0 || size_t(path->section()) >= _sections.size()) return false;
    if (_isComputersSection(_sections[size_t(path->section())])) {
        // The row is checked against the current server list, which is fetched anew after a change
        // notification and may be shorter than when the row was drawn.
        auto& shared = servers();
        if (path->row() < 0 || size_t(path->row()) >= shared.size()) return false;
        _handleComputersPhotosSelectionForServer(shared[size_t(path->row())]);
        return true;
    }
    // This local must live to the end of the method, because the name and merchant ID below are
    // references into it.
    pf::Value dictionary = _dictionaryAt(path->section(), path->row());
    if (!dictionary.isDictionary()) return false;
    const std::string& name = canonicalNameOf(dictionary);
    if (name == kAdhocPhotos) {
        _handleAdhocPhotosSelection();
    } else if (name == kDefaultPhotos) {
        _handleZeltoDefaultPhotosSelection();
    } else {
        // The merchant can be null when there is no coordinator. The store branch uses it only for
        // the title, where null is allowed; the last branch passes it on as it is.
        pf::Ref<KRXMerchant> merchant = merchantFor(dictionary);
        const std::string& merchantID = merchantIDOf(dictionary);
        if (merchantID == kKRXStoreMerchantIdentifier)
            _handleLMRSMerchantSelectionWithCollectionID(dictionary[kCollectionID],
                                                         _titleForDictionary(dictionary, merchant.get()));
        else if (merchantID == kHalvernMerchant)
            _handleHalvernSelection();
        else
            _handleFeedMerchantSelectionForMerchant(merchant);
    }
    return true;
}

// MARK: Focus previews

void SettingsChoosePhotosController::_setPreview(pf::Ref<GXControl> preview) { _menuView->setPreview(std::move(preview)); }

bool SettingsChoosePhotosController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->section() < 0 || size_t(path->section()) >= _sections.size()) return false;
    // Computers have no preview, so the previous row's preview is removed.
    if (_isComputersSection(_sections[size_t(path->section())])) {
        _setPreview(nullptr);
        return true;
    }
    pf::Value dictionary = _dictionaryAt(path->section(), path->row());
    const std::string& name = canonicalNameOf(dictionary);
    // A missing row is treated like the ad-hoc row: the preview is cleared and the focus still
    // counts as handled.
    if (!dictionary.isDictionary() || name == kAdhocPhotos) {
        _setPreview(nullptr);
        return true;
    }
    if (name == kDefaultPhotos) {
        KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
        _setPreview(photos ? defaultPhotosPreview(photos->unsetDefaultPhotosType()) : nullptr);
        return true;
    }
    const std::string& merchantID = merchantIDOf(dictionary);
    if (merchantID == kKRXStoreMerchantIdentifier) {
        const std::string& collectionID = dictionary[kCollectionID].stringValue();
        auto coordinator = KRXMerchantCoordinator::sharedInstance();
        // Collections read locally need no query. For example, KRXStoreFlowerPhotosCollectionID
        // maps to type 2 and shows that built-in set; a local collection outside the table clears
        // the preview.
        if (coordinator && isLMRSFeedCollectionReadFromLocal(*coordinator, collectionID)) {
            std::optional<int64_t> type = _defaultPhotosTypeForLocalStoreCollection(collectionID);
            _setPreview(type ? defaultPhotosPreview(*type) : nullptr);
            return true;
        }
        // Clearing must come before the request. A stored result calls the handler before
        // _getPreviewForLMRSCollectionID returns, so clearing afterwards would wipe the preview
        // just set. It also removes the last row's preview while a fetch runs.
        _setPreview(nullptr);
        // The position is copied out because the handler may run after this call, when the path
        // pointer can no longer be relied on.
        const int32_t section = path->section(), row = path->row();
        pf::Weak<SettingsChoosePhotosController> weak(this);
        pf::Weak<GXListView> weakList(&list);
        _getPreviewForLMRSCollectionID(collectionID, [weak, weakList, section, row](pf::Ref<GXControl> preview) {
            auto self = weak.strongRef();
            auto focused = weakList.strongRef();
            if (!self || !focused) return;
            pf::Ref<pf::IndexPath> selected = focused->selectedIndexPath();
            // A late answer for a row the user has left is dropped; it stays stored.
            if (selected && selected->section() == section && selected->row() == row) self->_setPreview(preview);
        });
        return true;
    }
    if (merchantID == kHalvernMerchant) {
        // Null while the query is still running; its handler sets the preview later if this row is
        // still selected.
        _setPreview(_halvernPreview());
        return true;
    }
    pf::Ref<GXControl> preview;
    // A spec that yields no image proxy leaves the preview null, which clears the one on screen.
    if (pf::Ref<GXURLImageProxy> proxy = imageProxyForImageSpec(dictionary["preview-image"])) {
        auto view = pf::make<SettingsPreviewView>();
        view->setImageProxy(pf::IRef<GXImageProxy>(proxy));
        view->setImageReflectionAmount(0.25f);
        preview = view;
    }
    _setPreview(preview);
    return true;
}

// Returns the control if it was already built. Otherwise it returns null and, unless a query is
// already under way, starts one whose handler stores the control and shows it.
pf::Ref<GXControl> SettingsChoosePhotosController::_halvernPreview() {
    if (_halvernPreviewControl) return _halvernPreviewControl;
    if (_halvernPreviewQuery) return nullptr;
    pf::Ref<KRXDataServer> server = KRXDataServer::defaultServer();
    pf::Ref<KRXDataClient> client = server ? server->dataClientOfType(kCloudPhotoClientType) : nullptr;
    if (!client) return nullptr;
    auto query = pf::make<KRXDataQuery>(kCollectionsQueryType);
    // Recorded before submitting, because the handler compares itself with this field and a second
    // focus uses it to avoid a duplicate query.
    _halvernPreviewQuery = query;
    pf::Weak<SettingsChoosePhotosController> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query.get());
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weak, weakQuery] {
            auto self = weak.strongRef();
            auto finished = weakQuery.strongRef();
            // A query that is no longer the current one must not clear the field or replace the
            // control.
            if (!self || !finished || finished != self->_halvernPreviewQuery) return;
            self->_halvernPreviewQuery = nullptr;
            if (finished->status() == 3) return;  // cancelled: built again on the next focus
            // The media items of all returned collections go into one flat list: collections of
            // three and four items give seven entries, in result order.
            pf::Value items = pf::Value::array();
            for (const pf::Value& entry : finished->results().arrayValue())
                if (auto collection = entry.objectValueAs<KRXDataObject>())
                    for (const pf::Value& item : collection->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue())
                        items.append(item);
            self->_halvernPreviewControl = previewFactory().previewControlForImageProxies(proxiesForObjects(items));
            // The user may have moved on while the query ran. The control is kept either way, so
            // the next focus gets it at once.
            if (self->_isHalvernSelected()) self->_setPreview(self->_halvernPreviewControl);
        });
    return nullptr;
}

void SettingsChoosePhotosController::_getPreviewForLMRSCollectionID(const std::string& collectionID,
                                                                    PreviewHandler completion) {
    // What is stored is the image proxies, not a control, so each request builds a new control. An
    // empty stored list also counts as an answer and is not fetched again.
    if (auto stored = _lmrsCollectionPreviewResults.find(collectionID); stored != _lmrsCollectionPreviewResults.end()) {
        if (completion) completion(previewFactory().previewControlForImageProxies(stored->second));
        return;
    }
    pf::Ref<KRXDataServer> server = KRXDataServer::findServerWithServerIDComparator(pf::Value(kKRXStoreMerchantIdentifier));
    pf::Ref<KRXDataClient> client = server ? server->dataClientOfType(kStoreClientType) : nullptr;
    // Without a client the handler is never called; the focus code has already cleared the preview
    // by then.
    if (!client) return;
    const int32_t status = client->status();
    if (status == kClientConnected) {
        // One query per collection at a time. Focusing the row again while its query is pending
        // adds no second handler; the first one delivers the preview.
        if (!_lmrsCollectionPreviewQueries.count(collectionID)) _fetchLMRSCollection(client, collectionID, std::move(completion));
        return;
    }
    if (status != kClientNotConnected && status != kClientConnecting) return;
    pf::Weak<SettingsChoosePhotosController> weak(this);
    pf::Weak<KRXDataClient> weakClient(client.get());
    // The observer is registered before connect() is called below, so a status change caused by
    // connecting is not missed. Waiting for another collection replaces this wait, and the handler
    // of the earlier one is then not called.
    setNTLMRSConnection(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientStatusDidChangeNotification, client.get(), pf::DispatchQueue::main(),
        [weak, weakClient, collectionID, completion](pf::Notification*) {
            auto self = weak.strongRef();
            auto connecting = weakClient.strongRef();
            if (!self || !connecting) return;
            if (connecting->status() == kClientConnected) self->_fetchLMRSCollection(connecting, collectionID, completion);
            self->setNTLMRSConnection(nullptr);
        }));
    // A client that is already connecting is only waited for, not asked to connect again.
    if (status == kClientNotConnected) client->connect();
}

void SettingsChoosePhotosController::_fetchLMRSCollection(const pf::Ref<KRXDataClient>& client,
                                                          const std::string& collectionID, PreviewHandler completion) {
    auto query = pf::make<KRXDataQuery>(kItemsQueryType);
    // The two filters together ask for the photos of this one collection.
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, kOpEqual, pf::Value(kKRXDataTypePhoto)));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, kOpEqual, pf::Value(collectionID)));
    // Entered before submitting: the handler accepts a result only if the map still holds this
    // very query for the collection.
    _lmrsCollectionPreviewQueries[collectionID] = query;
    pf::Weak<SettingsChoosePhotosController> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query.get());
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kQueryPriority, pf::DispatchQueue::main(), [weak, weakQuery, collectionID, completion] {
            auto self = weak.strongRef();
            auto finished = weakQuery.strongRef();
            if (!self || !finished) return;
            auto pending = self->_lmrsCollectionPreviewQueries.find(collectionID);
            // A cancelled query was already taken out; the collection is fetched again on focus.
            if (pending == self->_lmrsCollectionPreviewQueries.end() || pending->second != finished) return;
            self->_lmrsCollectionPreviewQueries.erase(pending);
            auto proxies = proxiesForObjects(finished->results());
            // Stored before the handler runs, since the handler may discard the control when the
            // focus has moved.
            self->_lmrsCollectionPreviewResults[collectionID] = proxies;
            if (completion) completion(previewFactory().previewControlForImageProxies(proxies));
        });
}

void SettingsChoosePhotosController::_cancelLMRSQueries() {
    // The wait for the connection ends first, so a client that connects later cannot start a new
    // fetch after the cancellation.
    if (_ntLMRSConnection) setNTLMRSConnection(nullptr);
    // The map is emptied before the queries are cancelled. A completion caused by cancelling then
    // finds no entry and returns, instead of storing an incomplete result as the collection's
    // preview. Results already stored are kept.
    auto pending = std::move(_lmrsCollectionPreviewQueries);
    _lmrsCollectionPreviewQueries.clear();
    for (auto& [collectionID, query] : pending) query->cancelProcessing();
}

// MARK: Services

bool SettingsChoosePhotosController::_isComputersSection(const pf::Value& section) {
    // The first row is enough to tell, because _sectionsForDictionaries puts the computers marker
    // in a section of its own. The empty test guards front().
    const auto& rows = section.arrayValue();
    return !rows.empty() && canonicalNameOf(rows.front()) == kComputers;
}

// Built on first use and kept until _dataServersChanged resets it, which also ends the life of the
// returned reference. A missing manager gives an empty list, and that is kept as well.
std::vector<pf::Ref<KRXDataServer>>& SettingsChoosePhotosController::servers() {
    if (!_servers) {
        KRXLNSManagerInterface* manager = KRXLNSManagerInterface::shared();
        _servers = manager ? manager->lansharesOfTypes(kSharedLibraryTypes) : std::vector<pf::Ref<KRXDataServer>>{};
    }
    return *_servers;
}

std::optional<std::string> SettingsChoosePhotosController::_titleForServerAtIndex(int64_t index) {
    auto& shared = servers();
    if (index < 0 || size_t(index) >= shared.size()) return std::nullopt;
    return shared[size_t(index)]->name();
}

int64_t SettingsChoosePhotosController::_indexOfServerWithID(const pf::Value& serverID) {
    auto& shared = servers();
    for (size_t index = 0; index < shared.size(); ++index)
        if (shared[index]->serverID() == serverID) return int64_t(index);
    return kNotFound;
}

// The row's own name wins and is localized. Otherwise the merchant's menu title is used, and a
// missing merchant, info or title gives an empty string.
std::string SettingsChoosePhotosController::_titleForDictionary(const pf::Value& dictionary, const GXMerchant* merchant) {
    if (dictionary["name"].isString()) return localizedStoreString(dictionary["name"].stringValue());
    pf::Ref<GXMerchantInfo> info = merchant ? merchant->info() : nullptr;
    return info ? info->menuTitle().value_or("") : "";
}

pf::Value SettingsChoosePhotosController::_filterAdhocScreensaverDictionary(const pf::Value& dictionaries) {
    const auto& entries = dictionaries.arrayValue();
    // Both the store merchant ID and the ad-hoc name must match. With no such row there is nothing
    // to decide, and the input is returned as it is.
    auto adhoc = std::find_if(entries.begin(), entries.end(), [](const pf::Value& entry) {
        return merchantIDOf(entry) == kKRXStoreMerchantIdentifier && canonicalNameOf(entry) == kAdhocPhotos;
    });
    if (adhoc == entries.end()) return dictionaries;
    pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    const std::string type = KRXScreenSaverArchiver::screenSaverTypeFromArchive(archive);
    const pf::Value serverID = KRXScreenSaverArchiver::screenSaverServerIDFromArchive(archive);
    const pf::Value collectionID = KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive);
    // The ad-hoc row stands only for a stored channel collection no other row represents.
    bool represented = std::any_of(entries.begin(), entries.end(), [&](const pf::Value& entry) {
        // A feed row can represent the stored collection only if its merchant is the server the
        // collection came from.
        if (canonicalNameOf(entry) != kFeedPhotos || !serverID.isString() || merchantIDOf(entry) != serverID.stringValue())
            return false;
        // A row without a collection ID stands for all collections of its merchant; a row with one
        // stands for that collection alone.
        const pf::Value& own = entry[kCollectionID];
        return own.isNull() || own == collectionID;
    });
    // Suppose a feed collection "b" of merchant "m" is stored. A feed row for "m" with collection
    // "a" does not represent it, so the ad-hoc row stays; a row for "m" without a collection does,
    // so the ad-hoc row goes.
    bool keep = type == "KRXScreenSaverArchiverTypeFeed" &&
                !(serverID.isString() && serverID.stringValue() == kKRXStoreMerchantIdentifier) && !represented;
    if (keep) return dictionaries;
    // Only the first ad-hoc row is left out. The others are copied in order to a new array.
    pf::Value filtered = pf::Value::array();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry)
        if (entry != adhoc) filtered.append(*entry);
    return filtered;
}

pf::Value SettingsChoosePhotosController::_filterAlbumArtScreensaverDictionary(const pf::Value& dictionaries) {
    pf::Value filtered = pf::Value::array();
    for (const pf::Value& entry : dictionaries.arrayValue())
        if (canonicalNameOf(entry) != kAlbumArtworks) filtered.append(entry);
    return filtered;
}

std::string SettingsChoosePhotosController::_titleForRowAtIndexPath(const pf::IndexPath& path) {
    if (path.section() < 0 || size_t(path.section()) >= _sections.size()) return "";
    if (_isComputersSection(_sections[size_t(path.section())])) return _titleForServerAtIndex(path.row()).value_or("");
    pf::Value dictionary = _dictionaryAt(path.section(), path.row());
    // Titled by the same unset default set that the focus preview shows, so the row's name and
    // picture agree. An object that is not a photo collection gives an empty title.
    if (canonicalNameOf(dictionary) == kDefaultPhotos) {
        KRXDefaultPhotos* photos = KRXDefaultPhotos::shared();
        pf::Ref<pf::Object> set = photos ? photos->zeltoDefaultPhotosCollection(photos->unsetDefaultPhotosType()) : nullptr;
        auto* collection = dynamic_cast<GXPhotoMediaCollection*>(set.get());
        return collection ? collection->collectionName().value_or("") : "";
    }
    pf::Ref<KRXMerchant> merchant = merchantFor(dictionary);
    return _titleForDictionary(dictionary, merchant.get());
}

// Splits the flat list at each computers marker: rows A, B, computers, C become the sections [A,
// B], [computers] and [C]. Empty groups are not stored, so a marker at the start or end adds no
// blank section.
std::vector<pf::Value> SettingsChoosePhotosController::_sectionsForDictionaries(const pf::Value& dictionaries) {
    std::vector<pf::Value> sections;
    pf::Value group = pf::Value::array();
    for (const pf::Value& entry : dictionaries.arrayValue()) {
        if (canonicalNameOf(entry) != kComputers) {
            group.append(entry);
            continue;
        }
        if (!group.arrayValue().empty()) sections.push_back(group);
        // A new array is started so that the following rows are not added to the section just
        // stored.
        group = pf::Value::array();
        sections.push_back(pf::Value::array({entry}));
    }
    if (!group.arrayValue().empty()) sections.push_back(group);
    return sections;
}

// No value means that the collection has no built-in set, which is different from a type number.
std::optional<int64_t> SettingsChoosePhotosController::_defaultPhotosTypeForLocalStoreCollection(const std::string& collectionID) {
    for (const auto& [localID, type] : kLocalStoreCollections)
        if (collectionID == localID) return type;
    return std::nullopt;
}

// Makes the collection from its ID and name alone, without a query and without checking whether
// the client is connected. Null when the store server or its client is missing.
pf::Ref<pf::Object> SettingsChoosePhotosController::_remoteStoreCollection(const pf::Value& collectionID,
                                                                         const std::string& name) {
    pf::Ref<KRXDataServer> server = KRXDataServer::findServerWithServerIDComparator(pf::Value(kKRXStoreMerchantIdentifier));
    pf::Ref<KRXDataClient> client = server ? server->dataClientOfType(kStoreClientType) : nullptr;
    if (!client) return nullptr;
    auto collection = pf::make<KRXJSDataCollection>(
        client, pf::Value::dictionary({{"type", "collection"}, {"id", collectionID}, {"name", name}}));
    return GXStreamingPhotoCollection::collectionWithKRXMediaCollection(collection);
}

pf::Ref<GXController> SettingsChoosePhotosController::_guardedByPasscode(pf::Ref<GXController> screen) {
    auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
    // With no passcode service the result is null, not the bare screen, so a screen that needs a
    // passcode is never handed back unguarded.
    return passcodes && screen ? passcodes->passcodeEntryControllerGuardingHideDigits(std::move(screen), true) : nullptr;
}

pf::Ref<GXController> SettingsChoosePhotosController::_cloudPhotoRootScreen(
    int32_t mode, std::function<void(pf::IRef<GXImageProxy>)> photoBlock) {
    // The physical network is tested before the Internet, so the alert names the nearer cause.
    // These alerts are returned before the access mode is looked at and play no limit sound.
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) return GXNetworkAlertController::networkAvailabilityAlertController();
    if (!pf::NetworkUtilities::isInternetAvailable()) return GXNetworkAlertController::internetAvailabilityAlertController();
    // Stays 0 when there is no parental control manager, which is neither the hidden nor the ask
    // mode, so the screen opens without a passcode.
    int32_t access = 0;
    if (GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared())
        access = parental->computeAccessModeForApplianceWithCategoryIdentifier(kSettingsInternetApplianceIdentifier,
                                                                               kHalvernMerchant);
    const SettingsCloudPhotoRootMaker::Maker& maker = SettingsCloudPhotoRootMaker::shared();
    // The maker may be unset, so it is tested before the call. Hidden access skips it altogether.
    pf::Ref<GXController> root = access != kHiddenAccessMode && maker ? maker(mode, std::move(photoBlock)) : nullptr;
    if (root && access == kAskAccessMode) root = _guardedByPasscode(std::move(root));
    // Reached with null for hidden access, an unset maker, a maker that gave nothing or a passcode
    // guard that could not be made. The sound has then already told the user, and the caller gets
    // null.
    if (!root) GXSoundHandler::playSound(kLimitSound);
    return root;
}

bool SettingsChoosePhotosController::_isHalvernSelected() {
    pf::Ref<pf::IndexPath> selected = _menuView->list()->selectedIndexPath();
    if (!selected) return false;
    // The temporary dictionary lives until the end of this statement, so comparing through the
    // returned reference is valid. A missing row gives a null dictionary, which does not match.
    return merchantIDOf(_dictionaryAt(selected->section(), selected->row())) == kHalvernMerchant;
}

void SettingsChoosePhotosController::_dataServersChanged(pf::Notification*) {
    // The cached servers are dropped first so that the next servers() call asks the manager again.
    // The list is reloaded last, because it reads the new sections and servers. Pending store
    // fetches are cancelled in between, as their handlers remember row positions that may have
    // changed.
    _servers.reset();
    _sections = _configureSections();
    _cancelLMRSQueries();
    _menuView->list()->reload();
}
