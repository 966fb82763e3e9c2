/*
 * Stacks a title, a subtitle and a tab bar, and sends remote events to the tab bar alone.
 * sizeThatFits and layoutSubcontrols add up the same measured heights and gaps, so a change to one
 * needs the matching change in the other. Layout works down from the top edge with y growing
 * upwards, which is why the title has the largest y.
 */
#include "channels/screens/KRXTabWithTitleListHeaderControl.h"

#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>

namespace {

// Raw pixels: above the title, between the subtitle and the tabs, and below the tabs.
constexpr double kAboveTitle = 8;
constexpr double kAboveTabs = 14;
constexpr double kBelowTabs = 14;

}  // namespace

KRXTabWithTitleListHeaderControl::KRXTabWithTitleListHeaderControl()
    : _tab(pf::make<GXTabControl>()), _title(pf::make<GXTextControl>()), _subtitle(pf::make<GXTextControl>()) {
    setAcceptsFocus(true);
    _tab->setScaledTextPadding(0);
    addSubview(_title);
    addSubview(_subtitle);
    addSubview(_tab);
}

KRXTabWithTitleListHeaderControl::~KRXTabWithTitleListHeaderControl() = default;

bool KRXTabWithTitleListHeaderControl::gxEventAction(GXEvent& event) { return _tab->gxEventAction(event); }

// With heights of 30 for the title, 20 for the subtitle and 40 for the tabs, the result is 90 + 8
// + 14 + 14 = 126.
pf::Size KRXTabWithTitleListHeaderControl::sizeThatFits(pf::Size proposed) const {
    const pf::Size tab = _tab->sizeThatFits(proposed);
    const pf::Size title = _title->sizeThatFits(proposed);
    const pf::Size subtitle = _subtitle->sizeThatFits(proposed);
    return {std::max({tab.width, title.width, subtitle.width}),
            tab.height + subtitle.height + title.height + kAboveTitle + kAboveTabs + kBelowTabs};
}

void KRXTabWithTitleListHeaderControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double titleHeight = _title->sizeThatFits(size).height;
    const double subtitleHeight = _subtitle->sizeThatFits(size).height;
    const double tabHeight = _tab->sizeThatFits(size).height;
    const double titleY = size.height - kAboveTitle - titleHeight;
    const double subtitleY = titleY - subtitleHeight;
    _title->setFrame({0, titleY, size.width, titleHeight});
    _subtitle->setFrame({0, subtitleY, size.width, subtitleHeight});
    // In a header of height 126 with parts of 30, 20 and 40, titleY is 88, subtitleY is 68 and the
    // tabs start at 14, which is kBelowTabs. That gap is never subtracted here: it is what remains
    // at the fitted height.
    _tab->setFrame({0, subtitleY - (tabHeight + kAboveTabs), size.width, tabHeight});
}

std::string KRXTabWithTitleListHeaderControl::accessibilityLabel() const {
    // A label set on the header itself wins over the joined texts.
    std::string own = GXControl::accessibilityLabel();
    if (!own.empty()) return own;
    return GXAXJoinLabels(_title->accessibilityLabel(), _subtitle->accessibilityLabel());
}
