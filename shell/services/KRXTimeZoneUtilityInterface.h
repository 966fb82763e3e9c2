#pragma once

#include <atomic>

// Automatic time-zone selection as the user allowed it. The owner installs it with setShared() at
// start-up; while none is, the start-up step that needs it is logged and skipped.
class KRXTimeZoneUtilityInterface {
public:
    virtual ~KRXTimeZoneUtilityInterface() = default;
    virtual bool userAllowedAutomaticTimeZoneSelection() = 0;
    virtual void setAutomaticTimeZoneSelectionEnabled(bool enabled) = 0;

    // Not owned.
    static KRXTimeZoneUtilityInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXTimeZoneUtilityInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<KRXTimeZoneUtilityInterface*>& sharedSlot() {
        static std::atomic<KRXTimeZoneUtilityInterface*> slot{nullptr};
        return slot;
    }
};
