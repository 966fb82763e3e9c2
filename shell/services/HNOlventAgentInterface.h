#pragma once

#include <atomic>

// The wireless media receiver. The owner installs it with setShared() at start-up; while none is,
// the start-up step that needs it is logged and skipped.
class HNOlventAgentInterface {
public:
    virtual ~HNOlventAgentInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static HNOlventAgentInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNOlventAgentInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNOlventAgentInterface*>& sharedSlot() {
        static std::atomic<HNOlventAgentInterface*> slot{nullptr};
        return slot;
    }
};
