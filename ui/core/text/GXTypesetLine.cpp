#include "ui/core/text/GXTypesetLine.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/TextLine.h"

#include <cmath>

GXTypesetLine::GXTypesetLine(pf::Ref<pf::TextLine> line, pf::Size shadowOffset,
                             float shadowBlurAmount, float flushFactor)
    : _line(std::move(line)),
      _shadowOffset(shadowOffset),
      _shadowBlurAmount(shadowBlurAmount),
      _flushFactor(flushFactor) {}

GXTypesetLine::~GXTypesetLine() = default;

double GXTypesetLine::typographicBoundsDescentLeading(float* ascent, float* descent,
                                                      float* leading) const {
    if (!_line) return 0;
    if (ascent) *ascent = float(_line->ascent());
    if (descent) *descent = float(_line->descent());
    if (leading) *leading = float(_line->leading());
    return _line->typographicWidth();
}

void GXTypesetLine::drawLineAtPointWithWidthInContext(pf::Point point, double width,
                                                      pf::GraphicsContext& context) const {
    if (!_line) return;
    context.saveGState();
    // Sub-pixel smoothing assumes an LCD's pixel order; a television scales the frame first.
    context.setShouldSmoothFonts(false);
    context.setShouldAntialias(true);
    context.setInterpolationQuality(pf::InterpolationQuality::High);
    if (_shadowOffset != pf::Size{0, 0} || _shadowBlurAmount > 0)
        context.setShadow(_shadowOffset, std::max(0.0f, _shadowBlurAmount), nullptr);
    context.setLineJoin(pf::LineJoin::Bevel);
    double x = std::round(point.x + _line->penOffsetForFlush(_flushFactor, width));
    _line->drawAtPoint(context, {x, std::round(point.y)});
    context.restoreGState();
}

std::string GXTypesetLine::text() const {
    if (!_line) return std::string();
    return _line->attributedString().attributedSubstring(_line->location(), _line->length())->string();
}
