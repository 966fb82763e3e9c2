/*
 * Lays out one line of an attributed string, measures it, and derives shortened or justified lines
 * from it. The factory builds a line and then measures it, which creates the layout that drawing
 * and the conversions between index and position rely on. Indexes are UTF-16 positions in the
 * whole string, whereas Pango works in bytes from the start of the line, so the methods convert
 * between the two. Line ends at the end of the range stay part of the line but are not laid out.
 */
#include "platform/graphics/TextLine.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace pf {

namespace {

// The UTF-16 index of every code point start in [from, to), and `to`.
std::vector<size_t> codePointStarts(const AttributedString& text, size_t from, size_t to) {
    std::vector<size_t> starts;
    const std::string& s = text.string();
    size_t index = from;
    for (size_t byte = text.byteOffset(from), end = text.byteOffset(to); byte < end;) {
        starts.push_back(index);
        unsigned char c = static_cast<unsigned char>(s[byte]);
        // The lead byte gives the length of the character. Four-byte characters take two UTF-16
        // units, so a letter followed by an emoji gives the starts 0, 1 and 3.
        size_t bytes = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        byte += bytes;
        index += bytes == 4 ? 2 : 1;
    }
    starts.push_back(to);
    return starts;
}

// Where the line's drawn characters end: its trailing line ends are left out.
size_t visibleEnd(const AttributedString& text, size_t location, size_t length) {
    size_t end = std::min(text.length(), location + length);
    // Repeats for each line end: "ab" followed by CR LF gives 2.
    while (end > location) {
        size_t byte = text.byteOffset(end - 1), width = 0;
        // A separator of three bytes is one UTF-16 unit; step back over whichever ends here.
        size_t start = byte;
        if (isLineEnd(text.string(), start, &width)) { --end; continue; }
        break;
    }
    return end;
}

}  // namespace

TextLine::TextLine(Ref<AttributedString> text, size_t location, size_t length)
    : _text(std::move(text)), _location(std::min(location, _text->length())),
      _length(std::min(length, _text->length() - _location)) {}

TextLine::~TextLine() {
    if (_layout) g_object_unref(_layout);
}

Ref<TextLine> TextLine::lineWithAttributedString(Ref<AttributedString> text, size_t location, size_t length) {
    if (!text) return nullptr;
    auto line = make<TextLine>(std::move(text), location, length);
    line->measure();
    return line;
}

Ref<TextLine> TextLine::lineWithAttributedString(Ref<AttributedString> text) {
    // Read before the text is moved away.
    size_t length = text ? text->length() : 0;
    return lineWithAttributedString(std::move(text), 0, length);
}

PangoLayout* TextLine::layoutIn(PangoContext* context) const {
    size_t end = visibleEnd(*_text, _location, _length);
    PangoLayout* layout = createLayout(*_text, _location, end - _location, context);
    // The caller owns the new layout.
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    if (_justifyTo > 0) {
        pango_layout_set_width(layout, int(_justifyTo * PANGO_SCALE));
        pango_layout_set_justify(layout, TRUE);
        // This line is the layout's last one, which Pango would otherwise leave unstretched.
        pango_layout_set_justify_last_line(layout, TRUE);
    }
    return layout;
}

void TextLine::measure() {
    // Called once for a line, since it stores a new layout without releasing an earlier one.
    _layout = layoutIn(nullptr);
    PangoLayoutLine* line = pango_layout_get_line_readonly(_layout, 0);
    auto font = fontForAttributes(_text->attributesAtIndex(_location));
    if (font) {
        _ascent = font->ascent();
        _descent = font->descent();
        _leading = font->leading();
    }
    if (!line) return;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    _width = double(logical.width) / PANGO_SCALE;
    // Pango's y is negative above the baseline: y -12 and height 15 give an ascent of 12 and a
    // descent of 3. The font's own metrics are the minimum.
    _ascent = std::max(_ascent, double(-logical.y) / PANGO_SCALE);
    _descent = std::max(_descent, double(logical.height + logical.y) / PANGO_SCALE);
    // Trailing white space: from the first blank of the final run of blanks to the end.
    const char* text = pango_layout_get_text(_layout);
    int bytes = int(strlen(text)), start = bytes;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    if (start < bytes) {
        int x = 0;
        // The left edge of the first trailing blank; what lies between it and the line's width is
        // the white space.
        pango_layout_line_index_to_x(line, start, FALSE, &x);
        _trailingWhitespace = std::max(0.0, _width - double(x) / PANGO_SCALE);
    }
}

double TextLine::penOffsetForFlush(double flushFactor, double width) const {
    double used = _width - _trailingWhitespace;
    // With 120 used of a width of 200, a factor of 0.5 gives 40. A line wider than the space
    // starts at 0.
    return std::max(0.0, (width - used) * std::clamp(flushFactor, 0.0, 1.0));
}

