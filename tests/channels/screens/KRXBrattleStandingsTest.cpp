// The two-table standings page at 1280 x 720: which standings dictionaries make it, its column
// widths and cell colours, the rows it logs and leaves empty, and its layout around the veil.

#include "channels/screens/KRXBrattleStandingsController.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXStandingsController.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/graphics/PFColor.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

// One table of three rows, of which only the first is complete: the second is a string and the
// third has a single cell. The widths come as a number, as a string and not at all, so each form
// is met. With a header, the dictionary is built again from the same columns and rows, plus a
// label entry and an entry of another type.
pf::Value side(bool withHeader) {
    pf::Value item = pf::Value::dictionary({
        {"column-definitions",
         pf::Value::array({
             pf::Value::dictionary({{"type", "label"}, {"width", 25}}),
             pf::Value::dictionary({{"type", "label"}, {"alignment", "center"}, {"width", "25"}}),
             pf::Value::dictionary({{"type", "label"}, {"alignment", "right"}}),
             pf::Value::dictionary({{"type", "image-url"}, {"width", 10}}),
         })},
        {"rows", pf::Value::array({pf::Value::array({pf::Value("Gulls"), pf::Value("12"), pf::Value("3"),
                                                     pf::Value("http://127.0.0.1/g.png")}),
                                   pf::Value("not a row"), pf::Value::array({pf::Value("Hawks")})})},
    });
    if (withHeader)
        item = pf::Value::dictionary({{"column-definitions", item["column-definitions"]},
                                      {"rows", item["rows"]},
                                      {"header", pf::Value::array({
                                                     pf::Value::dictionary({{"type", "label"}, {"row", "Team"}, {"width", 25}}),
                                                     pf::Value::dictionary({{"type", "image"}, {"row", "W"}}),
                                                 })}});
    return item;
}

pf::Value pageOf(std::vector<pf::Value> items) {
    pf::Value array = pf::Value::array();
    for (auto& item : items) array.append(std::move(item));
    return pf::Value::dictionary({{"type", "standings"}, {"title", "League"}, {"items", array}});
}

// Reads the colour at the first character only. Anything without a text, an attributed string or a
// colour gives -1, which no real alpha equals, so a wrong kind of cell fails the comparison
// instead of crashing it.
double alphaOf(GXControl& cell) {
    auto* text = dynamic_cast<GXTextControl*>(&cell);
    if (!text || !text->attributedString()) return -1;
    auto colour = text->attributedString()->attributesAtIndex(0)[PFForegroundColorKey].objectValueAs<PFColor>();
    return colour ? colour->alpha() : -1;
}

class KRXBrattleStandingsTest : public FeedMakerTest {
protected:
    // A match anywhere in a line counts, not just at its start, because logged lines can begin
    // with a prefix such as the "3 " in front of an unhandled type message.
    bool logged(const std::string& start) const {
        for (const auto& line : feedLines())
            if (line.find(start) != std::string::npos) return true;
        return false;
    }
};

// The choice needs exactly two items and a header in each. One missing header or a third table
// sends the page to the general standings controller, so the page is shown either way.
TEST_F(KRXBrattleStandingsTest, OnlyTwoTablesWithHeaderRowsMakeTheSideBySideScreen) {
    struct Case {
        const char* name;
        pf::Value page;
        bool twoTables;
    } cases[] = {
        {"two with headers", pageOf({side(true), side(true)}), true},
        {"two, one without a header", pageOf({side(true), side(false)}), false},
        {"three with headers", pageOf({side(true), side(true), side(true)}), false},
    };
    for (const Case& c : cases) {
        auto made = F::controlForDictionaryMerchant(c.page, merchant);
        ASSERT_TRUE(made) << c.name;
        // The two casts are checked as opposites, so each page must give exactly one of the two
        // controllers.
        EXPECT_EQ(bool(pf::dynamicCast<KRXBrattleStandingsController>(made)), c.twoTables) << c.name;
        EXPECT_EQ(bool(pf::dynamicCast<KRXStandingsController>(made)), !c.twoTables) << c.name;
    }
    // Called directly, past the factory's own choice, the initializer checks the count itself:
    // three items give null and a log entry.
    EXPECT_FALSE(KRXBrattleStandingsController::initWithDictionary(pageOf({side(true), side(true), side(true)})));
    EXPECT_TRUE(logged("Invalid items count for Standings with data:"));
}

