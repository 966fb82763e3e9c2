#include "media/images/GXImageLoader.h"

#include "media/images/GXImageManagerInterface.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/GXAsyncTask.h"

#include <algorithm>
#include <numeric>
#include <random>

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// The parade's pictures are at most 600 x 600: the medium code is the one that fits.
constexpr GXImageSize kLoaderImageSize = GXImageSizeMedium;

}  // namespace

GXImageLoader::GXImageLoader() = default;

GXImageLoader::~GXImageLoader() {
    notifications().removeObserver(this);
    for (auto& task : _tasks) task->cancel();
}

void GXImageLoader::setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies) {
    _proxies = std::move(proxies);
    reorder();
    if (_fillStrategy != kFillNever) fill();
}

std::vector<pf::IRef<GXImageProxy>> GXImageLoader::imageProxies() const { return _proxies; }

void GXImageLoader::setRandomize(bool randomize) {
    if (randomize == _randomize) return;
    _randomize = randomize;
    reorder();
}

void GXImageLoader::reorder() {
    _order.resize(_proxies.size());
    std::iota(_order.begin(), _order.end(), size_t(0));
    if (_randomize) {
        static std::mt19937 random{std::random_device{}()};
        std::shuffle(_order.begin(), _order.end(), random);
    }
    _cursor = 0;
}

void GXImageLoader::setQueueSize(int32_t size) { _queueSize = std::max(1, size); }

void GXImageLoader::setSegmentCount(int32_t count) { _segmentCount = std::max(1, count); }

void GXImageLoader::setFillStrategy(int32_t strategy) {
    if (strategy == _fillStrategy) return;
    _fillStrategy = strategy;
    if (strategy != kFillNever) fill();
}

void GXImageLoader::flushQueue() {
    for (auto& load : _pending) load.proxy->cancelImageRequestsForImageSizes(kLoaderImageSize);
    _pending.clear();
    for (auto& task : _tasks) {
        task->cancel();
        notifications().removeObserverNameObject(this, GXTaskCompleteNotification, task.get());
    }
    _tasks.clear();
    updateObservation();
    if (!_saveQueueOnFlush) {
        std::lock_guard<std::mutex> guard(_queueLock);
        _queue.clear();
    }
}

bool GXImageLoader::queueReady() const {
    std::lock_guard<std::mutex> guard(_queueLock);
    return !_queue.empty();
}

pf::Ref<KRXImage> GXImageLoader::nextImage() {
    pf::Ref<KRXImage> image;
    bool empty = false;
    {
        std::lock_guard<std::mutex> guard(_queueLock);
        if (!_queue.empty()) {
            image = _queue.front();
            _queue.pop_front();
        }
        empty = _queue.empty();
    }
    if ((_fillStrategy == kFillAfterEachImage && image) || (_fillStrategy == kFillWhenEmpty && empty)) scheduleFill();
    return image;
}

void GXImageLoader::invalidate() {
    _invalidated = true;
    flushQueue();
    notifications().removeObserver(this);
    _observing = false;
}

bool GXImageLoader::isImageFinalForm(const KRXImage&) const { return false; }

pf::Ref<KRXImage> GXImageLoader::finalFormForImage(const pf::Ref<KRXImage>& image) const { return image; }

size_t GXImageLoader::pendingLoadCount() const { return _pending.size() + _tasks.size(); }

void GXImageLoader::scheduleFill() {
    // Later, on the main thread: a caller taking several images in a row gets what is queued
    // now, and the loading itself stays on the main thread whoever took the image.
    if (_fillScheduled.exchange(true)) return;
    pf::Weak<GXImageLoader> weak(this);
    pf::RunLoop::performOnMainThread([weak] {
        auto loader = weak.strongRef();
        if (!loader) return;
        loader->_fillScheduled.store(false);
        loader->fill();
    });
}

void GXImageLoader::fill() {
    if (_invalidated || _proxies.empty() || _fillStrategy == kFillNever) return;
    // One pass over the proxies at most per call, so that a collection smaller than the queue is
    // not doubled up at once; later refills go round again.
    for (size_t attempt = 0; attempt < _proxies.size(); ++attempt) {
        size_t queued;
        {
            std::lock_guard<std::mutex> guard(_queueLock);
            queued = _queue.size();
        }
        if (queued + pendingLoadCount() >= size_t(_queueSize) || pendingLoadCount() >= size_t(_segmentCount)) return;
        if (_cursor >= _order.size()) reorder();
        startLoad(_proxies[_order[_cursor++]]);
    }
}

