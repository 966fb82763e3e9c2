/*
 * Builds grid, paged grid and shelf controllers from small markup strings and checks what they
 * answer to their views. A test wraps a collection in a template, parses it into the fixture's
 * document, finds an element by tag and position, and has control() or controllerFor() make the
 * controller, which is then cast to the expected class. The delegate methods are mostly called
 * directly, with the controller's own view as argument. controllerFor() also replaces the shared
 * document, so an element looked up afterwards belongs to the newest markup. Only the page turn
 * test puts a view on screen and waits for it to settle.
 */
#include "channels/markupapps/KRXAppControlConfigurationFactory.h"
#include "channels/markupapps/KRXCollectionViewControllers.h"
#include "channels/markupapps/KRXGridConfiguration.h"
#include "channels/markupapps/KRXLockupConfiguration.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "ui/controls/GXPagedView.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtest::findElement;
using vtest::markupDocument;

// Numbering restarts at 0 on each call, so lockups(2, "a") gives a0 and a1. Collections with
// several sections need different prefixes, or their IDs collide. A count of 0 gives an empty
// string.
std::string lockups(int count, const std::string& prefix = "i") {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "<lockup id=\"" + prefix + std::to_string(i) + "\"><title>T" + std::to_string(i) + "</title></lockup>";
    return text;
}

// The surrounding template matters: in a stack the lockups are posters, in a gallery they are
// tiles, and the layout tests below depend on that difference.
std::string stackWith(const std::string& collection) {
    return "<stackTemplate><collectionList>" + collection + "</collectionList></stackTemplate>";
}

class KRXAppCollectionTest : public vtest::KRXAppTemplateTest {};

// The gap is what the row has left after all columns, divided by the spaces between them, and it
// comes back normalized, so the test converts it to points on a fixed screen. An item width of 0
// gives no answer at all, which is different from a gap of 0.
TEST(KRXCollectionHorizontalGapTest, ColumnsFillTheRow) {
    vtest::ScreenSizeScope screen(1920, 1080);
    struct Case {
        double rowWidth, itemWidth;
        int64_t columns;
        std::optional<double> gap;  // points
    } cases[] = {
        {1500, 300, 4, 100},   // (1500 - 1200) / 3
        {1500, 300, 1, 0},     // one column: nothing between items
        {1000, 300, 4, 0},     // wider than the row: no negative gap
        {1500, 0, 4, std::nullopt},
        {0, 280, 5, 0},        // no grid configuration: a row width of 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rowWidth << " " << c.itemWidth << " x" << c.columns);
        auto gap = KRXCollectionHorizontalGap(c.rowWidth, c.itemWidth, c.columns);
        // Both sides must agree on having a value before either is dereferenced; this check is
        // what makes reading c.gap below valid.
        ASSERT_EQ(gap.has_value(), c.gap.has_value());
        if (gap) {
            EXPECT_NEAR(KRXNormToWidth(*gap), *c.gap, 1e-3);
        }
    }
}

// The position passed to findElement counts elements with the same tag, so grid 1 is the paged
// one. Handing an existing controller back in returns that same object while its class still suits
// the element; otherwise a new one of the right class takes its place.
TEST_F(KRXAppCollectionTest, FactoryChoosesTheControllerByElementAndReusesIt) {
    document = markupDocument(stackWith("<grid>" + lockups(2) + "</grid><grid isPaged=\"true\">" + lockups(2) +
                                        "</grid><shelf>" + lockups(2) + "</shelf>"));
    auto grid = control(findElement(document, "grid"));
    auto paged = control(findElement(document, "grid", 1));
    auto shelf = control(findElement(document, "shelf"));
    EXPECT_TRUE(pf::dynamicCast<KRXGridViewController>(grid));
    EXPECT_TRUE(pf::dynamicCast<KRXPagedGridViewController>(paged));
    EXPECT_TRUE(pf::dynamicCast<KRXShelfViewController>(shelf));
    EXPECT_EQ(control(findElement(document, "grid"), grid, true), grid);
    EXPECT_EQ(control(findElement(document, "shelf"), shelf, true), shelf);
    // A grid that became paged gets the paged controller.
    auto replaced = control(findElement(document, "grid", 1), grid, true);
    EXPECT_TRUE(pf::dynamicCast<KRXPagedGridViewController>(replaced));
}

