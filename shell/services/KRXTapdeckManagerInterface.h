#pragma once

#include <atomic>

// Network remotes. The owner installs it with setShared() at start-up; while none is, the start-up
// step that needs it is logged and skipped.
class KRXTapdeckManagerInterface {
public:
    virtual ~KRXTapdeckManagerInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXTapdeckManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXTapdeckManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXTapdeckManagerInterface*>& sharedSlot() {
        static std::atomic<KRXTapdeckManagerInterface*> slot{nullptr};
        return slot;
    }
};
