#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

typedef struct _PangoLayout PangoLayout;

namespace pf {

class AttributedString;
class GraphicsContext;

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
