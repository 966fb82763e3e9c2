/*
 * Builds stack and gallery template screens from small markup strings and checks the rows they
 * stack, the row that gets selected and how a screen takes an update. Most tests go through the
 * fixture's factory by way of stack(), and rows() turns the resulting controls into short names
 * that can be compared with a list. Two tests make the controller directly and call
 * updateWithViewElement() on it. Selection and focus are read only after show() has pushed the
 * view and let it settle, since they depend on layout.
 */
#include "channels/markupapps/KRXAppControlConversion.h"
#include "channels/markupapps/KRXCollectionViewControllers.h"
#include "channels/markupapps/KRXStackTemplateController.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/lists/GXGridView.h"

#include <gtest/gtest.h>

namespace {

using vtest::findElement;
using vtest::markupDocument;

// Each collection here has a header of its own, so it yields two rows, the header and then the
// collection.
const char* kCollections =
    "<collectionList><shelf id=\"shelf\"><header><title>Shelf</title></header><lockup><title>A</title></lockup></shelf>"
    "<grid id=\"grid\"><header><title>Grid</title></header><lockup><title>B</title></lockup>"
    "<lockup><title>C</title></lockup></grid></collectionList>";

// The same two kinds without headers yield one row each, which keeps the expected row lists and
// selected indexes short.
const char* kPlainCollections =
    "<collectionList><shelf><lockup><title>A</title></lockup></shelf>"
    "<grid><lockup><title>B</title></lockup></grid></collectionList>";

class KRXAppStackTemplateTest : public vtest::KRXAppTemplateTest {
protected:
    // rfind with position 0 is a starts-with test, so a body opening with "<gallery" is looked up
    // as galleryTemplate and anything else as stackTemplate. The call replaces the fixture's
    // document, and the result is null when the factory made some other kind of controller, so
    // callers assert it first.
    pf::Ref<KRXStackTemplateController> stack(const std::string& body) {
        return controllerFor<KRXStackTemplateController>(body, body.rfind("<gallery", 0) == 0 ? "galleryTemplate"
                                                                                              : "stackTemplate");
    }
    // Each row as "spacer N", "banner" or the element name of what it shows.
    std::vector<std::string> rows(const KRXStackTemplateController& screen) {
        std::vector<std::string> names;
        for (const auto& control : screen.controls()) {
            // The order of these tests matters. The banner is known by identity with
            // headerControl(), not by type, so it is tested before the collection types, and
            // whatever is left over is reported as "header". The spacer's height is cut to a whole
            // number for its name.
            if (auto spacer = pf::dynamicCast<GXSpacerControl>(control)) {
                names.push_back("spacer " + std::to_string(int(spacer->pixels())));
            } else if (control == screen.headerControl()) {
                names.push_back("banner");
            } else if (pf::dynamicCast<KRXShelfViewController>(control)) {
                names.push_back("shelf");
            } else if (pf::dynamicCast<KRXGridViewController>(control)) {
                names.push_back("grid");
            } else {
                names.push_back("header");
            }
        }
        return names;
    }
};

// The cases vary two things, whether the banner is fixed and whether it has a background picture.
// A scrolling banner is a row of the grid, while a fixed one leaves the rows and becomes the
// view's header.
TEST_F(KRXAppStackTemplateTest, RowsFollowTheBanner) {
    const std::string items[] = {"shelf", "grid"};
    struct Case {
        const char* name;
        std::string banner;
        std::vector<std::string> lead;
        // The row expected to be selected after layout, counted over all rows with spacers and
        // banner included. With the lead rows "spacer 44", "banner", "spacer 18" at 0 to 2, the
        // shelf is row 3.
        int32_t firstItem;
        bool fixed;
        double topMargin;  // points
    } cases[] = {
        {"no banner", "", {"spacer 44"}, 1, false, 0},
        {"scrolling banner", "<documentBanner><title>T</title></documentBanner>", {"spacer 44", "banner", "spacer 18"}, 3,
         false, 0},
        {"scrolling banner on its picture",
         "<documentBanner><background><img src=\"https://127.0.0.1:9/b.png\"/></background><title>T</title>"
         "</documentBanner>",
         {"banner", "spacer 18"}, 2, false, 0},
        {"fixed banner", "<documentBanner fixed=\"true\"><title>T</title></documentBanner>", {"spacer 28"}, 1, true, 90},
        {"fixed banner on its picture",
         "<documentBanner fixed=\"true\"><background><img src=\"https://127.0.0.1:9/b.png\"/></background><title>T</title>"
         "</documentBanner>",
         {"spacer 28"}, 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = stack("<stackTemplate>" + c.banner + kPlainCollections + "</stackTemplate>");
        ASSERT_TRUE(screen);
        std::vector<std::string> expected = c.lead;
        // The expected list is the lead rows, then the two collections, then a closing spacer of
        // 44 that is the same in each case.
        expected.insert(expected.end(), std::begin(items), std::end(items));
        expected.push_back("spacer 44");
        EXPECT_EQ(rows(*screen), expected);
        auto* view = screen->scrollerTemplateView().get();
        EXPECT_EQ(view->headerView() != nullptr, c.fixed);
        if (c.fixed) {
            // The pinned header must be the very view of the banner control, not a second one
            // built from the same element.
            EXPECT_EQ(view->headerView(), toAppView(screen->headerControl()).get());
            EXPECT_NEAR(KRXNormToHeight(view->headerTopMargin()), c.topMargin, 1e-3);
        }
        // Spacers are 720-line pixels: 28 is 42 points on 1080 lines.
        const float firstHeight = *screen->gridHeightForItemAtIndex(*view->gridView(), 0);
        if (c.fixed) {
            EXPECT_NEAR(firstHeight, 42, 1e-3);
        } else if (c.lead.front() == "spacer 44") {
            // 44 pixels of 720 lines are 44 x 1.5 = 66 points on 1080 lines. The case whose first
            // row is the banner itself has no height check, as no spacer leads it.
            EXPECT_NEAR(firstHeight, 66, 1e-3);
        }
        show(screen->view());
        EXPECT_EQ(view->gridView()->selectedIndex(), c.firstItem);
        // Empties the controller stack so the next case's screen is shown on its own.
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppStackTemplateTest, GalleriesStackOneGridAndOtherElementsNothing) {
    auto gallery = stack("<galleryTemplate><grid><lockup><title>A</title></lockup></grid></galleryTemplate>");
    ASSERT_TRUE(gallery);
    EXPECT_EQ(rows(*gallery), (std::vector<std::string>{"spacer 44", "grid", "spacer 44"}));
    // A stack shows each collection under its header.
    auto withHeaders = stack(std::string("<stackTemplate>") + kCollections + "</stackTemplate>");
    ASSERT_TRUE(withHeaders);
    EXPECT_EQ(rows(*withHeaders), (std::vector<std::string>{"spacer 44", "header", "shelf", "header", "grid", "spacer 44"}));

    document = markupDocument("<listTemplate><list><section><listItemLockup><title>A</title></listItemLockup></section>"
                              "</list></listTemplate>");
    // Made directly instead of through the factory, so that it can be given a list template, an
    // element with nothing for a stack to show. The two outer spacers are still laid down, with no
    // rows between them.
    auto screen = pf::make<KRXStackTemplateController>();
    screen->updateWithViewElement(document->templateElement());
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"spacer 44", "spacer 44"}));
    EXPECT_FALSE(screen->headerControl());
    pf::Ref<LKViewElement> header, background;
    std::vector<pf::Ref<LKViewElement>> items;
    // The static split into header, items and background is called on the same element, and each
    // output must come back empty.
    KRXStackTemplateController::_viewDataWithViewElementHeaderItemsBackground(document->templateElement(), &header,
                                                                             &items, &background);
    EXPECT_FALSE(header);
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(background);
}

