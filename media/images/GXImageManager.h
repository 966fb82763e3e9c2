#pragma once

#include "media/images/GXImageManagerInterface.h"
#include "platform/base/Date.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
class Notification;
class URL;
}  // namespace pf
class GXAsyncTaskContext;
class GXImageLoadJobInterface;
class GXURLImageProxy;
class KRXImage;

// What the decoder is asked for when a picture is made smaller as it is read.
struct GXImageResizingOptions {
    bool createThumbnailFromImageAlways = true;
    int thumbnailMaxPixelSize = 0;
    bool createThumbnailWithTransform = true;
};

// One entry of the cache's table: one file in the cache folder.
struct GXImageRecord {
    std::string name;  // the write id the file is stored under
    std::string path;
    uint64_t size = 0;
    std::optional<pf::Date> lastAccessed;  // none for files found at start-up without dates
    bool stale = false;  // being fetched again: not counted until the new file is in
};

// The on-disk artwork cache. One folder per manager holds one file per write id; the folder is
// the index, so a fresh manager finds every file an earlier one wrote. The manager counts the
// bytes and files it holds and removes the least recently read files when it nears its limits.
class GXImageManager final : public pf::Object, public GXImageManagerInterface {
public:
    static constexpr uint64_t kNoCountLimit = 2147483647;

    // The process-wide caches, made on first use: general artwork ("Images"), screen-saver photos
    // ("ScreenSaverImages", kept across runs) and trick-play frames ("TrickPlay").
    static pf::Ref<GXImageManager> generalPurposeManager();
    static pf::Ref<GXImageManager> screenSaverManager();
    static pf::Ref<GXImageManager> trickPlayManager();

    // A size limit of 0 takes "ImageCacheSizeMB" from the preferences, else 100 MB.
    static pf::Ref<GXImageManager> create(const std::string& cachePath, bool purgeCacheOnLoadAndQuit,
                                          uint64_t maxCacheSizeInMB, uint64_t maxCacheCount,
                                          uint64_t cacheSizePurgeThreshholdInMB, int32_t pruneCount,
                                          bool disableAccessDateUpdates);

    const std::string& cachePath() const { return _imageCachePath; }
    float cacheSize() const;
    uint64_t cacheCount() const;
    int32_t pruneCount() const { return _pruneCount.load(); }
    void setPruneCount(int32_t count) { _pruneCount.store(count); }
    bool disableAccessDateUpdates() const { return _disableAccessDateUpdates.load(); }
    void setDisableAccessDateUpdates(bool disable) { _disableAccessDateUpdates.store(disable); }

    // Makes the general-purpose manager the one the media model and the URL proxies reach.
    static void installSharedInstances();
    // Drops the shared managers so the next use makes them under the current box root.
    static void _resetSharedManagersForTesting();

    // Full-screen pictures are read at most 1920 pixels on their larger side.
    static GXImageResizingOptions fullScreenImageResizingOptions();
    static GXImageResizingOptions defaultResizingImageOptions();

    // GXImageManagerInterface.
    std::optional<std::string> imageNameFromURL(const pf::URL& url) override;
    pf::Ref<KRXImage> imageNamed(const std::string& writeID) override;
    void writeImageFromURL(const pf::URL& url) override;

    // Fetching. Each answers the image id the result is announced under (GXImageUpdated or
    // GXImageNotAvailable); one fetch runs per id however many callers ask. `headerFields` is a
    // dictionary of strings or null. Nothing decrypts here: callers pass no agent.
    std::optional<std::string> loadImageFromURLImageIDHeaderFieldsDecryptionAgentWriteToCache(
        const pf::URL& url, const std::optional<std::string>& imageID, const pf::Value& headerFields,
        const pf::Ref<pf::Object>& decryptionAgent, bool writeToCache);
    std::optional<std::string> loadImageFromURLImageIDHeaderFieldsWriteToCache(
        const pf::URL& url, const std::optional<std::string>& imageID, const pf::Value& headerFields,
        bool writeToCache);
    std::optional<std::string> writeImageFromURLHeaderFields(const pf::URL& url,
                                                             const pf::Value& headerFields);
    std::optional<std::string> writeImageFromImageProxy(const GXURLImageProxy& proxy);
    // Announces the image without storing it.
    std::optional<std::string> loadImageFromURLHeaderFields(const pf::URL& url,
                                                            const pf::Value& headerFields);
    // Fetches an id again that may be cached; its old file serves until the new one is in, and
    // again if the fetch fails.
    std::optional<std::string> reallyWriteImageFromURLImageID(const pf::URL& url,
                                                              const std::string& imageID);
    void cancelWriteForImageWithURLImageID(const std::optional<pf::URL>& url,
                                           const std::optional<std::string>& imageID);
    // Called by the load jobs, on any thread.
    void imageLoadSucceeded(GXImageLoadJobInterface& job);
    void imageLoadFailed(GXImageLoadJobInterface& job);
    size_t loadJobCount() const;

