#pragma once

#include <atomic>

// The observer of sleep and wake. The owner installs it with setShared() at start-up; while none
// is, the start-up step that needs it is logged and skipped.
class KRXPowerManagementObserverInterface {
public:
    virtual ~KRXPowerManagementObserverInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXPowerManagementObserverInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPowerManagementObserverInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXPowerManagementObserverInterface*>& sharedSlot() {
        static std::atomic<KRXPowerManagementObserverInterface*> slot{nullptr};
        return slot;
    }
};
