#include "platform/media/AssetCache.h"

#include "platform/base/Digest.h"
#include "platform/foundation/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

constexpr size_t kMaximumKeyLength = 64 * 1024;
constexpr const char* kEntrySuffix = ".entry";

// An entry file: the key's length (4 bytes, big-endian), the key, the data.
bool splitEntry(const Bytes& file, std::string* key, size_t* dataOffset) {
    if (file.size() < 4) return false;
    size_t length = size_t(file[0]) << 24 | size_t(file[1]) << 16 | size_t(file[2]) << 8 | file[3];
    if (length > kMaximumKeyLength || length > file.size() - 4) return false;
    key->assign(reinterpret_cast<const char*>(file.data() + 4), length);
    *dataOffset = 4 + length;
    return true;
}

}  // namespace

Ref<AssetCache> AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize(const std::string& folder,
                                                                           uint64_t maximumSize,
                                                                           uint64_t maximumEntrySize,
                                                                           Ref<Error>* error) {
    std::string root = boxRoot();
    std::string path;
    if (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '/')
        path = boxPath(folder.substr(root.size()), error);
    else
        path = boxPath(folder, error);
    if (path.empty()) return nullptr;
    if (!createDirectory(path, true, error, 0700)) return nullptr;
    // An existing folder keeps whatever mode it had; the cache's is private all the same.
    (void)::chmod(path.c_str(), 0700);  // best effort: the folder was made 0700 when new
    auto cache = make<AssetCache>(path, maximumSize, maximumEntrySize);
    return cache;
}

AssetCache::AssetCache(std::string folder, uint64_t maximumSize, uint64_t maximumEntrySize)
    : _folder(std::move(folder)), _maximumSize(maximumSize), _maximumEntrySize(maximumEntrySize) {
    load();
}

AssetCache::~AssetCache() = default;

std::string AssetCache::cacheKeyForURL(const URL& url, int matching) {
    switch (matching) {
    case AssetCacheMatchPathOnly: return url.percentEncodedPath();
    case AssetCacheMatchWithoutQuery: {
        std::string key = url.scheme() + "://" + url.host();
        if (url.port() > 0) key += ":" + std::to_string(url.port());
        return key + url.percentEncodedPath();
    }
    default: return url.URLWithoutFragment().absoluteString();
    }
}

void AssetCache::load() {
    auto names = contentsOfDirectory(_folder);
    if (!names) return;
    // Entries found on disk are older than anything used from now on, in file-time order.
    std::vector<std::pair<int64_t, std::string>> found;
    for (const std::string& name : *names) {
        if (name.size() <= std::string(kEntrySuffix).size() || !name.ends_with(kEntrySuffix)) continue;
        std::string path = _folder + "/" + name;
        auto bytes = readRegularFileNoFollow(path);
        std::string key;
        size_t offset = 0;
        if (!bytes || !splitEntry(*bytes, &key, &offset) || pathForKey(key) != path) continue;
        auto attributes = attributesOfItem(path);
        int64_t time = attributes ? int64_t(attributes->modificationDate.timeIntervalSinceReferenceDate() * 1000) : 0;
        _entries[key] = {uint64_t(bytes->size() - offset), 0};
        _currentSize += bytes->size() - offset;
        found.push_back({time, key});
    }
    std::sort(found.begin(), found.end());
    for (const auto& [time, key] : found) _entries[key].lastUse = ++_useCounter;
}

std::string AssetCache::pathForKey(const std::string& key) const {
    return _folder + "/" + hexString(sha256(key)) + kEntrySuffix;
}

uint64_t AssetCache::maximumSize() const {
    std::lock_guard lock(_mutex);
    return _maximumSize;
}

void AssetCache::setMaximumSize(uint64_t size) {
    std::lock_guard lock(_mutex);
    _maximumSize = size;
    trimLocked(0);
}

uint64_t AssetCache::currentSize() const {
    std::lock_guard lock(_mutex);
    return _currentSize;
}

size_t AssetCache::entryCount() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

std::vector<std::string> AssetCache::allKeys() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> keys;
    for (const auto& [key, entry] : _entries) keys.push_back(key);
    return keys;
}

int64_t AssetCache::sizeOfEntryForKey(const std::string& key) const {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(key);
    return it == _entries.end() ? -1 : int64_t(it->second.size);
}

void AssetCache::removeEntryForKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    removeLocked(key);
}

void AssetCache::removeAllEntries() {
    std::lock_guard lock(_mutex);
    while (!_entries.empty()) removeLocked(_entries.begin()->first);
}

void AssetCache::removeLocked(const std::string& key) {
    auto it = _entries.find(key);
    if (it == _entries.end()) return;
    // `key` may be the entry's own: the path is made before the entry goes.
    std::string path = pathForKey(key);
    _currentSize -= it->second.size;
    _entries.erase(it);
    (void)::unlink(path.c_str());  // a file already gone is as good as removed
}

void AssetCache::trimLocked(uint64_t room) {
    while (!_entries.empty() && _currentSize + room > _maximumSize) {
        auto oldest = _entries.begin();
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        removeLocked(oldest->first);
    }
}

std::optional<Bytes> AssetCache::dataForKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(key);
    if (it == _entries.end()) return std::nullopt;
    auto bytes = readRegularFileNoFollow(pathForKey(key));
    std::string stored;
    size_t offset = 0;
    if (!bytes || !splitEntry(*bytes, &stored, &offset) || stored != key) {
        removeLocked(key);  // damaged or replaced behind our back: not served
        return std::nullopt;
    }
    it->second.lastUse = ++_useCounter;
    return Bytes(bytes->begin() + std::ptrdiff_t(offset), bytes->end());
}

bool AssetCache::storeDataForKey(const Bytes& data, const std::string& key, Ref<Error>* error) {
    if (key.size() > kMaximumKeyLength || data.size() > _maximumEntrySize) {
        setError(error, Error::posix(EFBIG, key));
        return false;
    }
    std::lock_guard lock(_mutex);
    if (data.size() > _maximumSize) {
        setError(error, Error::posix(EFBIG, key));
        return false;
    }
    removeLocked(key);
    trimLocked(data.size());
    Bytes file;
    file.reserve(4 + key.size() + data.size());
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(uint8_t(key.size() >> shift));
    file.insert(file.end(), key.begin(), key.end());
    file.insert(file.end(), data.begin(), data.end());
    std::string path = pathForKey(key);
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        setError(error, Error::posix(ELOOP, path));
        return false;
    }
    if (!writeFileAtomically(path, file, error, 0600)) return false;
    _entries[key] = {data.size(), ++_useCounter};
    _currentSize += data.size();
    return true;
}

}  // namespace pf
