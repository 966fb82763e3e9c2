/*
 * Lays a whole text out once, in the constructor, and then answers for its size and draws it from
 * that same layout. The first character's attributes choose the alignment and the line-break mode
 * for all of it. Modes 0 and 1 wrap, modes 3 to 5 keep one line with an ellipsis, and other modes
 * keep one line that is cut at the width when drawn.
 */
#include "platform/graphics/ParagraphLayout.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PangoText.h"

#include <algorithm>
#include <cmath>

namespace pf {

ParagraphLayout::ParagraphLayout(Ref<AttributedString> text, double width, double maximumHeight, int maximumLines)
    : _text(std::move(text)) {
    _layout = createLayout(*_text, 0, _text->length());
    const Value& first = _text->attributesAtIndex(0);
    int64_t mode = first[kTextLineBreakModeAttribute].intValue(0);
    int64_t alignment = first[kTextAlignmentAttribute].intValue(0);
    pango_layout_set_alignment(_layout, alignment == 1 ? PANGO_ALIGN_RIGHT : alignment == 2 ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
    // Alignment 3 is left alignment with the lines stretched to the width.
    pango_layout_set_justify(_layout, alignment == 3);
    PangoRectangle natural;
    // Measured before a width is set, so this is the unwrapped width that the clipping case
    // compares with.
    pango_layout_get_extents(_layout, nullptr, &natural);
    bool wraps = mode == 0 || mode == 1;
    if (width > 0) {
        pango_layout_set_width(_layout, int(width * PANGO_SCALE));
        if (wraps) {
            pango_layout_set_wrap(_layout, mode == 1 ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            // Pango reads a negative height as a number of lines for each paragraph and a positive
            // one as a distance: 3 lines give -3, 40 points give 40960. The line limit wins when
            // both are set.
            if (maximumLines > 0) pango_layout_set_height(_layout, -maximumLines);
            else if (maximumHeight > 0) pango_layout_set_height(_layout, int(maximumHeight * PANGO_SCALE));
            // Pango heeds the height only while ellipsizing is on.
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
        // With no width, the wrapping modes still break at the text's own line ends; the others
        // show them within one line.
        pango_layout_set_single_paragraph_mode(_layout, !wraps);
    }
    // Ellipsizing being enabled is not enough: this asks whether Pango really shortened a line.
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
    // Rounded up to whole points so that the text fits the size: 100.25 becomes 101.
    return {std::ceil(w), std::ceil(double(logical.height) / PANGO_SCALE)};
}

void ParagraphLayout::drawInRect(GraphicsContext& context, const Rect& rect) const {
    cairo_t* cr = context.cairo();
    // The first character's shadow, when it asks for one, over what the context already casts.
    const Value& first = _text->attributesAtIndex(0);
    auto offset = sizeFromValue(first[kTextShadowOffsetAttribute]);
    double blur = first[kTextShadowBlurAttribute].doubleValue(0);
    // A blur alone is enough for a shadow, which then has a zero offset.
    bool shadow = (offset && (offset->width != 0 || offset->height != 0)) || blur > 0;
    context.saveGState();
    if (shadow)
        context.setShadow(offset.value_or(Size{}), blur, first[kTextShadowColorAttribute].objectValueAs<PFColor>().get());
    context.withShadow([&] {
        cairo_save(cr);
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        // This clip is what cuts the text in the clipping mode, whose layout can be wider than the
        // rectangle.
        cairo_clip(cr);
        if (context.isFlipped()) {
            // Pango places lines towards growing y. In a flipped context the origin moves to maxY
            // and y is mirrored, so the first line still lands at that edge.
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
