#pragma once

#include <atomic>
#include <string>

// The box's time-zone utility: whether the user set a time zone and the one the box should use
// (scripts' local times), and automatic selection as the user allowed it (the shell's start-up).
// The set-up screens install it; without one the process zone holds and the start-up step that
// needs it is logged and skipped.
class KRXTimeZoneUtilityInterface {
public:
    virtual ~KRXTimeZoneUtilityInterface() = default;
    virtual bool isTimeZoneSet() = 0;
    // An Olson name ("Europe/Paris").
    virtual std::string timeZone() = 0;
    virtual bool userAllowedAutomaticTimeZoneSelection() = 0;
    virtual void setAutomaticTimeZoneSelectionEnabled(bool enabled) = 0;

    // Not owned.
    static KRXTimeZoneUtilityInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXTimeZoneUtilityInterface* utility) { sharedSlot().store(utility, std::memory_order_release); }

private:
    static std::atomic<KRXTimeZoneUtilityInterface*>& sharedSlot() {
        static std::atomic<KRXTimeZoneUtilityInterface*> slot{nullptr};
        return slot;
    }
};
