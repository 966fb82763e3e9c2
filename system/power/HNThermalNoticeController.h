#pragma once

#include "ui/controllers/GXViewController.h"

namespace pf {
class Timer;
}

// The notice shown while the box is too hot to play. The user cannot dismiss it: the power
// observer takes it down when the level falls. While it is up it keeps background work and the
// screen saver away.
class HNThermalNoticeController final : public GXViewController {
public:
    static constexpr double kActivityInterval = 15.0;
    static constexpr const char* kIndicatorIdentifier = "thermalIndicator";

    HNThermalNoticeController();

    bool gxEventAction(GXEvent& event) override;
    void wasPopped() override;

    // The small indicator of the current thermal level, when "KRXShowThermalLevel" is on.
    static void showThermalLevelPopup();

    void _simulateActivity();

private:
    ~HNThermalNoticeController() override;

    pf::Ref<pf::Timer> _activityTimer;
};
