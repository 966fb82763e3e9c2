/*
 * Keeps pictures by id in one folder per manager, with a table of records in memory standing for
 * the files. A picture arrives from a load job, a data notification or a caller and waits in the
 * pending-write map, where it can already be read, until a write task puts it on disk and adds its
 * record. Adding a record can start pruning passes that drop the least recently used files; a full
 * purge moves the whole folder aside and deletes it on a background thread. Load jobs, pending
 * writes and records have separate locks. Where two are held together, the pending-write lock
 * comes before the records lock and the load-job lock before the reported-jobs lock.
 */
#include "media/images/GXImageManager.h"

#include "media/images/GXImageLoadJob.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXInitialImage.h"
#include "media/images/GXURLImageProxy.h"
#include "media/images/GXZeltoIDImageLoadJob.h"
#include "ui/core/events/GXApplicationInterface.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"
#include "platform/services/FileManagerKRXAdditions.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/StringKRXAdditions.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kLogComponent = "GXImageManager";
constexpr const char* kCacheSizePreferenceKey = "ImageCacheSizeMB";
constexpr const char* kIdentityImagePrefix = "x-zelto-identity-image:";
// Counted in bytes. It leaves room for a dot and an extension under the 255-byte name limit common
// to file systems; an id of 201 bytes is stored under its digest instead.
constexpr size_t kMaxStemLength = 200;
constexpr mode_t kFolderMode = 0700;
constexpr const char* kIdentityImageScheme = "x-zelto-identity-image";

// Runs the block on the main thread and waits for it; directly when already there.
void onMainThreadWaiting(const std::function<void()>& block) {
    // Waiting on the main queue from the main thread itself would never return, hence the direct
    // call. The caller is blocked until the block has run, so it must hold no lock that an
    // observer might ask for.
    if (pf::Thread::isMainThread()) block();
    else pf::DispatchQueue::main()->sync(block);
}

void postOnMainThreadWaiting(const pf::Ref<pf::Notification>& notification) {
    onMainThreadWaiting([&notification] { pf::NotificationCenter::defaultCenter()->postNotification(notification); });
}

// The id travels twice, as the notification's object and in its user info, so an observer can
// register for one id or read the id from a notification it receives for any.
pf::Ref<pf::Notification> unavailableNotification(const std::string& imageID) {
    return pf::Notification::notificationWithNameObjectUserInfo(
        GXImageNotAvailable, pf::make<GXImageIDObject>(imageID),
        pf::Value::dictionary({{GXImageIDKey, imageID}}));
}

// The ids that stand for "no artwork" in the data the images come from. Only these two: ids that
// merely begin with a zero ("0_5") are real pictures.
bool isNoArtworkID(const std::string& imageID) { return imageID == "0" || imageID == "0x0"; }

// One '#' and 64 lowercase hex digits, the text form of a SHA-256 digest: 65 characters in all.
bool isDigestStem(const std::string& stem) {
    if (stem.size() != 65 || stem[0] != '#') return false;
    return std::all_of(stem.begin() + 1, stem.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Tells whether an id can be a file name as it stands. A slash would lead into another folder, a
// leading dot would make names such as ".." possible, and a leading '#' is reserved for digests so
// that a plain id cannot pass for one.
bool isPlainSafeStem(const std::string& id) {
    if (id.empty() || id.size() > kMaxStemLength) return false;
    if (id[0] == '.' || id[0] == '#') return false;
    // Identity-image ids are refused however short they are, so fileStemForWriteID stores them
    // under a digest.
    if (id.compare(0, std::char_traits<char>::length(kIdentityImagePrefix), kIdentityImagePrefix) == 0)
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return c == '/' || byte < 0x20 || byte == 0x7F;
    });
}

bool isRecordStem(const std::string& stem) { return isPlainSafeStem(stem) || isDigestStem(stem); }

// The string less the last path component's extension (from its last dot, a query included).
std::string deletingPathExtension(const std::string& text) {
    size_t slash = text.rfind('/');
    size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot <= componentStart) return text;
    return text.substr(0, dot);
}

// Fractions are cut off, so sizes 300.0 and 300.9 share one key. For id "art", kind "GXScaledKey"
// and 300 by 200 the key is "art__GXScaledKey__300x200".
std::string derivedKey(const std::string& imageID, const char* kind, float width, float height) {
    return pf::format("%@__%@__%dx%d", imageID, kind, static_cast<int>(width),
                      static_cast<int>(height));
}

// Moved-away cache folders are deleted here, one at a time, so a purge does not wait for thousands
// of file deletions. The deletions run on a thread of their own at background priority: on the
// shared workers they would compete with the box's other work at its priority.
struct PurgeQueue {
    std::once_flag once;
    pf::Ref<pf::Thread> thread;  // runs its own loop; null until made

    // Needs the thread to exist: callers test it first, or run inside the set-up after it has been
    // assigned.
    void async(std::function<void()> block) const { thread->runLoop()->perform(std::move(block)); }
    // Waits until every block handed over before has run.
    void drain() const {
        std::mutex mutex;
        std::condition_variable ran;
        bool done = false;
        async([&] {
            // The flag and the condition variable live on the waiting caller's stack. Notifying
            // with the lock held keeps that caller from waking and leaving before notify_all has
            // finished with them.
            std::lock_guard lock(mutex);
            done = true;
            ran.notify_all();
        });
        std::unique_lock lock(mutex);
        ran.wait(lock, [&] { return done; });
    }
};

PurgeQueue& purgeQueue() {
    static PurgeQueue instance;
    return instance;
}

// Failure is only logged. What remains in the purge folder is found and queued again when the next
// process sets up its purge thread.
void queuePurgeForPath(const std::string& path) {
    purgeQueue().async([path] {
        pf::Ref<pf::Error> error;
        if (!pf::removeItem(path, &error)) {
            _KRXLog(3, kLogComponent, "Couldn't purge async purge path: %@ error: %@", path,
                    error);
        }
    });
}

// A link planted where the purge folder belongs is removed (not followed) before the folder is made.
bool preparePurgeFolder(const std::string& folder, pf::Ref<pf::Error>* error) {
    if (auto attributes = pf::attributesOfItem(folder); attributes && !attributes->isDirectory) {
        (void)pf::removeItem(folder);
    }
    return pf::createDirectory(folder, true, error, kFolderMode);
}

void initSerialAsyncPurgeQueue() {
    PurgeQueue& purge = purgeQueue();
    // Runs once per process. If the folder cannot be made, the thread stays null from then on and
    // removeCachPath deletes synchronously instead.
    std::call_once(purge.once, [&purge] {
        const std::string folder = GXImageManager::purgeFolderPath();
        pf::Ref<pf::Error> error;
        if (!preparePurgeFolder(folder, &error)) {
            _KRXLog(3, kLogComponent, "Couldn't create async purge folder: %@",
                    error);
            return;
        }
        purge.thread = pf::Thread::runLoopThreadWithName("SerialAsyncPurgeQueue");
        // A refusal is not fatal: the deletions then run at the normal priority.
        purge.async([] { (void)pf::Thread::setThreadPriority(0.0); });
        // Whatever an earlier process moved aside but did not finish deleting is still here, so it
        // is queued before any new purge.
        if (auto leftovers = pf::contentsOfDirectory(folder)) {
            for (const auto& name : *leftovers) queuePurgeForPath(folder + "/" + name);
        }
    });
}

