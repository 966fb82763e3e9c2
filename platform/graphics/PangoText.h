#pragma once

// Internal to the text layer: attributed strings as pango layouts.

#include "platform/base/Object.h"

#include <pango/pangocairo.h>

#include <string>

class PFColor;

namespace pf {

class AttributedString;
class Font;

// The font a run asks for: "PFFont", else face and size, else the shell's regular face at 12.
Ref<Font> fontForAttributes(const class Value& attributes);
// A one-paragraph layout of the characters [location, location + length), line ends kept as
// they are; the caller owns it. Made in the shared context unless another is given.
PangoLayout* createLayout(const AttributedString& text, size_t location, size_t length, PangoContext* context = nullptr);
// Whether the cairo context asks for smoothed glyphs (GraphicsContext::setShouldSmoothFonts).
bool drawsSmoothedFonts(cairo_t* cr);
// True when a line end (CR, LF, U+2028 or U+2029) starts at `byte`; its length in bytes goes
// to *width.
bool isLineEnd(const std::string& s, size_t byte, size_t* width);
// Draws the layout line with its first run's stroke attributes at the current point.
void showLayoutLine(cairo_t* cr, PangoLayoutLine* line, const AttributedString& text, size_t location);

}  // namespace pf
