/*
 * Checks that a length given in a reference resolution, normalised and then turned back into
 * screen points, comes out scaled by screen size over reference size, for single lengths,
 * rectangles and insets alike.
 */
#include "platform/services/KRXNormalization.h"

#include "platform/services/ResolutionNormalization.h"

#include <gtest/gtest.h>

TEST(KRXNormalization, LengthsOfAnyReferenceComeBackExactlyOnTheScreen) {
    namespace RN = pf::ResolutionNormalization;
    // The screen size is global, so it is saved here and put back at the end.
    double oldWidth = RN::screenWidth(), oldHeight = RN::screenHeight();
    RN::setScreenSize(1920, 1080);
    struct Case {
        int32_t reference;
        double width, height;        // a length of that reference
        double screenW, screenH;     // the same length in points of a 1920 x 1080 screen
    };
    // On this screen a 720 length grows by 1080 / 720: 11 becomes 16.5 and 18 becomes 27. Screen
    // lengths come back unchanged.
    for (auto c : {Case{kKRXReferenceResolution720, 11, 18, 16.5, 27},
                   Case{kKRXReferenceResolution1080, 960, 18, 960, 18},
                   Case{kKRXReferenceResolutionScreen, 33.3, 7.7, 33.3, 7.7}}) {
        SCOPED_TRACE(c.reference);
        EXPECT_DOUBLE_EQ(KRXNormToWidth(KRXNormFromWidth(c.width, c.reference)), c.screenW);
        EXPECT_DOUBLE_EQ(KRXNormToHeight(KRXNormFromHeight(c.height, c.reference)), c.screenH);
        pf::Rect r = KRXNormToRect(KRXNormFromRect({c.width, c.height, c.width, c.height}, c.reference));
        EXPECT_DOUBLE_EQ(r.origin.x, c.screenW);
        EXPECT_DOUBLE_EQ(r.size.height, c.screenH);
        pf::EdgeInsets i = KRXNormToInsets(KRXNormFromInsets({c.height, c.width, c.height, c.width}, c.reference));
        EXPECT_DOUBLE_EQ(i.top, c.screenH);
        EXPECT_DOUBLE_EQ(i.right, c.screenW);
    }
    RN::setScreenSize(1280, 720);
    // 18 x 720 / 1080 = 12.
    EXPECT_DOUBLE_EQ(KRXNormToHeight(KRXNormFromHeight(18, kKRXReferenceResolution1080)), 12);
    RN::setScreenSize(oldWidth, oldHeight);
}
