#include "media/images/GXImageLoader.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXImageProxyProvider.h"
#include "media/model/GXMediaAsset.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"

#include <algorithm>
#include <random>

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

// Every request is for the cover-art size.
constexpr GXImageSize kLoaderImageSize = GXImageSizeMedium;
// Below this many items the random order picks among them all.
constexpr int32_t kSegmentedMinimum = 5;

pf::IRef<GXImageProxy> proxyOfDatum(const pf::Value& datum) {
    pf::Ref<pf::Object> object = datum.objectValue();
    if (!object) return nullptr;
    if (auto* asset = dynamic_cast<GXMediaAsset*>(object.get())) return asset->imageProxy();
    if (auto* proxy = dynamic_cast<GXImageProxy*>(object.get())) return pf::IRef<GXImageProxy>(object, proxy);
    return nullptr;
}

}  // namespace

GXImageLoader::GXImageLoader() {
    std::random_device seed;
    _random = [engine = std::mt19937(seed())]() mutable { return uint32_t(engine()); };
    notifications().addObserverSelectorNameObject(this, &GXImageLoader::_updateArtwork, GXImageUpdated, nullptr);
    notifications().addObserverSelectorNameObject(this, &GXImageLoader::_abandonArtwork, GXImageNotAvailable, nullptr);
}

GXImageLoader::~GXImageLoader() {
    notifications().removeObserver(this);
    std::lock_guard guard(_lock);
    _cleanupPendingQueue();
}

uint32_t GXImageLoader::random() { return _random(); }

void GXImageLoader::setRandomSource(std::function<uint32_t()> random) {
    std::lock_guard guard(_lock);
    if (random) _random = std::move(random);
}

void GXImageLoader::observeProvider(const pf::IRef<GXProvider>& provider, bool observe) {
    if (!provider) return;
    const pf::Object* sender = provider.object().get();
    for (const char* name : {GXProviderItemsModifiedNotification, GXProviderDataSetChangedNotification}) {
        if (observe) notifications().addObserverSelectorNameObject(this, &GXImageLoader::_providerUpdated, name, sender);
        else notifications().removeObserverNameObject(this, name, sender);
    }
}

void GXImageLoader::setProvider(pf::IRef<GXProvider> provider) {
    pf::IRef<GXProvider> old;
    {
        std::lock_guard guard(_lock);
        old = _provider;
    }
    observeProvider(old, false);
    observeProvider(provider, true);
    {
        std::lock_guard guard(_lock);
        _provider = std::move(provider);
    }
    _setupForNewProvider();
}

void GXImageLoader::setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies) {
    pf::Value list = pf::Value::array();
    for (const auto& proxy : proxies) {
        if (proxy) list.append(pf::Value(proxy.object()));
    }
    setProvider(pf::IRef<GXProvider>(GXImageProxyProvider::providerWithImageProxies(list)));
}

std::vector<pf::IRef<GXImageProxy>> GXImageLoader::imageProxies() const {
    std::lock_guard guard(_lock);
    auto* proxies = dynamic_cast<GXImageProxyProvider*>(_provider.get());
    if (!proxies) return {};
    std::vector<pf::IRef<GXImageProxy>> list;
    for (const pf::Value& entry : proxies->imageProxies().arrayValue()) {
        if (auto proxy = proxyOfDatum(entry)) list.push_back(proxy);
    }
    return list;
}

int32_t GXImageLoader::imageCount() const {
    std::lock_guard guard(_lock);
    return _provider ? _provider->dataCount() : 0;
}

bool GXImageLoader::randomize() const {
    std::lock_guard guard(_lock);
    return _randomize;
}

void GXImageLoader::setRandomize(bool randomize) {
    std::lock_guard guard(_lock);
    _randomize = randomize;
}

int32_t GXImageLoader::queueSize() const {
    std::lock_guard guard(_lock);
    return _queueSize;
}

void GXImageLoader::setQueueSize(int32_t size) {
    std::lock_guard guard(_lock);
    _queueSize = size;
    if (imageCount() > 0 && _fillStrategy == kFillAfterEachImage && !_isQueuePrimed()) _primeQueue();
}

int32_t GXImageLoader::segmentCount() const {
    std::lock_guard guard(_lock);
    return _segmentCount;
}

