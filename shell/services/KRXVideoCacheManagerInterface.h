#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The video cache. The owner installs it with setShared() at start-up; while none is, the start-up
// step that needs it is logged and skipped.
class KRXVideoCacheManagerInterface {
public:
    virtual ~KRXVideoCacheManagerInterface() = default;
    virtual void setupCacheRepositories() = 0;
    // For the configuration report: the sizes asked for the main and the short-content
    // streamed-media repositories, and a text block about the cache.
    virtual uint64_t mainRepositoryRequestedSize() { return 0; }
    virtual uint64_t secondaryRepositoryRequestedSize() { return 0; }
    virtual std::string configurationInfo() { return {}; }

    // Not owned.
    static KRXVideoCacheManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXVideoCacheManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXVideoCacheManagerInterface*>& sharedSlot() {
        static std::atomic<KRXVideoCacheManagerInterface*> slot{nullptr};
        return slot;
    }
};
