#pragma once

#include <atomic>
#include <string>

// The home-screen services: their set-up at start-up, the aggregate usage reports sent on request
// and the note of each appliance opened. The owner installs it with setShared() at start-up; while
// none is, the step that needs it is logged and skipped.
class HNTivorelServicesInterface {
public:
    virtual ~HNTivorelServicesInterface() = default;
    virtual void setup() = 0;
    virtual void submitAggregateReportingNow() = 0;
    // For launch prediction: the appliance (by key) was opened from the main menu.
    virtual void noteApplianceDidStart(const std::string& applianceKey) = 0;

    // Not owned.
    static HNTivorelServicesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(HNTivorelServicesInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<HNTivorelServicesInterface*>& sharedSlot() {
        static std::atomic<HNTivorelServicesInterface*> slot{nullptr};
        return slot;
    }
};