// Makes the path free for reuse at the cost of one rename and leaves the slow deletion to the
// purge thread. Returns false, with the error filled in, when the path could neither be moved nor
// deleted or does not exist.
bool removeCachPath(const std::string& path, pf::Ref<pf::Error>* error) {
    PurgeQueue& purge = purgeQueue();
    if (!purge.thread) {
        _KRXLog(5, kLogComponent,
                "Purging cache synchronously because serial purge queue is not initialized");
        return pf::removeItem(path, error);
    }
    // The folder is made ready on each purge because it may have been removed or replaced since
    // the set-up.
    const std::string folder = GXImageManager::purgeFolderPath();
    (void)preparePurgeFolder(folder, nullptr);
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    // The time in milliseconds keeps successive purges of one folder apart: "Images" moved at
    // 700000000.5 becomes "Images_700000000.500". Should two names still collide, the move can
    // fail and the folder is deleted in place below.
    std::string name =
        last + pf::format("_%.3lf", pf::Date::now().timeIntervalSinceReferenceDate());
    std::string target = folder + "/" + name;
    if (!pf::moveItem(path, target, error)) {
        // A folder that cannot be moved aside is deleted where it stands.
        if (!pf::fileExists(path)) return false;
        return pf::removeItem(path, error);
    }
    queuePurgeForPath(target);
    return true;
}

pf::Ref<GXImageManager> makeShared(const char* folder, bool purgeOnLoad, uint64_t defaultMB,
                                   int32_t pruneCount) {
    uint64_t sizeMB = defaultMB;
    // A default of 250 MB is fixed. Any other default gives way to the preference when that is
    // positive: with the preference at 80, both the 100 MB and the 50 MB manager get 80.
    if (defaultMB != 250) {
        int64_t preference = sharedDorvanePreferences()->integerForKey(kCacheSizePreferenceKey);
        if (preference > 0) sizeMB = static_cast<uint64_t>(preference);
    }
    // These managers have no limit on the number of files. Their size alone starts a pruning pass,
    // once less than 1 MB of the limit is left.
    return GXImageManager::create(::cachePath() + "/" + folder, purgeOnLoad, sizeMB,
                                  GXImageManager::kNoCountLimit, 1, pruneCount, false);
}

}  // namespace

namespace {

// The shared managers live for the process; tests that each make a box root of their own start
// them afresh so their caches lie in that root.
struct SharedManagers {
    std::mutex mutex;
    pf::Ref<GXImageManager> general;
    pf::Ref<GXImageManager> screenSaver;
    pf::Ref<GXImageManager> trickPlay;
};

SharedManagers& sharedManagers() {
    // Allocated and never deleted, so no destructor of these managers runs during process exit,
    // when other statics they use may already be gone.
    static auto* managers = new SharedManagers;
    return *managers;
}

}  // namespace

pf::Ref<GXImageManager> GXImageManager::generalPurposeManager() {
    SharedManagers& shared = sharedManagers();
    std::lock_guard lock(shared.mutex);
    // Made on first use with the mutex held, so two threads asking at once get the same manager.
    // Nothing called while making it may ask for a shared manager, since the mutex is not
    // recursive.
    if (!shared.general) {
        pf::Ref<GXImageManager> general = makeShared("Images", true, 100, 100);
        pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
        center->addObserverSelectorNameObject(general.get(), &GXImageManager::KRXDataImageAvailable,
                                              kKRXImageRequestProcessedNotification, nullptr);
        center->addObserverSelectorNameObject(general.get(), &GXImageManager::lowMemoryNotification,
                                              GXMemoryPressureNotification, nullptr);
        // Stored only after its observers are registered, so every caller gets a manager that
        // already listens.
        shared.general = std::move(general);
    }
    return shared.general;
}

pf::Ref<GXImageManager> GXImageManager::screenSaverManager() {
    SharedManagers& shared = sharedManagers();
    std::lock_guard lock(shared.mutex);
    // Its folder survives restarts: purgeOnLoad is false, so create scans the files left from the
    // last run instead of deleting them. It observes the same data notification as the general
    // manager, and KRXDataImageAvailable decides which of the two takes an image.
    if (!shared.screenSaver) {
        pf::Ref<GXImageManager> screenSaver = makeShared("ScreenSaverImages", false, 250, 10);
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            screenSaver.get(), &GXImageManager::KRXDataImageAvailable,
            kKRXImageRequestProcessedNotification, nullptr);
        shared.screenSaver = std::move(screenSaver);
    }
    return shared.screenSaver;
}

void GXImageManager::_resetSharedManagersForTesting() {
    // The references are moved out under the lock and released at the end of the function, so no
    // manager is destroyed while the mutex is held.
    pf::Ref<GXImageManager> general, screenSaver, trickPlay;
    {
        SharedManagers& shared = sharedManagers();
        std::lock_guard lock(shared.mutex);
        general = std::move(shared.general);
        screenSaver = std::move(shared.screenSaver);
        trickPlay = std::move(shared.trickPlay);
    }
    auto center = pf::NotificationCenter::defaultCenter();
    for (GXImageManager* old : {general.get(), screenSaver.get(), trickPlay.get()})
        if (old) center->removeObserver(old);
    // Runs after the lock is released because generalPurposeManager takes the same mutex. The
    // interface is given the new manager only if it pointed to the old one, so an instance
    // installed by a test stays.
    if (general && GXImageManagerInterface::generalPurposeManager() == general.get())
        GXImageManagerInterface::setShared(generalPurposeManager().get());
}

void GXImageManager::installSharedInstances() {
    // The interface is handed a bare pointer; the reference in SharedManagers is what keeps the
    // manager alive behind it.
    GXImageManagerInterface::setShared(generalPurposeManager().get());
    GXURLImageProxy::installFactory();
}

GXImageResizingOptions GXImageManager::fullScreenImageResizingOptions() {
    return GXImageResizingOptions{true, 1920, true};
}

GXImageResizingOptions GXImageManager::defaultResizingImageOptions() {
    return GXImageResizingOptions{true, 600, true};
}

pf::Ref<GXImageManager> GXImageManager::trickPlayManager() {
    SharedManagers& shared = sharedManagers();
    std::lock_guard lock(shared.mutex);
    // Unlike the other two, this manager does not observe the data notification, so it holds just
    // what is loaded or written through it directly.
    if (!shared.trickPlay) shared.trickPlay = makeShared("TrickPlay", true, 50, 100);
    return shared.trickPlay;
}

std::string GXImageManager::purgeFolderPath() { return ::cachePath() + "/PurgeImageCaches"; }

void GXImageManager::waitForPendingPurges() {
    // Without a thread nothing can be waiting, because removeCachPath then deletes before it
    // returns.
    if (const PurgeQueue& purge = purgeQueue(); purge.thread) purge.drain();
}

