#pragma once

#include <atomic>

// The IP configuration. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class GXIPConfigurationInterface {
public:
    virtual ~GXIPConfigurationInterface() = default;
    virtual void startMonitoringNetworkChanges() = 0;

    // Not owned.
    static GXIPConfigurationInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXIPConfigurationInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<GXIPConfigurationInterface*>& sharedSlot() {
        static std::atomic<GXIPConfigurationInterface*> slot{nullptr};
        return slot;
    }
};
