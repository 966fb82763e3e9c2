#pragma once

#include <atomic>

// The radio monitor. The owner installs it with setShared() at start-up; while none is, the start-
// up step that needs it is logged and skipped.
class KRXRadioMonitorInterface {
public:
    virtual ~KRXRadioMonitorInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static KRXRadioMonitorInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXRadioMonitorInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXRadioMonitorInterface*>& sharedSlot() {
        static std::atomic<KRXRadioMonitorInterface*> slot{nullptr};
        return slot;
    }
};