// Sizes are given in megabytes and kept in bytes: 100 becomes 100 << 20, or 104857600. A zero
// maximum asks for the preference, or 100 MB when none is set.
pf::Ref<GXImageManager> GXImageManager::create(const std::string& cachePath,
                                               bool purgeCacheOnLoadAndQuit,
                                               uint64_t maxCacheSizeInMB, uint64_t maxCacheCount,
                                               uint64_t cacheSizePurgeThreshholdInMB,
                                               int32_t pruneCount, bool disableAccessDateUpdates) {
    if (maxCacheSizeInMB == 0) {
        int64_t preference = sharedDorvanePreferences()->integerForKey(kCacheSizePreferenceKey);
        maxCacheSizeInMB = preference > 0 ? static_cast<uint64_t>(preference) : 100;
    }
    initSerialAsyncPurgeQueue();
    pf::Ref<GXImageManager> manager = pf::make<GXImageManager>(
        cachePath, purgeCacheOnLoadAndQuit, maxCacheSizeInMB << 20, maxCacheCount,
        cacheSizePurgeThreshholdInMB << 20, pruneCount, disableAccessDateUpdates);
    // Registered here and not in the constructor, once a reference holds the manager. The
    // destructor removes this observer along with any a shared accessor added.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        manager.get(), &GXImageManager::terminateNotification,
        pf::kApplicationWillTerminateNotification, nullptr);
    // The old contents must go before the folder is made, or the new folder would be deleted with
    // them. A manager that keeps its files counts them through the scan instead.
    if (purgeCacheOnLoadAndQuit) (void)pf::removeItem(cachePath);
    (void)pf::createDirectory(cachePath, true, nullptr, kFolderMode);
    if (!purgeCacheOnLoadAndQuit) manager->scanCacheFolder();
    return manager;
}

GXImageManager::GXImageManager(const std::string& cachePath, bool purgeCacheOnLoadAndQuit,
                               uint64_t maxCacheSize, uint64_t maxCacheCount, uint64_t threshold,
                               int32_t pruneCount, bool disableAccessDateUpdates)
    : _maxCacheSize(maxCacheSize),
      _maxCacheCount(maxCacheCount),
      _cacheSizePurgeThreshhold(threshold),
      _purgeCacheOnLoadAndQuit(purgeCacheOnLoadAndQuit),
      _imageCachePath(cachePath),
      _pruneCount(pruneCount),
      _disableAccessDateUpdates(disableAccessDateUpdates),
      _loadJobRemovalQueue(pf::DispatchQueue::serial("com.zelto.vimmera.gximagemanager.loadjobqueue")),
      _writeTaskContext(pf::make<GXAsyncTaskContext>(1, "GXImageManagerWriteContext")) {}

GXImageManager::~GXImageManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Only regular files directly in the folder whose stem is a record name are records; links,
// sub-folders and other names belong to someone else and are left alone, uncounted.
void GXImageManager::scanCacheFolder() {
    // Clears what interrupted atomic writes left behind before the folder is listed, so such files
    // are not taken for records.
    pf::removeStaleTemporaryFiles(_imageCachePath);
    auto names = pf::contentsOfDirectory(_imageCachePath);
    if (!names) return;
    struct Found {
        GXImageRecord record;
        pf::Date modified;
    };
    // Collected without the records lock, since reading the attributes of many files is slow; the
    // lock is taken once at the end to add the totals.
    std::map<std::string, Found> found;
    std::vector<std::string> order;
    const bool dated = !_disableAccessDateUpdates.load();
    for (const auto& name : *names) {
        size_t dot = name.rfind('.');
        std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        if (!isRecordStem(stem)) continue;
        std::string path = _imageCachePath + "/" + name;
        auto attributes = pf::attributesOfItem(path);
        if (!attributes || !attributes->isRegularFile) continue;
        // Every file found counts as used now, so the age of a file from an earlier run plays no
        // part in pruning. With date updates disabled the date stays empty, and such records are
        // pruned first.
        GXImageRecord record{stem, path, attributes->size,
                             dated ? std::optional<pf::Date>(pf::Date::now()) : std::nullopt};
        auto existing = found.find(stem);
        if (existing == found.end()) {
            order.push_back(stem);
            // The table holds one file per stem, so "art.jpg" and "art.png" cannot both stay. The
            // one modified later wins and the other is deleted; on equal dates the one listed
            // first stays.
            found.emplace(stem, Found{std::move(record), attributes->modificationDate});
        } else if (existing->second.modified < attributes->modificationDate) {
            (void)pf::removeItem(existing->second.record.path);
            existing->second = Found{std::move(record), attributes->modificationDate};
        } else {
            (void)pf::removeItem(path);
        }
    }
    std::unique_lock lock(_imagesLock);
    for (const auto& stem : order) {
        GXImageRecord& record = found[stem].record;
        _cacheSize += record.size;
        _cacheCount += 1;
        _images[stem] = std::move(record);
    }
    // A folder kept from the last run may already be over the limits, for instance after the
    // preference was lowered.
    checkCacheLocked();
}

// In bytes, not in the megabytes that create takes.
float GXImageManager::cacheSize() const {
    std::shared_lock lock(_imagesLock);
    return static_cast<float>(_cacheSize);
}

uint64_t GXImageManager::cacheCount() const {
    std::shared_lock lock(_imagesLock);
    return _cacheCount;
}

// The extension is dropped, so "a.jpg" and "a.png" at the same address share one name, and so do
// "a.png?w=1" and "a.png?w=2". Callers who need them apart must pass an image id of their own.
std::optional<std::string> GXImageManager::imageNameFromURL(const pf::URL& url) {
    const std::string& text = url.absoluteString();
    if (text.empty()) return std::nullopt;
    return krx_filenameSafeString(deletingPathExtension(text));
}

// Every lookup in the record table goes through this. Stems read back by the folder scan map to
// themselves, so a record found on disk answers to the same id that wrote it. A digest cannot be
// turned back into its id.
std::string GXImageManager::fileStemForWriteID(const std::string& writeID) {
    if (isPlainSafeStem(writeID) || isDigestStem(writeID)) return writeID;
    return "#" + pf::hexString(pf::sha256(writeID));
}

std::string GXImageManager::cachedImagePathForWriteID(const std::string& writeID,
                                                      const std::string& extension) const {
    return pf::format("%@/%@.%@", _imageCachePath, fileStemForWriteID(writeID), extension);
}

std::string GXImageManager::cachedResizedImageKey(const std::string& imageID, float width,
                                                  float height) {
    return derivedKey(imageID, "GXScaledKey", width, height);
}

std::string GXImageManager::cachedCroppedImageKey(const std::string& imageID, float width,
                                                  float height) {
    return derivedKey(imageID, "GXCroppedKey", width, height);
}

// Zero by zero stands for the picture as it came, stored under the plain id. Any other size makes
// a variant with its own file and record, so "art" and "art__GXCroppedKey__200x200" are pruned
// independently.
std::string GXImageManager::writeIDForImageID(const std::string& imageID, bool cropped,
                                              float width, float height) {
    if (width == 0 && height == 0) return imageID;
    return cropped ? cachedCroppedImageKey(imageID, width, height)
                   : cachedResizedImageKey(imageID, width, height);
}

// Returns a copy, so the caller can use it without the lock, but the file may be pruned meanwhile.
// A stale record is returned too; the caller must look at the flag when it matters.
std::optional<GXImageRecord> GXImageManager::imageRecordForName(const std::string& writeID) const {
    if (writeID.empty()) return std::nullopt;
    std::shared_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(writeID));
    if (it == _images.end()) return std::nullopt;
    return it->second;
}

