#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

typedef struct _PangoLayout PangoLayout;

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

    // Draws with the baseline's start at `point`, upright whichever way the context's y runs.
    void drawAtPoint(GraphicsContext& context, Point point) const;

private:
    TextLine(Ref<AttributedString> text, size_t location, size_t length);
    ~TextLine() override;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
    void measure();

    Ref<AttributedString> _text;
    size_t _location;
    size_t _length;
    PangoLayout* _layout = nullptr;
    double _justifyTo = 0;
    double _width = 0, _ascent = 0, _descent = 0, _leading = 0, _trailingWhitespace = 0;
};

// Breaks an attributed string into lines: the suggested break at a width and lines for ranges.
class Typesetter final : public Object {
public:
    explicit Typesetter(Ref<AttributedString> text);

    // How many characters from `start` fit on a line of `width`, breaking between words where
    // possible and after a line end; at least one character while any are left.
    size_t suggestLineBreak(size_t start, double width) const;
    Ref<TextLine> lineForRange(size_t location, size_t length) const;
    const AttributedString& attributedString() const { return *_text; }

private:
    ~Typesetter() override;
    Ref<AttributedString> _text;
};

// A label's text laid out by pango in one go: wrapped to a width, limited to a height or a
// number of lines, truncated by the first character's line-break mode, aligned by its alignment.
class ParagraphLayout final : public Object {
public:
    // A width of 0 or less lays the text on one line; a height or line limit of 0 is no limit.
    ParagraphLayout(Ref<AttributedString> text, double width, double maximumHeight = 0, int maximumLines = 0);

    int lineCount() const;
    Size size() const;
    bool isTruncated() const { return _truncated; }
    // Draws the lines from the top of `rect` down (on screen), aligned within its width.
    void drawInRect(GraphicsContext& context, const Rect& rect) const;

private:
    ~ParagraphLayout() override;
    Ref<AttributedString> _text;
    PangoLayout* _layout = nullptr;
    bool _truncated = false;
    double _clipWidth = 0;
};

}  // namespace pf
