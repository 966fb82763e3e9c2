/*
 * Checks that new drawing bounds change the scale for design widths: 10 becomes 15 on a 1920 wide
 * screen (1920 / 1280 = 1.5) and is 10 again at 1280, the size left behind.
 */
#include "platform/services/ResolutionNormalization.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

TEST(GXScreen, NewDrawingBoundsReachTheResolutionNormalisation) {
    GXScreen::setDrawingBounds({0, 0, 1920, 1080});
    EXPECT_EQ(pf::ResolutionNormalization::screenWidthForDesignWidth(
                  10, pf::ResolutionNormalization::Rounding::Nearest),
              15);
    GXScreen::setDrawingBounds({0, 0, 1280, 720});
    EXPECT_EQ(pf::ResolutionNormalization::screenWidthForDesignWidth(
                  10, pf::ResolutionNormalization::Rounding::Nearest),
              10);
}