bool GXImageManager::isImageAvailable(const std::string& imageID) const {
    // Answers from memory without looking at the disk. A stale record counts, because its old file
    // is still served, and so does an image whose write has not finished.
    return imageRecordForName(imageID).has_value() || imageFromWriteQueue(imageID) != nullptr;
}

pf::Ref<KRXImage> GXImageManager::imageFromWriteQueue(const std::string& writeID) const {
    if (writeID.empty()) return nullptr;
    std::shared_lock lock(_pendingWriteLock);
    // Keyed by the write id itself and not by the file stem used for the records.
    auto it = _pendingCachedImagesToFlush.find(writeID);
    return it == _pendingCachedImagesToFlush.end() ? nullptr : it->second;
}

void GXImageManager::writeImage(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                bool asynchronous) {
    if (asynchronous) addWriteJobToQueue(image, imageID, 0, 0, false);
    else writeImageNamed(image, imageID, 0, 0, false, false);
}

// Height comes before width here, while writeImageNamed and the key functions take width first.
// Swapped arguments would store a 300 by 200 variant under "200x300", where no lookup for it finds
// it.
void GXImageManager::addWriteJobToQueue(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                        int32_t height, int32_t width, bool cropped) {
    if (!image || imageID.empty()) return;
    std::string writeID = writeIDForImageID(imageID, cropped, float(width), float(height));
    // With a current record there is nothing to write; the call merely refreshes its access date.
    // A stale record does not stop the write, which is how a refetched picture replaces the old
    // one.
    if (updateExistingImageRecord(writeID)) return;
    {
        std::unique_lock lock(_pendingWriteLock);
        // Entered before the write is scheduled, so imageNamed can serve the picture at once. A
        // later image for the same id takes the place of one still waiting.
        _pendingCachedImagesToFlush[writeID] = image;
    }
    // Writes start from the main thread, so a burst accepted before its loop runs can still be
    // dropped (memory pressure, purge) before any of them touches the disk.
    pf::Weak<GXImageManager> weak(this);
    pf::DispatchQueue::main()->async([weak, image, imageID, height, width, cropped] {
        if (pf::Ref<GXImageManager> manager = weak.strongRef())
            manager->startWriteJob(image, imageID, height, width, cropped);
    });
}

void GXImageManager::startWriteJob(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                   int32_t height, int32_t width, bool cropped) {
    std::string writeID = writeIDForImageID(imageID, cropped, float(width), float(height));
    // An entry that has gone means the write was cancelled, purged or dropped for memory, so no
    // task is made.
    if (!imageFromWriteQueue(writeID)) return;
    // The task holds the manager until it has run: an accepted write finishes its file or, if
    // its entry went meanwhile, removes it.
    pf::Ref<GXImageManager> manager(this);
    pf::Ref<GXAsyncTask> task = GXAsyncTask::taskWithSelectorOnTargetWithObjectWithContext(
        "_performWriteJob:", manager,
        [manager, image, imageID, height, width, cropped](const pf::Value&) {
            manager->performWriteJob(image, imageID, height, width, cropped);
            return GXAsyncTask::voidReturnValue();
        },
        pf::Value(), _writeTaskContext);
    // The plain image id is used even for a variant; it is also the id that
    // removeWriteJobFromQueue cancels by.
    task->setIdentifier(imageID);
    task->run();
}

void GXImageManager::performWriteJob(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                     int32_t height, int32_t width, bool cropped) {
    pf::Ref<pf::Notification> completion = writeImageNamed(image, imageID, float(width), float(height), cropped, true);
    std::string writeID = writeIDForImageID(imageID, cropped, float(width), float(height));
    {
        std::unique_lock lock(_pendingWriteLock);
        auto it = _pendingCachedImagesToFlush.find(writeID);
        // The entry is removed only if it still holds this image. One queued later under the same
        // id stays readable until its own job ends.
        if (it != _pendingCachedImagesToFlush.end() && it->second == image)
            _pendingCachedImagesToFlush.erase(it);
    }
    // Announced only now, so that whoever hears it finds the image on disk and no longer queued.
    if (completion) postNotificationOnMainThread(completion);
}

// Both steps are needed. Erasing the entry stops a write that has not started and makes a running
// one delete its file, while the cancel reaches a task already handed to the context.
void GXImageManager::removeWriteJobFromQueue(const std::string& imageID) {
    if (imageID.empty()) return;
    {
        std::unique_lock lock(_pendingWriteLock);
        _pendingCachedImagesToFlush.erase(imageID);
    }
    _writeTaskContext->cancelTaskWithIdentifier(imageID);
}

void GXImageManager::postUnavailableImageNotification(const std::string& imageID) {
    pf::NotificationCenter::defaultCenter()->postNotification(unavailableNotification(imageID));
}

// Encodes and writes the picture on the calling thread. A queued write returns its completion
// notification for performWriteJob to post after the pending entry is gone; a direct write posts
// it here and returns null. Null also means nothing to write, already written or failed, and
// failure is announced as an unavailable image.
pf::Ref<pf::Notification> GXImageManager::writeImageNamed(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                                          float width, float height, bool cropped, bool queued) {
    if (!image || imageID.empty()) return nullptr;
    if (isNoArtworkID(imageID)) {
        postUnavailableImageNotification(imageID);
        return nullptr;
    }
    std::string writeID = writeIDForImageID(imageID, cropped, width, height);
    // Tested again although addWriteJobToQueue tested it, because another write for the same id
    // may have finished while this one waited.
    if (updateExistingImageRecord(writeID)) return nullptr;

    std::string type = image->imageType().value_or(pf::kImageTypeJPEG);
    std::optional<pf::Bytes> bytes = image->rawData();
    // Empty data counts as no data, so the bitmap is encoded instead.
    if (bytes && bytes->empty()) bytes.reset();
    if (type != pf::kImageTypeJPEG && type != pf::kImageTypePNG) {
        // A GIF with its original bytes is stored as those bytes, provided its type has a known
        // extension. The same picture with only a bitmap becomes a PNG.
        _KRXLog(3, kKRXSystemLog, "Unexpected image type:  %@", type);
        // Kept in its own type when its bytes are at hand; a bitmap is only ever encoded as PNG.
        if (!bytes || pf::preferredFilenameExtensionForImageType(type).empty()) {
            type = pf::kImageTypePNG;
            bytes.reset();
        }
    }
    std::string path = cachedImagePathForWriteID(writeID, pf::preferredFilenameExtensionForImageType(type));
    if (bytes) {
        image->purgeRawData();
    } else if (image->image()) {
        // Encoding is needed only without original bytes. A picture with neither bytes nor bitmap
        // leaves this empty and ends as a failure below.
        bytes = type == pf::kImageTypeJPEG ? image->image()->jpegData(0.9) : image->image()->pngData();
    }
    uint64_t size = 0;
    if (bytes && pf::writeFileAtomically(path, *bytes, nullptr, 0600)) {
        int status = 0;
        // The cache is charged with the size the file takes on disk, not the number of bytes
        // written. Zero stands for failure from here on.
        size = krx_onDiskSizeOfFileAtPathStatus(path, &status);
        if (status != 0) size = 0;
    }
    if (size == 0) {
        (void)pf::removeItem(path);
        // Nothing half written is left behind, and whoever waits for the picture hears that it
        // will not come.
        postUnavailableImageNotification(imageID);
        return nullptr;
    }
    if (queued) {
        // The pending-write lock is held from the test until the record is added. A purge clears
        // the pending map under that lock first, so it either comes before the test and this file
        // is removed, or comes after the record and takes both away.
        std::shared_lock lock(_pendingWriteLock);
        if (!_pendingCachedImagesToFlush.count(writeID)) {
            (void)pf::removeItem(path);
            return nullptr;
        }
        addRecordForWrittenFile(writeID, path, size);
    } else {
        addRecordForWrittenFile(writeID, path, size);
    }
    // The size is the one asked for and not the picture's own: it is 0 by 0 for a picture stored
    // under its plain id.
    pf::Value userInfo = pf::Value::dictionary(
        {{GXImageIDKey, imageID},
         {GXImageSizeKey, pf::Value::dictionary({{"width", double(width)}, {"height", double(height)}})}});
    if (cropped) userInfo.setObjectForKey(true, GXImageCroppedKey);
    auto completion = pf::Notification::notificationWithNameObjectUserInfo(GXImageWriteCompleteNotification, nullptr, userInfo);
    if (queued) return completion;
    postNotificationOnMainThread(completion);
    return nullptr;
}

