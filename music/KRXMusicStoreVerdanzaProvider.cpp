#include "music/KRXMusicStoreVerdanzaProvider.h"

#include "media/model/GXMediaType.h"
#include "music/MUSICNEWAppliance.h"
#include "music/MusicCloudController.h"
#include "music/MusicCloudServicesInterface.h"
#include "music/MusicItemsController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediaListControl.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

constexpr int32_t kSelectionSound = 1;
constexpr int32_t kRefusedSound = 9;
constexpr int kAlbumQueryPriority = 2;

bool libraryReady(const KRXCloudDataClient& cloud) {
    return cloud.status() == kKRXDataClientStatusConnected && cloud.musicSyncStatus() == KRXCloudDataClient::kSyncReady;
}

}  // namespace

pf::Ref<KRXMusicStoreVerdanzaProvider> KRXMusicStoreVerdanzaProvider::providerWithCatalogItem(const pf::Value& catalogItem) {
    if (catalogItem["item-id"].isNull()) return nullptr;
    return pf::make<KRXMusicStoreVerdanzaProvider>(catalogItem);
}

KRXMusicStoreVerdanzaProvider::KRXMusicStoreVerdanzaProvider(pf::Value catalogItem)
    : _catalogItem(std::move(catalogItem)), _bindings(pf::make<KRXBindingAdaptor>()) {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXMusicStoreVerdanzaProvider::_statusDidChange, kKRXDataClientDataUpdateNotification, cloud.get());
    _doQueryForAlbumID();
}

KRXMusicStoreVerdanzaProvider::~KRXMusicStoreVerdanzaProvider() {
    // The query goes with its owner; its answer, should it still come, finds nobody.
    if (_query) _query->cancelProcessing();
    _bindings->unbind(kMusicSyncStatusBinding);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void KRXMusicStoreVerdanzaProvider::_statusDidChange(pf::Notification*) {
    pf::Ref<KRXMusicStoreVerdanzaProvider> protectedThis(this);
    _doQueryForAlbumID();
}

void KRXMusicStoreVerdanzaProvider::_stopObservingStatus() {
    if (!_observingStatus) return;
    _observingStatus = false;
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, kKRXDataClientStatusDidChangeNotification,
                                                                     nullptr);
}

void KRXMusicStoreVerdanzaProvider::_doQueryForAlbumID() {
    _stopObservingStatus();
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    if (!libraryReady(*cloud)) {
        pf::Weak<KRXMusicStoreVerdanzaProvider> weak(this);
        _bindings->establishBinding(kMusicSyncStatusBinding, *cloud, "musicSyncStatus", pf::Value(), [weak] {
            if (auto self = weak.strongRef()) self->updateBoundMusicSyncStatus();
        });
        _observingStatus = true;
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXMusicStoreVerdanzaProvider::_statusDidChange, kKRXDataClientStatusDidChangeNotification,
            cloud.get());
        return;
    }
    // A newer look-up replaces one still under way.
    if (_query) _query->cancelProcessing();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(
        KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyStorePlaylistID, 0, _catalogItem["item-id"]));
    query->addProperty(kKRXDataPropertyAlbumIDForItem);
    query->addProperty(kKRXDataPropertyStorePlaylistID);
    _query = query;
    pf::Weak<KRXMusicStoreVerdanzaProvider> weak(this);
    pf::Weak<KRXDataQuery> weakQuery(query);
    cloud->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kAlbumQueryPriority, pf::DispatchQueue::global(), [weak, weakQuery] {
            pf::Ref<KRXDataQuery> done = weakQuery.strongRef();
            if (!done || done->status() != kKRXDataQueryStatusFinished) return;
            pf::Value albumID;
            const pf::Value results = done->results();
            if (results.isArray() && results.count() > 0)
                if (auto first = results.arrayValue().front().objectValueAs<KRXDataObject>())
                    albumID = first->valueForProperty(kKRXDataPropertyAlbumIDForItem);
            // The selection reads the identifier on the main thread.
            pf::DispatchQueue::main()->async([weak, done, albumID] {
                if (auto self = weak.strongRef()) self->_albumQueryAnswered(done, albumID);
            });
        });
}

