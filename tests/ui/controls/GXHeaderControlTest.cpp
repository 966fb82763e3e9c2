/*
 * Checks the header control, the tile that puts a header over an image, and the text footer with
 * its scroll button. The header tests build a control through a helper, call layoutSubcontrols
 * themselves and compare frames, covering how title, subtitle and icon compete for the room. The
 * footer tests cover the division into columns and the button, which takes a grid page back to its
 * first item or plays a different sound when there is no such page. Selections travel from the
 * button through a handler that does not own the footer.
 */
#include "ui/controls/GXHeaderControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXImageWithHeaderControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTextFooterControl.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXGridView.h"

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

// Sets title and frame but does not lay out, so a test can add an icon or subtitle first and then
// call layoutSubcontrols.
pf::Ref<GXHeaderControl> header(double w, double h, const std::string& title, float points = 30) {
    auto control = pf::make<GXHeaderControl>();
    pf::Value attributes = GXTextAttributesForFontStyle(points, 0, nullptr, 0, 3);
    control->setTitleWithAttributes(&title, &attributes);
    control->setFrame({0, 0, w, h});
    return control;
}

// Reads the attributes of the first character, so the string must not be empty; the titles tested
// here use one size throughout.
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
    // The title is measured again after the second layout, as its expected place at the top
    // depends on its current height. The subtitle stands on the bottom edge.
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
    // The 40-point icon is centred in the height of 60, which gives y 10. The title then starts at
    // 10 + 40 + 10 = 60 and keeps 300 - 60 = 240 points.
    EXPECT_EQ(left->iconFrame(), pf::Rect(10, 10, 40, 40));
    EXPECT_EQ(left->titleControl()->frame().origin.x, 60);
    EXPECT_EQ(left->titleControl()->frame().size.width, 240);

    // Right edge with titleHidesIcon: a title that reaches the icon drops it.
    auto right = header(300, 60, kLong);
    right->setIconPositionEdgeSpace(picture(40, 40), GXHeaderIconAtRightEdge, 10);
    right->setTitleHidesIcon(true);
    right->layoutSubcontrols();
    // A dropped icon reports an empty frame, and the title may then use the width up to the
    // header's edge.
    EXPECT_EQ(right->iconFrame(), pf::Rect());
    EXPECT_LE(right->titleControl()->frame().maxX(), 300);

    // A short title leaves it where it is.
    auto shortTitle = header(300, 60, "Go");
    shortTitle->setIconPositionEdgeSpace(picture(40, 40), GXHeaderIconAtRightEdge, 10);
    shortTitle->setTitleHidesIcon(true);
    shortTitle->layoutSubcontrols();
    // From the right edge: 300 - 10 - 40 = 250.
    EXPECT_EQ(shortTitle->iconFrame(), pf::Rect(250, 10, 40, 40));
}

TEST_F(GXHeaderScreen, AnIconIsNeverStretchedBeyondItsPixels) {
    ui();
    struct Case {
        int side;
        pf::Rect expected;
    };
    // With an empty title the icon is centred alone. At 20 pixels it keeps its size, at ((300 -
    // 20) / 2, (100 - 20) / 2). At 200 pixels it is reduced to the header's height of 100 and
    // starts at x 100.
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
    // A title that already fitted would make the checks below meaningless, so the test stops here
    // if the font makes it narrow enough.
    ASSERT_GT(typographicBounds(*control->originalTitle()).width, 300) << "the title must be too wide";
    control->layoutSubcontrols();
    const pf::AttributedString* shown = control->titleControl()->attributedString();
    double size = pointSize(*shown);
    EXPECT_LT(size, 39);
    // The shrunk size stays between 23 and the original 39 and is a whole number, not the exact
    // size that would fill the width.
    EXPECT_GE(size, 23);
    EXPECT_EQ(size, std::round(size));
    EXPECT_LE(typographicBounds(*shown).width, 300 + 8);  // the shrink's slack at 720 lines
    // Shrinking works on a copy of the text: the original keeps 39 points, from which a later
    // layout can start again.
    EXPECT_EQ(pointSize(*control->originalTitle()), 39);
    EXPECT_LE(control->sizeThatFits({300, 80}).width, 300 + 8);

    control->setIconPositionEdgeSpace(picture(20, 20), GXHeaderIconBeforeTitle, 0);
    control->layoutSubcontrols();
    // Once an icon is set the title is shown at its full 39 points again, even though it is too
    // wide.
    EXPECT_EQ(pointSize(*control->titleControl()->attributedString()), 39);
}

