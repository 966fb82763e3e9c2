#pragma once

#include "platform/foundation/URLCache.h"

#include <set>
#include <string>

// The process's shared URL cache: responses in memory only, and never images, which have
// caches of their own. Installed by start-up with 64 KiB of memory and no disk; emptied on
// memory pressure. Any thread.
class NoImageURLCache final : public pf::URLCache {
public:
    NoImageURLCache(size_t memoryCapacity, size_t diskCapacity) : pf::URLCache(memoryCapacity, diskCapacity) {}

    // Compared exactly: only these spellings are refused.
    static const std::set<std::string>& extensionsToIgnore();

    void storeCachedResponseForRequest(const pf::Ref<pf::CachedURLResponse>& response,
                                       const pf::URLRequest& request) override;

private:
    ~NoImageURLCache() override = default;
};