TEST_F(KRXBrattleStandingsTest, CellsTakeTheirColumnsColourAndBadRowsAreLoggedAndLeftEmpty) {
    auto controller = KRXBrattleStandingsController::initWithDictionary(pageOf({side(true), side(true)}));
    ASSERT_TRUE(controller);
    GXTableView& t = *controller->standingsView()->leftTable();
    // The count covers the two bad rows as well. They keep their place in the table, and only
    // asking for their cells shows that they are empty.
    EXPECT_EQ(controller->numberOfRowsInTableView(t), 3);
    EXPECT_EQ(controller->numberOfColumnsInTableView(t), 4);
    EXPECT_EQ(controller->numberOfHeaderColumnsInTableView(t), 2);
    // A width of 25 gives 140 whether the dictionary holds it as a number or as the string "25".
    EXPECT_EQ(controller->tableViewWidthForColumn(t, 0), 140);
    EXPECT_EQ(controller->tableViewWidthForColumn(t, 1), 140);
    EXPECT_EQ(controller->tableViewWidthForColumn(t, 2), 0) << "no width";
    EXPECT_EQ(controller->tableViewWidthForHeaderColumn(t, 0), 140);
    EXPECT_EQ(controller->tableViewHeightForRow(t, 0), 37);
    EXPECT_EQ(controller->headerHeightForTableView(t), 28);

    struct Cell {
        int32_t column;
        // The first column is fully opaque and the other text columns are dimmed to 0.65, the
        // value the header label also has.
        double alpha;
    } cells[] = {{0, 1.0}, {1, 0.65}, {2, 0.65}};
    for (const Cell& c : cells) {
        auto cell = controller->tableViewItemForRowInColumn(t, 0, c.column);
        ASSERT_TRUE(cell) << c.column;
        EXPECT_NEAR(alphaOf(*cell), c.alpha, 1e-6) << c.column;
    }
    auto picture = pf::dynamicCast<GXAsyncImageControl>(controller->tableViewItemForRowInColumn(t, 0, 3));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->frame(), (pf::Rect{0, 0, 31, 31}));

    // Two different failures: row 1 is not an array at all, while row 2 is one but ends before
    // column 3. Both return no cell, and each writes its own message.
    EXPECT_FALSE(controller->tableViewItemForRowInColumn(t, 1, 0));
    EXPECT_TRUE(logged("Expected row at index 1 to be an array but got a "));
    EXPECT_FALSE(controller->tableViewItemForRowInColumn(t, 2, 3));
    EXPECT_TRUE(logged("No data for row 2 column 3."));

    auto header = controller->tableViewHeaderForColumn(t, 0);
    // Two levels are checked, the returned holder and the control in it, because the next lines
    // dereference both. For a header entry of another type the holder itself is empty.
    ASSERT_TRUE(header && *header);
    EXPECT_EQ(pf::dynamicCast<GXTextControl>(*header)->text(), "Team");
    EXPECT_NEAR(alphaOf(**header), 0.65, 1e-6);
    EXPECT_FALSE(controller->tableViewHeaderForColumn(t, 1)) << "a header entry that is no label";
}

TEST_F(KRXBrattleStandingsTest, TheVeilEndsUnderTheHeaderRowWhereTheDividersRun) {
    auto controller = KRXBrattleStandingsController::initWithDictionary(pageOf({side(true), side(true)}));
    ASSERT_TRUE(controller);
    auto* view = controller->standingsView();
    EXPECT_EQ(controller->view(), view);
    EXPECT_EQ(view->title(), "League");
    view->setFrame({0, 0, 1280, 720});
    view->layoutSubcontrols();
    EXPECT_EQ(view->headerControl()->frame(), (pf::Rect{0, 639, 1280, 48}));
    EXPECT_EQ(view->leftTable()->frame().origin, (pf::Point{65, 45}));
    EXPECT_EQ(view->rightTable()->frame().origin, (pf::Point{651, 45}));
    // headerYOrigin is measured inside the table, whose lower edge is at 45 in the view, so 45 is
    // added to get the view's coordinates. The veil then runs from the bottom of the screen up to
    // that height.
    const double veilTop = view->leftTable()->headerYOrigin() + 45;
    EXPECT_EQ(view->dimControl()->frame(), (pf::Rect{0, 0, 1280, veilTop}));
    EXPECT_NEAR(view->leftDivider()->frame().origin.x, 65, 1);
    // The divider is centred on the veil's upper edge, so half its height is added to its y. The
    // tolerance of 1 leaves room for rounding to whole pixels.
    EXPECT_NEAR(view->leftDivider()->frame().origin.y + view->leftDivider()->frame().size.height / 2, veilTop, 1);
    EXPECT_NEAR(view->rightDivider()->frame().origin.x, 651, 1);
}

TEST_F(KRXBrattleStandingsTest, TheScreenReaderWalksBothTablesAndTheHeaderIconIsFramed) {
    auto controller = KRXBrattleStandingsController::initWithDictionary(pageOf({side(true), side(true)}));
    ASSERT_TRUE(controller);
    auto* view = controller->standingsView();
    // The controller is what the reader lands on: it hands over the view's tables, left first.
    for (const pf::Value& tables : {controller->accessibilityNonFocusableElements(), view->accessibilityNonFocusableElements()}) {
        // The count is asserted first, because the entries are indexed right after it. The
        // controller and the view must give the same two tables in the same order.
        ASSERT_EQ(tables.count(), 2u);
        EXPECT_EQ(tables[0].objectValueAs<GXTableView>().get(), view->leftTable());
        EXPECT_EQ(tables[1].objectValueAs<GXTableView>().get(), view->rightTable());
    }
    const uint32_t pixels[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    // The header picture is set after the controller was made, and the icon's place, scale and
    // border are read without another layout pass, so they have to be in force as soon as the
    // setter returns.
    view->setHeaderImage(KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(2, 2, pixels), true));
    GXHeaderControl& header = *view->headerControl();
    EXPECT_EQ(header.iconPosition(), GXHeaderIconAtRightEdge);
    EXPECT_EQ(header.iconScaleFactor(), 1.0f);
    EXPECT_EQ(header.iconControl()->layer()->borderWidth(), 1.0);
}

}  // namespace