void GXImageLoader::startLoad(const pf::IRef<GXImageProxy>& proxy) {
    std::optional<std::string> imageID = proxy->imageIDForImageSize(kLoaderImageSize);
    // A picture already awaited is not asked for twice.
    if (imageID && std::any_of(_pending.begin(), _pending.end(),
                               [&](const PendingLoad& load) { return load.imageID == *imageID; }))
        return;
    pf::Ref<KRXImage> image = proxy->imageForImageSize(kLoaderImageSize);
    if (!image && imageID)
        if (auto* manager = GXImageManagerInterface::generalPurposeManager()) image = manager->imageNamed(*imageID);
    if (image) {
        deliver(std::move(image));
        return;
    }
    if (!imageID) return;
    _pending.push_back({*imageID, proxy});
    updateObservation();
}

void GXImageLoader::updateObservation() {
    bool wanted = !_pending.empty() && !_invalidated;
    if (wanted == _observing) return;
    _observing = wanted;
    if (wanted) {
        notifications().addObserverSelectorNameObject(this, &GXImageLoader::imageUpdated, GXImageUpdated, nullptr);
        notifications().addObserverSelectorNameObject(this, &GXImageLoader::imageNotAvailable, GXImageNotAvailable,
                                                      nullptr);
    } else {
        notifications().removeObserverNameObject(this, GXImageUpdated, nullptr);
        notifications().removeObserverNameObject(this, GXImageNotAvailable, nullptr);
    }
}

void GXImageLoader::imageUpdated(pf::Notification* notification) {
    const pf::Value& imageID = notification->userInfo()[GXImageIDKey];
    if (!imageID.isString()) return;
    auto found = std::find_if(_pending.begin(), _pending.end(),
                              [&](const PendingLoad& load) { return load.imageID == imageID.stringValue(); });
    if (found == _pending.end()) return;
    pf::Ref<GXImageLoader> protectedThis(this);
    _pending.erase(found);
    updateObservation();
    auto image = notification->userInfo()[GXImageKey].objectValueAs<KRXImage>();
    if (!image)
        if (auto* manager = GXImageManagerInterface::generalPurposeManager())
            image = manager->imageNamed(imageID.stringValue());
    if (image) deliver(std::move(image));
    fill();
}

void GXImageLoader::imageNotAvailable(pf::Notification* notification) {
    auto* imageID = dynamic_cast<GXImageIDObject*>(notification->object());
    if (!imageID) return;
    auto found = std::find_if(_pending.begin(), _pending.end(),
                              [&](const PendingLoad& load) { return load.imageID == imageID->imageID(); });
    if (found == _pending.end()) return;
    _pending.erase(found);
    updateObservation();
}

void GXImageLoader::deliver(pf::Ref<KRXImage> image) {
    if (isImageFinalForm(*image)) {
        enqueue(std::move(image));
        return;
    }
    pf::Weak<GXImageLoader> weak(this);
    // The conversion runs on a worker and reads only the image and the subclass's settings.
    auto task = GXAsyncTask::taskWithSelectorOnTargetWithObject(
        "finalFormForImage:", nullptr,
        [weak](const pf::Value& object) -> pf::Value {
            auto loader = weak.strongRef();
            auto source = object.objectValueAs<KRXImage>();
            if (!loader || !source) return {};
            pf::Ref<KRXImage> converted = loader->finalFormForImage(source);
            return pf::Value(pf::Ref<pf::Object>(converted ? converted : source));
        },
        pf::Value(pf::Ref<pf::Object>(image)));
    _tasks.push_back(task);
    notifications().addObserverSelectorNameObject(this, &GXImageLoader::taskComplete, GXTaskCompleteNotification,
                                                  task.get());
    task->run();
}

void GXImageLoader::taskComplete(pf::Notification* notification) {
    auto found = std::find_if(_tasks.begin(), _tasks.end(),
                              [&](const pf::Ref<GXAsyncTask>& task) { return task.get() == notification->object(); });
    if (found == _tasks.end()) return;
    pf::Ref<GXImageLoader> protectedThis(this);
    notifications().removeObserverNameObject(this, GXTaskCompleteNotification, found->get());
    _tasks.erase(found);
    auto image = notification->userInfo()[GXTaskResultKey].objectValueAs<KRXImage>();
    if (image && !_invalidated) enqueue(std::move(image));
    fill();
}

void GXImageLoader::enqueue(pf::Ref<KRXImage> image) {
    bool becameReady;
    {
        std::lock_guard<std::mutex> guard(_queueLock);
        becameReady = _queue.empty();
        _queue.push_back(std::move(image));
    }
    if (becameReady) notifications().postNotificationNameObject(GXImageLoaderQueueReadyNotification, this);
}
