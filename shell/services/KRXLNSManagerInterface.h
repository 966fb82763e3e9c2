#pragma once

#include <atomic>

// The Lanshare manager. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class KRXLNSManagerInterface {
public:
    virtual ~KRXLNSManagerInterface() = default;
    virtual void cleanUpOrEnableLanshareState() = 0;

    // Not owned.
    static KRXLNSManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXLNSManagerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXLNSManagerInterface*>& sharedSlot() {
        static std::atomic<KRXLNSManagerInterface*> slot{nullptr};
        return slot;
    }
};
