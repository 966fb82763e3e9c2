#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class GXAsyncTask;
class GXImageProxy;
class KRXImage;
namespace pf {
class Notification;
}

// Posted on the main thread, with the loader as object, when loaded images start waiting.
inline constexpr const char* GXImageLoaderQueueReadyNotification = "ProviderQueueReady";

// A preloading queue of images: it asks its proxies for their pictures (at the medium size) a few
// at a time, brings each into its final form on a worker when a subclass wants another form, and
// hands them out in turn. When every proxy has been asked it starts over, so a procession never
// runs dry while it has proxies. Set-up and loading run on the main thread; nextImage may be
// called from any thread.
class GXImageLoader : public pf::Object {
public:
    static constexpr int32_t kFillNever = 0;
    static constexpr int32_t kFillAfterEachImage = 1;
    static constexpr int32_t kFillWhenEmpty = 2;

    GXImageLoader();

    void setImageProxies(std::vector<pf::IRef<GXImageProxy>> proxies);
    std::vector<pf::IRef<GXImageProxy>> imageProxies() const;
    // Random rather than the given order.
    bool randomize() const { return _randomize; }
    void setRandomize(bool randomize);
    int32_t queueSize() const { return _queueSize; }
    void setQueueSize(int32_t size);
    // How many pictures are asked for at once.
    int32_t segmentCount() const { return _segmentCount; }
    void setSegmentCount(int32_t count);
    int32_t fillStrategy() const { return _fillStrategy; }
    void setFillStrategy(int32_t strategy);
    // Loaded images stay in the queue when it is flushed.
    bool saveQueueOnFlush() const { return _saveQueueOnFlush; }
    void setSaveQueueOnFlush(bool save) { _saveQueueOnFlush = save; }
    // Stops every load under way (and empties the queue unless it is saved).
    void flushQueue();
    bool queueReady() const;
    // The next loaded image, or null; thread-safe.
    pf::Ref<KRXImage> nextImage();
    // Stops observing and loading; the loader hands out what it holds and nothing more.
    void invalidate();

    // Subclasses: whether an image may be queued as it is, and the form it is converted to on a
    // worker when it may not.
    virtual bool isImageFinalForm(const KRXImage& image) const;
    virtual pf::Ref<KRXImage> finalFormForImage(const pf::Ref<KRXImage>& image) const;

    size_t pendingLoadCount() const;

protected:
    ~GXImageLoader() override;

private:
    struct PendingLoad {
        std::string imageID;
        pf::IRef<GXImageProxy> proxy;
    };

    void fill();
    void scheduleFill();
    void startLoad(const pf::IRef<GXImageProxy>& proxy);
    void deliver(pf::Ref<KRXImage> image);
    void enqueue(pf::Ref<KRXImage> image);
    void reorder();
    void imageUpdated(pf::Notification* notification);
    void imageNotAvailable(pf::Notification* notification);
    void taskComplete(pf::Notification* notification);
    void updateObservation();

    std::vector<pf::IRef<GXImageProxy>> _proxies;
    std::vector<size_t> _order;
    size_t _cursor = 0;
    bool _randomize = false;
    int32_t _queueSize = 1;
    int32_t _segmentCount = 1;
    // Read by nextImage on any thread.
    std::atomic<int32_t> _fillStrategy{kFillNever};
    bool _saveQueueOnFlush = false;
    bool _invalidated = false;
    bool _observing = false;
    std::atomic<bool> _fillScheduled{false};
    std::vector<PendingLoad> _pending;
    std::vector<pf::Ref<GXAsyncTask>> _tasks;
    // Guards the queue, which nextImage reads from any thread.
    mutable std::mutex _queueLock;
    std::deque<pf::Ref<KRXImage>> _queue;
};
