/*
 * Lays out a menu over the whole view, with a progress bar and a text of rates on top of it. The
 * controller hides or fills these controls and asks for layout; layoutSubcontrols places the bar
 * first because the text takes its height on the page from the bar's frame.
 */
#include "apps/settings/SettingsNetworkSpeedTestView.h"

#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXMenuView.h"

#include <cmath>

namespace {

constexpr int32_t kCentredList = 1;
constexpr uint32_t kFlexibleBottomMargin = 32;

}  // namespace

SettingsNetworkSpeedTestView::SettingsNetworkSpeedTestView()
    : _menuView(GXMenuView::menuViewWithListAlignment(kCentredList)),
      _progressView(pf::make<GXProgressBarWidget>()),
      _progressRateView(GXTextControl::textControl()) {
    setAcceptsFocus(true);
    _menuView->setAutoresizingMask(kFlexibleBottomMargin);
    setControls({_menuView, _progressView, _progressRateView});
}

SettingsNetworkSpeedTestView::~SettingsNetworkSpeedTestView() = default;

void SettingsNetworkSpeedTestView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    const double width = bounds.size.width, height = bounds.size.height;
    _menuView->setFrame(bounds);

    if (!_progressView->isHidden()) {
        // Whole-pixel frames keep the edges sharp. Bounds of 1000 by 500 give a bar of 300 by 20
        // at x 350, y 300.
        const double barWidth = std::floor(width * 0.3), barHeight = std::floor(height * 0.04);
        _progressView->setFrame(
            {std::floor((width - barWidth) * 0.5), std::floor(height * 0.6), barWidth, barHeight});
    }
    if (!_progressRateView->isHidden()) {
        pf::Rect frame = _progressRateView->frame();
        // Up to three lines of rates; the first measure of a wider text leaves the text where it
        // started, so the lines do not wander sideways as they grow.
        pf::Size size = _progressRateView->renderedSizeWithMaxSize({width, 3 * frame.size.height});
        if (frame.size.width == 0) frame.origin.x = std::floor((width - size.width) * 0.5);
        frame.size = size;
        // The text's bottom edge meets the bar's top, so added lines grow upwards: with the bar at
        // y 300, a text 40 high starts at 260.
        frame.origin.y = std::floor(_progressView->frame().origin.y - size.height);
        _progressRateView->setFrame(frame);
    }
}

// The page is a single accessibility element, so it speaks with the menu's labels.
std::string SettingsNetworkSpeedTestView::accessibilityLabel() const { return _menuView->accessibilityLabel(); }

std::string SettingsNetworkSpeedTestView::accessibilitySecondaryLabel() const {
    return _menuView->accessibilitySecondaryLabel();
}