void KRXMusicStoreVerdanzaProvider::_albumQueryAnswered(const pf::Ref<KRXDataQuery>& query, pf::Value albumID) {
    if (query != _query) return;
    _query = nullptr;
    _albumPID = std::move(albumID);
}

void KRXMusicStoreVerdanzaProvider::updateBoundMusicSyncStatus() {
    if (_bindings->valueForBinding(kMusicSyncStatusBinding).intValue() != KRXCloudDataClient::kSyncReady) return;
    pf::Ref<KRXMusicStoreVerdanzaProvider> protectedThis(this);
    _bindings->unbind(kMusicSyncStatusBinding);
    _doQueryForAlbumID();
}

int32_t KRXMusicStoreVerdanzaProvider::dataCount() const {
    // Only a true flag counts: a string or a missing value shows no link.
    const pf::Value& purchased = _catalogItem["purchased"];
    const bool owned = (purchased.isBool() || purchased.isInteger()) && purchased.boolValue();
    return owned ? 1 : 0;
}

pf::Value KRXMusicStoreVerdanzaProvider::dataAtIndex(int32_t index) const {
    return index == 0 && dataCount() == 1 ? _catalogItem : pf::Value();
}

pf::IRef<GXControlFactory> KRXMusicStoreVerdanzaProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(const_cast<KRXMusicStoreVerdanzaProvider*>(this));
}

pf::Ref<GXControl> KRXMusicStoreVerdanzaProvider::controlForData(const pf::Value& datum, GXControl*,
                                                                 GXControl* requester) {
    if (!datum.isDictionary()) return nullptr;
    if (dynamic_cast<GXListControl*>(requester)) return _menuItemForCatalogItem(datum);
    if (dynamic_cast<GXMediaListControl*>(requester)) return _previewForCatalogItem(datum);
    return nullptr;
}

pf::Ref<GXControl> KRXMusicStoreVerdanzaProvider::_menuItemForCatalogItem(const pf::Value& item) {
    if (item["item-id"].isNull()) return nullptr;
    auto row = pf::make<GXMenuItem>();
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    const bool purchased = KRXCloudDataClient::cloudDataClient()->isFennickPurchased();
    row->setText(GXApplianceLocalizedString(purchased ? "MusicStoreLibraryLinkFennick" : "MusicStoreLibraryLinkVerdanza",
                                            kMusicApplianceIdentifier));
    row->setSelectionHandler(pf::IRef<GXSelectionHandler>(this));
    return row;
}

pf::Ref<GXControl> KRXMusicStoreVerdanzaProvider::_previewForCatalogItem(const pf::Value& item) const {
    std::vector<pf::IRef<GXImageProxy>> proxies;
    if (auto* services = MusicCloudServicesInterface::shared()) proxies = services->coverArtForCatalogItem(item);
    pf::Ref<GXMediaPreviewControlFactory> factory = GXMediaPreviewControlFactory::factory();
    factory->setMissingType(GXMediaType::TVShow());
    factory->setPreviewShouldShowMetadata(false);
    factory->setPreviewShouldShowMetadataImmediately(false);
    factory->setShouldDeletterboxArtwork(false);
    return factory->previewControlForImageProxies(proxies);
}

bool KRXMusicStoreVerdanzaProvider::handleSelectionForControl(GXControl&) {
    pf::Ref<KRXCloudDataClient> cloud = KRXCloudDataClient::cloudDataClient();
    pf::Ref<GXController> screen;
    if (cloud->musicSyncStatus() == KRXCloudDataClient::kSyncReady) {
        if (_albumPID.isNull()) {
            // The library has not named the album yet.
            GXSoundHandler::playSound(kRefusedSound);
            return true;
        }
        screen = MusicItemsController::songsControllerForAlbumWithID(_albumPID, cloud, kKRXDataClientTypeCloudMusic);
    } else {
        screen = pf::make<MusicCloudController>();
    }
    GXSoundHandler::playSound(kSelectionSound);
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(screen);
    return true;
}