void GXImageLoader::setSegmentCount(int32_t count) {
    std::lock_guard guard(_lock);
    if (count < kSegmentedMinimum) count = kSegmentedMinimum;
    else if (_provider) count = std::min(count, _provider->dataCount());
    _segmentCount = std::max(1, count);
}

int32_t GXImageLoader::fillStrategy() const {
    std::lock_guard guard(_lock);
    return _fillStrategy;
}

void GXImageLoader::setFillStrategy(int32_t strategy) {
    std::lock_guard guard(_lock);
    _fillStrategy = strategy;
    if (imageCount() <= 0) return;
    if (strategy == kFillWhenEmpty && _imageQueue.empty() && !_isQueuePrimed()) _primeQueue();
    else if (strategy == kFillAfterEachImage && !_isQueuePrimed()) _primeQueue();
}

bool GXImageLoader::saveQueueOnFlush() const {
    std::lock_guard guard(_lock);
    return _saveQueueOnFlush;
}

void GXImageLoader::setSaveQueueOnFlush(bool save) {
    std::lock_guard guard(_lock);
    _saveQueueOnFlush = save;
}

size_t GXImageLoader::pendingLoadCount() const {
    std::lock_guard guard(_lock);
    return _pendingImages.size();
}

size_t GXImageLoader::candidateCount() const {
    std::lock_guard guard(_lock);
    return _candidateImages.size();
}

int32_t GXImageLoader::failedLoadCount() const {
    std::lock_guard guard(_lock);
    return _failedLoadCount;
}

void GXImageLoader::_providerUpdated(pf::Notification* notification) {
    {
        std::lock_guard guard(_lock);
        if (!_provider || notification->object() != _provider.object().get()) return;
    }
    _setupForNewProvider();
}

void GXImageLoader::_setupForNewProvider() {
    std::lock_guard guard(_lock);
    const int32_t count = imageCount();
    setSegmentCount(_segmentCount);
    if (count >= kSegmentedMinimum) _imageArrayIndex = int32_t(random() % uint32_t(_segmentCount));
    else if (count >= 1) _imageArrayIndex = int32_t(random() % uint32_t(count));
    _imageQueue.clear();
    _cleanupPendingQueue();
    _candidateImages.clear();
    if (count >= 1) _primeQueue();
}

bool GXImageLoader::_isQueuePrimed() const {
    std::lock_guard guard(_lock);
    return int64_t(_imageQueue.size() + _pendingImages.size() + _candidateImages.size()) >= _queueSize;
}

void GXImageLoader::_primeQueue() {
    if (imageCount() <= 0 || _isQueuePrimed()) return;
    for (;;) {
        std::lock_guard guard(_lock);
        if (_isQueuePrimed()) return;
        pf::IRef<GXImageProxy> proxy = _pullNextImageProxy();
        if (!proxy) return;
        _candidateImages.push_back(proxy);
        // A proxy without an id stays a candidate: it counts towards the queue but never loads.
        if (std::optional<std::string> imageID = proxy->imageIDForImageSize(kLoaderImageSize)) {
            _promoteCandidateImageProxyToPendingImageProxyForImageWithID(proxy, *imageID);
        }
    }
}

pf::IRef<GXImageProxy> GXImageLoader::proxyAtIndex(int32_t index) const {
    return _provider ? proxyOfDatum(_provider->dataAtIndex(index)) : nullptr;
}

pf::IRef<GXImageProxy> GXImageLoader::_pullNextImageProxy() {
    std::lock_guard guard(_lock);
    const int32_t count = imageCount();
    if (count <= 0) return nullptr;
    if (!_savedImageProxyQueue.empty()) {
        pf::IRef<GXImageProxy> saved = _savedImageProxyQueue.front();
        _savedImageProxyQueue.erase(_savedImageProxyQueue.begin());
        return saved;
    }
    if (_randomize) return _pullNextImageProxyRandomly();
    if (_serialIndex >= count) _serialIndex = 0;
    return proxyAtIndex(_serialIndex++);
}

