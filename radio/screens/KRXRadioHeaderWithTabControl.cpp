/*
 * Stacks a header over a tab bar and sizes, lays out and labels the two as one control. The gap is
 * stored normalised and turned back into a height wherever it is used, so measuring and layout
 * agree.
 */
#include "radio/screens/KRXRadioHeaderWithTabControl.h"

#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"

KRXRadioHeaderWithTabControl::KRXRadioHeaderWithTabControl()
    : _headerControl(pf::make<GXHeaderControl>()), _tabControl(pf::make<GXTabControl>()) {
    addSubview(_headerControl);
    addSubview(_tabControl);
    setSpacing(KRXNormFromHeight(38, kKRXReferenceResolution1080));
    setAcceptsFocus(true);
}

KRXRadioHeaderWithTabControl::~KRXRadioHeaderWithTabControl() = default;

// Asks for a new layout at once, because the gap moves the tabs.
void KRXRadioHeaderWithTabControl::setSpacing(double spacing) {
    _spacing = spacing;
    setNeedsLayout();
}

pf::Size KRXRadioHeaderWithTabControl::sizeThatFits(pf::Size proposed) const {
    double header = _headerControl->sizeThatFits(proposed).height;
    double tabs = _tabControl->sizeThatFits(proposed).height;
    return {proposed.width, header + KRXNormToHeight(_spacing) + tabs};
}

// Places both from the top edge down, with y growing upwards. With H 200, h 80, gap 20 and t 60,
// the header gets y 120 and the tabs y 40.
void KRXRadioHeaderWithTabControl::layoutSubcontrols() {
    pf::Size size = bounds().size;
    const double W = size.width, H = size.height, gap = KRXNormToHeight(_spacing);
    double h = _headerControl->sizeThatFits({W, H}).height;
    _headerControl->setFrame({0, H - h, W, h});
    double t = _tabControl->sizeThatFits({W, H - h - gap}).height;
    _tabControl->setFrame({0, H - h - gap - t, W, t});
}

bool KRXRadioHeaderWithTabControl::gxEventAction(GXEvent& event) { return _tabControl->gxEventAction(event); }

std::string KRXRadioHeaderWithTabControl::accessibilityLabel() const {
    return GXAXJoinLabelsInArray(std::vector<const GXControl*>{_headerControl.get(), _tabControl.get()});
}
