#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXAsyncTaskContext;
class GXImageProxy;
class GXProvider;
class KRXImage;
namespace pf {
class Notification;
}

// Posted on the main thread, with the loader as object, when the queue becomes full.
inline constexpr const char* GXImageLoaderQueueReadyNotification = "ProviderQueueReady";

// A short queue of decoded images kept ready for effects that show one picture after another (the
// media parade, the floating-artwork saver). It walks a provider of image proxies or media assets
// in serial order or in a spread random order (consecutive pictures from consecutive segments of
// the collection, at a random place in each), asks each proxy for its cover-art image, waits for
// those still being fetched, brings each into its final form on a worker when a subclass wants
// another form, and announces when the queue is full. It gives up after twenty failed loads in a
// row.
//
// An item goes candidate -> pending (asked for) -> ready (queued) -> taken by nextImage. One
// recursive lock guards every list, index and counter; nextImage may be called from any thread.
class GXImageLoader : public pf::Object {
public:
    static constexpr int32_t kFillNever = 0;
    static constexpr int32_t kFillAfterEachImage = 1;
    static constexpr int32_t kFillWhenEmpty = 2;
    static constexpr int32_t kAbandonAfterFailures = 20;

    GXImageLoader();

    // Owned. The provider's data are image proxies, or media assets whose imageProxy is used.
    void setProvider(pf::IRef<GXProvider> provider);
    void setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies);
    std::vector<pf::IRef<GXImageProxy>> imageProxies() const;
    int32_t imageCount() const;

    bool randomize() const;
    void setRandomize(bool randomize);
    int32_t queueSize() const;
    void setQueueSize(int32_t size);
    // How many stretches the random order walks through in turn: at least 5, at most the
    // provider's count.
    int32_t segmentCount() const;
    void setSegmentCount(int32_t count);
    // kFillNever: filled when the provider is set or changes; kFillAfterEachImage: kept full;
    // kFillWhenEmpty: refilled once the queue has run empty.
    int32_t fillStrategy() const;
    void setFillStrategy(int32_t strategy);
    // Remember the proxies of recent images across a flush and ask for them first afterwards.
    bool saveQueueOnFlush() const;
    void setSaveQueueOnFlush(bool save);
    // The source of the random order; any uniform 32-bit generator serves. Tests fix it.
    void setRandomSource(std::function<uint32_t()> random);

    // Drops everything queued, asked for and pulled.
    void flushQueue();
    bool queueReady() const;
    // The oldest ready image, or null; any thread.
    pf::Ref<KRXImage> nextImage();
    // Stops observing: the loader then no longer receives images.
    void invalidate();

    // Subclasses: whether an image may be queued as it is, and the form it is converted to on a
    // worker when it may not (null drops the image).
    virtual bool isImageFinalForm(const KRXImage& image) const;
    virtual pf::Ref<KRXImage> finalFormForImage(const pf::Ref<KRXImage>& image) const;

    // Requests in flight, and pulled proxies not yet asked.
    size_t pendingLoadCount() const;
    size_t candidateCount() const;
    int32_t failedLoadCount() const;

protected:
    ~GXImageLoader() override;

private:
    struct Pending {
        std::string imageID;
        pf::IRef<GXImageProxy> proxy;
    };

    void _setupForNewProvider();
    void _providerUpdated(pf::Notification* notification);
    bool _isQueuePrimed() const;
    void _primeQueue();
    pf::IRef<GXImageProxy> _pullNextImageProxy();
    pf::IRef<GXImageProxy> _pullNextImageProxyRandomly();
    pf::IRef<GXImageProxy> proxyAtIndex(int32_t index) const;
    void _promoteCandidateImageProxyToPendingImageProxyForImageWithID(const pf::IRef<GXImageProxy>& proxy,
                                                                      const std::string& imageID);
    void _prepareImageForQueueWithIDImageProxy(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                               const pf::IRef<GXImageProxy>& proxy);
    void _enqueueImage(const pf::Ref<KRXImage>& image, const std::string& imageID, const pf::IRef<GXImageProxy>& proxy);
    void _abandonPendingImageProxyForImageWithID(const std::string& imageID);
    const Pending* _pendingImageDictionaryForImageID(const std::string& imageID) const;
    void _cleanupPendingQueue();
    void _updateArtwork(pf::Notification* notification);
    void _abandonArtwork(pf::Notification* notification);
    void schedulePrimeOnMainThread();
    uint32_t random();
    void observeProvider(const pf::IRef<GXProvider>& provider, bool observe);

    mutable std::recursive_mutex _lock;
    int32_t _queueSize = 5;
    std::vector<pf::Ref<KRXImage>> _imageQueue;
    std::vector<pf::IRef<GXImageProxy>> _candidateImages;
    std::vector<Pending> _pendingImages;
    pf::IRef<GXProvider> _provider;
    bool _randomize = true;
    int32_t _serialIndex = 0;
    int32_t _imageArrayIndex = 0;
    int32_t _segmentCount = 5;
    int32_t _fillStrategy = kFillNever;
    int32_t _failedLoadCount = 0;
    pf::Ref<GXAsyncTaskContext> _taskContext;
    bool _saveQueueOnFlush = false;
    std::vector<pf::IRef<GXImageProxy>> _savedImageProxyQueue;
    std::vector<pf::IRef<GXImageProxy>> _activeImageProxyQueue;
    std::function<uint32_t()> _random;
    bool _observing = true;
};
