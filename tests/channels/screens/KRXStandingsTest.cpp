// The standings strip at 1280 x 720 from a page dictionary: its boxes, their column widths and
// cells (texts, pictures by alignment, bad cells logged and left empty), and the box's layout with
// and without a background picture.

#include "channels/screens/KRXStandingsController.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "channels/screens/KRXFeedControlFactory.h"

#include <gtest/gtest.h>

namespace {

// Five columns that differ in type, alignment and in how the width is written: a number, a string,
// or none at all. The second row has a single cell, and that is a number in a text column.
pf::Value table() {
    return pf::Value::dictionary({
        {"title", "North"},
        {"column-definitions",
         pf::Value::array({
             pf::Value::dictionary({{"title", "Team"}, {"type", "label"}, {"width", 25}}),
             pf::Value::dictionary({{"type", "image-url"}, {"alignment", "right"}, {"width", "20"}}),
             pf::Value::dictionary({{"type", "image-url"}, {"alignment", "center"}, {"width", 20}}),
             pf::Value::dictionary({{"type", "image-url"}, {"width", 20}}),
             pf::Value::dictionary({{"type", "chart"}}),
         })},
        {"rows", pf::Value::array({pf::Value::array({pf::Value("Gulls"), pf::Value("http://127.0.0.1/a.png"),
                                                     pf::Value("http://127.0.0.1/b.png"),
                                                     pf::Value("http://127.0.0.1/c.png"), pf::Value("x")}),
                                   pf::Value::array({pf::Value(int64_t(4))})})},
    });
}

class KRXStandingsTest : public FeedMakerTest {
protected:
    pf::Ref<KRXStandingsController> page(pf::Value items) {
        return KRXStandingsController::initWithDictionary(
            pf::Value::dictionary({{"type", "standings"}, {"title", "League"}, {"items", std::move(items)}}));
    }
    // Matches the text anywhere in a line, not just at its start.
    bool logged(const std::string& start) const {
        for (const auto& line : feedLines())
            if (line.find(start) != std::string::npos) return true;
        return false;
    }
};

TEST_F(KRXStandingsTest, APageWithoutItemsShowsAnEmptyStrip) {
    // A missing list and an empty one must behave alike: the strip still exists and is the
    // screen's view, with no pages in it.
    for (const pf::Value& items : {pf::Value(), pf::Value::array()}) {
        auto controller = page(items);
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->numberOfPagesInPageStripView(*controller->pageStripView()), 0);
        EXPECT_EQ(controller->view(), controller->pageStripView());
    }
}

