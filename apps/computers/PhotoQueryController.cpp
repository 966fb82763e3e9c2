#include "apps/computers/PhotoQueryController.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/model/GXPhotoProviderForCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/KRXDPAPPhotoBrowserController.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataClient.h"
#include "apps/settings/SettingsPhotoQueryControllerMaker.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/lists/GXMediaMenuView.h"

namespace {

constexpr int32_t kEventsSection = 0, kAllPhotosSection = 1, kFacesSection = 2, kAlbumsSection = 3;
constexpr uint64_t kPreviewItemCount = 50;
constexpr const char* kPreviewKey = "previewKey";
constexpr const char* kQueryCollectionKey = "queryCollection";

pf::Ref<KRXDataQueryFilter> equal(const char* property, pf::Value value) {
    return KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, std::move(value));
}

pf::Value photoType() { return pf::Value(pf::Ref<pf::Object>(kKRXDataTypePhoto)); }

bool importInProgress(const pf::Value& info) {
    return info[kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey].boolValue();
}

}  // namespace

PhotoQueryController::PhotoQueryController(int32_t mode, pf::Value dataServerID)
    : PhotoController(mode, std::move(dataServerID)) {}

PhotoQueryController::~PhotoQueryController() { stopHoldOff(); }

bool PhotoQueryController::isPhotoApplication() const { return _isPhotoApplicationClient(); }

pf::Timer* PhotoQueryController::deviceSleepHoldOffTimer() const {
    // The run loop owns the timer; the reference is only good while it is scheduled.
    auto timer = _deviceSleepHoldOffTimer.strongRef();
    return timer && timer->isValid() ? timer.get() : nullptr;
}

void PhotoQueryController::setDeviceSleepHoldOffTimer(const pf::Ref<pf::Timer>& timer) {
    if (auto previous = _deviceSleepHoldOffTimer.strongRef(); previous && previous->isValid() && previous != timer)
        previous->invalidate();
    _deviceSleepHoldOffTimer = timer;
}

void PhotoQueryController::startHoldOffUnlessRunning() {
    if (deviceSleepHoldOffTimer()) return;
    // Counted on the monotonic clock: a change of the wall date must not stop the box staying awake.
    setDeviceSleepHoldOffTimer(pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kDeviceSleepHoldOffInterval, true, [](pf::Timer*) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXUserActionNotification,
                                                                                        nullptr, {});
        }));
}

void PhotoQueryController::stopHoldOff() { setDeviceSleepHoldOffTimer(nullptr); }

bool PhotoQueryController::dataQueryComplete(KRXDataQuery& query) {
    if (!isPhotoApplication()) return PhotoController::dataQueryComplete(query);
    if (query.status() == kKRXDataQueryStatusFailed &&
        query.objectForKey(kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey).boolValue()) {
        // Not an error: the computer answers once its import is over.
        startHoldOffUnlessRunning();
        _refreshData = true;
        return true;
    }
    stopHoldOff();
    return PhotoController::dataQueryComplete(query);
}

bool PhotoQueryController::dataClientUpdated(pf::Notification* notification) {
    if (!isPhotoApplication()) return PhotoController::dataClientUpdated(notification);
    _previews = pf::Value::dictionary();
    const pf::Value info = notification ? notification->userInfo()[kKRXDataClientDataUpdateDataInfo] : pf::Value();
    if (importInProgress(info)) {
        _returnHereWithSpinner();
        _refreshData = true;
        startHoldOffUnlessRunning();
        return true;
    }
    if (_refreshData) {
        _refreshData = false;
        restartDataQueryProcess();
        stopHoldOff();
    }
    return false;
}

void PhotoQueryController::wasPopped() {
    stopHoldOff();
    PhotoController::wasPopped();
}

bool PhotoQueryController::dataServerConnectionChanged(KRXDataServer* server) {
    if (server && server->serverType() == kKRXDataServerTypePhotoApp)
        KRXDataServer::setActiveServer(pf::Ref<KRXDataServer>(server));
    return false;
}

std::string PhotoQueryController::_previewKeyForIndexPath(const pf::IndexPath& path) {
    return pf::format("%ld_%ld", long(path.section()), long(path.row()));
}

bool PhotoQueryController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (path && isPhotoApplication()) {
        const pf::Value& cached = _previews[_previewKeyForIndexPath(*path)];
        if (!cached.isNull()) {
            mediaMenuView()->setPreview(previewForItems(cached));
            return true;
        }
    }
    return PhotoController::listDidFocusItemAtIndexPath(list, path);
}

