#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/CachedURLResponse.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

namespace pf {

class URLRequest;

// Responses kept for later loads of the same GET request: in memory up to one capacity and, when
// a folder is given, on disk up to another, the least recently used going first. The loader
// decides whether an entry is fresh; this class only keeps, finds and forgets entries, and may
// be subclassed to refuse some of them. Safe to use from any thread.
class URLCache : public Object {
public:
    static Ref<URLCache> sharedURLCache();
    static void setSharedURLCache(Ref<URLCache> cache);

    // An empty `diskPath` keeps everything in memory. The folder is created when needed.
    URLCache(size_t memoryCapacity, size_t diskCapacity, std::string diskPath = {});

    // The entry for the request's URL (without fragment), or null. Only GET requests are answered,
    // and only when the header fields the response varies on match.
    [[nodiscard]] virtual Ref<CachedURLResponse> cachedResponseForRequest(const URLRequest& request);
    // Files the response for the request; a response that varies on "*", or a non-GET request, is
    // not kept.
    virtual void storeCachedResponseForRequest(const Ref<CachedURLResponse>& response, const URLRequest& request);
    virtual void removeCachedResponseForRequest(const URLRequest& request);
    virtual void removeAllCachedResponses();

    size_t memoryCapacity() const;
    void setMemoryCapacity(size_t bytes);
    size_t diskCapacity() const;
    void setDiskCapacity(size_t bytes);
    size_t currentMemoryUsage() const;
    size_t currentDiskUsage() const;
    const std::string& diskPath() const { return _diskPath; }

protected:
    ~URLCache() override;

private:
    struct MemoryEntry;

    static std::string keyForRequest(const URLRequest& request);
    std::string fileForKey(const std::string& key) const;
    void insertInMemoryLocked(const std::string& key, const Ref<CachedURLResponse>& response);
    void removeFromMemoryLocked(const std::string& key);
    void trimMemoryLocked();
    Ref<CachedURLResponse> readFromDiskLocked(const std::string& key);
    void writeToDiskLocked(const std::string& key, const CachedURLResponse& response);
    void removeFromDiskLocked(const std::string& key);
    void trimDiskLocked();
    void scanDiskLocked() const;

    mutable std::mutex _mutex;
    size_t _memoryCapacity;
    size_t _diskCapacity;
    const std::string _diskPath;
    size_t _memoryUsage = 0;
    mutable size_t _diskUsage = 0;  // counted from the folder on first need
    mutable bool _diskScanned = false;
    std::list<std::string> _recentKeys;  // most recently used first
    std::map<std::string, MemoryEntry> _memory;
};

}  // namespace pf
