#include "platform/graphics/TextLine.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PangoText.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace pf {

namespace {

bool isLineEnd(const std::string& s, size_t byte, size_t* width) {
    unsigned char c = static_cast<unsigned char>(s[byte]);
    if (c == '\n' || c == '\r') return *width = 1, true;
    // U+2028 and U+2029, line and paragraph separators.
    if (c == 0xE2 && byte + 2 < s.size() && static_cast<unsigned char>(s[byte + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[byte + 2]) == 0xA8 || static_cast<unsigned char>(s[byte + 2]) == 0xA9))
        return *width = 3, true;
    return false;
}

// The UTF-16 index of every code point start in [from, to), and `to`.
std::vector<size_t> codePointStarts(const AttributedString& text, size_t from, size_t to) {
    std::vector<size_t> starts;
    const std::string& s = text.string();
    size_t index = from;
    for (size_t byte = text.byteOffset(from), end = text.byteOffset(to); byte < end;) {
        starts.push_back(index);
        unsigned char c = static_cast<unsigned char>(s[byte]);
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
    size_t length = text ? text->length() : 0;
    return lineWithAttributedString(std::move(text), 0, length);
}

void TextLine::measure() {
    size_t end = visibleEnd(*_text, _location, _length);
    _layout = createLayout(*_text, _location, end - _location);
    pango_layout_set_single_paragraph_mode(_layout, TRUE);
    if (_justifyTo > 0) {
        pango_layout_set_width(_layout, int(_justifyTo * PANGO_SCALE));
        pango_layout_set_justify(_layout, TRUE);
        pango_layout_set_justify_last_line(_layout, TRUE);
    }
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
    _ascent = std::max(_ascent, double(-logical.y) / PANGO_SCALE);
    _descent = std::max(_descent, double(logical.height + logical.y) / PANGO_SCALE);
    // Trailing white space: from the first blank of the final run of blanks to the end.
    const char* text = pango_layout_get_text(_layout);
    int bytes = int(strlen(text)), start = bytes;
    while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
    if (start < bytes) {
        int x = 0;
        pango_layout_line_index_to_x(line, start, FALSE, &x);
        _trailingWhitespace = std::max(0.0, _width - double(x) / PANGO_SCALE);
    }
}

double TextLine::penOffsetForFlush(double flushFactor, double width) const {
    double used = _width - _trailingWhitespace;
    return std::max(0.0, (width - used) * std::clamp(flushFactor, 0.0, 1.0));
}

Ref<TextLine> TextLine::truncatedLine(double width, TruncationType type, const TextLine* token) const {
    if (_width - _trailingWhitespace <= width) return Ref<TextLine>(const_cast<TextLine*>(this));
    double tokenWidth = token ? token->typographicWidth() : 0;
    if (tokenWidth > width) return nullptr;
    size_t end = visibleEnd(*_text, _location, _length);
    std::vector<size_t> starts = codePointStarts(*_text, _location, end);
    size_t count = starts.size() - 1;  // code points in the line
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
            result->append(*head((keep + 1) / 2));
            if (tokenText) result->append(*tokenText);
            result->append(*tail(keep / 2));
        }
        return lineWithAttributedString(result);
    };
    // The most characters that still fit beside the token.
    size_t lo = 0, hi = count;
    Ref<TextLine> best = candidate(0);
    while (lo < hi) {
        size_t mid = (lo + hi + 1) / 2;
        Ref<TextLine> line = candidate(mid);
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
    if (factor <= 0 || used >= width) return nullptr;
    const char* text = pango_layout_get_text(_layout);
    if (!strchr(text, ' ')) return nullptr;
    auto line = make<TextLine>(_text, _location, _length);
    // Trailing blanks take no part in filling the width.
    line->_justifyTo = used + (width - used) * std::min(factor, 1.0) + _trailingWhitespace;
    line->measure();
    return line;
}

void TextLine::drawAtPoint(GraphicsContext& context, Point point) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(_layout, 0);
    if (!line) return;
    cairo_t* cr = context.cairo();
    context.withShadow([&] {
        cairo_save(cr);
        cairo_translate(cr, point.x, point.y);
        if (context.isFlipped()) cairo_scale(cr, 1, -1);
        cairo_move_to(cr, 0, 0);
        showLayoutLine(cr, line, *_text, _location);
        cairo_restore(cr);
    });
}

Typesetter::Typesetter(Ref<AttributedString> text) : _text(std::move(text)) {}

Typesetter::~Typesetter() = default;

