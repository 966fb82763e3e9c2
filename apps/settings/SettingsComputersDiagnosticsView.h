#pragma once

#include "ui/core/controls/GXControl.h"

class GXMenuView;
class GXWaitSpinnerControl;

// The Lanshare tests' screen: a centred menu and, while a test searches, a spinner at its right.
class SettingsComputersDiagnosticsView : public GXControl {
public:
    SettingsComputersDiagnosticsView();

    GXMenuView* menuView() const { return _menuView.get(); }
    GXWaitSpinnerControl* progressSpinner() const { return _progressSpinner.get(); }

    void layoutSubcontrols() override;

protected:
    ~SettingsComputersDiagnosticsView() override;

private:
    pf::Ref<GXMenuView> _menuView;
    pf::Ref<GXWaitSpinnerControl> _progressSpinner;
};
