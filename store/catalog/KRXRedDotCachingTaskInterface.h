#pragma once

#include <atomic>

// The store's unwatched-marker cache. The owner installs it with setShared() at start-up; while
// none is, the start-up step that needs it is logged and skipped.
class KRXRedDotCachingTaskInterface {
public:
    virtual ~KRXRedDotCachingTaskInterface() = default;
    virtual void startPeriodicUpdateTaskIfNeeded() = 0;

    // Not owned.
    static KRXRedDotCachingTaskInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRedDotCachingTaskInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXRedDotCachingTaskInterface*>& sharedSlot() {
        static std::atomic<KRXRedDotCachingTaskInterface*> slot{nullptr};
        return slot;
    }
};
