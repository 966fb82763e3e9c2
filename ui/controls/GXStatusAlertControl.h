#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXImageControl;

namespace pf {
class Animation;
}

// What a status alert reports.
inline constexpr int32_t kGXStatusAlertRemotePairing = 0;
inline constexpr int32_t kGXStatusAlertRemoteUnpairing = 1;
inline constexpr int32_t kGXStatusAlertLowRemoteBattery = 2;
inline constexpr int32_t kGXStatusAlertBluetoothDeviceConnected = 3;
inline constexpr int32_t kGXStatusAlertDisplayModeReset = 4;

inline constexpr const char* kGXStatusAlertIdentifier = "Status Alert";

// A brief heads-up picture of a change of the box's state (remote paired, battery low …): a
// steady picture with a highlight that blinks over it in half-second fades, posted through the
// pop-up manager, which takes it away after its display time.
class GXStatusAlertControl final : public GXControl {
public:
    static constexpr double kHalfFadeDuration = 0.5;

    GXStatusAlertControl();
    explicit GXStatusAlertControl(int32_t type);
    // A display-mode reset blinks and stays for 10 s, the others for 5 s.
    static void postStatusAlertOfType(int32_t type);

    int32_t type() const { return _type; }
    int32_t maxFadeCount() const { return _maxFadeCount; }
    int32_t fadeHalfCount() const { return _fadeHalfCount; }
    GXImageControl* background() const { return _background.get(); }
    GXImageControl* overlay() const { return _overlay.get(); }

    void _setType(int32_t type);
    // Ignored below 0 s and above 30 s.
    void _setDuration(float seconds);
    void _cancel();
    void animationDidStopFinished(pf::Animation& animation, bool finished);

    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

private:
    ~GXStatusAlertControl() override;

    pf::Ref<GXImageControl> _background;
    pf::Ref<GXImageControl> _overlay;
    int32_t _fadeHalfCount = 0;
    int32_t _maxFadeCount = 9;
    int32_t _type = -1;
};