Ref<TextLine> TextLine::truncatedLine(double width, TruncationType type, const TextLine* token) const {
    // A line that already fits, trailing blanks aside, is returned as it is.
    if (_width - _trailingWhitespace <= width) return Ref<TextLine>(const_cast<TextLine*>(this));
    double tokenWidth = token ? token->typographicWidth() : 0;
    // Null when not even the token fits.
    if (tokenWidth > width) return nullptr;
    size_t end = visibleEnd(*_text, _location, _length);
    std::vector<size_t> starts = codePointStarts(*_text, _location, end);
    size_t count = starts.size() - 1;  // code points in the line
    // Builds and measures a line that keeps the given number of code points. Cutting at code point
    // starts never splits a surrogate pair.
    auto candidate = [&](size_t keep) {
        Ref<AttributedString> result = make<AttributedString>();
        auto head = [&](size_t n) { return _text->attributedSubstring(_location, starts[n] - _location); };
        auto tail = [&](size_t n) { return _text->attributedSubstring(starts[count - n], end - starts[count - n]); };
        Ref<AttributedString> tokenText = token ? token->_text->attributedSubstring(token->_location, token->_length) : nullptr;
        if (type == TruncationType::End) {
            result->append(*head(keep));
            if (tokenText) result->append(*tokenText);
        } else if (type == TruncationType::Start) {
            if (tokenText) result->append(*tokenText);
            result->append(*tail(keep));
        } else {
            // The head gets the odd character: keeping 5 takes 3 from the front and 2 from the
            // back.
            result->append(*head((keep + 1) / 2));
            if (tokenText) result->append(*tokenText);
            result->append(*tail(keep / 2));
        }
        return lineWithAttributedString(result);
    };
    // The most characters that still fit beside the token.
    size_t lo = 0, hi = count;
    // The token alone, or an empty line without one, is the result when no character fits beside
    // it.
    Ref<TextLine> best = candidate(0);
    while (lo < hi) {
        // Rounded up so that the search ends: with lo 3 and hi 4 it tries 4, where rounding down
        // would try 3 forever.
        size_t mid = (lo + hi + 1) / 2;
        Ref<TextLine> line = candidate(mid);
        // Blanks are forgiven only where they end the line, that is, when the end is cut and no
        // token follows.
        if (line->typographicWidth() - (type == TruncationType::End && !token ? line->trailingWhitespaceWidth() : 0) <= width) {
            lo = mid;
            best = line;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

Ref<TextLine> TextLine::justifiedLine(double factor, double width) const {
    double used = _width - _trailingWhitespace;
    // Null means there is nothing to stretch: no factor, or a line that already fills the width.
    if (factor <= 0 || used >= width) return nullptr;
    const char* text = pango_layout_get_text(_layout);
    if (!strchr(text, ' ')) return nullptr;
    // Made directly, not through the factory, because the target width must be set before
    // measure() lays the line out.
    auto line = make<TextLine>(_text, _location, _length);
    // Trailing blanks take no part in filling the width.
    line->_justifyTo = used + (width - used) * std::min(factor, 1.0) + _trailingWhitespace;
    line->measure();
    return line;
}

double TextLine::offsetForStringIndex(size_t index) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(_layout, 0);
    if (!line || index <= _location) return 0;
    size_t end = visibleEnd(*_text, _location, _length);
    // An index at or past the visible end, such as one on a line end, gives the full width.
    if (index >= end) return _width;
    int byte = int(_text->byteOffset(index) - _text->byteOffset(_location));
    int x = 0;
    pango_layout_line_index_to_x(line, byte, FALSE, &x);
    return double(x) / PANGO_SCALE;
}

size_t TextLine::stringIndexForPosition(double x) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(_layout, 0);
    if (!line || x <= 0) return _location;
    int byte = 0, trailing = 0;
    pango_layout_line_x_to_index(line, int(x * PANGO_SCALE), &byte, &trailing);
    size_t base = _text->byteOffset(_location);
    size_t index = _text->utf16Index(base + size_t(byte));
    // Past the middle of a character: the boundary after it.
    for (int i = 0; i < trailing; ++i) {
        const std::string& s = _text->string();
        size_t at = base + size_t(byte);
        unsigned char c = static_cast<unsigned char>(at < s.size() ? s[at] : 0);
        // One step for each code point in the character that was hit: the far half of an emoji at
        // index 4 gives 6.
        index += c >= 0xF0 ? 2 : 1;
    }
    // Keeps a position to the right of the text from landing after its line ends.
    return std::min(index, visibleEnd(*_text, _location, _length));
}

void TextLine::drawAtPoint(GraphicsContext& context, Point point) const {
    cairo_t* cr = context.cairo();
    // The fonts of a layout follow its pango context, not the cairo context's font options: a
    // smoothed drawing lays the same line out again in the smoothing context.
    PangoLayout* smoothed = drawsSmoothedFonts(cr) ? layoutIn(Font::smoothedPangoContext()) : nullptr;
    PangoLayoutLine* line = pango_layout_get_line_readonly(smoothed ? smoothed : _layout, 0);
    if (!line) {
        if (smoothed) g_object_unref(smoothed);
        return;
    }
    context.withShadow([&] {
        cairo_save(cr);
        cairo_translate(cr, point.x, point.y);
        if (context.isFlipped()) cairo_scale(cr, 1, -1);
        // The current point is the left end of the baseline, so the point passed in is a baseline
        // origin and not a top corner.
        cairo_move_to(cr, 0, 0);
        showLayoutLine(cr, line, *_text, _location);
        cairo_restore(cr);
    });
    // The line belongs to its layout, so the layout is released only after drawing.
    if (smoothed) g_object_unref(smoothed);
}

}  // namespace pf
