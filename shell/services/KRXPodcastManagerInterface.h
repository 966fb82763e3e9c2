#pragma once

#include <atomic>

// Podcasts. The owner installs it with setShared() at start-up; while none is, the start-up step
// that needs it is logged and skipped.
class KRXPodcastManagerInterface {
public:
    virtual ~KRXPodcastManagerInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXPodcastManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPodcastManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXPodcastManagerInterface*>& sharedSlot() {
        static std::atomic<KRXPodcastManagerInterface*> slot{nullptr};
        return slot;
    }
};