    // An image obtained elsewhere: stored and announced on the main thread.
    void receivedRemoteImageForID(const pf::Ref<KRXImage>& image, const std::string& imageID);

    // Scaled, cropped and down-sampled variants of an id's image, made on the calling thread.
    pf::Ref<KRXImage> imageNamedScaledToSize(const std::string& imageID, const pf::Size& size) override;
    bool isImageAvailableScaledToSize(const std::string& imageID, const pf::Size& size) const;
    pf::Ref<KRXImage> imageNamedCroppedToSizeCreate(const std::string& imageID, const pf::Size& size,
                                                    bool create) override;
    // A zero size stands for the image's own size.
    void writeScaledImageNamedWithSize(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                       const pf::Size& size);
    void writeCroppedImageNamed(const pf::Ref<KRXImage>& image, const std::string& imageID) override;
    void writeImageNamed(const pf::Ref<KRXImage>& image, const std::string& imageID) override {
        writeImage(image, imageID);
    }
    pf::Ref<KRXImage> downSampleImageNameScaledToSizeWriteToDisk(const pf::Ref<KRXImage>& image,
                                                                const std::string& imageID,
                                                                const pf::Size& size,
                                                                bool write) override;
    // Pictures are upright once decoded, so `rotate` never turns them again; `original` stores
    // the result under the id itself instead of the scaled key.
    pf::Ref<KRXImage> downSampleImageNameScaledToSizeWriteToDiskOriginalRotate(
        const pf::Ref<KRXImage>& image, const std::string& imageID, const pf::Size& size, bool write,
        bool original, bool rotate);

    bool isImageAvailable(const std::string& imageID) const;
    // True for a record that is not being fetched again; refreshes its access date.
    bool isImageWritten(const std::string& writeID);
    std::optional<std::string> cachedPathForImageID(const std::string& writeID) const;
    std::optional<GXImageRecord> imageRecordForName(const std::string& writeID) const;

    // Both empty the cache; purge leaves an empty folder, purgeAndRemoveDirectory none.
    void purge();
    void purgeAndRemoveDirectory();

    // Keys of derived images: "<id>__GXScaledKey__<w>x<h>" and "<id>__GXCroppedKey__<w>x<h>".
    static std::string cachedResizedImageKey(const std::string& imageID, float width, float height);
    static std::string cachedCroppedImageKey(const std::string& imageID, float width, float height);
    static std::string writeIDForImageID(const std::string& imageID, bool cropped, float width,
                                         float height);
    // The file name (less extension) a write id is stored under: the id itself when it is a safe
    // name, else "#" and the hex SHA-256 of the id.
    static std::string fileStemForWriteID(const std::string& writeID);
    std::string cachedImagePathForWriteID(const std::string& writeID,
                                          const std::string& extension) const;

    // Adds (or replaces) the record of a file just written into the folder.
    void addRecordForWrittenFile(const std::string& writeID, const std::string& path, uint64_t size);

    // Stores an image under its id. An asynchronous write serves readers from memory until its
    // file is complete; writes run one at a time in the order they were accepted.
    void writeImage(const pf::Ref<KRXImage>& image, const std::string& imageID,
                    bool asynchronous = true);
    // The image of a write id that was accepted and whose file is not complete, or null.
    pf::Ref<KRXImage> imageFromWriteQueue(const std::string& writeID) const;

