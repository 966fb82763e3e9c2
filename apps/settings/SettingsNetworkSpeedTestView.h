#pragma once

#include "ui/core/controls/GXControl.h"

class GXMenuView;
class GXProgressBarWidget;
class GXTextControl;

// The speed test's page: a centred menu filling the view, with a progress bar across the middle
// and the measured rates directly under it while a test runs. Main thread.
class SettingsNetworkSpeedTestView : public GXControl {
public:
    SettingsNetworkSpeedTestView();

    GXMenuView* menuView() const { return _menuView.get(); }
    GXProgressBarWidget* progressView() const { return _progressView.get(); }
    GXTextControl* progressRateView() const { return _progressRateView.get(); }

    void layoutSubcontrols() override;

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;
    std::string accessibilitySecondaryLabel() const override;

protected:
    ~SettingsNetworkSpeedTestView() override;

private:
    pf::Ref<GXMenuView> _menuView;
    pf::Ref<GXProgressBarWidget> _progressView;
    pf::Ref<GXTextControl> _progressRateView;
};
