#pragma once

#include <atomic>

// The home-screen services: their set-up at start-up and the aggregate usage reports sent on
// request. The owner installs it with setShared() at start-up; while none is, the start-up step
// that needs it is logged and skipped.
class HNTivorelServicesInterface {
public:
    virtual ~HNTivorelServicesInterface() = default;
    virtual void setup() = 0;
    virtual void submitAggregateReportingNow() = 0;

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
