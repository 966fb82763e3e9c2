#pragma once

#include <atomic>

// The push-notification server. The owner installs it with setShared() at start-up; while none is,
// the start-up step that needs it is logged and skipped.
class KRXPushNotificationServerInterface {
public:
    virtual ~KRXPushNotificationServerInterface() = default;
    virtual void startWithQAEnvironment(bool qaEnvironment) = 0;
    virtual void stop() = 0;

    // Not owned.
    static KRXPushNotificationServerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPushNotificationServerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXPushNotificationServerInterface*>& sharedSlot() {
        static std::atomic<KRXPushNotificationServerInterface*> slot{nullptr};
        return slot;
    }
};
