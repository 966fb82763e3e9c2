/*
 * Checks dividers, spacers, shimmers and the backdrop plate, mostly by what they paint. Drawn runs
 * a control's drawing into a bitmap, and the tests read single pixels on both sides of an expected
 * edge. Sizes and animation key times are read from the controls directly. Lengths are written for
 * 720 lines and grow by 1.5 at 1080, so a test for the larger screen sets its size before it first
 * calls ui().
 */
#include "ui/controls/GXDecorativeControls.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXBackdropGradientControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

namespace {

// A control's drawing pass in a y-up bitmap of its size, read in the control's own coordinates.
struct Drawn {
    // Calls drawRect directly, so the bitmap holds what the control itself paints and not its
    // subviews. The frame must be set beforehand, because the bitmap takes its size from the
    // bounds.
    explicit Drawn(GXControl& control) {
        pf::Size size = control.bounds().size;
        height = int(size.height);
        auto context = pf::GraphicsContext::bitmapContext(int(size.width), height, true);
        control.drawRect(control.bounds(), *context);
        image = context->makeImage();
    }
    // Image rows run the other way from the control's y, so the row is flipped: in a control 32
    // high, y 16 is image row 32 - 1 - 16 = 15.
    uint32_t pixel(int x, int y) const { return image->pixelAt(x, height - 1 - y); }
    int alpha(int x, int y) const { return int(pixel(x, y) >> 24); }
    int red(int x, int y) const { return int((pixel(x, y) >> 16) & 0xff); }
    int height;
    pf::Ref<pf::Image> image;
};

pf::Value labelStyle() {
    return pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue"}, {GXFontPointSizeKey, 20.0},
                                  {GXLineBreakModeKey, int64_t(4)}});
}

using DecorativeScreen = vtest::UIHarnessTest;

}  // namespace

TEST_F(DecorativeScreen, TheDividerDrawsAnEmbossedDoubleLine) {
    (void)ui();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setFrame({0, 0, 400, 32});
    Drawn drawn(*divider);
    // White at 0.2 covers rows 16 to 17, black at 0.2 rows 15 to 16.
    EXPECT_NEAR(drawn.alpha(200, 16), 51, 2);
    // Colours are premultiplied, so white at 0.2 reads as 0.2 x 255 = 51 in red as well as in
    // alpha. The black line has the same alpha but no red, which tells the two apart.
    EXPECT_NEAR(drawn.red(200, 16), 51, 2);
    EXPECT_NEAR(drawn.alpha(200, 15), 51, 2);
    EXPECT_EQ(drawn.red(200, 15), 0);
    EXPECT_EQ(drawn.alpha(200, 17), 0);
    EXPECT_EQ(drawn.alpha(200, 14), 0);

    struct Case {
        const char* name;
        double width;
        float start, end;
        int lineStyle;  // 0 automatic, else setDrawsLine(lineStyle == 1)
    };
    // The offsets of the first case leave 1 - 0.5 - 0.41 = 0.09 of the width. It is the one case
    // given a label, and that must stay undrawn too.
    for (auto c : {Case{"offsets leave under a tenth", 400, 0.5f, 0.41f, 0},
                   Case{"wide automatic", 700, 0, 0, 0}, Case{"no line", 400, 0, 0, 2}}) {
        SCOPED_TRACE(c.name);
        auto quiet = pf::make<GXHorizontalDividerControl>();
        quiet->setFrame({0, 0, c.width, 32});
        quiet->setStartOffset(c.start);
        quiet->setEndOffset(c.end);
        if (c.lineStyle) quiet->setDrawsLine(c.lineStyle == 1);
        quiet->setLabelWithAttributes(c.lineStyle == 0 && c.width == 400 ? "Label" : "", labelStyle());
        Drawn nothing(*quiet);
        // Every row is read but only each seventh column, which is enough to catch a line running
        // across.
        for (int x = 0; x < int(c.width); x += 7)
            for (int y = 0; y < 32; ++y) ASSERT_EQ(nothing.alpha(x, y), 0) << x << ", " << y;
    }
    // The same width as the wide case above, now with the line asked for outright. It shows that
    // the automatic style left the line out, not the width as such.
    auto forced = pf::make<GXHorizontalDividerControl>();
    forced->setFrame({0, 0, 700, 32});
    forced->setDrawsLine(true);
    EXPECT_GT(Drawn(*forced).alpha(350, 16), 0);
}

