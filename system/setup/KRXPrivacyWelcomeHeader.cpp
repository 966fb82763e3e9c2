/*
 * Places one extra control at the bottom of a header and makes room for it. Measuring adds its
 * height and the spacing to the base size; layout lets the base class place its own controls
 * first, then puts the extra one at y 0 and raises the subtitle and icon above it. Without a
 * bottom control, size, layout and initial focus are those of the base class.
 */
#include "system/setup/KRXPrivacyWelcomeHeader.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>
#include <cmath>

KRXPrivacyWelcomeHeader::KRXPrivacyWelcomeHeader() = default;
KRXPrivacyWelcomeHeader::~KRXPrivacyWelcomeHeader() = default;

void KRXPrivacyWelcomeHeader::setBottomControl(pf::Ref<GXControl> control) {
    if (control == _bottomControl) return;
    if (_bottomControl) _bottomControl->removeFromSuperview();
    _bottomControl = std::move(control);
    if (_bottomControl) addSubview(_bottomControl);
    // Takes the control's answer as it is now, whereas initialFocus asks the control again on each
    // call.
    setAcceptsFocus(_bottomControl && _bottomControl->acceptsFocus());
    setNeedsLayout();
}

void KRXPrivacyWelcomeHeader::setBottomControlSpacing(float spacing) {
    if (spacing == _bottomControlSpacing) return;
    _bottomControlSpacing = spacing;
    setNeedsLayout();
}

// The spacing is stored as a normalised value and turned into points here, for both measuring and
// layout, so the two agree.
double KRXPrivacyWelcomeHeader::spacingInPoints() const { return KRXNormToHeight(_bottomControlSpacing); }

GXControl* KRXPrivacyWelcomeHeader::initialFocus() {
    return _bottomControl && _bottomControl->acceptsFocus() ? _bottomControl.get() : GXHeaderControl::initialFocus();
}

pf::Size KRXPrivacyWelcomeHeader::sizeThatFits(pf::Size proposed) const {
    pf::Size size = GXHeaderControl::sizeThatFits(proposed);
    if (!_bottomControl) return size;
    const pf::Size control = _bottomControl->sizeThatFits(proposed);
    // A base size of 400 by 100 with a control of 300 by 40 and a spacing of 20 points gives 400
    // by 160.
    size.height += spacingInPoints() + control.height;
    size.width = std::max(size.width, control.width);
    return size;
}

void KRXPrivacyWelcomeHeader::layoutSubcontrols() {
    GXHeaderControl::layoutSubcontrols();
    if (!_bottomControl) return;
    const pf::Rect area = bounds();
    const pf::Size control = _bottomControl->sizeThatFits(area.size);
    // Whole-point origins, the control keeping its fitting size.
    _bottomControl->setFrame(pf::Rect(std::round((area.size.width - control.width) / 2), 0, control.width, control.height));
    _repositionExistingControls();
}

void KRXPrivacyWelcomeHeader::_repositionExistingControls() {
    if (!_bottomControl) return;
    // The lift is added to the present frames, so this runs once after each base layout, and after
    // the bottom control has its frame. A control 40 high with a spacing of 20 lifts by 60, taking
    // a y of 10.4 to 70.
    const double lift = _bottomControl->frame().size.height + spacingInPoints();
    for (GXControl* control : {static_cast<GXControl*>(subtitleControl()), static_cast<GXControl*>(iconControl())}) {
        if (!control) continue;
        pf::Rect frame = control->frame();
        // An empty frame marks a control with nothing to show, which is left where it is.
        if (frame.size.width == 0 && frame.size.height == 0) continue;
        frame.origin.y = std::round(frame.origin.y + lift);
        frame.origin.x = std::round(frame.origin.x);
        control->setFrame(frame);
    }
}
