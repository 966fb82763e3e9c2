/*
 * Widens the focus cursor without touching the text's own frame: at scale 1, a text at x 200 and
 * 100 wide gets a cursor at 175, 150 wide.
 */
#include "ui/textentry/GXTextControlWithWiderFocusFrame.h"

#include "ui/core/theme/GXScaling.h"

GXTextControlWithWiderFocusFrame::GXTextControlWithWiderFocusFrame() = default;
GXTextControlWithWiderFocusFrame::~GXTextControlWithWiderFocusFrame() = default;

pf::Rect GXTextControlWithWiderFocusFrame::focusCursorFrame() const {
    pf::Rect wider = frame();
    const double inset = GXScaleWidthToScreen(25);
    wider.origin.x -= inset;
    wider.size.width += 2 * inset;
    return wider;
}