TEST_F(DecorativeScreen, LabelsKeepTheirGapAndAtMostNineTenths) {
    (void)ui();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setFrame({0, 0, 400, 32});
    divider->setLabelWithAttributes("Genres", labelStyle());
    // Measured with the divider's own size as the limit, so the expected edges follow whatever
    // width the font gives.
    double lw = typographicBoundsWithConstraint(*divider->attributedLabel(), {400, 32}).width;
    // Left edge of the centred label. With a label 60 wide it would be 170; the line would stop at
    // 159 and go on from 241, leaving 11 free on each side. The samples lie two points to either
    // side of those ends.
    double x = 0.5 * (400 - lw);
    Drawn drawn(*divider);
    EXPECT_GT(drawn.alpha(int(x - 11 - 2), 16), 0);
    EXPECT_EQ(drawn.alpha(int(x - 11 + 2), 16), 0);
    EXPECT_EQ(drawn.alpha(int(x + lw + 11 - 2), 16), 0);
    EXPECT_GT(drawn.alpha(int(x + lw + 11 + 2), 16), 0);
    EXPECT_EQ(divider->accessibilityLabel(), "Genres");

    // The label is held to 0.9 of 400, which is 360, and so stands from 20 to 380. With the gap of
    // 11 the line covers 0 to 9 and 391 to 400.
    auto wide = pf::make<GXHorizontalDividerControl>();
    wide->setFrame({0, 0, 400, 32});
    wide->setLabelWithAttributes("A label far wider than the divider it stands in, by a lot", labelStyle());
    Drawn clipped(*wide);
    EXPECT_GT(clipped.alpha(5, 16), 0);     // the line runs up to 20 - 11
    EXPECT_EQ(clipped.alpha(14, 16), 0);    // the gap before the label at 0.05 of the width
    EXPECT_GT(clipped.alpha(395, 16), 0);   // and after it, from 380 + 11
}

TEST_F(DecorativeScreen, SizesOfDividersAndSpacersAt720Lines) {
    (void)ui();
    auto divider = pf::make<GXHorizontalDividerControl>();
    // The height is the divider's own, whatever is offered, and the width is left at 0. A label
    // raises the height from 26 to 32, and height style 2 brings it to 0 even with a label.
    EXPECT_EQ(divider->sizeThatFits({500, 500}), pf::Size(0, 26));
    divider->setLabel("Label");
    EXPECT_EQ(divider->recommendedHeight(), 32);
    divider->setHeightStyle(2);
    EXPECT_EQ(divider->recommendedHeight(), 0);
    EXPECT_EQ(GXSpacerControl::spacerWithPixels(10)->sizeThatFits({100, 3}), pf::Size(10, 10));
    // Values outside 0 to 1 are pulled to the nearer end: 1.5 becomes 1 and -0.2 becomes 0.
    for (float v : {1.5f, -0.2f}) {
        divider->setAlignmentFactor(v);
        divider->setStartOffset(v);
        divider->setEndOffset(v);
        divider->setStartOffsetText(v);
        float expected = v > 1 ? 1 : 0;
        EXPECT_EQ(divider->alignmentFactor(), expected);
        EXPECT_EQ(divider->startOffset(), expected);
        EXPECT_EQ(divider->endOffset(), expected);
        EXPECT_EQ(divider->startOffsetText(), expected);
    }
}

TEST_F(DecorativeScreen, SizesOfDividersAndSpacersAt1080Lines) {
    useSize(1920, 1080);
    (void)ui();
    auto divider = pf::make<GXHorizontalDividerControl>();
    // The heights at 720 lines times 1.5: 26 becomes 39 and 32 becomes 48. The spacer of 10
    // becomes 15 in the same way.
    EXPECT_EQ(divider->recommendedHeight(), 39);
    divider->setLabel("Label");
    EXPECT_EQ(divider->recommendedHeight(), 48);
    EXPECT_EQ(GXSpacerControl::spacerWithPixels(10)->sizeThatFits({}), pf::Size(15, 15));

    divider->setFrame({0, 0, 600, 48});
    double lw = typographicBoundsWithConstraint(*divider->attributedLabel(), {600, 48}).width;
    double x = 0.5 * (600 - lw);
    Drawn drawn(*divider);
    // Two-point lines at 1080 lines; the gap is 16.5 points.
    EXPECT_GT(drawn.alpha(int(x - 16.5 - 2), 24), 0);
    EXPECT_EQ(drawn.alpha(int(x - 16.5 + 2), 24), 0);
}

