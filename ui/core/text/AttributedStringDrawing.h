#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <cstdint>

class GXValueTransformer;
namespace pf {
class AttributedString;
class GraphicsContext;
}  // namespace pf

// The common text calls of controls, each through a typesetter.
void drawAtPointContext(const pf::AttributedString& string, pf::Point point,
                        pf::GraphicsContext& context);
void drawInRectContext(const pf::AttributedString& string, const pf::Rect& rect,
                       pf::GraphicsContext& context);
// The text with its alpha multiplied by `dim`.
void drawInRectWithDimContext(const pf::AttributedString& string, const pf::Rect& rect, float dim,
                              pf::GraphicsContext& context);
pf::Size typographicBounds(const pf::AttributedString& string);
pf::Size typographicBoundsWithConstraint(const pf::AttributedString& string, pf::Size constraint);
// The bounds at the narrowest width, to within 10 points of the screen, at which the text keeps
// to `maxLines` lines.
pf::Size typographicBoundsWithConstraintMaxLinesMinWidth(const pf::AttributedString& string,
                                                         pf::Size constraint, uint32_t maxLines,
                                                         double minWidth);
// The text made smaller, not below the minimum size, until it fits; the same object when it
// fits already or cannot shrink.
pf::Ref<pf::AttributedString> attributedStringShrunkToFitWidthMinPointSize(
    const pf::Ref<pf::AttributedString>& string, double width, double minPointSize);
pf::Ref<pf::AttributedString> attributedStringShrunkToFitSizeMinPointSize(
    const pf::Ref<pf::AttributedString>& string, pf::Size size, double minPointSize);

// Turns a movie-rating text into the theme's badge image for it.
pf::Ref<GXValueTransformer> movieRatingStringTransformer();