TEST_F(GXHeaderScreen, AnImageWithHeaderStandsInFixedProportions) {
    ui();
    auto tile = GXImageWithHeaderControl::controlWithTitleAndImage("Photos", picture(10, 10));
    EXPECT_TRUE(tile->acceptsFocus());
    tile->setFrame({0, 0, 400, 300});
    tile->layoutSubcontrols();
    // In this 400 by 300 tile the header takes 90% of the width and 10% of the height, and the
    // image 85% and 71%.
    EXPECT_EQ(tile->header()->frame(), pf::Rect(20, 255, 360, 30));
    EXPECT_EQ(tile->imageControl()->frame(), pf::Rect(30, 27, 340, 213));
    EXPECT_EQ(tile->accessibilityLabel(), "Photos");

    tile->setTitle("");
    tile->layoutSubcontrols();
    EXPECT_EQ(tile->header()->frame(), pf::Rect());
    // Without a title the image loses its frame too, not just the header.
    EXPECT_EQ(tile->imageControl()->frame(), pf::Rect());
}

namespace {

// Twelve focusable items in three columns make four rows, so item 5 is the last one of the second
// row and focus has somewhere to return from.
class Tiles final : public pf::Object, public GXGridViewDataSource {
public:
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return 12; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 3; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t) override {
        auto control = GXControl::control();
        control->setAcceptsFocus(true);
        return control;
    }
};

pf::Ref<GXTextControl> column(const std::string& text) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, GXTextAttributesForFontStyle(18, 0, nullptr, 0, 1));
    return control;
}

}  // namespace

TEST_F(GXHeaderScreen, AFooterSharesItsWidthAmongUpToThreeColumns) {
    useSize(1920, 1080);
    ui();
    auto footer = pf::make<GXTextFooterControl>();
    // Shares are 200, 400 and 200 with 50-point spaces before, between and after them: 50 + 200 +
    // 50 + 400 + 50 + 200 + 50 = 1000.
    footer->setColumns({column("Cast"), column("Directed by someone"), column("2026")});
    footer->setFrame({0, 0, 1000, 400});
    footer->layoutSubcontrols();
    std::vector<double> xs, widths;
    for (const auto& c : footer->columns()) {
        xs.push_back(c->frame().origin.x);
        widths.push_back(c->frame().size.width);
        EXPECT_EQ(c->frame().maxY(), 400 - 30) << "columns hang from the top";
    }
    EXPECT_EQ(xs, (std::vector<double>{50, 300, 750}));
    EXPECT_EQ(widths, (std::vector<double>{200, 400, 200}));
    EXPECT_EQ(footer->scrollButton()->frame().origin, pf::Point(50, 54));
    EXPECT_EQ(footer->scrollButton()->title(), "ScrollToTopButtonTitle");

    footer->setColumns({column("a"), column("b"), column("c"), column("d")});
    footer->layoutSubcontrols();
    // Four columns are one too many: all of them get zero width, rather than the first three being
    // shown.
    for (const auto& c : footer->columns()) EXPECT_EQ(c->frame().size.width, 0);
    EXPECT_EQ(footer->sizeThatFits({1000, 400}).width, 1000);
}

TEST_F(GXHeaderScreen, TheFooterButtonTakesAGridPageBackToItsTop) {
    ui();
    auto tiles = pf::make<Tiles>();
    auto grid = pf::make<GXGridView>();
    grid->setDataSource(tiles);
    auto scroll = GXScrollControl::scrollControl();
    scroll->setFrame({0, 0, 1280, 720});
    scroll->setContent(grid);
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->addSubview(scroll);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    grid->focusControlAtIndex(5);
    ui().settle();
    // Focus must have left the first item, or its return below would prove nothing.
    ASSERT_NE(grid->focusedControl(), grid->visibleControlAtIndex(0));
    // The grid lays out its own cells; the footer stands among them at the foot of the page.
    auto footer = pf::make<GXTextFooterControl>();
    grid->addSubview(footer);
    // Moving the focus may already have played sounds; the records are cleared so that the list
    // holds what the button caused.
    ui().clearRecords();
    // The footer finds its page through the views it stands in, which is why it was added to the
    // grid before this call.
    EXPECT_TRUE(footer->handleSelectionForControl(*footer->scrollButton()));
    ui().settle();
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{3}));
    EXPECT_EQ(grid->focusedControl(), grid->visibleControlAtIndex(0));

    // Anywhere else the button only says it cannot; its own handler reaches the footer.
    auto loose = pf::make<GXTextFooterControl>();
    view->addSubview(loose);
    ui().clearRecords();
    pf::IRef<GXSelectionHandler> handler = loose->scrollButton()->selectionHandler();
    ASSERT_TRUE(handler);
    // The selection still counts as handled when there is no grid to scroll; what differs is the
    // sound, 18 instead of 3.
    EXPECT_TRUE(handler->handleSelectionForControl(*loose->scrollButton()));
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{18}));

    // The button does not keep its footer alive.
    loose->removeFromSuperview();
    pf::Weak<GXTextFooterControl> gone(loose);
    loose = nullptr;
    EXPECT_FALSE(gone.strongRef());
    // The handler outlives the footer because the test holds it. With its footer gone it reports
    // the selection as not handled.
    EXPECT_FALSE(handler->handleSelectionForControl(*pf::make<KRXImageHeaderViewButton>()));
}
