/*
 * Finds line breaks by letting Pango wrap the rest of the text and measuring its first line, and
 * hands ranges to TextLine to lay out.
 */
#include "platform/graphics/Typesetter.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PangoText.h"
#include "platform/graphics/TextLine.h"

#include <algorithm>

namespace pf {

Typesetter::Typesetter(Ref<AttributedString> text) : _text(std::move(text)) {}

Typesetter::~Typesetter() = default;

size_t Typesetter::suggestLineBreak(size_t start, double width) const {
    if (start >= _text->length()) return 0;
    PangoLayout* layout = createLayout(*_text, start, _text->length() - start);
    // Pango takes widths in its own units, and -1 turns wrapping off, so with no positive width
    // only a line end breaks the line.
    pango_layout_set_width(layout, width > 0 ? int(width * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    size_t base = _text->byteOffset(start);
    // Pango counts UTF-8 bytes, while callers use UTF-16 units. The length is read before the
    // unref, as the line belongs to the layout.
    size_t byte = base + size_t(line ? line->length : 0);
    g_object_unref(layout);
    // The line end that stops a line belongs to it.
    size_t separator = 0;
    const std::string& s = _text->string();
    if (byte < s.size() && isLineEnd(s, byte, &separator)) {
        byte += separator;
        // A CR LF pair is one line end: "ab\r\ncd" from 0 gives 4.
        if (s[byte - 1] == '\r' && byte < s.size() && s[byte] == '\n') ++byte;
    }
    size_t count = _text->utf16Index(byte) - start;
    return std::max<size_t>(count, 1);
}

Ref<TextLine> Typesetter::lineForRange(size_t location, size_t length) const {
    return TextLine::lineWithAttributedString(_text, location, length);
}

}  // namespace pf
