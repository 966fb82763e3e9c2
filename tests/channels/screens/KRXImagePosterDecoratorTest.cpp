/*
 * Runs small solid red pictures through the poster decorator and reads single pixels back to check
 * the reflection, the border and the black top line. Each test sets the effects, compares the
 * identifier they produce, then decorates and samples the result. Rows are counted from the bottom
 * throughout, so a reflection of 40 takes up rows 0 to 39 and the picture starts at row 40.
 */
#include "channels/screens/KRXImagePosterDecorator.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

pf::Ref<KRXImage> solid(int width, int height, uint32_t argb) {
    // The cast comes before the multiplication so that the count is worked out in size_t and not
    // in int.
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Channels of a pixel in a row counted from the bottom.
struct RGB {
    int red, green, blue, alpha;
};
RGB at(const KRXImage& image, int x, int rowFromBottom) {
    const pf::Image& bitmap = *image.image();
    // The bitmap counts rows from the top, so the row is flipped: in a 340 high picture row 0 from
    // the bottom is bitmap row 339.
    const uint32_t p = bitmap.pixelAt(x, bitmap.height() - 1 - rowFromBottom);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF), int(p >> 24)};
}

TEST(KRXImagePosterDecorator, ReflectionFadesBelowThePicture) {
    auto decorator = pf::make<KRXImagePosterDecorator>();
    EXPECT_FALSE(decorator->decoratorIdentifier());
    decorator->setReflectionHeight(40);
    decorator->setReflectionGradientFactor(0.5f);
    EXPECT_EQ(decorator->decoratorIdentifier(), "PDR");
    // 20 x 30 has the proportions of 200 x 300, so scaling to fill crops nothing. The reflection's
    // 40 is added below, giving 340.
    auto decorated = decorator->decorateScaledToSizeCrop(solid(20, 30, 0xFFFF0000u), {200, 300}, false);
    ASSERT_TRUE(decorated);
    ASSERT_EQ(decorated->pixelBounds().size, (pf::Size{200, 340}));
    EXPECT_FALSE(decorated->hasAlpha());
    for (int row : {41, 170, 339}) {
        RGB p = at(*decorated, 100, row);
        EXPECT_GT(p.red, 250) << row;
        EXPECT_EQ(p.green + p.blue, 0) << row;
    }
    RGB gap = at(*decorated, 100, 39);
    EXPECT_EQ(gap.red + gap.green + gap.blue, 0) << "the band's top row stays black";
    RGB top = at(*decorated, 100, 38), bottom = at(*decorated, 100, 0);
    // The factor of 0.5 puts the reflection's brightest row at about half of 255, and the
    // tolerance allows 120 to 132.
    EXPECT_NEAR(top.red, 126, 6);
    EXPECT_LT(bottom.red, 5);
    EXPECT_EQ(top.green + top.blue + bottom.green + bottom.blue, 0);
    // Starts above the highest channel value so that the first row compared passes.
    int previous = 256;
    for (int row = 38; row >= 0; --row) {
        RGB p = at(*decorated, 100, row);
        EXPECT_LE(p.red, previous) << "the reflection fades downwards, row " << row;
        EXPECT_EQ(p.alpha, 255) << row;
        previous = p.red;
    }
}

TEST(KRXImagePosterDecorator, BorderAndTopLine) {
    auto decorator = pf::make<KRXImagePosterDecorator>();
    decorator->setBorderWidth(4);
    decorator->setBorderColor(PFColor::colorWithRGBA(1, 1, 1, 1));
    decorator->setDrawsFakeAntiAliasTopLine(true);
    EXPECT_EQ(decorator->decoratorIdentifier(), "PDBF");
    auto decorated = decorator->decorateScaledToSizeCrop(solid(20, 30, 0xFFFF0000u), {200, 300}, true);
    ASSERT_TRUE(decorated);
    ASSERT_EQ(decorated->pixelBounds().size, (pf::Size{200, 300}));
    // Column 1 lies within the 4 wide border, halfway up the picture and far from the corners.
    RGB edge = at(*decorated, 1, 150);
    EXPECT_EQ(edge.red + edge.green + edge.blue, 3 * 255) << "white border at the left";
    // With no reflection the top row is 299. The line replaces just that row of the border, so row
    // 298 is still white.
    RGB line = at(*decorated, 100, 299), below = at(*decorated, 100, 298), inside = at(*decorated, 100, 150);
    EXPECT_EQ(line.red + line.green + line.blue, 0) << "the top line is black";
    EXPECT_EQ(below.red + below.green + below.blue, 3 * 255) << "the border sits under the top line";
    EXPECT_GT(inside.red, 250);
    EXPECT_EQ(inside.green, 0);

    // A rounded corner draws no border and drops its letter.
    decorator->setCornerRadius(8);
    EXPECT_EQ(decorator->decoratorIdentifier(), "PDF");
    auto rounded = decorator->decorateScaledToSizeCrop(solid(20, 30, 0xFFFF0000u), {200, 300}, false);
    ASSERT_TRUE(rounded);
    // The same spot that was white border before now shows the picture's red.
    EXPECT_GT(at(*rounded, 1, 150).red, 250);
    EXPECT_EQ(at(*rounded, 1, 150).green, 0);
}

}  // namespace
