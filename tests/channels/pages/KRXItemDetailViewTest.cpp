/*
 * Checks the layout of an item's detail page: its fitting size per image style, the frames of its
 * parts, what each display mode shows, and how its setters treat null or repeated values. Tests
 * build a view through one helper, give it a frame, ask for a layout and compare frames. The y
 * axis runs upwards, so a part's top edge is its origin plus its height. The last test instead
 * puts the view on screen and lets the harness clock drive a delayed layout.
 */
#include "channels/pages/KRXItemDetailView.h"

#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A control of a fixed fitting size, counting its layouts.
class FixedControl final : public GXControl {
public:
    explicit FixedControl(pf::Size size) : size(size) {}
    // The offered size is ignored, so expected frames do not depend on how the view measures this
    // part.
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    void layoutSubcontrols() override { ++layouts; }
    pf::Size size;
    int layouts = 0;
};

class KRXItemDetailViewTest : public vtest::UIHarnessTest {
protected:
    // The ui() call is made for its effect alone, before any view is built. The title and summary
    // are filled in and both shelves are plain, so tests differ only in style and in whether the
    // bottom shelf exists, which changes the fitting height.
    pf::Ref<KRXItemDetailView> detail(int32_t style, bool bottomShelf) {
        (void)ui();
        auto view = pf::make<KRXItemDetailView>();
        view->setMainImageStyle(style);
        view->titleControl()->setTitle("The Item");
        std::string summary = "What the item is about.";
        view->setSummary(&summary);
        view->setCenterShelf(pf::make<GXMediaShelfView>());
        if (bottomShelf) view->setBottomShelf(pf::make<GXMediaShelfView>());
        view->setDivider(pf::make<FixedControl>(pf::Size{1280, 20}));
        return view;
    }
    // Gives the main image control a single reflected picture of a known height, which the
    // caption's position depends on in the scrolling layout.
    static void reflect(KRXItemDetailView& view, double height) {
        auto reflected = pf::make<GXReflectedImageControl>();
        reflected->setBounds({0, 0, 100, height});
        view.mainImageControl()->setControls({reflected});
    }
};

}  // namespace

TEST_F(KRXItemDetailViewTest, FittingHeightAndColumnWidthFollowTheStyle) {
    struct Case { int32_t style; bool shelf; pf::Size size; float metadataWidth; };
    const Case cases[] = {
        {0, true, {1280, 641}, 830}, {0, false, {1280, 430}, 830}, {1, true, {1280, 642}, 713},
        {2, false, {1280, 417}, 713}, {3, true, {1280, 642}, 713},   {4, false, {1280, 417}, 0},
    };
    for (const auto& test : cases) {
        // Style and shelf are packed into one number for the failure message: 31 means style 3
        // with a bottom shelf.
        SCOPED_TRACE(test.style * 10 + test.shelf);
        auto view = detail(test.style, test.shelf);
        EXPECT_EQ(view->sizeThatFits({1280, 720}), test.size);
        EXPECT_EQ(view->metadataWidth(), test.metadataWidth);
    }
}

TEST_F(KRXItemDetailViewTest, FittingHeightIsScaledAt1080) {
    useSize(1920, 1080);
    // The offered size is empty, so the width must come from the screen. Lengths grow by 1920 /
    // 1280 = 1.5 and are rounded up: 641 becomes 961.5 and then 962, while 430 gives exactly 645.
    EXPECT_EQ(detail(0, true)->sizeThatFits({}), (pf::Size{1920, 962}));
    EXPECT_EQ(detail(0, false)->sizeThatFits({}), (pf::Size{1920, 645}));
    EXPECT_EQ(detail(1, false)->metadataWidth(), std::ceil(1920 * 713 / 1280.0f));
}