pf::Ref<KRXDataQuery> PhotoQueryController::newPreviewQueryForIndexPath(const pf::IndexPath& path) {
    if (!isPhotoApplication()) return PhotoController::newPreviewQueryForIndexPath(path);
    pf::Ref<KRXDataCollection> collection;
    const char* type = nullptr;
    if (path.section() == kEventsSection) type = kKRXDataPropertyCollectionTypePhotoEvent;
    else if (path.section() == kFacesSection) type = kKRXDataPropertyCollectionTypePhotoFaces;
    else collection = _collectionForRow(path);
    if (!type && !collection) return nullptr;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(equal(kKRXDataPropertyMediaType, photoType()));
    query->addDataQueryFilter(equal(kKRXDataPropertyPhotoIncludeVideos, int64_t(1)));
    query->addDataQueryFilter(collection ? equal(kKRXDataPropertyID, collection->valueForProperty(kKRXDataPropertyID))
                                         : equal(kKRXDataPropertyCollectionType, type));
    query->setRange(KRXDataQueryMakeRange(0, kPreviewItemCount));
    query->setObjectForKey(_previewKeyForIndexPath(path), kPreviewKey);
    query->setProperties({kKRXDataPropertyPhotoRecordID, kKRXDataPropertyDateCreated, kKRXDataPropertyMediaType});
    return query;
}

bool PhotoQueryController::previewQueryComplete(KRXDataQuery& query) {
    if (!isPhotoApplication()) return PhotoController::previewQueryComplete(query);
    pf::Ref<GXControl> preview = previewForItems(query.results());
    pf::Value key = query.objectForKey(kPreviewKey);
    if (preview && key.isString()) _previews.setObjectForKey(query.results(), key.stringValue());
    mediaMenuView()->setPreview(preview);
    return true;
}

bool PhotoQueryController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || !isPhotoApplication()) return PhotoController::listDidSelectItemAtIndexPath(list, path);
    pf::Ref<PhotoQueryController> protectedThis(this);
    pf::Ref<KRXDataClient> client(dataClient());
    pf::Ref<KRXDPAPPhotoBrowserController> browser;
    if (path->section() == kEventsSection || path->section() == kFacesSection) {
        browser = KRXDPAPPhotoBrowserController::controllerForCollectionTypeDataClient(
            path->section() == kEventsSection ? kKRXDataPropertyCollectionTypePhotoEvent
                                              : kKRXDataPropertyCollectionTypePhotoFaces,
            client);
    } else {
        pf::Ref<KRXDataCollection> collection = _collectionForRow(*path);
        if (!collection) return false;
        if (mode() == chooseScreenSaver) {
            _selectedScreenSaverCollection(collection);
            return true;
        }
        browser = KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(collection, client);
    }
    if (mode() == chooseScreenSaver) browser->setScreenSaverSetCollectionBlock(_screenSaverBlock());
    if (mode() == chooseSinglePhoto) browser->setSinglePhotoSelectionBlock(photoSelectionBlock());
    if (GXControllerStack* controllers = stack()) controllers->pushController(browser);
    return true;
}

pf::Ref<KRXDataQuery> PhotoQueryController::_createItemsQueryForCollection(const pf::Ref<KRXDataCollection>& collection) {
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->addDataQueryFilter(equal(kKRXDataPropertyMediaType, photoType()));
    query->addDataQueryFilter(equal(kKRXDataPropertyPhotoIncludeVideos, int64_t(1)));
    query->addDataQueryFilter(equal(kKRXDataPropertyID, collection->valueForProperty(kKRXDataPropertyID)));
    query->setProperties({kKRXDataPropertyPhotoRecordID, kKRXDataPropertyDateCreated, kKRXDataPropertyMediaType,
                          kKRXDataPropertyDuration, kKRXDataPropertyFaces, kKRXDataPropertyMediaItemPlaybackURL});
    query->setObjectForKey(pf::Value(collection), kQueryCollectionKey);
    return query;
}

pf::Ref<KRXDataQuery> PhotoQueryController::newPlayQueryForIndexPath(const pf::IndexPath& path) {
    if (!isPhotoApplication()) return PhotoController::newPlayQueryForIndexPath(path);
    pf::Ref<KRXDataCollection> collection = _collectionForRow(path);
    return collection ? _createItemsQueryForCollection(collection) : nullptr;
}

void PhotoQueryController::playQueryComplete(KRXDataQuery& query) {
    if (!isPhotoApplication()) return PhotoController::playQueryComplete(query);
    auto collection = query.objectForKey(kQueryCollectionKey).objectValueAs<KRXDataCollection>();
    if (!collection || query.results().arrayValue().empty()) return;
    collection->setValueWithoutTransactionForProperty(query.results(), kKRXDataPropertyCollectionMediaItems);
    collection->setValueWithoutTransactionForProperty(pf::Value(GXImageManager::generalPurposeManager()),
                                                      kKRXDataPropertyImageManager);
    auto wrapped = GXStreamingPhotoCollection::collectionWithKRXMediaCollection(collection);
    GXMediaPlayerManager::sharedInstance()->presentMediaAssetAtIndexInCollection(-1, pf::IRef<GXMediaCollection>(wrapped));
}

namespace {

class SettingsPhotoQueries final : public SettingsPhotoQueryControllerMaker {
public:
    pf::Ref<GXController> makePhotoQueryController(int32_t mode, const pf::Value& serverID, PhotoBlock photoBlock) override {
        auto screen = pf::make<PhotoQueryController>(mode, serverID);
        screen->setPhotoSelectionBlock(std::move(photoBlock));
        return screen;
    }
};

}  // namespace

void PhotoQueryController::installSettingsMaker() {
    static SettingsPhotoQueries maker;
    SettingsPhotoQueryControllerMaker::setShared(&maker);
}