    // The folder that moved cache folders wait in until the purge queue deletes them.
    static std::string purgeFolderPath();
    // Runs until every queued deletion of moved cache folders has finished (tests, shutdown).
    static void waitForPendingPurges();

private:
    GXImageManager(const std::string& cachePath, bool purgeCacheOnLoadAndQuit, uint64_t maxCacheSize,
                   uint64_t maxCacheCount, uint64_t threshold, int32_t pruneCount,
                   bool disableAccessDateUpdates);
    ~GXImageManager() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    void scanCacheFolder();
    // Callers hold _imagesLock exclusively.
    void incrementCacheSizeLocked(uint64_t bytes);
    void decrementCacheSizeLocked(uint64_t bytes);
    void checkCacheLocked();
    void scheduleMaintainCache();
    void maintainImageCache();
    bool updateExistingImageRecord(const std::string& writeID);
    void removeRecordOfMissingFile(const std::string& writeID);
    void purgeRemoveDirectory(bool removeDirectory);
    void terminateNotification(pf::Notification* notification);
    void lowMemoryNotification(pf::Notification* notification);
    void KRXDataImageAvailable(pf::Notification* notification);
    void addLoadJobToQueue(const pf::IRef<GXImageLoadJobInterface>& job);
    // Takes `reported`, a job of the id that has reported, out of the table, and only it: a newer
    // one may stand in its place by then.
    void removeLoadJobFromQueue(const std::string& imageID, GXImageLoadJobInterface* reported);
    // From a job's report on: a new fetch of its id replaces it rather than waits for it.
    void markLoadJobReported(GXImageLoadJobInterface& job);
    void removeWriteJobFromQueue(const std::string& imageID);
    // Counts a record that was being fetched again back in: its old file serves again.
    void restoreStaleRecord(const std::string& imageID);
    void startWriteJob(const pf::Ref<KRXImage>& image, const std::string& imageID, int32_t height,
                       int32_t width, bool cropped);
    void performWriteJob(const pf::Ref<KRXImage>& image, const std::string& imageID, int32_t height,
                         int32_t width, bool cropped);
    void postUnavailableImageNotification(const std::string& imageID);
    void addWriteJobToQueue(const pf::Ref<KRXImage>& image, const std::string& imageID, int32_t height,
                            int32_t width, bool cropped);
    // Writes on the calling thread. A queued write keeps its file only while its pending entry
    // stands: a purge in the meantime empties the table and the file is discarded.
    // Writes the file and its record; a queued write answers the completion notification for its
    // caller to post once the queue no longer holds the image.
    pf::Ref<pf::Notification> writeImageNamed(const pf::Ref<KRXImage>& image, const std::string& imageID, float width,
                         float height, bool cropped, bool queued);

    const uint64_t _maxCacheSize;
    uint64_t _cacheSize = 0;
    const uint64_t _maxCacheCount;
    uint64_t _cacheCount = 0;
    const uint64_t _cacheSizePurgeThreshhold;
    std::atomic<bool> _cachePurging{false};
    const bool _purgeCacheOnLoadAndQuit;
    const std::string _imageCachePath;
    std::atomic<int32_t> _pruneCount;
    std::atomic<bool> _disableAccessDateUpdates;

    // Lock order: the pending-write lock may be held while taking the images lock, never the
    // other way round; nothing is taken inside the load-job lock but what a job's start takes.
    mutable std::shared_mutex _loadJobLock;
    std::map<std::string, pf::IRef<GXImageLoadJobInterface>> _loadJobs;
    // Removals of finished jobs run here, so a job may report from inside its own start.
    pf::Ref<pf::DispatchQueue> _loadJobRemovalQueue;
    // Jobs that have reported and whose removal is still queued, each held until it is removed.
    // Its own lock, taken inside the load-job lock or alone: a report never waits for a start.
    std::mutex _reportedLoadJobsLock;
    std::map<const GXImageLoadJobInterface*, pf::Ref<pf::Object>> _reportedLoadJobs;
    mutable std::shared_mutex _pendingWriteLock;
    std::map<std::string, pf::Ref<KRXImage>> _pendingCachedImagesToFlush;
    mutable std::shared_mutex _imagesLock;
    std::map<std::string, GXImageRecord> _images;
    pf::Ref<GXAsyncTaskContext> _writeTaskContext;
};