// Fixed positions, style 0, moved down 88.5 when vertically centred.
TEST_F(KRXItemDetailViewTest, FixedLayoutPlacesThePartsOnTheirPositions) {
    for (bool centred : {false, true}) {
        SCOPED_TRACE(centred);
        auto view = detail(0, true);
        view->setVerticallyCentered(centred);
        view->setFrame({0, 0, 1280, 720});
        view->layoutSubcontrols();
        // Negative because y runs upwards, so moving down lowers each origin.
        const double b = centred ? -88.5 : 0;
        EXPECT_EQ(view->mainImageControl()->frame(), (pf::Rect{-100, 165 + b, 615, 607}));
        EXPECT_EQ(view->centerShelf()->frame(), (pf::Rect{381, 247 + b, 830, 100}));
        // The view sets this count on the shelf it is given; a later test relies on that to notice
        // a shelf being set again.
        EXPECT_EQ(view->centerShelf()->columnCount(), 6);
        EXPECT_EQ(view->bottomShelf()->frame(), (pf::Rect{0, 36 + b, 1280, 177}));
        pf::Rect title = view->titleControl()->frame();
        EXPECT_EQ(title.origin.x, 381);
        // The title's height depends on its font, so its top edge is pinned instead of its origin.
        EXPECT_EQ(title.origin.y + title.size.height, 677 + b);
        // The divider is 10 high and starts 10 below the title's origin, so the two touch.
        EXPECT_EQ(view->summaryTopDivider()->frame(), (pf::Rect{381, title.origin.y - 10, 830, 10}));
        EXPECT_EQ(view->divider()->frame(), (pf::Rect{0, 206 + b, 1280, 20}));
    }
}

TEST_F(KRXItemDetailViewTest, ScrollingLayoutMeasuresFromItsOwnHeight) {
    auto view = detail(0, true);
    auto scroll = GXScrollControl::scrollControl();
    // Being the content of a scroll control switches the view to measuring from its own height,
    // 641 here, instead of the fixed positions.
    scroll->setContent(view);
    view->setFrame({0, 0, 1280, 641});
    view->layoutSubcontrols();
    pf::Rect title = view->titleControl()->frame();
    const double th = title.size.height;
    ASSERT_GT(th, 0);
    EXPECT_EQ(title.origin.y + th, 641);
    // Both shelves hang below the title, so a taller title pushes them down together, 211 apart.
    // The image, the divider and the caption do not move with the title.
    EXPECT_EQ(view->centerShelf()->frame(), (pf::Rect{381, 259 - th, 830, 100}));
    EXPECT_EQ(view->bottomShelf()->frame(), (pf::Rect{0, 48 - th, 1280, 177}));
    EXPECT_EQ(view->mainImageControl()->frame().origin.y, 165);
    EXPECT_EQ(view->divider()->frame().origin.y, 127);
    EXPECT_EQ(view->mainImageTextControl()->frame().origin.y, 218);

    reflect(*view, 200);
    view->layoutSubcontrols();
    // With a reflected picture in place the caption is aligned by its top edge, so the check uses
    // origin plus height.
    pf::Rect caption = view->mainImageTextControl()->frame();
    EXPECT_EQ(caption.origin.y + caption.size.height, 562);

    auto shelfless = detail(0, false);
    auto scroll2 = GXScrollControl::scrollControl();
    scroll2->setContent(shelfless);
    shelfless->setFrame({0, 0, 1280, 430});
    shelfless->layoutSubcontrols();
    // Without the bottom shelf the view is only 430 high, and the negative origin lets the image
    // reach below its lower edge.
    EXPECT_EQ(shelfless->mainImageControl()->frame().origin.y, -82);
}

