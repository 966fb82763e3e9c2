#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

typedef struct _PangoLayout PangoLayout;
typedef struct _PangoContext PangoContext;

namespace pf {

class AttributedString;
class GraphicsContext;

enum class TruncationType { Start, End, Middle };

// One laid-out line of an attributed string: measured, truncated, justified and drawn as a
// whole. Widths are in drawing units; line ends at its end are kept but not drawn.
class TextLine final : public Object {
public:
    // The characters [location, location + length) of `text` (UTF-16 units) as one line.
    static Ref<TextLine> lineWithAttributedString(Ref<AttributedString> text, size_t location, size_t length);
    static Ref<TextLine> lineWithAttributedString(Ref<AttributedString> text);

    const AttributedString& attributedString() const { return *_text; }
    size_t location() const { return _location; }
    size_t length() const { return _length; }

    double typographicWidth() const { return _width; }
    double ascent() const { return _ascent; }
    double descent() const { return _descent; }
    double leading() const { return _leading; }
    // The part of the width taken by white space at the line's end.
    double trailingWhitespaceWidth() const { return _trailingWhitespace; }
    // Where to start the pen so that the line (without its trailing white space) sits at
    // `flushFactor` (0 left, 0.5 centre, 1 right) of `width`; never negative.
    double penOffsetForFlush(double flushFactor, double width) const;

    // This line cut to `width`, with `token` (or nothing) standing for the cut characters;
    // the line itself when it fits, null when not even the token fits.
    Ref<TextLine> truncatedLine(double width, TruncationType type, const TextLine* token) const;
    // The line stretched towards `width` by widening its word spaces; `factor` 1 fills it.
    // Null when it cannot be justified (no spaces, or already as wide).
    Ref<TextLine> justifiedLine(double factor, double width) const;

    // The pen position of the character at `index` (an index of the attributed string), from the
    // line's start; the end of the line for an index past it.
    double offsetForStringIndex(size_t index) const;
    // The index of the character boundary nearest to `x` (from the line's start).
    size_t stringIndexForPosition(double x) const;

    // Draws with the baseline's start at `point`, upright whichever way the context's y runs.
    void drawAtPoint(GraphicsContext& context, Point point) const;

private:
    TextLine(Ref<AttributedString> text, size_t location, size_t length);
    ~TextLine() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void measure();
    // A layout of the line's characters as measure() makes it, in the given pango context.
    PangoLayout* layoutIn(PangoContext* context) const;

    Ref<AttributedString> _text;
    size_t _location;
    size_t _length;
    PangoLayout* _layout = nullptr;
    double _justifyTo = 0;
    double _width = 0, _ascent = 0, _descent = 0, _leading = 0, _trailingWhitespace = 0;
};

}  // namespace pf

// Code that reaches the typesetter and paragraph layout through this header keeps working.
#include "platform/graphics/ParagraphLayout.h"
#include "platform/graphics/Typesetter.h"