size_t Typesetter::suggestLineBreak(size_t start, double width) const {
    if (start >= _text->length()) return 0;
    PangoLayout* layout = createLayout(*_text, start, _text->length() - start);
    pango_layout_set_width(layout, width > 0 ? int(width * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    size_t base = _text->byteOffset(start);
    size_t byte = base + size_t(line ? line->length : 0);
    g_object_unref(layout);
    // The line end that stops a line belongs to it.
    size_t separator = 0;
    const std::string& s = _text->string();
    if (byte < s.size() && isLineEnd(s, byte, &separator)) {
        byte += separator;
        if (s[byte - 1] == '\r' && byte < s.size() && s[byte] == '\n') ++byte;
    }
    size_t count = _text->utf16Index(byte) - start;
    return std::max<size_t>(count, 1);
}

Ref<TextLine> Typesetter::lineForRange(size_t location, size_t length) const {
    return TextLine::lineWithAttributedString(_text, location, length);
}

ParagraphLayout::ParagraphLayout(Ref<AttributedString> text, double width, double maximumHeight, int maximumLines)
    : _text(std::move(text)) {
    _layout = createLayout(*_text, 0, _text->length());
    const Value& first = _text->attributesAtIndex(0);
    int64_t mode = first[kTextLineBreakModeAttribute].intValue(0);
    int64_t alignment = first[kTextAlignmentAttribute].intValue(0);
    pango_layout_set_alignment(_layout, alignment == 1 ? PANGO_ALIGN_RIGHT : alignment == 2 ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    pango_layout_set_justify(_layout, alignment == 3);
    PangoRectangle natural;
    pango_layout_get_extents(_layout, nullptr, &natural);
    bool wraps = mode == 0 || mode == 1;
    if (width > 0) {
        pango_layout_set_width(_layout, int(width * PANGO_SCALE));
        if (wraps) {
            pango_layout_set_wrap(_layout, mode == 1 ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            if (maximumLines > 0) pango_layout_set_height(_layout, -maximumLines);
            else if (maximumHeight > 0) pango_layout_set_height(_layout, int(maximumHeight * PANGO_SCALE));
            if (maximumLines > 0 || maximumHeight > 0) pango_layout_set_ellipsize(_layout, PANGO_ELLIPSIZE_END);
        } else {
            pango_layout_set_single_paragraph_mode(_layout, TRUE);
            PangoEllipsizeMode e = mode == 3 ? PANGO_ELLIPSIZE_START : mode == 4 ? PANGO_ELLIPSIZE_END
                                 : mode == 5 ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_NONE;
            pango_layout_set_ellipsize(_layout, e);
            if (e == PANGO_ELLIPSIZE_NONE) {
                // Clipping: one line as wide as it is, cut when drawn.
                pango_layout_set_width(_layout, -1);
                _clipWidth = width;
                _truncated = double(natural.width) / PANGO_SCALE > width;
            }
        }
    } else {
        pango_layout_set_single_paragraph_mode(_layout, !wraps);
    }
    if (pango_layout_is_ellipsized(_layout)) _truncated = true;
}

ParagraphLayout::~ParagraphLayout() { g_object_unref(_layout); }

int ParagraphLayout::lineCount() const { return pango_layout_get_line_count(_layout); }

Size ParagraphLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(_layout, nullptr, &logical);
    double w = double(logical.width) / PANGO_SCALE;
    int layoutWidth = pango_layout_get_width(_layout);
    if (layoutWidth > 0) w = std::min(w, double(layoutWidth) / PANGO_SCALE);
    if (_clipWidth > 0) w = std::min(w, _clipWidth);
    return {std::ceil(w), std::ceil(double(logical.height) / PANGO_SCALE)};
}

void ParagraphLayout::drawInRect(GraphicsContext& context, const Rect& rect) const {
    cairo_t* cr = context.cairo();
    // The first character's shadow, when it asks for one, over what the context already casts.
    const Value& first = _text->attributesAtIndex(0);
    auto offset = sizeFromValue(first[kTextShadowOffsetAttribute]);
    double blur = first[kTextShadowBlurAttribute].doubleValue(0);
    bool shadow = (offset && (offset->width != 0 || offset->height != 0)) || blur > 0;
    context.saveGState();
    if (shadow)
        context.setShadow(offset.value_or(Size{}), blur, first[kTextShadowColorAttribute].objectValueAs<PFColor>().get());
    context.withShadow([&] {
        cairo_save(cr);
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_clip(cr);
        if (context.isFlipped()) {
            cairo_translate(cr, rect.minX(), rect.maxY());
            cairo_scale(cr, 1, -1);
        } else {
            cairo_translate(cr, rect.minX(), rect.minY());
        }
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        pango_cairo_show_layout(cr, _layout);
        cairo_restore(cr);
    });
    context.restoreGState();
}

}  // namespace pf