// Which column parts each mode shows, and an empty summary leaving no lower divider.
TEST_F(KRXItemDetailViewTest, DisplayModesChooseTheColumnContent) {
    // Mode 0 shows the table and mode 2 the metadata lines; modes 1 and 3 show neither. The lower
    // divider needs both mode 0 and a summary.
    struct Case { int32_t mode; bool summary; bool tableShown, linesShown, bottomDivider; };
    const Case cases[] = {
        {0, true, true, false, true}, {0, false, true, false, false}, {1, true, false, false, false},
        {2, true, false, true, false}, {3, true, false, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mode * 10 + test.summary);
        auto view = detail(0, true);
        std::string empty;
        if (!test.summary) view->setSummary(&empty);
        std::string footnote = "Small print.";
        view->setFootnote(&footnote);
        // The lines get content in every case, so whether they are hidden is decided by the mode
        // and not by missing data.
        view->lines()->setMetadataWithLabels(pf::Value::array({pf::Value("2026")}), pf::Value::array({pf::Value("Year")}));
        view->setDisplayMode(test.mode);
        view->setFrame({0, 0, 1280, 720});
        view->layoutSubcontrols();
        EXPECT_EQ(!view->table()->isHidden(), test.tableShown);
        EXPECT_EQ(!view->lines()->isHidden(), test.linesShown);
        // A part that is not placed keeps an empty frame, which serves here as the sign that it is
        // not shown.
        EXPECT_EQ(view->summaryBottomDivider()->frame() != pf::Rect{}, test.bottomDivider);
        if (test.mode == 0 && !test.summary) {
            pf::Rect table = view->table()->frame();
            // With no summary between them, the table's top edge meets the upper divider directly.
            EXPECT_EQ(table.origin.y + table.size.height, view->summaryTopDivider()->frame().origin.y);
        }
        if (test.mode == 3) {
            EXPECT_NE(view->footnoteControl()->frame(), pf::Rect{});
        }
    }
}

TEST_F(KRXItemDetailViewTest, SettersKeepWhatTheyShould) {
    auto view = detail(0, true);
    pf::Ref<GXMediaShelfView> shelf(view->centerShelf());
    // Three differs from the six the view gives a shelf, so the number survives only if setting
    // the same shelf again does nothing.
    shelf->setColumnCount(3);
    const size_t index = size_t(std::find(view->subviews().begin(), view->subviews().end(), shelf) - view->subviews().begin());
    view->setCenterShelf(shelf);
    EXPECT_EQ(shelf->columnCount(), 3) << "the same shelf is not set again";
    EXPECT_EQ(view->subviews()[index], shelf);
    // Shelves and the divider sit below the cursor, the centre shelf below the bottom shelf.
    const auto& children = view->subviews();
    // Later children are drawn above earlier ones, so a smaller position means further back.
    auto position = [&](const GXControl* c) { return std::find(children.begin(), children.end(), pf::Ref<GXControl>(const_cast<GXControl*>(c))) - children.begin(); };
    EXPECT_LT(position(view->centerShelf()), position(view->bottomShelf()));
    EXPECT_EQ(children.back().get(), view->cursor());

    std::string footnote = "Kept.";
    view->setFootnote(&footnote);
    // Null is treated differently by the two setters: the footnote keeps its old text, while the
    // summary becomes empty.
    view->setFootnote(nullptr);
    EXPECT_EQ(view->footnote(), "Kept.");
    view->setSummary(nullptr);
    EXPECT_EQ(view->summary(), "");
    view->setMainImageText("Caption");
    EXPECT_EQ(view->mainImageText(), "Caption");
    std::string summary = "About it.";
    view->setSummary(&summary);
    EXPECT_EQ(view->accessibilityScreenContent(), "The Item, About it.");
}

// An updated picture asks for a new layout half a second later, and not before.
TEST_F(KRXItemDetailViewTest, AnUpdatedImageRelaysOutHalfASecondLater) {
    auto view = detail(0, true);
    view->setFrame({0, 0, 1280, 720});
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();
    const pf::Rect placed = view->centerShelf()->frame();
    ASSERT_EQ(placed, (pf::Rect{381, 247, 830, 100}));
    // The shelf is moved away by hand so that a new layout can be seen: only a layout puts it
    // back.
    view->centerShelf()->setFrame({0, 0, 10, 10});
    // The notification carries no sender and an arbitrary image id, so the view has to react
    // without matching either to a picture of its own.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, pf::Value("any")}}));
    // 0.4 is still short of the half second, and a further 0.2 makes 0.6, just past it.
    ui().advance(0.4);
    EXPECT_EQ(view->centerShelf()->frame(), (pf::Rect{0, 0, 10, 10}));
    ui().advance(0.2);
    EXPECT_EQ(view->centerShelf()->frame(), placed);
}
