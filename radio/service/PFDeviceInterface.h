#pragma once

#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <atomic>
#include <string>

// What other parts ask of the shell's device additions: the box's name as the user set it, the
// status light and the configuration report. The
// device additions install theirs with setShared(); while none is installed the box is called by
// the localized default name.
class PFDeviceInterface {
public:
    virtual ~PFDeviceInterface() = default;
    virtual std::string hwDeviceName() = 0;
    // The status light; the device additions pass it to the remote client.
    virtual void setSILState_On() {}
    // The box's configuration as one report for the log; it carries no serial number or device
    // identifier.
    virtual std::string configurationInfo() { return {}; }

    static std::string currentHWDeviceName() {
        auto* device = shared();
        return device ? device->hwDeviceName() : GXLocalizedString("WQUDefaultDeviceName");
    }

    // Not owned.
    static PFDeviceInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(PFDeviceInterface* device) { sharedSlot().store(device, std::memory_order_release); }

private:
    static std::atomic<PFDeviceInterface*>& sharedSlot() {
        static std::atomic<PFDeviceInterface*> slot{nullptr};
        return slot;
    }
};
