/*
 * Arranges a title and a list of controls in one column and works out the size it asks for. The
 * spacings are stored as normalised heights and turned into screen lengths at each use, while the
 * setters only store a value and ask for a new layout. Layout runs from y = 0 with the last
 * control up to the first, and the title comes at the end with the largest y.
 */
#include "ui/controls/GXTextColumnControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTitleSpacing = 20;
constexpr double kControlSpacing = 15;

// Back on the screen, single-precision noise is dropped so that whole design lengths stay whole.
double toHeight(float normalised) { return std::round(KRXNormToHeight(normalised) * 1024) / 1024; }

float normalisedHeight(double height) { return float(KRXNormFromHeight(height, kKRXReferenceResolution720)); }

}  // namespace

GXTextColumnControl::GXTextColumnControl()
    : _titleControl(GXTextControl::textControl()),
      _columnTitleSpacing(normalisedHeight(kTitleSpacing)),
      _controlSpacing(normalisedHeight(kControlSpacing)) {
    addSubview(_titleControl);
}

GXTextColumnControl::~GXTextColumnControl() = default;

pf::AttributedString* GXTextColumnControl::columnTitle() const { return _titleControl->attributedString(); }

void GXTextColumnControl::setColumnTitle(pf::Ref<pf::AttributedString> title) {
    _titleControl->setAttributedString(std::move(title));
    setNeedsLayout();
}

void GXTextColumnControl::setStackedTextControls(std::vector<pf::Ref<GXControl>> controls) {
    // The old list is the only record of what was added, so it is emptied from the view before
    // being replaced. A control that is in both lists is taken out and added again.
    for (const auto& control : _stackedTextControls) control->removeFromSuperview();
    _stackedTextControls = std::move(controls);
    for (const auto& control : _stackedTextControls) addSubview(control);
    setNeedsLayout();
}

void GXTextColumnControl::setColumnTitleSpacing(float normalised) {
    _columnTitleSpacing = normalised;
    setNeedsLayout();
}

void GXTextColumnControl::setControlSpacing(float normalised) {
    _controlSpacing = normalised;
    setNeedsLayout();
}

pf::Size GXTextColumnControl::sizeThatFits(pf::Size proposed) const {
    pf::Size title = _titleControl->renderedSizeWithMaxSize(proposed);
    pf::Size size{title.width, title.height + toHeight(_columnTitleSpacing)};
    for (const auto& control : _stackedTextControls) {
        pf::Size fitted = control->sizeThatFits(proposed);
        // The widest entry sets the width, while the heights add up.
        size.width = std::max(size.width, fitted.width);
        size.height += toHeight(_controlSpacing) + fitted.height;
    }
    return size;
}

void GXTextColumnControl::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    double y = 0;
    // Counts down with an unsigned index: the test comes before the decrement, so index 0 is still
    // visited and an empty list is skipped.
    for (size_t i = _stackedTextControls.size(); i-- > 0;) {
        GXControl& control = *_stackedTextControls[i];
        pf::Size fitted = control.sizeThatFits(bounds);
        control.setFrame({0, y, fitted.width, fitted.height});
        y += fitted.height;
        // No control gap follows the first control, because the title spacing comes there. With
        // gaps of 15 and 20, a first control 30 high and a second 40 high, the second sits at 0,
        // the first at 55 and the title at 105.
        if (i != 0) y += toHeight(_controlSpacing);
    }
    // Without controls the title starts at 0.
    if (!_stackedTextControls.empty()) y += toHeight(_columnTitleSpacing);
    pf::Size title = _titleControl->sizeThatFits(bounds);
    _titleControl->setFrame({0, y, title.width, title.height});
}
