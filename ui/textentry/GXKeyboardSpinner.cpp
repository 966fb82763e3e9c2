/*
 * Holds one wait spinner, made on demand, and switches its spinning and its visibility together.
 * After release() the next request makes a new, hidden one.
 */
#include "ui/textentry/GXKeyboardSpinner.h"

#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

GXKeyboardSpinner::GXKeyboardSpinner() = default;
GXKeyboardSpinner::~GXKeyboardSpinner() = default;

pf::Ref<GXControl> GXKeyboardSpinner::spinner() {
    if (!_spinner) {
        _spinner = pf::make<GXWaitSpinnerControl>();
        _spinner->setHidden(true);
        _spinner->setName("spinner");
    }
    return _spinner;
}

void GXKeyboardSpinner::release() { _spinner = nullptr; }

void GXKeyboardSpinner::start() {
    // Before the first request or after release() the call is dropped, not remembered: a spinner
    // made later stays still.
    if (!_spinner) return;
    _spinner->setSpins(true);
    _spinner->setHidden(false);
}

void GXKeyboardSpinner::stop() {
    if (!_spinner) return;
    _spinner->setSpins(false);
    _spinner->setHidden(true);
}

pf::Rect GXKeyboardSpinnerFrame(const GXControl* textFieldBackground) {
    const pf::Rect b = textFieldBackground ? textFieldBackground->frame() : pf::Rect();
    // With a ratio of 0.5 and a background 400 by 80 at the origin, the side is 40, x is 400 - 20
    // - 40 = 340 and y is 20.
    const double side = std::floor(GXThemeInfo::sharedTheme()->spinnerSizeToRowHeightRatio() * b.size.height);
    return {std::floor(b.origin.x + b.size.width - b.size.height * 0.25 - side),
            std::floor(b.origin.y + (b.size.height - side) / 2), side, side};
}
