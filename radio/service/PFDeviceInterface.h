#pragma once

#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

// What other parts ask of the shell's device additions: the box's name as the user set it, the
// hardware model, the status light, the configuration report and the erase of the data
// partition. The device additions install theirs with setShared(); while none is installed the
// box is called by the localized default name and nothing else is done.
class PFDeviceInterface {
public:
    virtual ~PFDeviceInterface() = default;
    virtual std::string hwDeviceName() = 0;
    // An empty name is refused.
    virtual void setHWDeviceName(const std::string& name) { (void)name; }
    // The machine's hardware name ("x86_64"); none when it cannot be read. Any thread.
    virtual std::optional<std::string> hwMachine() { return std::nullopt; }
    // The status light; the device additions pass it to the remote client.
    virtual void setSILState_Off() {}
    virtual void setSILState_On() {}
    virtual void setSILState_Starting() {}
    virtual void setSILState_RejectedCommand() {}
    virtual void setSILState_HardwareProblem() {}
    // The box's configuration as one report for the log; it carries no serial number or device
    // identifier.
    virtual std::string configurationInfo() { return {}; }
    // Erases the data partition at the next start, keeping the given box paths; yes when the
    // erase was started.
    virtual bool performObliteratePreservingPaths(const std::optional<std::vector<std::string>>& paths) {
        (void)paths;
        return false;
    }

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
