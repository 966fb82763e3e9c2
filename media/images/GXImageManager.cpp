#include "media/images/GXImageManager.h"

#include "media/images/GXImageNotifications.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/graphics/Image.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"
#include "ui/core/foundation/GXThreadNotificationManager.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

constexpr const char* kLogComponent = "GXImageManager";
constexpr const char* kCacheSizePreferenceKey = "ImageCacheSizeMB";
constexpr const char* kIdentityImagePrefix = "x-zelto-identity-image:";
constexpr size_t kMaxStemLength = 200;
constexpr mode_t kFolderMode = 0700;

bool isDigestStem(const std::string& stem) {
    if (stem.size() != 65 || stem[0] != '#') return false;
    return std::all_of(stem.begin() + 1, stem.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool isPlainSafeStem(const std::string& id) {
    if (id.empty() || id.size() > kMaxStemLength) return false;
    if (id[0] == '.' || id[0] == '#') return false;
    if (id.compare(0, std::char_traits<char>::length(kIdentityImagePrefix), kIdentityImagePrefix) == 0)
        return false;
    return std::none_of(id.begin(), id.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return c == '/' || byte < 0x20 || byte == 0x7F;
    });
}

bool isRecordStem(const std::string& stem) { return isPlainSafeStem(stem) || isDigestStem(stem); }

// Percent-encodes what cannot stand in a file name, and "%" itself so the mapping stays one to one.
std::string filenameSafeString(const std::string& text) {
    if (text == ".") return "%2E";
    if (text == "..") return "%2E%2E";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '%' || c == '/' || byte < 0x20 || byte == 0x7F) {
            char buffer[4];
            std::snprintf(buffer, sizeof buffer, "%%%02X", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out;
}

// The string less the last path component's extension (from its last dot, a query included).
std::string deletingPathExtension(const std::string& text) {
    size_t slash = text.rfind('/');
    size_t componentStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = text.rfind('.');
    if (dot == std::string::npos || dot <= componentStart) return text;
    return text.substr(0, dot);
}

std::string derivedKey(const std::string& imageID, const char* kind, float width, float height) {
    return pf::format("%@__%@__%dx%d", imageID, kind, static_cast<int>(width),
                      static_cast<int>(height));
}

// Moved-away cache folders are deleted here, one at a time, at background priority, so a purge
// does not wait for thousands of file deletions.
struct PurgeQueue {
    std::once_flag once;
    pf::Ref<pf::DispatchQueue> queue;
};

PurgeQueue& purgeQueue() {
    static PurgeQueue instance;
    return instance;
}

void queuePurgeForPath(const std::string& path) {
    purgeQueue().queue->async([path] {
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
    std::call_once(purge.once, [&purge] {
        const std::string folder = GXImageManager::purgeFolderPath();
        pf::Ref<pf::Error> error;
        if (!preparePurgeFolder(folder, &error)) {
            _KRXLog(3, kLogComponent, "Couldn't create async purge folder: %@",
                    error);
            return;
        }
        purge.queue = pf::DispatchQueue::serial("SerialAsyncPurgeQueue");
        if (auto leftovers = pf::contentsOfDirectory(folder)) {
            for (const auto& name : *leftovers) queuePurgeForPath(folder + "/" + name);
        }
    });
}

bool removeCachPath(const std::string& path, pf::Ref<pf::Error>* error) {
    PurgeQueue& purge = purgeQueue();
    if (!purge.queue) {
        _KRXLog(5, kLogComponent,
                "Purging cache synchronously because serial purge queue is not initialized");
        return pf::removeItem(path, error);
    }
    const std::string folder = GXImageManager::purgeFolderPath();
    (void)preparePurgeFolder(folder, nullptr);
    size_t slash = path.rfind('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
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
    if (defaultMB != 250) {
        int64_t preference = sharedDorvanePreferences()->integerForKey(kCacheSizePreferenceKey);
        if (preference > 0) sizeMB = static_cast<uint64_t>(preference);
    }
    return GXImageManager::create(::cachePath() + "/" + folder, purgeOnLoad, sizeMB,
                                  GXImageManager::kNoCountLimit, 1, pruneCount, false);
}

}  // namespace

pf::Ref<GXImageManager> GXImageManager::generalPurposeManager() {
    static pf::Ref<GXImageManager> manager = makeShared("Images", true, 100, 100);
    return manager;
}

pf::Ref<GXImageManager> GXImageManager::screenSaverManager() {
    static pf::Ref<GXImageManager> manager = makeShared("ScreenSaverImages", false, 250, 10);
    return manager;
}

pf::Ref<GXImageManager> GXImageManager::trickPlayManager() {
    static pf::Ref<GXImageManager> manager = makeShared("TrickPlay", true, 50, 100);
    return manager;
}

std::string GXImageManager::purgeFolderPath() { return ::cachePath() + "/PurgeImageCaches"; }

void GXImageManager::waitForPendingPurges() {
    if (pf::Ref<pf::DispatchQueue> queue = purgeQueue().queue) queue->sync([] {});
}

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
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        manager.get(), &GXImageManager::terminateNotification,
        pf::kApplicationWillTerminateNotification, nullptr);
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
      _writeQueue(pf::DispatchQueue::serial("GXImageManagerWriteContext")) {}

GXImageManager::~GXImageManager() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

// Only regular files directly in the folder whose stem is a record name are records; links,
// sub-folders and other names belong to someone else and are left alone, uncounted.
void GXImageManager::scanCacheFolder() {
    pf::removeStaleTemporaryFiles(_imageCachePath);
    auto names = pf::contentsOfDirectory(_imageCachePath);
    if (!names) return;
    struct Found {
        GXImageRecord record;
        pf::Date modified;
    };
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
        GXImageRecord record{stem, path, attributes->size,
                             dated ? std::optional<pf::Date>(pf::Date::now()) : std::nullopt};
        auto existing = found.find(stem);
        if (existing == found.end()) {
            order.push_back(stem);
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
    checkCacheLocked();
}

float GXImageManager::cacheSize() const {
    std::shared_lock lock(_imagesLock);
    return static_cast<float>(_cacheSize);
}

uint64_t GXImageManager::cacheCount() const {
    std::shared_lock lock(_imagesLock);
    return _cacheCount;
}

std::optional<std::string> GXImageManager::imageNameFromURL(const pf::URL& url) {
    const std::string& text = url.absoluteString();
    if (text.empty()) return std::nullopt;
    return filenameSafeString(deletingPathExtension(text));
}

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

std::string GXImageManager::writeIDForImageID(const std::string& imageID, bool cropped,
                                              float width, float height) {
    if (width == 0 && height == 0) return imageID;
    return cropped ? cachedCroppedImageKey(imageID, width, height)
                   : cachedResizedImageKey(imageID, width, height);
}

std::optional<GXImageRecord> GXImageManager::imageRecordForName(const std::string& writeID) const {
    if (writeID.empty()) return std::nullopt;
    std::shared_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(writeID));
    if (it == _images.end()) return std::nullopt;
    return it->second;
}

bool GXImageManager::isImageAvailable(const std::string& imageID) const {
    return imageRecordForName(imageID).has_value() || imageFromWriteQueue(imageID) != nullptr;
}

pf::Ref<KRXImage> GXImageManager::imageFromWriteQueue(const std::string& writeID) const {
    if (writeID.empty()) return nullptr;
    std::shared_lock lock(_pendingWriteLock);
    auto it = _pendingCachedImagesToFlush.find(writeID);
    return it == _pendingCachedImagesToFlush.end() ? nullptr : it->second;
}

void GXImageManager::writeImage(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                bool asynchronous) {
    if (asynchronous) addWriteJobToQueue(image, imageID, 0, 0, false);
    else writeImageNamed(image, imageID, 0, 0, false, false);
}

void GXImageManager::addWriteJobToQueue(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                        int32_t height, int32_t width, bool cropped) {
    if (!image || imageID.empty()) return;
    std::string writeID = writeIDForImageID(imageID, cropped, float(width), float(height));
    if (updateExistingImageRecord(writeID)) return;
    {
        std::unique_lock lock(_pendingWriteLock);
        _pendingCachedImagesToFlush[writeID] = image;
    }
    pf::Weak<GXImageManager> weak(this);
    _writeQueue->async([weak, image, imageID, writeID, height, width, cropped] {
        pf::Ref<GXImageManager> manager = weak.strongRef();
        if (!manager) return;
        manager->writeImageNamed(image, imageID, float(width), float(height), cropped, true);
        std::unique_lock lock(manager->_pendingWriteLock);
        auto it = manager->_pendingCachedImagesToFlush.find(writeID);
        if (it != manager->_pendingCachedImagesToFlush.end() && it->second == image)
            manager->_pendingCachedImagesToFlush.erase(it);
    });
}

void GXImageManager::writeImageNamed(const pf::Ref<KRXImage>& image, const std::string& imageID,
                                     float width, float height, bool cropped, bool queued) {
    if (!image || imageID.empty()) return;
    auto notAvailable = [&imageID] {
        postNotificationOnMainThread(pf::Notification::notificationWithNameObjectUserInfo(
            GXImageNotAvailable, nullptr, pf::Value::dictionary({{GXImageIDKey, imageID}})));
    };
    // Ids that stand for "no artwork" in the data the images come from.
    if (imageID == "0" || imageID == "0x0") {
        notAvailable();
        return;
    }
    std::string writeID = writeIDForImageID(imageID, cropped, width, height);
    if (updateExistingImageRecord(writeID)) return;
    std::optional<pf::Bytes> bytes = image->image() ? image->image()->jpegData(0.9) : std::nullopt;
    std::string path = cachedImagePathForWriteID(writeID, "jpg");
    if (!bytes || !pf::writeFileAtomically(path, *bytes, nullptr, 0600)) {
        notAvailable();
        return;
    }
    if (queued) {
        std::shared_lock lock(_pendingWriteLock);
        if (!_pendingCachedImagesToFlush.count(writeID)) {
            (void)pf::removeItem(path);
            return;
        }
        addRecordForWrittenFile(writeID, path);
    } else {
        addRecordForWrittenFile(writeID, path);
    }
    pf::Value userInfo = pf::Value::dictionary(
        {{GXImageIDKey, imageID},
         {GXImageSizeKey, pf::Value::dictionary({{"width", double(width)}, {"height", double(height)}})}});
    if (cropped) userInfo.setObjectForKey(true, GXImageCroppedKey);
    postNotificationOnMainThread(pf::Notification::notificationWithNameObjectUserInfo(
        GXImageWriteCompleteNotification, nullptr, userInfo));
}

bool GXImageManager::isImageWritten(const std::string& writeID) {
    return !writeID.empty() && updateExistingImageRecord(writeID);
}

std::optional<std::string> GXImageManager::cachedPathForImageID(const std::string& writeID) const {
    if (writeID.empty()) return std::nullopt;
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(fileStemForWriteID(writeID));
    if (it == _images.end()) return std::nullopt;
    return it->second.path;
}

pf::Ref<KRXImage> GXImageManager::imageNamed(const std::string& writeID) {
    std::optional<GXImageRecord> record = imageRecordForName(writeID);
    if (!record) return imageFromWriteQueue(writeID);
    if (record->stale) {
        if (pf::Ref<KRXImage> pending = imageFromWriteQueue(writeID)) return pending;
    }
    bool isDirectory = false;
    if (!pf::fileExists(record->path, &isDirectory) || isDirectory) {
        removeRecordOfMissingFile(writeID);
        return nullptr;
    }
    pf::Ref<KRXImage> image = KRXImage::imageWithPath(record->path);
    updateExistingImageRecord(writeID);
    return image;
}

void GXImageManager::writeImageFromURL(const pf::URL&) {
    // Fetching is not available yet: callers see the image id stay unavailable.
}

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
    if (!it->second.stale) decrementCacheSizeLocked(it->second.size);
    _images.erase(it);
}

void GXImageManager::addRecordForWrittenFile(const std::string& writeID, const std::string& path) {
    auto attributes = pf::attributesOfItem(path);
    if (!attributes || !attributes->isRegularFile) return;
    std::string stem = fileStemForWriteID(writeID);
    std::unique_lock lock(_imagesLock);
    auto it = _images.find(stem);
    if (it != _images.end()) {
        if (!it->second.stale) decrementCacheSizeLocked(it->second.size);
        if (it->second.path != path) (void)pf::removeItem(it->second.path);
    }
    _images[stem] = GXImageRecord{stem, path, attributes->size, pf::Date::now()};
    incrementCacheSizeLocked(attributes->size);
}

void GXImageManager::incrementCacheSizeLocked(uint64_t bytes) {
    _cacheCount += 1;
    _cacheSize += bytes;
    checkCacheLocked();
}

void GXImageManager::decrementCacheSizeLocked(uint64_t bytes) {
    _cacheCount -= 1;
    _cacheSize -= bytes;
}

void GXImageManager::checkCacheLocked() {
    bool needed = _cacheSize > _maxCacheSize ||
                  _maxCacheSize - _cacheSize < _cacheSizePurgeThreshhold ||
                  (_maxCacheCount != kNoCountLimit && _cacheCount > _maxCacheCount);
    if (!needed || _cachePurging.exchange(true)) return;
    pf::Weak<GXImageManager> weak(this);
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
        std::shared_lock lock(_imagesLock);
        for (const auto& [name, record] : _images) snapshot.push_back(record);
    }
    std::stable_sort(snapshot.begin(), snapshot.end(),
                     [](const GXImageRecord& a, const GXImageRecord& b) {
                         if (!a.lastAccessed || !b.lastAccessed) return !a.lastAccessed && b.lastAccessed;
                         return *a.lastAccessed < *b.lastAccessed;
                     });
    int32_t pruneCount = _pruneCount.load();
    size_t n = pruneCount < 1 ? 0 : std::min(snapshot.size(), static_cast<size_t>(pruneCount));
    for (size_t i = 0; i < n; ++i) {
        {
            std::unique_lock lock(_imagesLock);
            auto it = _images.find(snapshot[i].name);
            if (it != _images.end() && !it->second.stale) {
                decrementCacheSizeLocked(it->second.size);
                _images.erase(it);
            }
        }
        (void)pf::removeItem(snapshot[i].path);
    }
    std::unique_lock lock(_imagesLock);
    _cachePurging.store(false);
    checkCacheLocked();
}

void GXImageManager::purge() { purgeRemoveDirectory(false); }

void GXImageManager::purgeAndRemoveDirectory() { purgeRemoveDirectory(true); }

void GXImageManager::purgeRemoveDirectory(bool removeDirectory) {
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
    if (!removeDirectory) (void)pf::createDirectory(_imageCachePath, true, nullptr, kFolderMode);
    _cacheSize = 0;
    _cacheCount = 0;
    _images.clear();
}

void GXImageManager::terminateNotification(pf::Notification*) {
    if (_purgeCacheOnLoadAndQuit) (void)pf::removeItem(_imageCachePath);
}
