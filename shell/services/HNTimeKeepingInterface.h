#pragma once

#include <atomic>
#include <functional>

// The shell's time keeping: the last known good time restored early, the platform's time service
// set up, the network time checked once the box is up. The owner installs it with setShared() at
// start-up; while none is, the start-up step that needs it is logged and skipped.
class HNTimeKeepingInterface {
public:
    virtual ~HNTimeKeepingInterface() = default;
    virtual void setTimeFromLastKnownTimestamp() = 0;
    // The platform's time service; a failure is logged by the time keeping.
    virtual void setUpTime(double value) = 0;
    virtual void setUpTimeZone() = 0;
    // Observer of "GXTimeZoneAutoUpdateFailedNotification".
    virtual void timeZoneAutoUpdateFailed() = 0;
    virtual void checkNetworkTime() = 0;
    // What runs once the clock is right: the screens after start-up.
    virtual void setPostBootAction(std::function<void()> action) { (void)action; }

    // Not owned.
    static HNTimeKeepingInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNTimeKeepingInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNTimeKeepingInterface*>& sharedSlot() {
        static std::atomic<HNTimeKeepingInterface*> slot{nullptr};
        return slot;
    }
};
