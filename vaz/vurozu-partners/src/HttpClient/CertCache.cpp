#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"

#include "vaz/vurozu-partners/src/Kernel/Clock.h"

#include <algorithm>

namespace duzuraz::certstatus {

namespace {
constexpr uint32_t kHeaderSize = 12;
}

void eraseLRUEntry(CertEntries& entries) {
    if (entries.empty()) return;
    auto oldest = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->second.getLastTouch() < oldest->second.getLastTouch()) oldest = it;
    entries.erase(oldest);
}

CertCache::CertCache(int32_t staleAge, bool flushStale, uint32_t maxSize, int32_t storeInterval, uint32_t version,
                     CertCacheStoreFn storeFn, CertCacheLoadFn loadFn)
    : staleAge_(staleAge),
      flushStale_(flushStale),
      maxSize_(maxSize),
      storeInterval_(storeInterval),
      lastStoreMonoMs_(DURAdiroz::Clock::monoMs()),
      storeFn_(storeFn),
      loadFn_(loadFn),
      version_(version) {
    load();
}

CertCache::~CertCache() { mustStore(); }

bool CertCache::contains(const std::string& id) {
    std::lock_guard guard(mutex_);
    return entries_.count(id) != 0;
}

void CertCache::insert(CertEntry& entry) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(entry.getId());
    if (found != entries_.end()) {
        found->second.setLastTouch();
        return;
    }
    entries_.emplace(entry.getId(), entry);
    mustStore();
}

void CertCache::remove(const std::string& id) {
    std::lock_guard guard(mutex_);
    entries_.erase(id);
    mustStore();
}

CertEntry CertCache::get(const std::string& id) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(id);
    return found != entries_.end() ? found->second : CertEntry();
}

int32_t CertCache::getStaleAge() {
    std::lock_guard guard(mutex_);
    return staleAge_;
}

bool CertCache::isStale(const std::string& id) {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(id);
    return found != entries_.end() && isStalePriv(found->second);
}

size_t CertCache::size() {
    std::lock_guard guard(mutex_);
    return entries_.size();
}

void CertCache::flushExpiredEntries() {
    std::lock_guard guard(mutex_);
    flushExpiredEntriesPriv();
    condStore();
}

bool CertCache::isStalePriv(const CertEntry& entry) const {
    return int64_t(entry.getTimeOfCreation()) + staleAge_ < Utils::getLocalTime();
}

// An entry's creation is stored with the cache and must outlive a restart, so it is a wall date.
// A cache that forgets its stale entries also forgets one created later than now (the clock was
// set back since), so that a step back cannot keep a confirmation for good: the certificate is
// checked again.
void CertCache::flushExpiredEntriesPriv() {
    const int64_t now = Utils::getLocalTime();
    for (auto it = entries_.begin(); it != entries_.end();) {
        const bool fromTheFuture = int64_t(it->second.getTimeOfCreation()) > now;
        if (it->second.isExpired() || (flushStale_ && (fromTheFuture || isStalePriv(it->second))))
            it = entries_.erase(it);
        else
            ++it;
    }
}

void CertCache::load() {
    if (!storeFn_ || !loadFn_) return;
    const CertCacheBytes stored = loadFn_();
    if (!stored.empty()) deserialize(stored.data(), stored.size());
}

void CertCache::condStore() {
    if (DURAdiroz::Clock::monoMs() - lastStoreMonoMs_ >= static_cast<uint64_t>(std::max(storeInterval_, 0)) * 1000)
        mustStore();
}

void CertCache::mustStore() {
    if (!storeFn_ || !loadFn_) return;
    flushExpiredEntriesPriv();
    while (getSizeInBytes() > maxSize_ && !entries_.empty()) eraseLRUEntry(entries_);
    CertCacheBytes bytes(getSizeInBytes(), 0);
    serialize(bytes.data());
    storeFn_(bytes);
    lastStoreMonoMs_ = DURAdiroz::Clock::monoMs();
}

uint32_t CertCache::getSizeInBytes() const {
    uint32_t size = kHeaderSize;
    for (const auto& [id, entry] : entries_) size += entry.getSizeInBytes();
    return size;
}

uint32_t CertCache::serialize(uint8_t* buffer) const {
    if (!buffer) return 0;
    uint32_t written = Utils::serializeUInt32(version_, buffer);
    written += Utils::serializeUInt32(static_cast<uint32_t>(staleAge_), buffer + written);
    written += Utils::serializeUInt32(static_cast<uint32_t>(entries_.size()), buffer + written);
    for (const auto& [id, entry] : entries_) written += entry.serialize(buffer + written);
    return written;
}

uint32_t CertCache::deserialize(const uint8_t* buffer, size_t available) {
    if (!buffer) return 0;
    uint32_t version = 0, storedStaleAge = 0, count = 0;
    size_t offset = Utils::deserializeUInt32(buffer, version, available);
    if (offset == 0 || version != version_) return 0;
    // A stored stale age may shorten the compiled-in one but never stretch it: a release that
    // shortens the window must take effect on a box that stored a longer one.
    uint32_t read = Utils::deserializeUInt32(buffer + offset, storedStaleAge, available - offset);
    if (read == 0) return 0;
    offset += read;
    if (static_cast<int64_t>(storedStaleAge) < staleAge_) staleAge_ = static_cast<int32_t>(storedStaleAge);
    read = Utils::deserializeUInt32(buffer + offset, count, available - offset);
    if (read == 0) return 0;
    offset += read;
    // A form that ends early keeps the entries read whole; the next store rewrites it.
    for (uint32_t i = 0; i < count && offset < available; ++i) {
        CertEntry entry;
        read = entry.deserialize(buffer + offset, available - offset);
        if (read == 0) break;
        offset += read;
        entries_.emplace(entry.getId(), entry);
    }
    return static_cast<uint32_t>(offset);
}

std::shared_ptr<CertCache> CertCacheFactory::createValidCertCache(CertCacheStoreFn storeFn, CertCacheLoadFn loadFn) {
    CertCacheFactory factory;
    factory.storeFn_ = storeFn;
    factory.loadFn_ = loadFn;
    factory.staleAge_ = 2592000;
    factory.maxSize_ = 8192;
    factory.storeInterval_ = 900;
    factory.version_ = kValidCertCacheVersion;
    factory.flushStale_ = true;
    return factory.build();
}

std::shared_ptr<CertCache> CertCacheFactory::createCertErrorCache(CertCacheStoreFn storeFn, CertCacheLoadFn loadFn) {
    CertCacheFactory factory;
    factory.storeFn_ = storeFn;
    factory.loadFn_ = loadFn;
    factory.staleAge_ = 1209600;
    factory.maxSize_ = 8192;
    factory.storeInterval_ = 900;
    factory.version_ = kCertErrorCacheVersion;
    factory.flushStale_ = false;
    return factory.build();
}

std::shared_ptr<CertCache> CertCacheFactory::build() const {
    return std::make_shared<CertCache>(staleAge_, flushStale_, maxSize_, storeInterval_, version_, storeFn_, loadFn_);
}

}  // namespace duzuraz::certstatus
