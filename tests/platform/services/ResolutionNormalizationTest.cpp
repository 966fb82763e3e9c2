/*
 * Checks how design-space lengths turn into screen points, how values are normalised against the
 * 1280 by 720 design space, and how unusable screen sizes are refused. The screen size is shared
 * by the whole process, so the tests set it through a scoped ScreenSize.
 */
#include "platform/services/ResolutionNormalization.h"

#include <gtest/gtest.h>

namespace rn = pf::ResolutionNormalization;

namespace {
// Leaves the design-space screen behind for the next test in the process.
struct ScreenSize {
    ScreenSize(double w, double h) { rn::setScreenSize(w, h); }
    ~ScreenSize() { rn::setScreenSize(1280, 720); }
};
}  // namespace

TEST(ResolutionNormalization, DesignLengthsFollowTheScreen) {
    struct Case { double screenW, screenH, design; rn::Rounding rounding; double width, height; };
    // At 1920 by 1080 both axes scale by 1.5, so a design length of 5 gives 7.5 and the rounding
    // mode picks 8 or 7. 1078 gives exactly 1617, which Down must not lower to 1616.
    const Case cases[] = {
        {1280, 720, 10, rn::Rounding::Nearest, 10, 10},
        {1920, 1080, 10, rn::Rounding::Nearest, 15, 15},
        {1920, 1080, 5, rn::Rounding::Nearest, 8, 8},   // 7.5 rounds to the nearest point
        {1920, 1080, 5, rn::Rounding::Down, 7, 7},
        {1920, 1080, 1078, rn::Rounding::Down, 1617, 1617},
    };
    for (const auto& c : cases) {
        ScreenSize screen(c.screenW, c.screenH);
        EXPECT_EQ(rn::screenWidthForDesignWidth(c.design, c.rounding), c.width) << c.screenW << " " << c.design;
        EXPECT_EQ(rn::screenHeightForDesignHeight(c.design, c.rounding), c.height) << c.screenH << " " << c.design;
    }
}

TEST(ResolutionNormalization, NormalisedValuesDoNotDependOnTheScreen) {
    ScreenSize screen(1920, 1080);
    EXPECT_DOUBLE_EQ(rn::normalizedFromWidth(640), 0.5);
    EXPECT_DOUBLE_EQ(rn::normalizedFromHeight(72), 0.1);
    EXPECT_EQ(rn::heightInPoints(0.1, rn::Rounding::Nearest), 108);
}

TEST(ResolutionNormalization, NonsensicalScreenSizesAreIgnored) {
    ScreenSize screen(1920, 1080);
    // Each bad call carries one usable dimension, which must not be taken over either.
    rn::setScreenSize(0, 1080);
    rn::setScreenSize(1920, -1);
    rn::setScreenSize(1.0 / 0.0, 1080);
    EXPECT_EQ(rn::screenWidth(), 1920);
    EXPECT_EQ(rn::screenHeight(), 1080);
}