// A missing column count and a count of 0 both fall back to the placeholder's number of columns;
// only a positive count overrides it. Items are numbered from 0 in document order, and an unknown
// ID gives GXNotFound instead of an index.
TEST_F(KRXAppCollectionTest, GridColumnsItemsAndIDs) {
    struct Case {
        std::string attributes;
        int64_t columns;
    } cases[] = {{"", 6}, {" columnCount=\"0\"", 6}, {" columnCount=\"3\"", 3}};  // no picture: "pl2", 6 columns
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto grid = controllerFor<KRXGridViewController>(stackWith("<grid" + c.attributes + ">" + lockups(4) + "</grid>"),
                                                         "grid");
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->columnCount(), c.columns);
        EXPECT_EQ(grid->numberOfColumnsInGrid(*grid->gridView()), c.columns);
        EXPECT_EQ(grid->numberOfItemsInGrid(*grid->gridView()), 4);
        EXPECT_EQ(grid->gridItemIDAtIndex(*grid->gridView(), 2), "i2");
        EXPECT_EQ(grid->gridIndexForItemID(*grid->gridView(), "i3"), 3);
        EXPECT_EQ(grid->gridIndexForItemID(*grid->gridView(), "nobody"), GXNotFound);
    }
}

// Making the grid creates no lockup controls. Asking twice for index 1 yields two different
// objects and raises the factory's count to 2, so the controller holds no cache of items and a
// caller that needs the same item again has to keep it.
TEST_F(KRXAppCollectionTest, ItemControlsAreMadeOnlyWhenAskedAndNeverKept) {
    auto grid = controllerFor<KRXGridViewController>(stackWith("<grid>" + lockups(3) + "</grid>"), "grid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(factory.asked["lockup"], 0);
    auto first = grid->gridItemAtIndex(*grid->gridView(), 1);
    auto second = grid->gridItemAtIndex(*grid->gridView(), 1);
    // There are two levels to test here: whether the controller answered, and whether the answer
    // holds an item.
    ASSERT_TRUE(first && *first && second && *second);
    EXPECT_NE(first->get(), second->get());
    EXPECT_EQ(factory.asked["lockup"], 2);
    EXPECT_EQ(factory.forced["lockup"], 0);
    EXPECT_EQ((*first)->object().objectValueAs<LKViewElement>(), findElement(document, "lockup", 1));
}

// In both layouts the item height and the vertical gap add up to the lockup's bounding box. Tiles
// give the picture to the item and the rest to the gap, while posters put everything in the item.
TEST_F(KRXAppCollectionTest, GridLayoutFollowsTheLockupLayout) {
    // A gallery makes tiles, which keep their titles in the gap under the picture.
    document = markupDocument("<galleryTemplate><grid>" + lockups(7) + "</grid></galleryTemplate>");
    auto element = findElement(document, "grid");
    // The configuration is kept with the grid element, so the margin set here reaches the
    // controller made later from that element. It must be changed and computed before control()
    // runs; the assertion then fixes box minus picture at 100 points, the figure behind the gap
    // and bottom margin below.
    auto lockup = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(element);
    ASSERT_TRUE(lockup);
    lockup->setTitleBottomMargin(KRXNormFromHeight(50, kKRXReferenceResolutionScreen));
    lockup->compute();
    ASSERT_NEAR(lockup->boundingBoxHeight() - lockup->imageHeight(), 100, 1e-3);
    auto tile = pf::dynamicCast<KRXGridViewController>(control(element));
    ASSERT_TRUE(tile);
    EXPECT_NEAR(KRXNormToHeight(tile->gridView()->verticalGap()), 100, 1e-2);
    EXPECT_FLOAT_EQ(tile->gridView()->bottomMargin(), 66);  // floor(100 x 720 / 1080)
    EXPECT_NEAR(KRXNormToHeight(tile->gridView()->itemHeight()), lockup->imageHeight(), 1e-2);
    EXPECT_EQ(tile->gridView()->navigationBehavior(), 1);
    EXPECT_NEAR(tile->gridView()->leftMargin(), 0.067, 1e-6);

    // A stack's grid shows posters: whole bounding boxes without a gap; posters have no tile
    // width, so the grid keeps its own horizontal gap.
    auto poster = controllerFor<KRXGridViewController>(stackWith("<grid>" + lockups(2) + "</grid>"), "grid");
    ASSERT_TRUE(poster);
    // The document is now the stack made by controllerFor(), so this finds the poster grid and not
    // the gallery's.
    auto posterLockup =
        KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(findElement(document, "grid"));
    EXPECT_NEAR(KRXNormToHeight(poster->gridView()->itemHeight()), posterLockup->boundingBoxHeight(), 1e-2);
    EXPECT_EQ(poster->gridView()->verticalGap(), 0);
    EXPECT_EQ(poster->gridView()->bottomMargin(), 0);
    // A newly made view supplies the expected value, so the check still holds if the view's
    // default gap changes.
    EXPECT_EQ(poster->gridView()->horizontalGap(), pf::make<GXGridView>()->horizontalGap());
}

// One lockup is enough, because the gap depends on the column count of the placeholder and not on
// how many items exist. The width is cut to whole points first: 216 x 1.3 is 280.8, and five tiles
// of 280 take 1400.
TEST_F(KRXAppCollectionTest, GalleryTilesSpreadOverTheRow) {
    // "pl3" tiles are floor(216 x 1.3) = 280 wide, five to a row of 1664: (1664 - 1400) / 4.
    auto grid = controllerFor<KRXGridViewController>(
        "<galleryTemplate><grid>"
        "<lockup><img src=\"https://127.0.0.1/a.png\" placeholder=\"resource://pl3\"/><title>A</title></lockup>"
        "</grid></galleryTemplate>",
        "grid");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->columnCount(), 5);
    EXPECT_NEAR(KRXNormToWidth(grid->gridView()->horizontalGap()), 66, 1e-2);
}

