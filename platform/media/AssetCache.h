#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// How a request finds the cached data of another URL: the whole URL, the URL without its
// query, or its path alone.
enum AssetCacheMatching : int {
    AssetCacheMatchFullURL = 0,
    AssetCacheMatchWithoutQuery = 1,
    AssetCacheMatchPathOnly = 2,
};

// A folder of cached media under the box root, bounded in total and per entry; when full, the
// least recently used entries go first. Safe from any thread.
//
// Entry files are named by the SHA-256 of their key (a key is outside input) and hold the key
// before the data, so the folder alone says what it caches; they are opened without following
// links. The folder is private to the box's user (0700).
class AssetCache final : public Object {
public:
    // `folder` is below the box root (an absolute path is taken as one there); a folder that
    // would lie outside is refused with EINVAL. The folder is made when missing.
    static Ref<AssetCache> assetCacheWithFolderMaximumSizeMaximumEntrySize(const std::string& folder,
                                                                          uint64_t maximumSize,
                                                                          uint64_t maximumEntrySize,
                                                                          Ref<Error>* error = nullptr);
    AssetCache(std::string folder, uint64_t maximumSize, uint64_t maximumEntrySize);

    static std::string cacheKeyForURL(const URL& url, int matching);

    const std::string& folder() const { return _folder; }
    uint64_t maximumSize() const;
    void setMaximumSize(uint64_t size);
    uint64_t maximumEntrySize() const { return _maximumEntrySize; }
    uint64_t currentSize() const;
    size_t entryCount() const;
    std::vector<std::string> allKeys() const;
    // -1 when there is no such entry.
    int64_t sizeOfEntryForKey(const std::string& key) const;
    void removeEntryForKey(const std::string& key);
    void removeAllEntries();

    // Reading counts as use.
    std::optional<Bytes> dataForKey(const std::string& key);
    // False when the data is larger than an entry may be or cannot be written; older entries
    // make room as needed.
    [[nodiscard]] bool storeDataForKey(const Bytes& data, const std::string& key, Ref<Error>* error = nullptr);

private:
    ~AssetCache() override;
    struct Entry {
        uint64_t size = 0;
        uint64_t lastUse = 0;
    };
    void load();
    std::string pathForKey(const std::string& key) const;
    void removeLocked(const std::string& key);
    void trimLocked(uint64_t room);

    const std::string _folder;
    mutable std::mutex _mutex;
    uint64_t _maximumSize;
    const uint64_t _maximumEntrySize;
    uint64_t _currentSize = 0;
    uint64_t _useCounter = 0;
    std::map<std::string, Entry> _entries;
};

}  // namespace pf
