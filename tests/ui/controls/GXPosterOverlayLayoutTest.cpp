/*
 * Checks how a poster overlay names its painted bitmap and where it puts title, subtitle and badge
 * in the flow modes tried. One helper builds an overlay with a 200 x 300 frame from a mode, two
 * texts and an optional badge; the tests then change a property and compare identifiers, or lay
 * the overlay out and compare frames. Layout is run by hand through layoutSubcontrols, so text and
 * badge frames are read only after that call. The y axis points up: a larger y is nearer the top.
 */
#include "platform/base/Digest.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class OverlayScreen : public vtest::UIHarnessTest {
protected:
    // An empty title or subtitle is not set at all, which differs from setting empty text: the
    // identifier records whether each one is there. The harness is started through ui() before the
    // first control is made. The badge is 30 x 30, a size the expected frames below rely on.
    pf::Ref<GXPosterOverlayControl> overlay(int32_t mode, const std::string& title, const std::string& subtitle,
                                            bool badge) {
        (void)ui();
        auto overlay = pf::make<GXPosterOverlayControl>();
        overlay->setOverlayFlowMode(mode);
        if (!title.empty()) overlay->setTitleWithAttributes(title, GXTextAttributesForFontStyle(16, 0, nullptr, 0, 3));
        if (!subtitle.empty())
            overlay->setSubtitleWithAttributes(subtitle, GXTextAttributesForFontStyle(12, 0, nullptr, 0, 3));
        if (badge) {
            auto control = GXImageControl::imageControl();
            control->setImageAsContents(KRXImage::initWithData(vtest::markedPNG(30, 30)));
            overlay->setBadge(control);
            overlay->setBadgeName("b.png");
        }
        overlay->setFrame({0, 0, 200, 300});
        return overlay;
    }
};

}  // namespace

TEST_F(OverlayScreen, IdentifierNamesWhatIsPaintedIntoTheBitmap) {
    auto base = overlay(1, "Title", "Subtitle", true);
    base->setCoverPercentage(0.25f);
    // The cover percentage enters the hashed string with six decimals, 0.25 as 0.250000, and the
    // badge enters by its name, not its pixels. A change of order or number format in the string
    // changes the identifier.
    EXPECT_EQ(base->overlayID(),
              pf::hexString(pf::sha1("_SIZE:0.250000_FLOWMODE:1_HASSUBTITLE_HASTITLE_badge:b.png")));

    auto otherTitle = overlay(1, "Another title", "Subtitle", true);
    otherTitle->setCoverPercentage(0.25f);
    EXPECT_EQ(otherTitle->overlayID(), base->overlayID()) << "title text is drawn live, not in the bitmap";

    auto noSubtitle = overlay(1, "Title", "", true);
    noSubtitle->setCoverPercentage(0.25f);
    EXPECT_NE(noSubtitle->overlayID(), base->overlayID());

    auto red = overlay(1, "Title", "Subtitle", true);
    // Neither of these two sets a cover percentage, so the colour is the only difference between
    // them.
    red->setBackgroundColor(PFColor::colorWithRGBA(1, 0, 0, 1));
    auto blue = overlay(1, "Title", "Subtitle", true);
    blue->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 1, 1));
    EXPECT_NE(red->overlayID(), blue->overlayID());

    // Top to bottom, the block's height decides where the badge is painted: taller text, another ID.
    auto small = overlay(3, "Title", "Subtitle", true);
    // The helper gets an empty title so that its 16-point one is never set; the 30-point title
    // follows by hand. The texts then match those of the small overlay and only the height
    // differs.
    auto large = overlay(3, "", "Subtitle", true);
    large->setTitleWithAttributes("Title", GXTextAttributesForFontStyle(30, 0, nullptr, 0, 3));
    EXPECT_NE(small->overlayID(), large->overlayID());
    EXPECT_EQ(small->overlayID(), overlay(3, "Other", "Subtitle", true)->overlayID());
}