// Asking also counts as a use: the access date moves forward, which puts off pruning. A stale
// record gives false.
bool GXImageManager::isImageWritten(const std::string& writeID) {
    return !writeID.empty() && updateExistingImageRecord(writeID);
}

// Takes a write id, so a variant needs its derived key. The path comes from the record alone, also
// when that is stale, and the file is not checked.
std::optional<std::string> GXImageManager::cachedPathForImageID(const std::string& writeID) const {
    if (writeID.empty()) return std::nullopt;
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(writeID));
    if (it == _images.end()) return std::nullopt;
    return it->second.path;
}

// Serves the best copy at hand. Without a record the image waiting to be written is used; a
// current record is read from disk; a stale record yields to a waiting image and otherwise still
// serves its old file. Reading from disk happens on the calling thread.
pf::Ref<KRXImage> GXImageManager::imageNamed(const std::string& writeID) {
    std::optional<GXImageRecord> record = imageRecordForName(writeID);
    if (!record) return imageFromWriteQueue(writeID);
    if (record->stale) {
        if (pf::Ref<KRXImage> pending = imageFromWriteQueue(writeID)) return pending;
    }
    bool isDirectory = false;
    if (!pf::fileExists(record->path, &isDirectory) || isDirectory) {
        // The file was removed behind the manager's back. Dropping the record corrects the totals
        // and lets a later write for this id go ahead, which updateExistingImageRecord would
        // otherwise refuse.
        removeRecordOfMissingFile(writeID);
        return nullptr;
    }
    pf::Ref<KRXImage> image = KRXImage::imageWithPath(record->path);
    updateExistingImageRecord(writeID);
    return image;
}

void GXImageManager::writeImageFromURL(const pf::URL& url) {
    (void)writeImageFromURLHeaderFields(url, pf::Value());
}

// True means a current record exists, and its access date has then been refreshed unless such
// updates are disabled.
bool GXImageManager::updateExistingImageRecord(const std::string& writeID) {
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(writeID));
    if (it == _images.end() || it->second.stale) return false;
    if (!_disableAccessDateUpdates.load()) it->second.lastAccessed = pf::Date::now();
    return true;
}

void GXImageManager::removeRecordOfMissingFile(const std::string& writeID) {
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(writeID));
    if (it == _images.end()) return;
    // The size of a stale record was already taken off when it was marked. Taking it off again
    // would wrap the unsigned totals around to huge values.
    if (!it->second.stale) decrementCacheSizeLocked(it->second.size);
    _images.erase(it);
}

// Replaces any record of the same stem and adjusts the totals: the old size comes off unless
// stale, then the new one goes on. Replacing a current 40 KB file with one of 60 KB raises the
// total by 20 KB and leaves the count as it was.
void GXImageManager::addRecordForWrittenFile(const std::string& writeID, const std::string& path,
                                             uint64_t size) {
    std::string stem = fileStemForWriteID(writeID);
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(stem);
    if (it != _images.end()) {
        if (!it->second.stale) decrementCacheSizeLocked(it->second.size);
        // The new picture may be of another type, such as a PNG after a JPEG. The old file then
        // has a different name and would otherwise stay on disk uncounted.
        if (it->second.path != path) (void)pf::removeItem(it->second.path);
    }
    _images[stem] = GXImageRecord{stem, path, size, pf::Date::now()};
    incrementCacheSizeLocked(size);
}

// The caller holds the records lock exclusively. This can schedule a pruning pass, but the pass
// itself does not run inside this call.
void GXImageManager::incrementCacheSizeLocked(uint64_t bytes) {
    _cacheCount += 1;
    _cacheSize += bytes;
    checkCacheLocked();
}

// The caller holds the records lock and passes a size that is part of the total; both counters are
// unsigned.
void GXImageManager::decrementCacheSizeLocked(uint64_t bytes) {
    _cacheCount -= 1;
    _cacheSize -= bytes;
}

void GXImageManager::checkCacheLocked() {
    // The size test comes first so that the subtraction cannot wrap. With 100 MB allowed and a 1
    // MB threshold, 103809024 bytes leave exactly 1048576 and nothing happens; one byte more
    // starts a pass.
    bool needed = _cacheSize > _maxCacheSize ||
                  _maxCacheSize - _cacheSize < _cacheSizePurgeThreshhold ||
                  (_maxCacheCount != kNoCountLimit && _cacheCount > _maxCacheCount);
    // The exchange lets one pass be under way at a time. However many writes find the cache full,
    // those after the first return here until maintainImageCache clears the flag.
    if (!needed || _cachePurging.exchange(true)) return;
    pf::Weak<GXImageManager> weak(this);
    // The pass takes the records lock that this caller holds, so it must run later. The weak
    // reference lets the manager go away in the meantime.
    pf::DispatchQueue::main()->async([weak] {
        if (pf::Ref<GXImageManager> manager = weak.strongRef()) manager->scheduleMaintainCache();
    });
}

void GXImageManager::scheduleMaintainCache() {
    pf::Weak<GXImageManager> weak(this);
    pf::DispatchQueue::global()->async([weak] {
        if (pf::Ref<GXImageManager> manager = weak.strongRef()) manager->maintainImageCache();
    });
}

