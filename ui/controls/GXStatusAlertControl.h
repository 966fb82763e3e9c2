#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

// What a status alert reports.
inline constexpr int32_t kGXStatusAlertRemotePairing = 0;
inline constexpr int32_t kGXStatusAlertRemoteUnpairing = 1;
inline constexpr int32_t kGXStatusAlertLowRemoteBattery = 2;
inline constexpr int32_t kGXStatusAlertBluetoothDeviceConnected = 3;
inline constexpr int32_t kGXStatusAlertDisplayModeReset = 4;

inline constexpr const char* kGXStatusAlertIdentifier = "Status Alert";

// A small badge that tells of a change of the box's state (remote paired, battery low …),
// shown as a transient pop-up.
class GXStatusAlertControl final : public GXControl {
public:
    explicit GXStatusAlertControl(int32_t type);
    // Posts a status alert of the type under the identifier "Status Alert"; a display-mode reset
    // stays for 10 s. Cannot fail.
    static void postStatusAlertOfType(int32_t type);

    int32_t type() const { return _type; }

private:
    ~GXStatusAlertControl() override = default;

    int32_t _type;
};
