/*
 * Draws a single typeset line, and nothing while none is set.
 */
#include "ui/controls/GXTextLineControl.h"

#include "ui/core/text/GXTypesetLine.h"

GXTextLineControl::GXTextLineControl() = default;

GXTextLineControl::~GXTextLineControl() = default;

void GXTextLineControl::setLine(pf::Ref<GXTypesetLine> line) {
    _line = std::move(line);
    setNeedsDisplay();
}

void GXTextLineControl::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    if (!_line) return;
    float ascent = 0;
    _line->typographicBoundsDescentLeading(&ascent, nullptr, nullptr);
    // With y growing upward, the baseline lies one ascent below the top: height 30 and ascent 22
    // put it at 8.
    _line->drawLineAtPointWithWidthInContext({0, bounds().size.height - ascent}, bounds().size.width, context);
}
