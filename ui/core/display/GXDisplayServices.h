#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <string>

// The box services the display manager calls beside the display itself: the HDMI port's
// audio-video service (display data), whether diagnostic logs may be submitted, and the power
// manager. The box's services install themselves with setShared(); without them nothing is
// recorded and nothing is woken.
class GXDisplayServices {
public:
    virtual ~GXDisplayServices() = default;

    // A property of the HDMI audio-video service ("EDID" as data, "ProductID",
    // "WeekOfManufacture", "YearOfManufacture", "ManufacturerPNPID", "Product",
    // "Physical Address"); null when the service or the property is absent.
    virtual pf::Value copyAVServiceProperty(const std::string& key) = 0;
    virtual bool diagnosticLogSubmissionEnabled() = 0;
    virtual void wakeDevice() = 0;

    static GXDisplayServices* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXDisplayServices* services) {
        sharedSlot().store(services, std::memory_order_release);
    }

private:
    static std::atomic<GXDisplayServices*>& sharedSlot() {
        static std::atomic<GXDisplayServices*> slot{nullptr};
        return slot;
    }
};
