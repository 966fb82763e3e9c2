#pragma once

#include "radio/service/PFDeviceInterface.h"

#include <optional>
#include <string>
#include <vector>

// Posted on the default centre (no object, the new name as user info) when the user renamed the
// box.
inline constexpr const char* kPFDeviceUserDeviceNameNotification = "UserDeviceName";
// Posted system-wide after the wireless media receiver's name changed.
inline constexpr const char* kPFDeviceOlventPrefsChangedNotification = "com.zelto.olvent.prefsChanged";

// The shell's additions to the box's device: the status-light shortcuts, the name the user gave
// the box, the hardware model, the configuration report for the log and the erase of the data
// partition. Main thread, except hwMachine().
class PFDeviceKRXAdditions final : public PFDeviceInterface {
public:
    static PFDeviceKRXAdditions& currentDevice();
    static void installStartupService();

    std::string hwDeviceName() override;
    void setHWDeviceName(const std::string& name) override;
    std::optional<std::string> hwMachine() override;
    void setSILState_Off() override;
    void setSILState_On() override;
    void setSILState_Starting() override;
    void setSILState_RejectedCommand() override;
    void setSILState_HardwareProblem() override;
    std::string configurationInfo() override;
    bool performObliteratePreservingPaths(const std::optional<std::vector<std::string>>& paths) override;
};
