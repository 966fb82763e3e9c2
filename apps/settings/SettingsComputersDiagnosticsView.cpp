#include "apps/settings/SettingsComputersDiagnosticsView.h"

#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuView.h"

#include <cmath>

namespace {

constexpr int32_t kCentredList = 1;

}  // namespace

SettingsComputersDiagnosticsView::SettingsComputersDiagnosticsView() {
    setAcceptsFocus(true);
    _menuView = GXMenuView::menuViewWithListAlignment(kCentredList);
    _progressSpinner = pf::make<GXWaitSpinnerControl>();
    _progressSpinner->setSpins(true);
    addSubview(_menuView);
    addSubview(_progressSpinner);
    setDefaultFocus(_menuView.get());
}

SettingsComputersDiagnosticsView::~SettingsComputersDiagnosticsView() = default;

void SettingsComputersDiagnosticsView::layoutSubcontrols() {
    pf::Rect bounds = this->bounds();
    _menuView->setFrame(bounds);
    if (_progressSpinner->isHidden()) return;
    double h = GXThemeInfo::sharedTheme()->listRowHeight();
    _progressSpinner->setFrame({std::floor(bounds.size.width - h - 100), std::floor(0.6 * bounds.size.height), h, h});
}