pf::IRef<GXImageProxy> GXImageLoader::_pullNextImageProxyRandomly() {
    std::lock_guard guard(_lock);
    const int32_t count = imageCount();
    if (count < 1) return proxyAtIndex(0);
    if (count < kSegmentedMinimum) return proxyAtIndex(int32_t(random() % uint32_t(count)));
    const int32_t segments = _segmentCount;
    const int32_t length = count / segments;
    if (_imageArrayIndex > segments - 1) _imageArrayIndex = 0;
    int32_t range = length;
    // The last segment also takes what the division leaves over.
    if (_imageArrayIndex == segments - 1) range += count - length * segments;
    const int32_t index = _imageArrayIndex * length + int32_t(random() % uint32_t(std::max(1, range)));
    ++_imageArrayIndex;
    return proxyAtIndex(index);
}

void GXImageLoader::_promoteCandidateImageProxyToPendingImageProxyForImageWithID(const pf::IRef<GXImageProxy>& proxy,
                                                                                const std::string& imageID) {
    if (!proxy || imageID.empty()) return;
    std::lock_guard guard(_lock);
    auto candidate = std::find(_candidateImages.begin(), _candidateImages.end(), proxy);
    if (candidate == _candidateImages.end()) return;
    _pendingImages.push_back({imageID, proxy});
    _candidateImages.erase(candidate);
    // An image not cached yet gives null here and arrives later with GXImageUpdated.
    pf::Ref<KRXImage> image = proxy->imageForImageSize(kLoaderImageSize);
    std::optional<std::string> currentID = proxy->imageIDForImageSize(kLoaderImageSize);
    if (currentID) _prepareImageForQueueWithIDImageProxy(image, *currentID, proxy);
}

void GXImageLoader::_prepareImageForQueueWithIDImageProxy(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                                         const pf::IRef<GXImageProxy>& proxy) {
    if (!image || imageID.empty()) return;
    std::lock_guard guard(_lock);
    if (!_taskContext) _taskContext = pf::make<GXAsyncTaskContext>(1, "GXImageLoaderTaskContext");
    if (isImageFinalForm(*image)) {
        _enqueueImage(image, imageID, proxy);
        return;
    }
    // A flush drops the context; a preparation of the old one then queues nothing.
    pf::Weak<GXImageLoader> weak(this);
    pf::Weak<GXAsyncTaskContext> context(_taskContext.get());
    auto task = GXAsyncTask::taskWithContextWithBlock(_taskContext, [weak, context, image, imageID, proxy] {
        auto loader = weak.strongRef();
        if (!loader) return;
        {
            std::lock_guard hold(loader->_lock);
            if (loader->_taskContext.get() != context.strongRef().get()) return;
        }
        loader->_enqueueImage(image, imageID, proxy);
    });
    if (task) task->run();
}

void GXImageLoader::_enqueueImage(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                  const pf::IRef<GXImageProxy>& proxy) {
    if (!image || imageID.empty()) return;
    const bool wasReady = queueReady();
    pf::Ref<KRXImage> final = finalFormForImage(image);
    if (!final) return;
    std::lock_guard guard(_lock);
    // A small collection gives the same picture to several places of the queue, each waiting for
    // it: one arrival fills them all, or the places it leaves open are never asked for again.
    const auto waiting = std::remove_if(_pendingImages.begin(), _pendingImages.end(),
                                        [&](const Pending& pending) { return pending.imageID == imageID; });
    const size_t places = std::max<size_t>(1, size_t(_pendingImages.end() - waiting));
    _pendingImages.erase(waiting, _pendingImages.end());
    for (size_t place = 0; place < places; ++place) {
        _imageQueue.push_back(final);
        if (_saveQueueOnFlush && proxy) {
            _activeImageProxyQueue.push_back(proxy);
            while (int64_t(_activeImageProxyQueue.size()) > _queueSize) _activeImageProxyQueue.erase(_activeImageProxyQueue.begin());
        }
    }
    if (!wasReady && queueReady()) {
        _failedLoadCount = 0;
        pf::Weak<GXImageLoader> weak(this);
        pf::RunLoop::performOnMainThread([weak] {
            if (auto loader = weak.strongRef())
                notifications().postNotificationNameObject(GXImageLoaderQueueReadyNotification, loader.get());
        });
    }
}

bool GXImageLoader::queueReady() const {
    std::lock_guard guard(_lock);
    return int64_t(_imageQueue.size()) >= _queueSize;
}