// The element's own text wins over its header's, and with neither the label is an empty string.
// All three controller classes must follow the same order, so each case builds one of each with
// identical attributes.
TEST_F(KRXAppCollectionTest, AccessibilityLabelIsTheElementsOrItsHeaders) {
    struct Case {
        std::string gridAttributes;
        std::string header;
        std::string label;
    } cases[] = {
        {" accessibilityText=\"Own\"", "<header accessibilityText=\"Films\"><title>F</title></header>", "Own"},
        {"", "<header accessibilityText=\"Films\"><title>F</title></header>", "Films"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        document = markupDocument(stackWith("<grid" + c.gridAttributes + ">" + c.header + lockups(1) + "</grid><shelf" +
                                            c.gridAttributes + ">" + c.header + lockups(1) + "</shelf><grid isPaged=\"true\"" +
                                            c.gridAttributes + ">" + c.header + lockups(1) + "</grid>"));
        auto grid = pf::dynamicCast<KRXGridViewController>(control(findElement(document, "grid")));
        auto shelf = pf::dynamicCast<KRXShelfViewController>(control(findElement(document, "shelf")));
        auto paged = pf::dynamicCast<KRXPagedGridViewController>(control(findElement(document, "grid", 1)));
        ASSERT_TRUE(grid && shelf && paged);
        EXPECT_EQ(grid->view()->accessibilityLabel(), c.label);
        EXPECT_EQ(shelf->view()->accessibilityLabel(), c.label);
        EXPECT_EQ(paged->view()->accessibilityLabel(), c.label);
    }
}

// The three sections hold a0 a1 x, then b0, then x c0. The view's column count is the total over
// the sections, 3 + 1 + 2 = 6, while the per-section answers stay 3 and 2.
TEST_F(KRXAppCollectionTest, ShelfAnswersAndBounds) {
    document = markupDocument(stackWith(
        "<shelf centered=\"true\"><section>" + lockups(2, "a") + "<lockup id=\"x\"><title>X</title></lockup></section>"
        "<section>" + lockups(1, "b") + "</section><section><lockup id=\"x\"><title>X2</title></lockup>" +
        lockups(1, "c") + "</section></shelf>"));
    auto element = findElement(document, "shelf");
    auto shelf = pf::dynamicCast<KRXShelfViewController>(control(element));
    ASSERT_TRUE(shelf);
    GXMediaShelfView& view = *shelf->shelfView();
    EXPECT_EQ(shelf->numberOfSectionsInMediaShelf(view), 3);
    EXPECT_EQ(shelf->mediaShelfNumberOfColumnsInSection(view, 0), 3);
    EXPECT_EQ(shelf->mediaShelfNumberOfColumnsInSection(view, 2), 2);
    EXPECT_EQ(view.columnCount(), 6);
    EXPECT_TRUE(view.centered());
    auto header = shelf->mediaShelfSectionHeaderForSection(view, 0);
    auto title = shelf->mediaShelfTitleForSectionAtIndex(view, 1);
    // An answer that holds nothing differs from no answer: the optional must have a value, and the
    // reference inside it must be null.
    ASSERT_TRUE(header.has_value() && title.has_value());  // answered: none
    EXPECT_FALSE(*header);
    EXPECT_FALSE(*title);
    // Index paths are made from section first and row second, so (1, 0) is the first item of the
    // second section.
    EXPECT_EQ(shelf->mediaShelfItemIDForIndexPath(view, *pf::IndexPath::make(1, 0)), "b0");
    // The ID x occurs twice, at section 0 row 2 and at section 2 row 0. The later one is returned,
    // so a search that stops at the first match would fail here.
    auto found = shelf->mediaShelfIndexPathForItemID(view, "x");
    ASSERT_TRUE(found && *found);
    EXPECT_EQ((*found)->section(), 2);
    EXPECT_EQ((*found)->row(), 0);
    auto none = shelf->mediaShelfIndexPathForItemID(view, "nobody");
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(*none);
    auto item = shelf->mediaShelfItemAtIndexPath(view, *pf::IndexPath::make(2, 1));
    ASSERT_TRUE(item && *item);
    EXPECT_EQ((*item)->object().objectValueAs<LKViewElement>()->elementID(), "c0");
    auto lockup = KRXAppControlConfigurationFactory::sharedInstance()->lockupConfigurationForViewElement(element);
    EXPECT_NEAR(view.bounds().size.height, lockup->boundingBoxHeight(), 1e-3);
}

// Two rows of three columns make pages of 6, so 11 items fill one page and leave 5 for the second.
TEST_F(KRXAppCollectionTest, PagedGridPages) {
    auto paged = controllerFor<KRXPagedGridViewController>(
        stackWith("<grid isPaged=\"true\" rowCount=\"2\" columnCount=\"3\">" + lockups(11) + "</grid>"), "grid");
    ASSERT_TRUE(paged);
    GXPagedView& view = *paged->pagedView();
    EXPECT_EQ(paged->pageCountForPagedView(view), 2u);
    struct Case {
        uint32_t page;
        int32_t items;
        const char* firstID;
    } cases[] = {{0, 6, "i0"}, {1, 5, "i6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        auto grid = pf::dynamicCast<GXGridView>(paged->pagedViewItemForPage(view, c.page));
        ASSERT_TRUE(grid);
        // Each page's grid carries the index of its first item, 0 or 6 here. Item indexes inside a
        // page start again at 0, so index 0 on page 1 stands for item 6.
        EXPECT_EQ(grid->object().intValue(), int64_t(c.page) * 6);
        EXPECT_EQ(paged->numberOfItemsInGrid(*grid), c.items);
        EXPECT_EQ(paged->numberOfColumnsInGrid(*grid), 3);
        EXPECT_TRUE(grid->inhibitsScrollFocusForChildren());
        auto item = paged->gridItemAtIndex(*grid, 0);
        ASSERT_TRUE(item && *item);
        EXPECT_EQ((*item)->object().objectValueAs<LKViewElement>()->elementID(), c.firstID);
    }
    // Page 2 is the first one past the end and page 7 lies well beyond it; both give null.
    EXPECT_FALSE(paged->pagedViewItemForPage(view, 2));
    EXPECT_FALSE(paged->pagedViewItemForPage(view, 7));
    // More items than one page holds: the page area is as high as its rows.
    EXPECT_GT(view.preferredContentHeight(), 0);

    auto empty = controllerFor<KRXPagedGridViewController>(stackWith("<grid isPaged=\"true\"></grid>"), "grid");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->pageCountForPagedView(*empty->pagedView()), 0u);
    EXPECT_EQ(empty->rowCount(), 2u);  // the default
}

// With three columns, index 4 is row 1, column 1. Going forward lands in the first column of the
// same row, index 3, and going back lands in the last column, so row 0 gives index 2. When 8 items
// leave only two on the last page, row 1 does not exist there and the selection goes to index 0.
TEST_F(KRXAppCollectionTest, PageTurnsKeepTheSelectedRow) {
    struct Case {
        const char* name;
        int items;
        bool forward;
        int32_t selected;  // on the page being left
        int32_t landed;
    } cases[] = {
        {"right into a page with one full row, from row 1", 11, true, 4, 3},
        {"right into a last page of two items", 8, true, 5, 0},
        {"left from row 0", 11, false, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto paged = controllerFor<KRXPagedGridViewController>(
            stackWith("<grid isPaged=\"true\" rowCount=\"2\" columnCount=\"3\">" + lockups(c.items) + "</grid>"), "grid");
        ASSERT_TRUE(paged);
        auto view = paged->pagedView();
        show(view);
        // The backward case has to stand on the second page first, because there is nothing before
        // the page the view opens on.
        if (!c.forward) {
            ASSERT_TRUE(view->nextPage());
            ui().settle();
        }
        auto* leaving = dynamic_cast<GXGridView*>(view->currentContent());
        ASSERT_TRUE(leaving);
        leaving->setSelection(c.selected);
        ui().settle();
        // If the selection had not taken hold, the landing index would say nothing about the row
        // that was left.
        ASSERT_EQ(leaving->selectedIndex(), c.selected);
        ASSERT_TRUE(c.forward ? view->nextPage() : view->prevPage());
        ui().settle();
        // The current content is fetched again, since the page turned to has a grid of its own.
        auto* arrived = dynamic_cast<GXGridView*>(view->currentContent());
        ASSERT_TRUE(arrived);
        EXPECT_EQ(arrived->selectedIndex(), c.landed);
        // Clears the controllers this case put on the stack, so the next one starts with its own
        // view.
        ui().stack()._removeAllControllersForTesting();
    }
}

}  // namespace