TEST_F(KRXAppStackTemplateTest, UpdatesKeepTheSelectedRowByIndex) {
    document = markupDocument(
        "<stackTemplate><collectionList><shelf><lockup><title>A</title></lockup></shelf>"
        "<grid><lockup><title>B</title></lockup></grid><grid><lockup><title>C</title></lockup></grid>"
        "</collectionList></stackTemplate>");
    auto element = document->templateElement();
    auto screen = pf::dynamicCast<KRXStackTemplateController>(control(element));
    ASSERT_TRUE(screen);
    show(screen->view());
    GXGridView* grid = screen->scrollerTemplateView()->gridView();
    // The rows are spacer, shelf, grid, grid, spacer, so the first selection is the shelf at 1 and
    // index 3 is the second grid.
    ASSERT_EQ(grid->selectedIndex(), 1);
    grid->setSelection(3);
    ui().settle();
    ASSERT_EQ(grid->selectedIndex(), 3);
    element->setUpdateType(1);
    // Passing the current screen along with the element must give back the same object. The
    // selection can then be compared before and after the update.
    EXPECT_EQ(control(element, screen), screen);
    ui().settle();
    EXPECT_EQ(grid->selectedIndex(), 3);
}

TEST_F(KRXAppStackTemplateTest, AutoHighlightIsAppliedOncePerIdentifier) {
    // Item c takes the identifier under test, and item d carries a fixed "later". With c ahead of
    // d, c's identifier is the one the screen should record, and d must not take over when c's has
    // already been used.
    auto markup = [](const char* identifier) {
        // The grid keeps its selection over the loads of its rows by item ID.
        return std::string("<stackTemplate><collectionList><grid><lockup id=\"a\"><title>A</title></lockup>"
                           "<lockup id=\"b\"><title>B</title></lockup><lockup id=\"c\" autoHighlight=\"") +
               identifier + "\"><title>C</title></lockup><lockup id=\"d\" autoHighlight=\"later\"><title>D</title></lockup>"
                            "</grid></collectionList></stackTemplate>";
    };
    auto screen = pf::make<KRXStackTemplateController>();
    show(screen->view());
    struct Case {
        const char* identifier;
        bool selects;
    } cases[] = {{"first", true}, {"first", false}, {"second", true}};
    // One screen lives through all three updates, because the rule under test is its memory of the
    // last identifier. "first" highlights, "first" again does not, and "second" differs from the
    // remembered value and highlights once more.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        document = markupDocument(markup(c.identifier));
        screen->updateWithViewElement(document->templateElement());
        ui().settle();
        EXPECT_EQ(screen->previousAutohighlight(), c.identifier);
        // There is no banner and the grid has no header, so row 0 is the spacer and row 1 is the
        // grid. It is fetched again after each update because the update may have built a new one.
        auto grid = pf::dynamicCast<GXGridView>(toAppView(screen->controls()[1]));
        ASSERT_TRUE(grid);
        // Told to the grid, which focuses it when it takes the focus.
        EXPECT_EQ(grid->defaultFocusIndex() == 2, c.selects);
        // A new grid is laid out before its scroller frames it: the highlighted item keeps the focus.
        ASSERT_TRUE(grid->isFocused());
        if (c.selects) {
            EXPECT_EQ(grid->selectedIndex(), 2);
        }
    }
}

TEST_F(KRXAppStackTemplateTest, ScreenProtocol) {
    auto screen = stack(std::string("<stackTemplate disabled=\"true\" accessibilityText=\"Shop\">"
                                    "<background><audio src=\"https://127.0.0.1/a.mp3\"/></background>") +
                        kCollections + "</stackTemplate>");
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->view()->acceptsFocus());
    EXPECT_EQ(screen->view()->accessibilityLabel(), "Shop");
    // The audio is handed out as the markup element itself, so the comparison is by identity.
    EXPECT_EQ(screen->backgroundAudio(), pf::Ref<pf::Object>(findElement(document, "audio")));
    EXPECT_EQ(screen->numberOfColumnsInGrid(*screen->scrollerTemplateView()->gridView()), 1);
    bool loaded = false;
    screen->loadWithCompletion([&] { loaded = true; });
    // The flag is read straight after the call, with no settling between, so the completion has to
    // run before loadWithCompletion() returns.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(screen->view()->defaultFocus(), screen->scrollerTemplateView()->scrollView());
}

}  // namespace