void GXImageManager::maintainImageCache() {
    std::vector<GXImageRecord> snapshot;
    {
        // Only copies are made under the lock; sorting and deleting then leave readers free to go
        // on.
        std::shared_lock lock(_imagesLock);
        for (const auto& [name, record] : _images) snapshot.push_back(record);
    }
    std::stable_sort(snapshot.begin(), snapshot.end(),
                     [](const GXImageRecord& a, const GXImageRecord& b) {
                         // Records without an access date count as oldest and go first. Two
                         // without a date compare equal and keep the order of the snapshot.
                         if (!a.lastAccessed || !b.lastAccessed) return !a.lastAccessed && b.lastAccessed;
                         return *a.lastAccessed < *b.lastAccessed;
                     });
    int32_t pruneCount = _pruneCount.load();
    // Caps the work of one pass. With a prune count of 100 and 250 files to drop, the check at the
    // end schedules two further passes.
    size_t n = pruneCount < 1 ? 0 : std::min(snapshot.size(), static_cast<size_t>(pruneCount));
    for (size_t i = 0; i < n; ++i) {
        {
            std::unique_lock lock(_imagesLock);
            // Looked up again because the record may have been removed since the snapshot. The
            // lock is taken anew for each record and released before the file is deleted.
            auto it = _images.find(snapshot[i].name);
            if (it != _images.end() && !it->second.stale) {
                decrementCacheSizeLocked(it->second.size);
                _images.erase(it);
            }
        }
        (void)pf::removeItem(snapshot[i].path);
    }
    std::unique_lock lock(_imagesLock);
    // The flag must be cleared before the check, which would otherwise take this pass for one
    // still running and schedule nothing. Both happen under the lock, so no write can slip in
    // between them.
    _cachePurging.store(false);
    checkCacheLocked();
}

void GXImageManager::purge() { purgeRemoveDirectory(false); }

void GXImageManager::purgeAndRemoveDirectory() { purgeRemoveDirectory(true); }

// Works from the source towards the disk: fetches are cancelled, waiting images dropped, then the
// folder and its records removed. Clearing the pending map before the records makes a write in
// progress discard its file instead of adding it to the emptied cache. Each lock is released
// before the next is taken.
void GXImageManager::purgeRemoveDirectory(bool removeDirectory) {
    {
        std::unique_lock jobs(_loadJobLock);
        for (auto& [name, job] : _loadJobs) job->cancel();
        _loadJobs.clear();
    }
    {
        std::unique_lock pending(_pendingWriteLock);
        _pendingCachedImagesToFlush.clear();
    }
    std::unique_lock lock(_imagesLock);
    pf::Ref<pf::Error> error;
    if (pf::fileExists(_imageCachePath) && !removeCachPath(_imageCachePath, &error)) {
        _KRXLog(3, kLogComponent, "Failed to purge cache path: %@",
                error);
    }
    // Made again at once, still under the lock, so writes after the purge have a folder to go to.
    if (!removeDirectory) (void)pf::createDirectory(_imageCachePath, true, nullptr, kFolderMode);
    _cacheSize = 0;
    _cacheCount = 0;
    _images.clear();
}

void GXImageManager::terminateNotification(pf::Notification*) {
    // Deleted directly and not through the purge thread, which might not get to run before the
    // process ends. A manager that keeps its cache does nothing here.
    if (_purgeCacheOnLoadAndQuit) (void)pf::removeItem(_imageCachePath);
}

// Fetching.

std::optional<std::string> GXImageManager::loadImageFromURLImageIDHeaderFieldsDecryptionAgentWriteToCache(
    const pf::URL& url, const std::optional<std::string>& imageID, const pf::Value& headerFields,
    const pf::Ref<pf::Object>&, bool writeToCache) {
    // Without a URL or a usable name nothing is fetched, and the caller gets back the id it passed
    // in.
    if (!url) return imageID;
    std::optional<std::string> name = imageID ? imageID : imageNameFromURL(url);
    if (!name || name->empty()) return imageID;
    pf::IRef<GXImageLoadJobInterface> job;
    if (url.scheme() == kIdentityImageScheme)
        job = pf::make<GXZeltoIDImageLoadJob>(*name, url, writeToCache);
    else
        job = GXImageLoadJob::initWithNameURLHeaderFieldsWriteImage(*name, url, headerFields, writeToCache);
    // The cache is not consulted, so a picture already on disk is fetched and announced again. The
    // returned name is the id that the notifications for this fetch carry.
    addLoadJobToQueue(job);
    return name;
}

std::optional<std::string> GXImageManager::loadImageFromURLImageIDHeaderFieldsWriteToCache(
    const pf::URL& url, const std::optional<std::string>& imageID, const pf::Value& headerFields,
    bool writeToCache) {
    return loadImageFromURLImageIDHeaderFieldsDecryptionAgentWriteToCache(url, imageID, headerFields,
                                                                         nullptr, writeToCache);
}

std::optional<std::string> GXImageManager::writeImageFromURLHeaderFields(const pf::URL& url,
                                                                         const pf::Value& headerFields) {
    // Without an explicit id the name is derived from the URL, and the fetched picture is written
    // to the cache.
    return loadImageFromURLImageIDHeaderFieldsWriteToCache(url, std::nullopt, headerFields, true);
}

std::optional<std::string> GXImageManager::writeImageFromImageProxy(const GXURLImageProxy& proxy) {
    return writeImageFromURLHeaderFields(proxy.url(), proxy.headerFields());
}

std::optional<std::string> GXImageManager::loadImageFromURLHeaderFields(const pf::URL& url,
                                                                        const pf::Value& headerFields) {
    // The picture is announced by notification when it arrives but not stored, so observers must
    // take it from there.
    return loadImageFromURLImageIDHeaderFieldsWriteToCache(url, imageNameFromURL(url), headerFields,
                                                           false);
}

std::optional<std::string> GXImageManager::reallyWriteImageFromURLImageID(const pf::URL& url,
                                                                          const std::string& imageID) {
    {
        std::unique_lock lock(_imagesLock);
        auto it = _images.find(fileStemForWriteID(imageID));
        if (it != _images.end() && !it->second.stale) {
            // The size leaves the totals now, while the record stays in the table so that its old
            // file can be served during the fetch. A new write adds its own size later; a failed
            // fetch puts this one back through restoreStaleRecord.
            decrementCacheSizeLocked(it->second.size);
            it->second.stale = true;
        }
    }
    return loadImageFromURLImageIDHeaderFieldsWriteToCache(url, imageID, pf::Value(), true);
}

void GXImageManager::cancelWriteForImageWithURLImageID(const std::optional<pf::URL>& url,
                                                       const std::optional<std::string>& imageID) {
    std::optional<std::string> name = imageID;
    // An explicit id wins over the name derived from the URL; with neither there is nothing to
    // cancel.
    if (!name && url) name = imageNameFromURL(*url);
    if (!name) return;
    // Taken out at once: a request made after the cancel starts a fetch of its own rather than
    // share the one being cancelled, and a later removal cannot take that new one.
    pf::IRef<GXImageLoadJobInterface> job;
    {
        std::unique_lock lock(_loadJobLock);
        if (auto it = _loadJobs.find(*name); it != _loadJobs.end()) {
            job = std::move(it->second);
            _loadJobs.erase(it);
        }
    }
    // Called outside the lock, so a job that responds to the cancel can use the manager without
    // deadlock.
    if (job) job->cancel();
    removeWriteJobFromQueue(*name);
}

void GXImageManager::addLoadJobToQueue(const pf::IRef<GXImageLoadJobInterface>& job) {
    std::unique_lock lock(_loadJobLock);
    auto it = _loadJobs.find(job->name());
    if (it != _loadJobs.end()) {
        // A running fetch serves every caller; one that has reported answers no one new.
        std::lock_guard reported(_reportedLoadJobsLock);
        // Removal of a finished job is asynchronous, so one may still be listed after its
        // notification went out. A new caller joining it would wait in vain; the new job takes its
        // place instead.
        if (!_reportedLoadJobs.count(it->second.get())) return;
        it->second = job;
    } else {
        _loadJobs.emplace(job->name(), job);
    }
    // Started with the load-job lock still held, so a cancel or purge on another thread cannot
    // meet a job that is listed but not yet started. runForManager must therefore not call back
    // into anything that takes this lock.
    job->runForManager(pf::Ref<GXImageManager>(this));
}

