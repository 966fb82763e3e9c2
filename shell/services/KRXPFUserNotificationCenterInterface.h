#pragma once

#include <atomic>

// The user notification centre. The owner installs it with setShared() at start-up; while none is,
// the start-up step that needs it is logged and skipped.
class KRXPFUserNotificationCenterInterface {
public:
    virtual ~KRXPFUserNotificationCenterInterface() = default;
    virtual void startUserNotificationCenter() = 0;

    // Not owned.
    static KRXPFUserNotificationCenterInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPFUserNotificationCenterInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXPFUserNotificationCenterInterface*>& sharedSlot() {
        static std::atomic<KRXPFUserNotificationCenterInterface*> slot{nullptr};
        return slot;
    }
};