pf::Ref<KRXImage> GXImageLoader::nextImage() {
    std::lock_guard guard(_lock);
    if (_imageQueue.empty()) return nullptr;
    pf::Ref<KRXImage> image = _imageQueue.front();
    _imageQueue.erase(_imageQueue.begin());
    if (_fillStrategy == kFillAfterEachImage || (_fillStrategy == kFillWhenEmpty && _imageQueue.empty())) {
        schedulePrimeOnMainThread();
    }
    return image;
}

void GXImageLoader::schedulePrimeOnMainThread() {
    // Queued even on the main thread: a reader taking several images in a row gets what is
    // ready now, and the requests stay on the main thread.
    pf::Weak<GXImageLoader> weak(this);
    pf::RunLoop::performOnMainThread([weak] {
        if (auto loader = weak.strongRef()) loader->_primeQueue();
    });
}

const GXImageLoader::Pending* GXImageLoader::_pendingImageDictionaryForImageID(const std::string& imageID) const {
    for (const Pending& pending : _pendingImages) {
        if (pending.imageID == imageID) return &pending;
    }
    return nullptr;
}

void GXImageLoader::_updateArtwork(pf::Notification* notification) {
    if (!pf::Thread::isMainThread()) _KRXLog(3, kKRXSystemLog, "GXAssetArtLoader _updateArtwork invoked on non main thread");
    const pf::Value& userInfo = notification->userInfo();
    const pf::Value& imageID = userInfo[GXImageIDKey];
    auto image = userInfo[GXImageKey].objectValueAs<KRXImage>();
    if (!imageID.isString() || !image) return;
    pf::Ref<GXImageLoader> protectedThis(this);
    std::lock_guard guard(_lock);
    const Pending* pending = _pendingImageDictionaryForImageID(imageID.stringValue());
    if (!pending) return;
    _failedLoadCount = 0;
    pf::IRef<GXImageProxy> proxy = pending->proxy;
    _prepareImageForQueueWithIDImageProxy(image, imageID.stringValue(), proxy);
}

void GXImageLoader::_abandonArtwork(pf::Notification* notification) {
    std::string imageID;
    if (auto* identifier = dynamic_cast<GXImageIDObject*>(notification->object())) imageID = identifier->imageID();
    else imageID = notification->userInfo()[GXImageIDKey].stringValue();
    if (imageID.empty()) return;
    pf::Ref<GXImageLoader> protectedThis(this);
    std::lock_guard guard(_lock);
    if (_pendingImageDictionaryForImageID(imageID)) _abandonPendingImageProxyForImageWithID(imageID);
}

void GXImageLoader::_abandonPendingImageProxyForImageWithID(const std::string& imageID) {
    std::lock_guard guard(_lock);
    if (++_failedLoadCount < kAbandonAfterFailures) {
        _pendingImages.erase(std::remove_if(_pendingImages.begin(), _pendingImages.end(),
                                            [&](const Pending& pending) { return pending.imageID == imageID; }),
                             _pendingImages.end());
        _primeQueue();
        return;
    }
    setFillStrategy(kFillNever);
    flushQueue();
    _failedLoadCount = 0;
    _KRXLog(3, kKRXSystemLog, "Image loader has failed to load %d images, abandon loading", kAbandonAfterFailures);
}

void GXImageLoader::_cleanupPendingQueue() {
    std::lock_guard guard(_lock);
    std::vector<Pending> pending = std::move(_pendingImages);
    _pendingImages.clear();
    for (const Pending& request : pending) request.proxy->cancelImageRequestsForImageSizes(kLoaderImageSize);
}

void GXImageLoader::flushQueue() {
    std::lock_guard guard(_lock);
    _taskContext = nullptr;
    _imageQueue.clear();
    _cleanupPendingQueue();
    _candidateImages.clear();
    if (_saveQueueOnFlush) {
        _savedImageProxyQueue = std::move(_activeImageProxyQueue);
        _activeImageProxyQueue.clear();
    }
}

void GXImageLoader::invalidate() {
    notifications().removeObserver(this);
    std::lock_guard guard(_lock);
    _observing = false;
}

bool GXImageLoader::isImageFinalForm(const KRXImage&) const { return false; }

pf::Ref<KRXImage> GXImageLoader::finalFormForImage(const pf::Ref<KRXImage>& image) const { return image; }
