#include "ui/controls/GXHeaderControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXImageWithHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

pf::Ref<KRXImage> picture(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff808080);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

pf::Ref<GXHeaderControl> header(double w, double h, const std::string& title, float points = 30) {
    auto control = pf::make<GXHeaderControl>();
    pf::Value attributes = GXTextAttributesForFontStyle(points, 0, nullptr, 0, 3);
    control->setTitleWithAttributes(&title, &attributes);
    control->setFrame({0, 0, w, h});
    return control;
}

double pointSize(const pf::AttributedString& string) {
    return string.attributesAtIndex(0).objectForKey(GXFontPointSizeKey).doubleValue();
}

const std::string kLong = "A title far too long to stand in the room this header offers it";

using GXHeaderScreen = vtest::UIHarnessTest;

}  // namespace

TEST_F(GXHeaderScreen, TheTitleIsCentredAloneAndStandsOnTopOfASubtitle) {
    ui();
    auto control = header(600, 100, "Movies");
    control->layoutSubcontrols();
    pf::Size title = control->titleControl()->renderedSize();
    EXPECT_EQ(control->titleControl()->frame(),
              pf::Rect((600 - title.width) / 2, (100 - title.height) / 2, title.width, title.height).integral());

    const std::string subtitle = "Rentals";
    control->setSubtitle(subtitle);
    control->layoutSubcontrols();
    title = control->titleControl()->renderedSize();
    EXPECT_EQ(control->titleControl()->frame().origin.y, std::floor(100 - title.height));
    EXPECT_EQ(control->subtitleControl()->frame().origin.y, 0);
    EXPECT_EQ(control->accessibilityLabel(), "Movies, Rentals");
}

TEST_F(GXHeaderScreen, EdgeIconsCutOrDropForALongTitle) {
    ui();
    // Left edge: the title starts after edge space, icon and edge space and is cut to the rest.
    auto left = header(300, 60, kLong);
    left->setIconPositionEdgeSpace(picture(40, 40), GXHeaderIconAtLeftEdge, 10);
    left->layoutSubcontrols();
    EXPECT_EQ(left->iconFrame(), pf::Rect(10, 10, 40, 40));
    EXPECT_EQ(left->titleControl()->frame().origin.x, 60);
    EXPECT_EQ(left->titleControl()->frame().size.width, 240);

    // Right edge with titleHidesIcon: a title that reaches the icon drops it.
    auto right = header(300, 60, kLong);
    right->setIconPositionEdgeSpace(picture(40, 40), GXHeaderIconAtRightEdge, 10);
    right->setTitleHidesIcon(true);
    right->layoutSubcontrols();
    EXPECT_EQ(right->iconFrame(), pf::Rect());
    EXPECT_LE(right->titleControl()->frame().maxX(), 300);

    // A short title leaves it where it is.
    auto shortTitle = header(300, 60, "Go");
    shortTitle->setIconPositionEdgeSpace(picture(40, 40), GXHeaderIconAtRightEdge, 10);
    shortTitle->setTitleHidesIcon(true);
    shortTitle->layoutSubcontrols();
    EXPECT_EQ(shortTitle->iconFrame(), pf::Rect(250, 10, 40, 40));
}

TEST_F(GXHeaderScreen, AnIconIsNeverStretchedBeyondItsPixels) {
    ui();
    struct Case {
        int side;
        pf::Rect expected;
    };
    const Case cases[] = {{20, {140, 40, 20, 20}}, {200, {100, 0, 100, 100}}};
    for (const auto& c : cases) {
        auto control = header(300, 100, "");
        control->setIconPositionEdgeSpace(picture(c.side, c.side), GXHeaderIconBeforeTitle, 0);
        control->layoutSubcontrols();
        EXPECT_EQ(control->iconFrame(), c.expected) << c.side;
    }
}

TEST_F(GXHeaderScreen, AShrinkingTitleFitsAtAWholeSizeUnlessAnIconIsSet) {
    ui();
    const std::string title = "Recommended For You";
    auto control = header(300, 80, title, 39);
    control->setTitleShinksToFit(true);
    ASSERT_GT(typographicBounds(*control->originalTitle()).width, 300) << "the title must be too wide";
    control->layoutSubcontrols();
    const pf::AttributedString* shown = control->titleControl()->attributedString();
    double size = pointSize(*shown);
    EXPECT_LT(size, 39);
    EXPECT_GE(size, 23);
    EXPECT_EQ(size, std::round(size));
    EXPECT_LE(typographicBounds(*shown).width, 300 + 8);  // the shrink's slack at 720 lines
    EXPECT_EQ(pointSize(*control->originalTitle()), 39);
    EXPECT_LE(control->sizeThatFits({300, 80}).width, 300 + 8);

    control->setIconPositionEdgeSpace(picture(20, 20), GXHeaderIconBeforeTitle, 0);
    control->layoutSubcontrols();
    EXPECT_EQ(pointSize(*control->titleControl()->attributedString()), 39);
}

TEST_F(GXHeaderScreen, AnImageWithHeaderStandsInFixedProportions) {
    ui();
    auto tile = GXImageWithHeaderControl::controlWithTitleAndImage("Photos", picture(10, 10));
    EXPECT_TRUE(tile->acceptsFocus());
    tile->setFrame({0, 0, 400, 300});
    tile->layoutSubcontrols();
    EXPECT_EQ(tile->header()->frame(), pf::Rect(20, 255, 360, 30));
    EXPECT_EQ(tile->imageControl()->frame(), pf::Rect(30, 27, 340, 213));
    EXPECT_EQ(tile->accessibilityLabel(), "Photos");

    tile->setTitle("");
    tile->layoutSubcontrols();
    EXPECT_EQ(tile->header()->frame(), pf::Rect());
    EXPECT_EQ(tile->imageControl()->frame(), pf::Rect());
}
