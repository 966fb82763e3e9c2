/*
 * Checks the conversion of design coordinates to the current screen and back, then the geometry
 * helpers that centre, align and outline rectangles. The design size is 1280 by 720: there values
 * pass through untouched, while on other sizes they are multiplied and rounded up.
 */
#include "ui/core/theme/GXScaling.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "tests/ui/doubles/ScreenFixture.h"
#include "ui/core/theme/GXPath.h"

using GXScalingTest = ScreenTest;

TEST_F(GXScalingTest, DesignScreenAnswersTheInputExactly) {
    useScreen(1280, 720);
    EXPECT_EQ(GXScaleWidthToScreen(0.5f), 0.5f);
    EXPECT_EQ(GXScaleHeightToScreen(33.25f), 33.25f);
    EXPECT_EQ(GXScaleRectToScreen({0.5, 1.5, 2.5, 3.5}), pf::Rect(0.5, 1.5, 2.5, 3.5));
    EXPECT_EQ(GXUnscaleSizeFromScreen({7.5, 9.5}), pf::Size(7.5, 9.5));
}

TEST_F(GXScalingTest, FullHDScreenScalesAndRoundsUp) {
    useScreen(1920, 1080);
    EXPECT_EQ(GXScaleWidthToScreen(13), 20);  // 19.5
    EXPECT_EQ(GXScaleHeightToScreen(33), 50);  // 49.5
    EXPECT_EQ(GXScaleWidthToScreen(1), 2);
    EXPECT_EQ(GXScaleWidthToScreen(0.4f), 1);
    EXPECT_EQ(GXScaleRectToScreen({13, 33, 100, 10}), pf::Rect(20, 50, 150, 15));
    EXPECT_EQ(GXScalePointToScreen({1, 1}), pf::Point(2, 2));
    // Going back rounds up as well, so it does not undo the scaling: 20 / 1.5 is 13.3 and gives
    // 14, though 13 was what scaled to 20.
    EXPECT_EQ(GXUnscaleRectFromScreen({20, 50, 150, 15}), pf::Rect(14, 34, 100, 10));
}

TEST_F(GXScalingTest, EachAxisTestsOnlyItsOwnSizeButRectanglesNeedBoth) {
    useScreen(1280, 1080);
    // The width matches the design, so even a fraction is kept while the height is scaled by 1.5.
    EXPECT_EQ(GXScaleWidthToScreen(13.5f), 13.5f);
    EXPECT_EQ(GXScaleHeightToScreen(33), 50);
    useScreen(1280, 800);
    // One differing axis is enough to round the whole rectangle: x 0.5 becomes 1 at a factor of 1,
    // and 9 * 800 / 720 is 10.
    EXPECT_EQ(GXScaleRectToScreen({0.5, 9, 2.5, 9}), pf::Rect(1, 10, 3, 10));
}

TEST_F(GXScalingTest, NoScreenScalesEverythingToZero) {
    GXScreen::setHasMainScreen(false);
    EXPECT_EQ(GXScaleWidthToScreen(13), 0);
    EXPECT_EQ(GXScaleHeightToScreen(33), 0);
    EXPECT_EQ(GXScaleSizeToScreen({4, 5}), pf::Size(0, 0));
}

TEST(GXGeometry, CentredAspectRectangles) {
    // Full width gives a height of 1280 * 9 / 16 = 720, and half of the remaining 304 is the 152
    // above it.
    EXPECT_EQ(GXCenteredRectWithAspectRatio(16.0 / 9, 1280, 1024), pf::Rect(0, 152, 1280, 720));
    EXPECT_EQ(GXCenteredRectWithAspectRatio(16.0 / 9, 1920, 1200), pf::Rect(0, 60, 1920, 1080));
    EXPECT_EQ(GXCenteredRectWithAspectRatio(16.0 / 9, 2000, 900), pf::Rect(200, 0, 1600, 900));
    EXPECT_EQ(GXCenteredRectWithAspectRatio(16.0 / 9, 1280, 720), pf::Rect(0, 0, 1280, 720));
    // An empty area gives the zero rectangle and not a division by zero.
    EXPECT_EQ(GXCenteredRectWithAspectRatio(16.0 / 9, 0, 720), pf::Rect::zero);
    EXPECT_EQ(GXAspectFillSizeForCrop(1600, 900, 320, 180, 1), pf::Size(320, 180));
    EXPECT_EQ(GXSizeScaledRounded(0.5, 3, 5), pf::Size(2, 3));
    // Centring does not round: 5 + (15 - 10) / 2 is 7.5.
    EXPECT_EQ(GXCenteredRectForSizeInRect({0, 0, 10, 20}, {5, 5, 15, 40}),
              pf::Rect(7.5, 15, 10, 20));
}

TEST(GXGeometry, PixelAlignmentMovesTheFrameOriginOntoWholePoints) {
    // The frame's origin is what gets aligned: 10.5 - 0.5 * 100 is -39.5, whose fraction is
    // dropped to -39, and adding the 50 back gives 11. Dropping the fraction also turns 3.75 into
    // 3 below.
    EXPECT_EQ(GXPixelAlignedPosition({10.5, 10}, {0, 0, 100, 50}, {0.5, 0.5}), pf::Point(11, 10));
    EXPECT_EQ(GXPixelAlignedPosition({10.25, 3.75}, {0, 0, 10, 10}, {0, 0}),
              pf::Point(10, 3));
}

TEST(GXGeometry, RoundedRectPathFillsTheMiddleAndLeavesTheCorners) {
    auto context = pf::GraphicsContext::bitmapContext(100, 60);
    auto path = GXCreateRoundedRectPath({10, 10, 80, 40}, 15);
    context->beginPath();
    path->addToContext(*context);
    auto red = PFColor::colorWithRGBA(1, 0, 0, 1);
    context->setFillColor(red.get());
    context->fillPath();
    auto image = context->makeImage();
    EXPECT_EQ(image->pixelAt(50, 30) >> 24, 0xFFu);  // inside
    // The corner's arc is centred on (25, 25) with radius 15, and this pixel is about 19 away.
    EXPECT_EQ(image->pixelAt(11, 11) >> 24, 0u);     // cut off by the corner
    EXPECT_EQ(image->pixelAt(11, 30) >> 24, 0xFFu);  // on the straight left edge
    EXPECT_EQ(path->elements().back().kind, GXPath::Element::Kind::Close);
}
