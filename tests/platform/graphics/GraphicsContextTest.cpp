/*
 * Draws into small bitmap contexts and reads back single pixels to check gradient extension and
 * line caps. All drawing is in white, so the alpha of a pixel alone tells how far it was covered.
 */
#include "platform/graphics/GraphicsContext.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"

#include <gtest/gtest.h>

namespace {

// Takes a new image on each call, so it sees everything drawn so far; alpha is the top byte of the
// pixel.
int alphaAt(const pf::GraphicsContext& context, int x, int y) {
    return int(context.makeImage()->pixelAt(x, y) >> 24);
}

}  // namespace

TEST(GraphicsContext, AGradientExtendsPastItsEndsOnlyWhenAsked) {
    pf::Value colors = pf::Value::array({pf::Value(PFColor::colorWithRGBA(1, 1, 1, 0)),
                                         pf::Value(PFColor::colorWithRGBA(1, 1, 1, 1))});
    for (bool extend : {true, false}) {
        SCOPED_TRACE(extend ? "extended" : "not extended");
        auto context = pf::GraphicsContext::bitmapContext(30, 2);
        context->drawLinearGradient(colors, pf::Value::array({0.0, 1.0}), {10, 0}, {20, 0}, extend);
        // The gradient runs from x = 10 to 20. At 25 the opaque end colour carries on only when
        // extended.
        EXPECT_EQ(alphaAt(*context, 25, 0), extend ? 255 : 0);
        // Zero in both cases, because the colour extended on this side is the transparent one.
        EXPECT_EQ(alphaAt(*context, 5, 0), 0);
        EXPECT_GT(alphaAt(*context, 18, 0), alphaAt(*context, 12, 0));
    }
}

TEST(GraphicsContext, RoundCapsReachPastTheLineEnds) {
    for (auto cap : {pf::LineCap::Butt, pf::LineCap::Round}) {
        auto context = pf::GraphicsContext::bitmapContext(30, 11);
        context->setStrokeColor(PFColor::colorWithRGBA(1, 1, 1, 1).get());
        context->setLineWidth(6);
        context->setLineCap(cap);
        context->beginPath();
        context->moveTo({10, 5});
        context->lineTo({20, 5});
        context->strokePath();
        EXPECT_EQ(alphaAt(*context, 15, 5), 255);
        // A round cap adds half the line width: 6 / 2 = 3 takes the line from x = 10 back to 7,
        // which covers pixel 8. A butt cap stops at 10.
        EXPECT_EQ(alphaAt(*context, 8, 5) > 0, cap == pf::LineCap::Round);
    }
}
