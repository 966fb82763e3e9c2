#pragma once

#include <atomic>

// The background task manager's kinds of work. The owner installs it with setShared() at start-up;
// while none is, the start-up step that needs it is logged and skipped.
class KRXBackgroundTasksInterface {
public:
    virtual ~KRXBackgroundTasksInterface() = default;
    virtual void enableBackgroundTasksOfType(int type) = 0;

    // Not owned.
    static KRXBackgroundTasksInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXBackgroundTasksInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXBackgroundTasksInterface*>& sharedSlot() {
        static std::atomic<KRXBackgroundTasksInterface*> slot{nullptr};
        return slot;
    }
};