TEST_F(OverlayScreen, SafeFrameAndTheHorizontalFlows) {
    auto text = overlay(1, "Title", "Subtitle", true);
    // The insets are 4 % of the width and 7 % of the height at each side: 200 gives 8 and leaves
    // 184, 300 gives 21 and leaves 258.
    EXPECT_EQ(text->drawingBoundsWithFrame({0, 0, 200, 300}), (pf::Rect{8, 21, 184, 258}));
    // The bounds asked for above may be cached, so they are dropped before layout works out its
    // own.
    text->clearCachedSafeFrame();
    text->layoutSubcontrols();
    const double th = text->title()->frame().size.height, sh = text->subtitle()->frame().size.height;
    ASSERT_GT(th, 0);
    // The two texts form one block centred in the safe height, with the subtitle at the bottom and
    // the title directly on top of it.
    const double bottom = 21 + (258 - th - sh) / 2;
    EXPECT_EQ(text->subtitle()->frame().origin, (pf::Point{8, bottom}));
    EXPECT_EQ(text->title()->frame().origin, (pf::Point{8, bottom + sh}));
    // The badge ends at the safe frame's right edge, 8 + 184 - 30 = 162, and is centred in height,
    // 21 + (258 - 30) / 2 = 135.
    EXPECT_EQ(text->cachedBadgeFrame(), (pf::Rect{162, 135, 30, 30}));

    // A title wider than the room beside the badge is cut to it: 184 less the badge and the inset.
    auto wide = overlay(1, "A title that is much too wide for any poster tile", "", true);
    wide->layoutSubcontrols();
    EXPECT_EQ(wide->title()->frame().size.width, 184 - 30 - 8);

    auto badgeFirst = overlay(2, "A title that is much too wide for any poster tile", "Sub", true);
    badgeFirst->layoutSubcontrols();
    EXPECT_EQ(badgeFirst->cachedBadgeFrame(), (pf::Rect{8, 135, 30, 30}));
    pf::Rect title = badgeFirst->title()->frame(), subtitle = badgeFirst->subtitle()->frame();
    EXPECT_EQ(title.origin.x + title.size.width, 192) << "right-aligned at the safe frame's edge";
    EXPECT_EQ(subtitle.origin.x + subtitle.size.width, 192);
}

// At 1920 x 1080 the custom flow uses its large sizes only above 794 pixels of safe frame.
TEST_F(OverlayScreen, CustomFlowSizesFollowTheFrameWidth) {
    useSize(1920, 1080);
    struct Case { double safeWidth; double subtitleWidth, subtitleY; };
    // The two widths lie on either side of the limit: 795 gets the large subtitle, while 794
    // itself still gets the small one.
    for (const Case& test : {Case{795, 794, 12}, Case{794, 680, 10}}) {
        SCOPED_TRACE(test.safeWidth);
        auto custom = overlay(0, "Title", "Subtitle", false);
        // The safe frame is the bounds less 4 % at each side.
        const double width = std::ceil(test.safeWidth / 0.92);
        custom->setFrame({0, 0, width, 600});
        pf::Rect safe = custom->drawingBoundsWithFrame(custom->bounds());
        custom->clearCachedSafeFrame();
        // Rounding up can make the safe frame slightly too wide. The frame is then narrowed by the
        // excess, and the assertion below stops the test if the wanted width is still not met.
        if (safe.size.width != test.safeWidth) custom->setFrame({0, 0, width - (safe.size.width - test.safeWidth), 600});
        safe = custom->drawingBoundsWithFrame(custom->bounds());
        custom->clearCachedSafeFrame();
        ASSERT_EQ(safe.size.width, test.safeWidth);
        custom->layoutSubcontrols();
        EXPECT_EQ(custom->subtitle()->frame().size, (pf::Size{test.subtitleWidth, 32}));
        EXPECT_EQ(custom->subtitle()->frame().origin.y, safe.origin.y + test.subtitleY);
    }
    auto twoLines = overlay(0, "", "", false);
    twoLines->setTitleWithAttributes("A custom title long enough to need a second line under the large width",
                                     GXTextAttributesForFontStyle(40, 0, nullptr, 0, 1));
    twoLines->setFrame({0, 0, 900, 600});
    twoLines->layoutSubcontrols();
    EXPECT_EQ(twoLines->title()->frame().size.height, 80);
    EXPECT_FLOAT_EQ(twoLines->title()->minimumScaleFactor(), 0.68f);
}
