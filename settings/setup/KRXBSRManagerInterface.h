#pragma once

#include <atomic>

// Black-screen recovery. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class KRXBSRManagerInterface {
public:
    virtual ~KRXBSRManagerInterface() = default;
    // Makes the shared instance, which starts watching.
    virtual void start() = 0;

    // Not owned.
    static KRXBSRManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXBSRManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXBSRManagerInterface*>& sharedSlot() {
        static std::atomic<KRXBSRManagerInterface*> slot{nullptr};
        return slot;
    }
};
