/*
 * Fills the screen-saver image cache one photo at a time and records each photo's metadata under
 * its image id. A run starts in perform(), takes its photos from the user info or from the
 * reopened source, and then moves forward by notification: _prefetch() asks for one missing image,
 * and the write or failure notice for that image calls it again. When the list runs out and
 * nothing is loading, _finish() saves the metadata and _endRun() closes the run. _reset() clears
 * the state these steps share, so whatever must outlive the run has to be saved before stop().
 */
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"

#include <algorithm>
#include <random>

namespace {

// Null for a value that holds no object or an object of another type; perform() leaves such
// entries out of the run.
pf::IRef<GXMediaAsset> assetFromValue(const pf::Value& value) {
    pf::Ref<pf::Object> object = value.objectValue();
    auto* asset = dynamic_cast<GXMediaAsset*>(object.get());
    return asset ? pf::IRef<GXMediaAsset>(object, asset) : nullptr;
}

// The shuffle comes before the cap in _prefetch(), so from 1000 items a different 750 may be
// picked on each run. Photos of the reopened source don't pass through here and keep their order.
std::vector<pf::IRef<GXMediaAsset>> shuffled(std::vector<pf::IRef<GXMediaAsset>> assets) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::shuffle(assets.begin(), assets.end(), random);
    return assets;
}

// Absent faces or date leave their key out instead of storing an empty value. An asset that is no
// photo gets an empty dictionary, which is still filed under its image id.
pf::Value metadataForAsset(const GXMediaAsset& asset) {
    pf::Value metadata = pf::Value::dictionary();
    auto* photo = dynamic_cast<const GXPhotoMediaAsset*>(&asset);
    if (!photo) return metadata;
    pf::Value faces = photo->faces();
    if (faces.isArray() && !faces.arrayValue().empty()) metadata.setObjectForKey(faces, "faces");
    if (auto date = photo->dateTaken()) metadata.setObjectForKey(pf::Value(*date), "dateTaken");
    return metadata;
}

}  // namespace

KRXScreenSaverPrefetchTask::KRXScreenSaverPrefetchTask(int type, double interval, double delay, bool async)
    : KRXBackgroundTask(type, interval, delay, async) {}

// Cleans up without calling stop(), which would take a new reference to an object already being
// destroyed and post a notification naming it.
KRXScreenSaverPrefetchTask::~KRXScreenSaverPrefetchTask() {
    _stopObservingDataReady();
    _reset();
}

void KRXScreenSaverPrefetchTask::post(const char* name) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, this);
}

// Returns before the work is done: the run ends later through _endRun(), except when the source
// needs no copying or every listed image is already cached.
bool KRXScreenSaverPrefetchTask::perform() {
    // Observers of the notifications posted during the run may drop the last outside reference to
    // the task.
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    post(KRXScreenSaverPrefetchStartNotification);
    _reset();
    if (_userInfo[KRXScreenSaverPrefetchTaskPurgeOnStartKey].boolValue()) {
        // Cleared before the purge, so the setting does not go on reporting a complete copy while
        // the images are being removed.
        KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
        GXImageManager::screenSaverManager()->purge();
    }
    if (_userInfo[KRXScreenSaverPrefetchLoadScreenSaverKey].boolValue()) {
        if (KRXScreenSaverManager::sharedInstance()->screenSaverRequiresPrefetch()) {
            _stopObservingDataReady();
            pf::Weak<KRXScreenSaverPrefetchTask> weakThis(this);
            // Registered before the request below, so that an answer posted during that call is
            // heard too. The block holds the task weakly, so a source that never answers does not
            // keep it alive.
            _dataReadyObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                KRXScreenSaverDataReadyNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
                    if (auto task = weakThis.strongRef()) task->_dataReady(notification);
                });
            KRXScreenSaverArchiver::requestScreenSaverFromArchiveRefreshData(
                KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive(), true);
            return true;
        }
        _endRun();
        return true;
    }
    std::vector<pf::IRef<GXMediaAsset>> items;
    for (const pf::Value& value : _userInfo[KRXScreenSaverPrefetchTaskItemsKey].arrayValue())
        if (auto asset = assetFromValue(value)) items.push_back(asset);
    _startPrefetchForItems(shuffled(std::move(items)));
    return true;
}

void KRXScreenSaverPrefetchTask::_dataReady(pf::Notification* notification) {
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    // One answer serves one run; later announcements of the same name must not start another.
    _stopObservingDataReady();
    const pf::Value& info = notification->userInfo();
    pf::Ref<pf::Object> object = info[KRXScreenSaverCollectionKey].objectValue();
    auto* collection = dynamic_cast<GXMediaCollection*>(object.get());
    std::vector<pf::IRef<GXMediaAsset>> assets = collection ? collection->mediaAssets() : std::vector<pf::IRef<GXMediaAsset>>{};
    // A source that could not be reopened, has no photos, or arrives after the task was disabled
    // ends the run here, with the metadata file and the completion setting untouched.
    if (info[KRXScreenSaverUnarchiveSuccededKey].boolValue() && isEnabled() && !isActive() && !assets.empty()) {
        _startPrefetchForItems(std::move(assets));
        return;
    }
    _endRun();
}

void KRXScreenSaverPrefetchTask::_startPrefetchForItems(std::vector<pf::IRef<GXMediaAsset>> assets) {
    // Takes index, list and observers back to the start; without it a second set of image
    // observers would handle each notice twice.
    _reset();
    _assets = std::move(assets);
    _loadingIDs.clear();
    _loadingProxies.clear();
    _metadata = pf::Value::dictionary();
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<KRXScreenSaverPrefetchTask> weakThis(this);
    _imageObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXImageWriteCompleteNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto task = weakThis.strongRef()) task->_imageWritten(notification);
        }));
    _imageObservers.push_back(center->addObserverForNameObjectQueueUsingBlock(
        GXImageNotAvailable, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto task = weakThis.strongRef()) task->_imageNotAvailable(notification);
        }));
    _prefetch();
}

