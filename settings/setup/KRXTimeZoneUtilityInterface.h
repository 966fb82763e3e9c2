#pragma once

#include <atomic>
#include <string>

// What scripts' local times ask of the time-zone utility: whether the user set a time zone, and
// the one the box should use. The set-up screens install it; without one the process zone holds.
class KRXTimeZoneUtilityInterface {
public:
    virtual ~KRXTimeZoneUtilityInterface() = default;
    virtual bool isTimeZoneSet() = 0;
    // An Olson name ("Europe/Paris").
    virtual std::string timeZone() = 0;

    // Not owned.
    static KRXTimeZoneUtilityInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXTimeZoneUtilityInterface* utility) { sharedSlot().store(utility, std::memory_order_release); }

private:
    static std::atomic<KRXTimeZoneUtilityInterface*>& sharedSlot() {
        static std::atomic<KRXTimeZoneUtilityInterface*> slot{nullptr};
        return slot;
    }
};
