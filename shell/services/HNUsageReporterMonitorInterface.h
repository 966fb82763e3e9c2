#pragma once

#include <atomic>

// The usage-report monitor. The owner installs it with setShared() at start-up; while none is, the
// start-up step that needs it is logged and skipped.
class HNUsageReporterMonitorInterface {
public:
    virtual ~HNUsageReporterMonitorInterface() = default;
    // Makes the shared instance.
    virtual void start() = 0;

    // Not owned.
    static HNUsageReporterMonitorInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNUsageReporterMonitorInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNUsageReporterMonitorInterface*>& sharedSlot() {
        static std::atomic<HNUsageReporterMonitorInterface*> slot{nullptr};
        return slot;
    }
};