// Resumes at _index, which already points past the image last asked for. With three photos of
// which only the second is missing, the first call passes photo 0, asks for photo 1 and returns
// with _index at 2; the write notice calls again, photo 2 is found in the cache, and the run
// finishes with _index at 3.
void KRXScreenSaverPrefetchTask::_prefetch() {
    auto manager = GXImageManager::screenSaverManager();
    // Stepping stops at the cap even when the source answered more photos.
    size_t limit = std::min(_assets.size(), kMaximumAssets);
    while (static_cast<size_t>(_index) < limit) {
        const pf::IRef<GXMediaAsset>& asset = _assets[static_cast<size_t>(_index)];
        pf::IRef<GXImageProxy> proxy = asset->imageProxy();
        std::optional<std::string> imageID;
        if (proxy) {
            proxy->setUsesScreenSaverImageManager(true);
            imageID = proxy->imageIDForImageSize(GXImageSizeLarge);
        }
        // Advanced before any exit from the loop body, so a photo without an image id is passed
        // over once and a failed one is not asked for again. Both count towards the cap.
        ++_index;
        if (!imageID) continue;
        // Filed before the cache check, because photos already cached need their entry in the new
        // file too. A load that fails takes its entry out again.
        _metadata.setObjectForKey(metadataForAsset(*asset), *imageID);
        if (manager->isImageAvailable(*imageID)) continue;
        // Recorded before the request: the notification handlers ignore ids that are not in this
        // list.
        _loadingIDs.push_back(*imageID);
        _loadingProxies[*imageID] = proxy;
        (void)proxy->imageForImageSize(GXImageSizeLarge);  // the answer comes by notification
        return;
    }
    // A load still under way will call back here, and finishing now would cancel it through
    // _reset().
    if (isActive()) return;
    _finish();
}

// Must write before _endRun(), whose stop() empties _metadata. When the write fails the setting is
// left as it was, and the run still ends.
void KRXScreenSaverPrefetchTask::_finish() {
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    // The file is written to a temporary file and renamed, so a failed write leaves the old one.
    pf::Ref<pf::Error> error;
    if (pf::writePropertyListToFile(_metadata, KRXScreenSaverManager::screenSaverMetadataCachePath(),
                                    pf::PropertyListFormat::Binary, &error))
        KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(true);
    _endRun();
}

// stop() comes first, so the task is already idle when the background-task side hears that the run
// is over.
void KRXScreenSaverPrefetchTask::_endRun() {
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    stop();
    KRXBackgroundTask::performFinishedForTask(this);
}

void KRXScreenSaverPrefetchTask::_imageWritten(pf::Notification* notification) {
    std::string imageID = notification->userInfo()[GXImageIDKey].stringValue();
    auto loading = std::find(_loadingIDs.begin(), _loadingIDs.end(), imageID);
    // The observer is registered for no particular object, so notices for images this task did not
    // ask for arrive here as well.
    if (loading == _loadingIDs.end()) return;
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    _loadingIDs.erase(loading);
    _loadingProxies.erase(imageID);
    _prefetch();
}

void KRXScreenSaverPrefetchTask::_imageNotAvailable(pf::Notification* notification) {
    pf::Object* object = notification->object();
    // This notification carries the image id as its object, read through description(), not in the
    // user info as the write notice does.
    std::string imageID = object ? object->description() : std::string();
    auto loading = std::find(_loadingIDs.begin(), _loadingIDs.end(), imageID);
    if (loading == _loadingIDs.end()) return;
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    _loadingIDs.erase(loading);
    _loadingProxies.erase(imageID);
    _metadata.removeObjectForKey(imageID);
    // The image manager announces a failed load while it still holds that load; the next one is
    // asked for on the next turn of the main loop, when the manager has let go of it.
    pf::Weak<KRXScreenSaverPrefetchTask> weakThis(this);
    // The task may be gone or reset by the time this runs; an empty asset list shows that there is
    // no run left to continue.
    pf::DispatchQueue::main()->async([weakThis] {
        if (auto task = weakThis.strongRef(); task && !task->_assets.empty()) task->_prefetch();
    });
}

void KRXScreenSaverPrefetchTask::_stopObservingImages() {
    for (auto& token : _imageObservers) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    _imageObservers.clear();
}

void KRXScreenSaverPrefetchTask::_stopObservingDataReady() {
    if (_dataReadyObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_dataReadyObserver.get());
    _dataReadyObserver = nullptr;
}

void KRXScreenSaverPrefetchTask::_reset() {
    // Observers go before the requests are cancelled below, so that a notice raised by a
    // cancellation cannot step the run being cleared.
    _stopObservingImages();
    _loadingIDs.clear();
    _metadata = pf::Value::dictionary();
    _assets.clear();
    _index = 0;
    for (auto& [imageID, proxy] : _loadingProxies)
        if (proxy) proxy->cancelImageRequestsForImageSizes(GXImageSizeLarge);
    _loadingProxies.clear();
}

// Completion is posted for a cancelled or failed run as well as a successful one, so observers
// cannot take it as proof that the photos were copied.
void KRXScreenSaverPrefetchTask::stop() {
    pf::Ref<KRXScreenSaverPrefetchTask> protectedThis(this);
    _stopObservingDataReady();
    _reset();
    KRXBackgroundTask::stop();
    post(KRXScreenSaverPrefetchCompleteNotification);
}