// Must run before the result is announced: an observer asking for the same picture again then gets
// a fetch of its own. The stored reference keeps the job alive, so its address, which serves as
// the key, cannot be reused by a new job while it is listed.
void GXImageManager::markLoadJobReported(GXImageLoadJobInterface& job) {
    std::lock_guard lock(_reportedLoadJobsLock);
    _reportedLoadJobs.emplace(&job, pf::Ref<pf::Object>(dynamic_cast<pf::Object*>(&job)));
}

// The removal runs on its own serial queue, so a job can report without taking the load-job lock
// on its own thread. The pointer passed in is compared and not followed.
void GXImageManager::removeLoadJobFromQueue(const std::string& imageID, GXImageLoadJobInterface* reported) {
    pf::Weak<GXImageManager> weak(this);
    _loadJobRemovalQueue->async([weak, imageID, reported] {
        pf::Ref<GXImageManager> manager = weak.strongRef();
        if (!manager) return;
        pf::IRef<GXImageLoadJobInterface> job;
        pf::Ref<pf::Object> held;
        {
            std::unique_lock lock(manager->_loadJobLock);
            {
                std::lock_guard guard(manager->_reportedLoadJobsLock);
                if (auto found = manager->_reportedLoadJobs.find(reported); found != manager->_reportedLoadJobs.end()) {
                    held = std::move(found->second);  // let go of outside the locks
                    manager->_reportedLoadJobs.erase(found);
                }
            }
            auto it = manager->_loadJobs.find(imageID);
            // By now the name may belong to a newer job, started after this one reported. That job
            // must stay, so the removal needs both the name and the pointer to match.
            if (it == manager->_loadJobs.end() || it->second.get() != reported) return;
            job = it->second;
            manager->_loadJobs.erase(it);
        }
        job->cancel();
    });
}

size_t GXImageManager::loadJobCount() const {
    std::shared_lock lock(_loadJobLock);
    return _loadJobs.size();
}

// Does nothing unless the record is stale, so it can be called after any failed fetch. It returns
// the size taken off by reallyWriteImageFromURLImageID, which can bring the cache back over its
// limit and start a pass.
void GXImageManager::restoreStaleRecord(const std::string& imageID) {
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(imageID));
    if (it == _images.end() || !it->second.stale) return;
    it->second.stale = false;
    incrementCacheSizeLocked(it->second.size);
}

// Turns the job's output, an image object or raw data, into a picture, queues its write if wanted
// and announces it. It blocks until the observers on the main thread have run, and only then is
// the job's removal scheduled.
void GXImageManager::imageLoadSucceeded(GXImageLoadJobInterface& job) {
    pf::Ref<GXImageManager> protectedThis(this);
    markLoadJobReported(job);
    const std::string name = job.name();
    pf::Value output = job.output();
    pf::Ref<KRXImage> image;
    if (pf::Ref<KRXImage> picture = output.objectValueAs<KRXImage>())
        image = KRXImage::imageWithCGImageRefPreserveAlpha(picture->image(), false);
    else if (output.isData() && !output.dataValue().empty())
        image = GXInitialImage::initialImageWithData(output.dataValue());

    pf::Size size = image ? image->pixelBounds().size : pf::Size{};
    // Output that decodes to nothing, or to a picture without area, is treated as a failed fetch.
    if (image && size.width > 0 && size.height > 0) {
        // Queued before the announcement, so an observer that calls imageNamed from its handler
        // already finds the picture.
        if (job.writeImage()) addWriteJobToQueue(image, name, 0, 0, false);
        postOnMainThreadWaiting(pf::Notification::notificationWithNameObjectUserInfo(
            GXImageUpdated, pf::Ref<pf::Object>(this),
            pf::Value::dictionary({{GXImageIDKey, name}, {GXImageKey, pf::Value(image)}})));
    } else {
        if (image) _KRXLog(4, kLogComponent, "Image [%@] can not be created from original content", name);
        // What came back is no picture: an id being fetched again keeps serving its old file.
        restoreStaleRecord(name);
        postOnMainThreadWaiting(unavailableNotification(name));
    }
    removeLoadJobFromQueue(name, &job);
}

void GXImageManager::imageLoadFailed(GXImageLoadJobInterface& job) {
    pf::Ref<GXImageManager> protectedThis(this);
    markLoadJobReported(job);
    const std::string name = job.name();
    restoreStaleRecord(name);
    postOnMainThreadWaiting(unavailableNotification(name));
    removeLoadJobFromQueue(name, &job);
}

// Images from elsewhere.

void GXImageManager::receivedRemoteImageForID(const pf::Ref<KRXImage>& image,
                                              const std::string& imageID) {
    // An image from elsewhere is handled like a fetched one: queued for writing first, then
    // announced, with no load job involved.
    if (!image || imageID.empty()) return;
    addWriteJobToQueue(image, imageID, 0, 0, false);
    auto notification = pf::Notification::notificationWithNameObjectUserInfo(
        GXImageUpdated, pf::Ref<pf::Object>(this),
        pf::Value::dictionary({{GXImageIDKey, imageID}, {GXImageKey, pf::Value(image)}}));
    if (pf::Thread::isMainThread()) pf::NotificationCenter::defaultCenter()->postNotification(notification);
    else postNotificationOnMainThread(notification);
}

void GXImageManager::KRXDataImageAvailable(pf::Notification* notification) {
    const pf::Value& info = notification->userInfo();
    pf::Ref<pf::Object> context = info.objectForKey(kKRXImageKeyContext).objectValue();
    // Several managers may hear the same notification. One with a context is meant for the manager
    // that is the context; one without goes to the general manager alone, so a picture is stored
    // once.
    if (context ? context.get() != this : this != generalPurposeManager().get()) return;
    const pf::Value& imageID = info.objectForKey(kKRXImageKeyImageID);
    if (!imageID.isString() || imageID.stringValue().empty()) return;
    const std::string name = imageID.stringValue();
    pf::Ref<KRXImage> image = info.objectForKey(kKRXImageKeyImage).objectValueAs<KRXImage>();
    const pf::Value& data = info.objectForKey(kKRXImageKeyImageData);
    // Encoded data is preferred over the image object when both are present; empty data leaves the
    // object in use.
    if (data.isData() && !data.dataValue().empty()) image = GXInitialImage::initialImageWithData(data.dataValue());
    if (!image) {
        postOnMainThreadWaiting(unavailableNotification(name));
        return;
    }
    addWriteJobToQueue(image, name, 0, 0, false);
    // Views take images on the main thread only; the data server may deliver on any.
    postOnMainThreadWaiting(pf::Notification::notificationWithNameObjectUserInfo(
        GXImageUpdated, pf::Ref<pf::Object>(this),
        pf::Value::dictionary({{GXImageIDKey, name}, {GXImageKey, pf::Value(image)}})));
}