TEST_F(DecorativeScreen, ShimmersSweepOneAfterAnother) {
    (void)ui();
    struct Case {
        float offset;
        double first, second;
    };
    // Key times are shares of the 8.25 s cycle. Offset 0 sweeps from 6 s to 8.25 s and offset 0.5
    // from 3 s to 5.25 s, so both sweeps last 2.25 s and the larger offset goes first.
    for (auto c : {Case{0, 0.7272727, 1}, Case{0.5f, 0.3636364, 0.6363636}}) {
        auto shimmer = GXShimmerControl::shimmerWithOffset(c.offset);
        shimmer->setFrame({0, 0, 300, 60});
        shimmer->layoutSubcontrols();
        auto* sweep = dynamic_cast<pf::KeyframeAnimation*>(shimmer->highlight()->animationForKey("position"));
        ASSERT_NE(sweep, nullptr);
        ASSERT_EQ(sweep->keyTimes().size(), 2u);
        EXPECT_NEAR(sweep->keyTimes()[0], c.first, 1e-6);
        EXPECT_NEAR(sweep->keyTimes()[1], c.second, 1e-6);
        EXPECT_EQ(sweep->duration(), 8.25);
        EXPECT_EQ(shimmer->plate()->frame(), pf::Rect(0, 0, 300, 60));
    }
    auto shimmer = GXShimmerControl::shimmerWithOffset(0.25f);
    // Unlike the divider's factors, a shimmer offset out of range is dropped, and the earlier 0.25
    // stays.
    shimmer->setOffset(1.2f);
    shimmer->setOffset(-0.1f);
    EXPECT_EQ(shimmer->offset(), 0.25f);
    // Without a size there is no distance to sweep, so layout must not add the animation.
    shimmer->layoutSubcontrols();  // no size yet
    EXPECT_EQ(shimmer->highlight()->animationForKey("position"), nullptr);
}

TEST(GXShimmerControl, TheHighlightIsTheShippedPicture) {
    // The main bundle path is shared by the whole process. It points at the built resources just
    // while the shimmer is made, and is changed again before an assertion can end the test.
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    auto shimmer = GXShimmerControl::shimmerWithOffset(0);
    pf::Bundle::setMainBundlePath("");
    ASSERT_NE(shimmer->highlight()->image(), nullptr);
    EXPECT_EQ(shimmer->highlight()->alpha(), 0.3);
    shimmer->setFrame({0, 0, 300, 60});
    shimmer->layoutSubcontrols();
    pf::Size picture = shimmer->highlight()->pixelBounds();
    auto* sweep = dynamic_cast<pf::KeyframeAnimation*>(shimmer->highlight()->animationForKey("position"));
    ASSERT_NE(sweep, nullptr);
    // The positions are the picture's centre. With a picture 100 wide the sweep would run from -50
    // to 350, so it starts and ends wholly outside the 300 wide control.
    EXPECT_EQ(pf::pointFromValue(sweep->values()[0]), pf::Point(-picture.width / 2, 0));
    EXPECT_EQ(pf::pointFromValue(sweep->values()[1]), pf::Point(300 + picture.width / 2, 0));
}

TEST_F(DecorativeScreen, TheBackdropIsARoundedOutlinedPlate) {
    (void)ui();
    auto backdrop = GXBackdropGradientControl::control();
    backdrop->setFrame({0, 0, 200, 100});
    Drawn drawn(*backdrop);
    // Opacity 0.9 gives 0.9 x 255 = 229.5, rounded to 230.
    EXPECT_EQ(drawn.alpha(100, 50), 230);
    EXPECT_NEAR(drawn.red(100, 50), 22, 1);  // grey 24 at 0.9, premultiplied
    EXPECT_GT(drawn.red(100, 1), 23);   // the grey 39 outline, one point inside the edge
    EXPECT_EQ(drawn.alpha(0, 0), 0);     // the rounded corner
    EXPECT_GT(drawn.alpha(12, 12), 0);

    // The inset is turned from reference screen points into normalized form first. It moves the
    // plate's edge in by 20 on each side, so 19 is clear and 21 is painted.
    backdrop->setInsetSize(KRXNormFromSize({20, 20}, kKRXReferenceResolutionScreen));
    Drawn inset(*backdrop);
    EXPECT_EQ(inset.alpha(19, 50), 0);
    EXPECT_EQ(inset.alpha(100, 19), 0);
    EXPECT_GT(inset.alpha(21, 50), 0);
    EXPECT_GT(inset.alpha(100, 21), 0);
}
