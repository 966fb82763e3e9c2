/*
 * Turns ranges of an attributed string into Pango layouts and draws their lines through cairo.
 * Callers count in UTF-16 units while Pango counts bytes, so positions go through byteOffset() and
 * are then made relative to the layout's own text. Font, fill colour and kerning become Pango
 * attributes of the layout; the stroke has no place there and is applied when a line is drawn.
 */
#include "platform/graphics/PangoText.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/PFColor.h"

#include <algorithm>
#include <cmath>

namespace pf {

Ref<Font> fontForAttributes(const Value& attributes) {
    if (auto font = attributes[kTextFontAttribute].objectValueAs<Font>()) return font;
    std::string name = attributes[kTextFontNameAttribute].stringValue("HelveticaNeue");
    double size = attributes[kTextFontSizeAttribute].doubleValue(12);
    if (auto font = Font::fontWithName(name, size)) return font;
    // An unknown face falls back at the size asked for, and a size of 0 or less becomes 12.
    return Font::fontWithName("HelveticaNeue", size > 0 ? size : 12);
}

bool drawsSmoothedFonts(cairo_t* cr) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr, options);
    const bool smoothed = cairo_font_options_get_antialias(options) == CAIRO_ANTIALIAS_SUBPIXEL;
    cairo_font_options_destroy(options);
    return smoothed;
}

PangoLayout* createLayout(const AttributedString& text, size_t location, size_t length, PangoContext* context) {
    // Both ends are clamped to the text, so a location past the end gives an empty layout.
    location = std::min(location, text.length());
    size_t end = std::min(text.length(), location + length);
    size_t byteStart = text.byteOffset(location), byteEnd = text.byteOffset(end);
    PangoLayout* layout = pango_layout_new(context ? context : Font::sharedPangoContext());
    pango_layout_set_text(layout, text.string().data() + byteStart, int(byteEnd - byteStart));
    PangoAttrList* list = pango_attr_list_new();
    size_t runStart = 0;
    for (auto& run : text.runs()) {
        // The part of the run inside the range: a run over [3, 8) and a range of [5, 12) give [5,
        // 8). Runs that miss the range are skipped.
        size_t a = std::max(runStart, location), b = std::min(runStart + run.length, end);
        runStart += run.length;
        if (a >= b) continue;
        guint from = guint(text.byteOffset(a) - byteStart), to = guint(text.byteOffset(b) - byteStart);
        auto insert = [&](PangoAttribute* attribute) {
            attribute->start_index = from;
            attribute->end_index = to;
            // The list takes ownership of the attribute, so it is not freed here.
            pango_attr_list_insert(list, attribute);
        };
        if (auto font = fontForAttributes(run.attributes)) insert(pango_attr_font_desc_new(font->pangoDescription()));
        if (auto color = run.attributes[kTextForegroundColorAttribute].objectValueAs<PFColor>()) {
            auto channel = [](double c) { return guint16(std::clamp(c, 0.0, 1.0) * 65535 + 0.5); };
            insert(pango_attr_foreground_new(channel(color->red()), channel(color->green()), channel(color->blue())));
            // Pango reads a foreground alpha of 0 as not set, so a fully clear colour is stored as
            // 1 of 65535.
            insert(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(color->alpha()))));
        }
        // Pango units are 1024 to the point: a kern of 1.5 becomes 1536.
        if (double kern = run.attributes[kTextKernAttribute].doubleValue(0); kern != 0)
            insert(pango_attr_letter_spacing_new(int(kern * PANGO_SCALE)));
    }
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(list);
    return layout;
}

bool isLineEnd(const std::string& s, size_t byte, size_t* width) {
    unsigned char c = static_cast<unsigned char>(s[byte]);
    // CR and LF each count as a line end of one byte, so a CR LF pair is found as two.
    if (c == '\n' || c == '\r') return *width = 1, true;
    // U+2028 and U+2029, line and paragraph separators.
    if (c == 0xE2 && byte + 2 < s.size() && static_cast<unsigned char>(s[byte + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[byte + 2]) == 0xA8 || static_cast<unsigned char>(s[byte + 2]) == 0xA9))
        return *width = 3, true;
    return false;
}

void showLayoutLine(cairo_t* cr, PangoLayoutLine* line, const AttributedString& text, size_t location) {
    const Value& attributes = text.attributesAtIndex(location);
    auto stroke = attributes[kTextStrokeColorAttribute].objectValueAs<PFColor>();
    double width = attributes[kTextStrokeWidthAttribute].doubleValue(0);
    // Text without a colour is black, as on the box.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    if (!stroke || width == 0) return pango_cairo_show_layout_line(cr, line);
    // A negative width fills the glyphs and then strokes them; a positive one strokes the outline
    // alone.
    if (width < 0) pango_cairo_show_layout_line(cr, line);
    double x, y;
    // cairo_new_path() drops the current point, so it is read first and set again for the outline.
    cairo_get_current_point(cr, &x, &y);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_line_path(cr, line);
    auto font = fontForAttributes(attributes);
    // The stroke width is a percentage of the font size: -3 at 24 points draws a line of 0.72.
    cairo_set_line_width(cr, std::fabs(width) / 100 * (font ? font->pointSize() : 12));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, stroke->red(), stroke->green(), stroke->blue(), stroke->alpha());
    cairo_stroke(cr);
}

}  // namespace pf