// Frees the decoded pictures waiting for their write; files and records stay. A write already
// running finds its entry gone and removes what it wrote.
void GXImageManager::lowMemoryNotification(pf::Notification*) {
    std::unique_lock lock(_pendingWriteLock);
    _KRXLog(4, kKRXSystemLog, "Purging write queue due to low memory. Write Queue Count: %ld",
            static_cast<long>(_pendingCachedImagesToFlush.size()));
    for (const auto& [writeID, image] : _pendingCachedImagesToFlush)
        _writeTaskContext->cancelTaskWithIdentifier(writeID);
    _pendingCachedImagesToFlush.clear();
}

// Variants.

pf::Ref<KRXImage> GXImageManager::imageNamedScaledToSize(const std::string& imageID,
                                                         const pf::Size& size) {
    if (imageID.empty()) return nullptr;
    // A lookup only: when no variant of exactly this size was written the result is null, and
    // nothing is scaled.
    return imageNamed(cachedResizedImageKey(imageID, float(size.width), float(size.height)));
}

bool GXImageManager::isImageAvailableScaledToSize(const std::string& imageID,
                                                  const pf::Size& size) const {
    if (imageID.empty()) return false;
    return isImageAvailable(cachedResizedImageKey(imageID, float(size.width), float(size.height)));
}

// Returns a stored crop of this size or, if create is set, cuts one from the original on disk and
// queues it for storing. Null means there is no crop and none could be made; an original still
// waiting for its write does not serve as a source. If the cutting fails, the whole picture is
// returned and not stored as a crop.
pf::Ref<KRXImage> GXImageManager::imageNamedCroppedToSizeCreate(const std::string& imageID,
                                                                const pf::Size& size, bool create) {
    if (imageID.empty()) return nullptr;
    const float w = float(size.width), h = float(size.height);
    if (pf::Ref<KRXImage> cached = imageNamed(cachedCroppedImageKey(imageID, w, h))) return cached;
    if (!create || w <= 0 || h <= 0) return nullptr;
    std::optional<GXImageRecord> record = imageRecordForName(imageID);
    if (!record || !pf::fileExists(record->path)) return nullptr;
    pf::Ref<pf::ImageSource> source = pf::ImageSource::imageSourceWithContentsOfFile(record->path);
    if (!source) return nullptr;
    const double pw = source->width(), ph = source->height();
    auto fullImage = [&source] {
        return KRXImage::imageWithCGImageRefPreserveAlpha(source->createImage(), false);
    };
    // The picture fills the size; the crop is cut from a thumbnail the decoder makes at that scale.
    const double scale = std::max(w / pw, h / ph);
    // Rounded up so that the scaled picture is never smaller than the crop. An 800 by 400 picture
    // cropped to 200 by 200 has the scale max(0.25, 0.5) = 0.5 and becomes 400 by 200.
    const double sw = std::ceil(pw * scale), sh = std::ceil(ph * scale);
    pf::Ref<pf::Image> bitmap;
    if (sw == pw && sh == ph) {
        bitmap = source->createImage();
    } else {
        // The decoder takes a limit for the longer edge, 400 in that example.
        bitmap = source->createThumbnail(int(std::max(sw, sh)));
        // The decoder does not enlarge: a crop larger than the picture gets the picture itself.
        if (!bitmap || (bitmap->width() == int(pw) && bitmap->height() == int(ph))) return fullImage();
    }
    pf::Ref<KRXImage> base = KRXImage::imageWithCGImageRefPreserveAlpha(bitmap, source->hasAlpha());
    // Centred on the scaled picture. In the same example the cut starts at x = (400 - 200) / 2 =
    // 100 and y = 0, so 100 columns are lost on each side.
    pf::Rect cut{std::floor((sw - w) / 2), std::floor((sh - h) / 2), double(w), double(h)};
    pf::Ref<KRXImage> cropped = base ? base->mapImageWithSourceRectToSize(cut, pf::Size{w, h}) : nullptr;
    if (!cropped) return fullImage();
    addWriteJobToQueue(cropped, imageID, int32_t(h), int32_t(w), true);
    return cropped;
}

void GXImageManager::writeScaledImageNamedWithSize(const pf::Ref<KRXImage>& image,
                                                   const std::string& imageID, const pf::Size& size) {
    if (!image) return;
    // Without a size the image's own is used, so a 640 by 360 image "art" goes under
    // "art__GXScaledKey__640x360". If that is zero as well, the key would be the plain id and
    // stand for the original, hence the return below.
    pf::Size written = size.width == 0 && size.height == 0 ? image->pixelBounds().size : size;
    if (written.width == 0 && written.height == 0) return;
    addWriteJobToQueue(image, imageID, int32_t(written.height), int32_t(written.width), false);
}

void GXImageManager::writeCroppedImageNamed(const pf::Ref<KRXImage>& image, const std::string& imageID) {
    if (!image) return;
    pf::Size size = image->pixelBounds().size;
    // The key uses the image's own size in pixels, so a lookup must ask for exactly that size.
    addWriteJobToQueue(image, imageID, int32_t(size.height), int32_t(size.width), true);
}

pf::Ref<KRXImage> GXImageManager::downSampleImageNameScaledToSizeWriteToDisk(
    const pf::Ref<KRXImage>& image, const std::string& imageID, const pf::Size& size, bool write) {
    return downSampleImageNameScaledToSizeWriteToDiskOriginalRotate(image, imageID, size, write, false,
                                                                   false);
}

// Returns the picture itself if it fits the given size, and a smaller copy otherwise. Without an
// image the one cached under the id is used. Null means there was no source, or the scaled picture
// would be less than a pixel wide or high.
pf::Ref<KRXImage> GXImageManager::downSampleImageNameScaledToSizeWriteToDiskOriginalRotate(
    const pf::Ref<KRXImage>& image, const std::string& imageID, const pf::Size& size, bool write,
    bool original, bool) {
    pf::Ref<KRXImage> source = image;
    if (!source) {
        if (imageID.empty()) return nullptr;
        source = imageNamed(imageID);
    }
    if (!source) return nullptr;
    // The bitmap is upright already, whatever tag its source had: turning it by the tag again
    // would turn it twice.
    const pf::Size upright = source->pixelBounds().size;
    const double w = size.width, h = size.height;
    if (upright.width <= w && upright.height <= h) {
        // The test uses imageNamed because that also drops a record whose file has vanished, so
        // the write that follows is accepted.
        if (write && !imageID.empty() && !imageNamed(imageID)) addWriteJobToQueue(source, imageID, 0, 0, false);
        return source;
    }
    pf::Rect target = GXCenteredRectWithAspectRatio(upright.width / upright.height, w, h);
    if (target.size.width < 1 || target.size.height < 1 || !source->image()) return nullptr;
    pf::Ref<pf::Image> scaled =
        source->image()->scaledToSize(int(target.size.width), int(target.size.height));
    pf::Ref<KRXImage> result = KRXImage::imageWithCGImageRefPreserveAlpha(scaled, true);
    if (!result) return nullptr;
    if (write && !imageID.empty()) {
        // The copy either goes under the plain id, or is stored as a variant keyed by the size
        // asked for and not by its own. A later imageNamedScaledToSize with the same size finds it
        // even when the aspect ratio made one side shorter.
        if (original) addWriteJobToQueue(result, imageID, 0, 0, false);
        else addWriteJobToQueue(result, imageID, int32_t(h), int32_t(w), false);
    }
    return result;
}
