/*
 * Measures, places and draws single lines of text from a string and its attributes. The rectangle
 * functions and the drawing each build their own attributed string, so a caller must pass the same
 * text and attributes to both for the text to fit its rectangle.
 */
#include "channels/screens/KRXFeedTextPlacement.h"

#include "platform/graphics/AttributedString.h"
#include "ui/core/text/AttributedStringDrawing.h"

namespace {

pf::Size sizeOf(const std::string& text, const pf::Value& attributes) {
    return typographicBounds(*pf::AttributedString::withString(text, attributes));
}

}  // namespace

pf::Rect KRXFeedTextRectAt(const std::optional<std::string>& text, const pf::Value& attributes, pf::Point at) {
    // Only an unset text stops here; an empty string is still measured.
    if (!text) return {};
    const pf::Size size = sizeOf(*text, attributes);
    return pf::Rect(at.x, at.y, size.width, size.height).integral();
}

pf::Rect KRXFeedTextRectEndingAt(const std::optional<std::string>& text, const pf::Value& attributes, double right,
                                 double y) {
    if (!text) return {};
    const pf::Size size = sizeOf(*text, attributes);
    // The left edge follows from the measured width: with right = 200 and a width of 60 the text
    // starts at x = 140, before the rectangle is made integral.
    return pf::Rect(right - size.width, y, size.width, size.height).integral();
}

void KRXFeedDrawTextInRect(const std::optional<std::string>& text, const pf::Value& attributes, const pf::Rect& rect,
                           pf::GraphicsContext& context) {
    if (!text) return;
    drawInRectContext(*pf::AttributedString::withString(*text, attributes), rect, context);
}
