#pragma once

#include "vaz/vurozu-partners/src/HttpClient/CertEntry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraz::certstatus {

using CertCacheBytes = std::vector<uint8_t>;
// Plain functions without context: the creator forwards them to the system data.
using CertCacheStoreFn = void (*)(CertCacheBytes& bytes);
using CertCacheLoadFn = CertCacheBytes (*)();

using CertEntries = std::map<std::string, CertEntry>;

// Removes the least recently touched entry (the first by id among equals); exactly one while
// the map is not empty, whatever the clock says.
void eraseLRUEntry(CertEntries& entries);

// A persistent map from certificate id to its entry, with a stale age, a size limit on its
// stored form and least-recently-used eviction. Each public operation locks the cache for its
// whole duration, and storing calls the store callback with that lock held: the cache's mutex
// comes before any lock the system data takes, and nothing the callback reaches calls back into
// a cache. Construction and destruction take no lock, as only one owner exists then.
class CertCache {
public:
    CertCache(int32_t staleAge, bool flushStale, uint32_t maxSize, int32_t storeInterval, uint32_t version,
              CertCacheStoreFn storeFn, CertCacheLoadFn loadFn);
    ~CertCache();
    CertCache(const CertCache&) = delete;
    CertCache& operator=(const CertCache&) = delete;

    bool contains(const std::string& id);
    void insert(CertEntry& entry);
    void remove(const std::string& id);
    CertEntry get(const std::string& id);
    int32_t getStaleAge();
    bool isStale(const std::string& id);
    void flushExpiredEntries();

    size_t size();

private:
    void load();
    void mustStore();
    void condStore();
    void flushExpiredEntriesPriv();
    uint32_t getSizeInBytes() const;
    uint32_t serialize(uint8_t* buffer) const;
    uint32_t deserialize(const uint8_t* buffer, size_t available);
    bool isStalePriv(const CertEntry& entry) const;

    CertEntries entries_;
    std::mutex mutex_;
    int32_t staleAge_;
    bool flushStale_;
    uint32_t maxSize_;
    int32_t storeInterval_;
    uint64_t lastStoreMonoMs_;  // the store interval counts on the monotonic clock
    CertCacheStoreFn storeFn_;
    CertCacheLoadFn loadFn_;
    uint32_t version_;
};

// The parameters of the two caches of the revocation checks.
class CertCacheFactory {
public:
    static constexpr uint32_t kValidCertCacheVersion = 0x00112358;
    static constexpr uint32_t kCertErrorCacheVersion = 0x00853211;

    static std::shared_ptr<CertCache> createValidCertCache(CertCacheStoreFn storeFn, CertCacheLoadFn loadFn);
    static std::shared_ptr<CertCache> createCertErrorCache(CertCacheStoreFn storeFn, CertCacheLoadFn loadFn);
    std::shared_ptr<CertCache> build() const;

    CertCacheStoreFn storeFn_ = nullptr;
    CertCacheLoadFn loadFn_ = nullptr;
    int32_t staleAge_ = 0;
    uint32_t maxSize_ = 0;
    int32_t storeInterval_ = 0;
    uint32_t version_ = 0;
    bool flushStale_ = false;
};

}  // namespace duzuraz::certstatus