TEST_F(KRXStandingsTest, CellsFollowTheirColumnsAndBadCellsAreLeftEmpty) {
    auto controller = page(pf::Value::array({table()}));
    auto* strip = controller->pageStripView();
    ASSERT_EQ(controller->numberOfPagesInPageStripView(*strip), 1);
    // The offset from page to page is larger than the 557 wide box, which leaves 633 - 557 = 76
    // between neighbours.
    EXPECT_EQ(controller->xPagePositionOffsetForPageStripView(*strip), 633);
    auto box = pf::dynamicCast<KRXStandingsBoxView>(controller->pageStripViewPageAtIndex(*strip, 0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), "North");
    EXPECT_EQ(box->frame(), (pf::Rect{0, 0, 557, 515}));
    GXTableView& t = *box->tableView();
    EXPECT_EQ(controller->numberOfRowsInTableView(t), 2);
    EXPECT_EQ(controller->numberOfColumnsInTableView(t), 5);
    EXPECT_EQ(controller->numberOfHeaderColumnsInTableView(t), 5);

    struct Width {
        int32_t column;
        // Widths are percentages of the 557 wide box with the fraction cut off: 25 gives 139.25,
        // so 139, and 20 gives 111.4, so 111. Column 1 writes its 20 as a string and still counts.
        // Column 4 names no width and gets 0.
        float width;
    } widths[] = {{0, 139}, {1, 111}, {4, 0}};
    for (const Width& w : widths) EXPECT_EQ(controller->tableViewWidthForColumn(t, w.column), w.width) << w.column;
    EXPECT_EQ(controller->tableViewHeightForRow(t, 0), 57);
    EXPECT_EQ(controller->headerHeightForTableView(t), 32);

    auto header = controller->tableViewHeaderForColumn(t, 0);
    // Two checks in one: that there is a header entry at all, and that the control inside it is
    // not null.
    ASSERT_TRUE(header && *header);
    EXPECT_EQ(pf::dynamicCast<GXTextControl>(*header)->text(), "Team");
    EXPECT_FALSE(controller->tableViewHeaderForColumn(t, 1)) << "no title, no header cell";

    auto text = pf::dynamicCast<GXTextControl>(controller->tableViewItemForRowInColumn(t, 0, 0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Gulls");
    EXPECT_EQ(text->frame().size.width, 139);

    // Pictures: at the right end, unwrapped when centred, at the left end without an alignment.
    auto right = controller->tableViewItemForRowInColumn(t, 0, 1);
    // A picture aligned to one side comes inside a plain control, so the cell itself must not be
    // the image; the image is its one subview.
    ASSERT_TRUE(right && !pf::dynamicCast<GXAsyncImageControl>(right));
    ASSERT_EQ(right->subviews().size(), 1u);
    const pf::Rect r = right->subviews()[0]->frame();
    // The column is 111 wide, so a right edge at 111 touches its end.
    EXPECT_EQ(r.maxX(), 111) << "flush with the column's right end";
    // A centred picture needs no wrapper, and the cell is the image control itself.
    EXPECT_TRUE(pf::dynamicCast<GXAsyncImageControl>(controller->tableViewItemForRowInColumn(t, 0, 2)));
    auto left = controller->tableViewItemForRowInColumn(t, 0, 3);
    ASSERT_TRUE(left && !left->subviews().empty());
    EXPECT_EQ(left->subviews()[0]->frame().origin.x, 0);

    // An unknown column type keeps its place in the table, as the count of 5 above shows, but its
    // cells are null and the log says why.
    EXPECT_FALSE(controller->tableViewItemForRowInColumn(t, 0, 4));
    EXPECT_TRUE(logged("Invalid cell data for column type chart: ")) << "an unknown type";
    EXPECT_FALSE(controller->tableViewItemForRowInColumn(t, 1, 0)) << "a number in a text column";
    // Row 1 ends after its first cell, so column 2 lies past its end and must give null rather
    // than read on.
    EXPECT_FALSE(controller->tableViewItemForRowInColumn(t, 1, 2)) << "a short row";
}

TEST_F(KRXStandingsTest, TheBoxHangsItsTableUnderTheTopAndReflectsOnlyOverABackground) {
    auto box = pf::make<KRXStandingsBoxView>();
    box->setTitle("North");
    box->setFrame({0, 0, 557, 515});
    box->layoutSubcontrols();
    // The y axis points up, so 465 is 515 - 50: the title's lower edge lies 50 under the top of
    // the box.
    EXPECT_EQ(box->titleControl()->frame().origin.y, 465);
    // The title's middle is compared with that of the box, 557 / 2 = 278.5; the tolerance of 1
    // allows for whole-pixel placing.
    EXPECT_NEAR(box->titleControl()->frame().origin.x + box->titleControl()->frame().size.width / 2, 278.5, 1);
    EXPECT_EQ(box->tableView()->frame().maxY(), 515 - 80);
    EXPECT_FALSE(box->reflectionControl()->superview());

    // What the picture shows doesn't matter. A 4 x 4 bitmap is enough to give the box a
    // background.
    auto context = pf::GraphicsContext::bitmapContext(4, 4, true);
    context->setFillColor(PFColor::colorWithRGBA(0, 0, 1, 1).get());
    context->fillRect({0, 0, 4, 4});
    box->setBackgroundImage(KRXImage::imageWithCGImageRefPreserveAlpha(context->makeImage(), false));
    // The reflection joins the box as soon as the picture is set, before any layout; the layout
    // that follows gives it its size and place.
    EXPECT_EQ(box->reflectionControl()->superview(), box.get());
    box->layoutSubcontrols();
    // The reflection is mirrored by its transform: its place is read from its bounds and centre.
    EXPECT_EQ(box->reflectionControl()->bounds().size, (pf::Size{557, 100}));
    // With a height of 100 around -52, the reflection spans -102 to -2, which leaves the gap of 2
    // below the box's edge at 0.
    EXPECT_EQ(box->reflectionControl()->center(), (pf::Point{278.5, -52})) << "100 high, 2 under the box";
    // Taking the picture away removes the reflection at once, again without a layout.
    box->setBackgroundImage(nullptr);
    EXPECT_FALSE(box->reflectionControl()->superview());
}

TEST_F(KRXStandingsTest, ATableLongerThanAThousandRowsIsCut) {
    pf::Value item = table();
    pf::Value rows = pf::Value::array();
    // One row more than the limit, the smallest table that has to be cut.
    for (int i = 0; i < 1001; ++i) rows.append(pf::Value::array({pf::Value("Team")}));
    // Builds a new item with the column definitions of table() but the long row list in place of
    // its two rows.
    item = pf::Value::dictionary({{"title", "Long"}, {"column-definitions", item["column-definitions"]}, {"rows", rows}});
    auto controller = page(pf::Value::array({item}));
    auto box = pf::dynamicCast<KRXStandingsBoxView>(controller->pageStripViewPageAtIndex(*controller->pageStripView(), 0));
    ASSERT_TRUE(box);
    EXPECT_EQ(controller->numberOfRowsInTableView(*box->tableView()), 1000);
    // The cut must not be silent: the log gives the count before and after.
    EXPECT_TRUE(logged("Standings rows cut from 1001 to 1000"));
}

TEST_F(KRXStandingsTest, TheFactoryMakesTheStripFromAStandingsPage) {
    // The same kind of table written as page XML. The columns here name no type; the cells show by
    // their own element, label or image, what they hold. The second column has no title, and the
    // second row stops after its label.
    auto page = element(
        "<standings id=\"s\"><header><simpleHeader><title>League</title></simpleHeader></header><items>"
        "<standingsItem id=\"n\"><title>North</title><table><columnDefinitions>"
        "<columnDefinition width=\"50\"><title>Team</title></columnDefinition>"
        "<columnDefinition width=\"25\" alignment=\"right\"/></columnDefinitions>"
        "<rows><row><label>Gulls</label><image src=\"http://127.0.0.1/g.png\"/></row><row><label>Hawks</label></row></rows>"
        "</table></standingsItem></items></standings>");
    ASSERT_TRUE(page);
    // The factory returns a general control, so the cast also checks that a standings page got the
    // right controller.
    auto controller = pf::dynamicCast<KRXStandingsController>(KRXFeedControlFactory::controlForFeedElement(*page));
    ASSERT_TRUE(controller);
    auto* strip = controller->pageStripView();
    ASSERT_EQ(controller->numberOfPagesInPageStripView(*strip), 1);
    auto box = pf::dynamicCast<KRXStandingsBoxView>(controller->pageStripViewPageAtIndex(*strip, 0));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->title(), "North");
    EXPECT_FALSE(box->reflectionControl()->superview()) << "no background, no reflection";
    GXTableView& t = *box->tableView();
    EXPECT_EQ(controller->numberOfRowsInTableView(t), 2);
    EXPECT_EQ(controller->numberOfColumnsInTableView(t), 2);
    // Again a share of 557 with the fraction cut off: 50 gives 278.5, so 278. The second column's
    // 25 gives the 139 that its picture must end at below.
    EXPECT_EQ(controller->tableViewWidthForColumn(t, 0), 278);
    auto text = pf::dynamicCast<GXTextControl>(controller->tableViewItemForRowInColumn(t, 0, 0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Gulls");
    auto picture = controller->tableViewItemForRowInColumn(t, 0, 1);
    ASSERT_TRUE(picture && picture->subviews().size() == 1u);
    EXPECT_EQ(picture->subviews()[0]->frame().maxX(), 139) << "right-aligned in its column";
    EXPECT_FALSE(controller->tableViewItemForRowInColumn(t, 1, 1)) << "a short row leaves the cell empty";
    auto header = controller->tableViewHeaderForColumn(t, 0);
    ASSERT_TRUE(header && *header);
    EXPECT_EQ(pf::dynamicCast<GXTextControl>(*header)->text(), "Team");
}

}  // namespace
