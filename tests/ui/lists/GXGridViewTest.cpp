/*
 * Drives a grid view through its public calls and checks layout, loading, focus, saved selection
 * and edit mode. One test double answers as both data source and delegate, and its counters and
 * sets let a test steer and observe what the grid asks for. The fixture puts the grid inside a
 * scroll control on a pushed screen and keeps the latest grid, scroll control, source and screen
 * in its members. A test usually configures the source, shows it, acts through scrolling, key
 * presses or direct calls, lets the harness settle, and then reads the grid's children, range and
 * selection. Some layout and default focus tests build a bare grid instead and never push a
 * screen.
 */
#include "ui/lists/GXGridView.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXContainerViewDataCache.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/controls/GXControlLookup.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXMenuSavedState.h"
#include "tests/ui/doubles/RecordingSayline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace {

// A cell that loads when asked and finishes when the test says so.
class LoadingCell final : public GXControl, public GXContainerViewCell {
public:
    // Nothing completes here: the block is parked in pending and the load count goes up, so a test
    // can tell a cell that was never asked to load from one that is still waiting.
    void loadWithCompletionBlock(CompletionBlock completion) override {
        ++loads;
        pending = std::move(completion);
    }
    void finish() {
        // The block is moved out and pending cleared before the call, so a load started from
        // inside the completion can park a new block without it being wiped afterwards. After a
        // cancel, or on a second call, pending is empty and nothing happens.
        if (auto completion = std::move(pending)) {
            pending = nullptr;
            completion(this);
        }
    }
    void cancelContainerViewLoad() override { pending = nullptr; }
    void setReadyToDisplay() override { ready = true; }
    void setIgnoreLoadAndDisplayOnDemand() override { forced = true; }
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool) override {}

    CompletionBlock pending;
    int loads = 0;
    // The two flags separate the ways a cell gets shown: ready alone means its row finished
    // loading, ready together with forced means the row was shown without waiting for it.
    bool ready = false, forced = false;
};

// Items of a given height; the test can leave items out, give them IDs and make them focusable.
class Source final : public pf::Object, public GXGridViewDataSource, public GXGridViewDelegate {
public:
    Source(int32_t count, int32_t columns, float height = 100)
        : count(count), columns(columns), height(height) {}

    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return count; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return columns; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override {
        // Counts requests, including those for missing items, so an unchanged count proves that
        // the grid did not ask for a control again.
        ++made;
        // This is an answer holding a null control, not an absent answer; the grid is expected to
        // fill the slot with a placeholder.
        if (missing.count(index)) return pf::Ref<GXControl>();
        pf::Ref<GXControl> control;
        if (loadingCells) control = pf::make<LoadingCell>();
        else control = GXControl::control();
        // The focus flags are read when the control is made. Changing focusable or unfocusable
        // later does not touch controls that already exist, so tests set them before showing the
        // grid.
        control->setAcceptsFocus(focusable && !unfocusable.count(index));
        // itemNumber() reads the index back out of this name, so the prefix must stay five
        // characters long, space included.
        control->setName("item " + std::to_string(index));
        // Labels run from A to Z and then repeat: item 27 gives 27 % 26 = 1 and is "B", just like
        // item 1. The search and announcement tests rely on these letters.
        control->setAccessibilityLabel(std::string(1, char('A' + index % 26)));
        return control;
    }
    std::optional<std::string> gridItemIDAtIndex(GXGridView&, int32_t index) override {
        auto found = ids.find(index);
        // Items have no ID unless the test lists one, and the absent answer is what makes the grid
        // drop a saved selection.
        if (found == ids.end()) return std::nullopt;
        return found->second;
    }
    std::optional<int32_t> gridIndexForItemID(GXGridView&, const std::string& itemID) override {
        // A linear search in index order, so if two items shared an ID the lower index would win.
        // An unknown ID gives GXNotFound as a real answer rather than an absent one.
        for (auto& [index, id] : ids)
            if (id == itemID) return index;
        return GXNotFound;
    }
    std::optional<bool> gridCanMoveItemAtIndex(GXGridView&, int32_t index) override {
        return !immovable.count(index);
    }
    std::optional<int32_t> gridTargetIndexForMove(GXGridView&, int32_t, int32_t proposed) override {
        ++targetRequests;
        // Accepts a proposed index as it stands when it lies in 0 to count - 1, whatever item is
        // moving, and refuses others with GXNotFound. With 6 items, 5 is accepted and 8 is
        // refused.
        return proposed >= 0 && proposed < count ? proposed : GXNotFound;
    }
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t) override {
        // With answersHeight off the delegate declines to answer, which makes the grid use its own
        // default height.
        return answersHeight ? std::optional<float>(height) : std::nullopt;
    }

    int32_t count, columns;
    float height;
    bool answersHeight = true;
    bool focusable = false;
    bool loadingCells = false;
    std::set<int32_t> missing, unfocusable, immovable;
    int targetRequests = 0;
    std::map<int32_t, std::string> ids;
    int made = 0;
};

int32_t itemNumber(GXControl* control) {
    // Works only for controls named by Source: "item 12" gives 12, while a name without a number
    // in that place makes the parsing throw. A null control gives -1, which no item uses.
    return control ? std::stoi(control->name().substr(5)) : -1;
}

class GXGridViewScreen : public vtest::UIHarnessTest {
protected:
    // The grid as the content of a 400 x 300 scroll control on a pushed screen.
    void show(pf::Ref<Source> data, std::string identifier = {}) {
        // Each call replaces the fixture's members, so after a second call in one test they refer
        // to the new grid and screen, while the earlier screen stays on the stack unless the test
        // pops it.
        source = data;
        grid = pf::make<GXGridView>();
        grid->setDataSource(source);
        grid->setDelegate(source);
        // The identifier is the owner key under which the focused item is saved; only the test of
        // saved selections passes one.
        if (!identifier.empty()) grid->setIdentifier(identifier);
        scroll = GXScrollControl::scrollControl();
        // The 300-point height decides which rows load: with items 100 high and rows 101 apart,
        // three rows are in view at the top.
        scroll->setFrame({100, 100, 400, 300});
        scroll->setAnimationMode(2);
        scroll->setContent(grid);
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(scroll);
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    // Another screen over the grid's: the grid is deactivated and loses the focus.
    void pushAnotherScreen() {
        auto next = pf::make<GXViewController>();
        auto nextView = GXControl::control();
        nextView->setAcceptsFocus(true);
        next->setView(nextView);
        ui().pushController(next);
        ui().settle();
    }
    // Scrolls so that the visible top lies `down` points below the grid's top.
    void scrollDown(double down) {
        double height = grid->bounds().size.height;
        // The point is the centre of the visible area, and y grows upwards from the grid's bottom
        // edge. For a grid 1009 high and down = 101, y is 1009 - 101 - 150 = 758, so the view
        // covers 608 to 908 and its top is 101 below the grid's top.
        scroll->scrollToPoint({200, height - down - 150});
        ui().settle();
    }
    std::vector<int32_t> loadedItems() {
        std::vector<int32_t> items;
        // Child order is kept in the result, so comparing it with span() checks that the loaded
        // items are both complete and in index order.
        for (auto& child : grid->subviews()) items.push_back(itemNumber(child.get()));
        return items;
    }
    static std::vector<int32_t> span(int32_t first, int32_t last) {
        std::vector<int32_t> items;
        // Both ends are included: span(3, 11) holds nine items, three rows of three.
        for (int32_t i = first; i <= last; ++i) items.push_back(i);
        return items;
    }

    pf::Ref<Source> source;
    pf::Ref<GXGridView> grid;
    pf::Ref<GXScrollControl> scroll;
    pf::Ref<GXViewController> screen;
};

}  // namespace

TEST_F(GXGridViewScreen, RowsColumnsMarginsAndHeightsAt720Lines) {
    ui();
    auto data = pf::make<Source>(10, 3);
    auto grid = pf::make<GXGridView>();
    EXPECT_EQ(grid->rowCount(), 0);
    grid->setDataSource(data);
    grid->setDelegate(data);
    grid->reload();
    // Ten items in three columns need three full rows and one more for the last item.
    EXPECT_EQ(grid->rowCount(), 4);

    grid->setFrame({0, 0, 1000, 500});
    grid->setVerticalMargins(0.1f);
    grid->setHorizontalGap(float(KRXNormFromWidth(10, kKRXReferenceResolutionScreen)));
    std::vector<float> xs;
    for (int32_t column = 0; column < 3; ++column) xs.push_back(grid->positionOfColumn(column));
    // The margins take a tenth of 1000 on each side and leave 800. Two gaps of 10 leave 780, so a
    // column is 260 wide and the columns start 270 apart: 100, 370, 640.
    EXPECT_EQ(xs, (std::vector<float>{100, 370, 640}));
    // The last row holds one item and is as high as it.
    pf::Rect last = grid->controlFrameAtIndex(9);
    EXPECT_EQ(last.origin.x, 100);
    EXPECT_EQ(last.size, pf::Size(260, 100));

    grid->setLeftMargin(0.7f);
    // Side margins are fractions of the width and are clamped to the range 0 to 0.5.
    EXPECT_EQ(grid->leftMargin(), 0.5f);
    grid->setRightMargin(-0.2f);
    EXPECT_EQ(grid->rightMargin(), 0.0f);

    data->answersHeight = false;
    EXPECT_EQ(grid->heightOfControlAtIndex(0), 215);
    // An item height of its own wins over the delegate.
    grid->setItemHeight(float(KRXNormFromHeight(40, kKRXReferenceResolutionScreen)));
    EXPECT_EQ(grid->heightOfControlAtIndex(0), 40);

    auto sizing = pf::make<GXGridView>();
    auto four = pf::make<Source>(8, 4);
    sizing->setDataSource(four);
    sizing->setColumnWidth(float(KRXNormFromWidth(100, kKRXReferenceResolutionScreen)));
    sizing->setHorizontalGap(float(KRXNormFromWidth(10, kKRXReferenceResolutionScreen)));
    // Four columns of 100 and three gaps of 10 make 430. A set column width decides the result,
    // even though only 300 was offered.
    EXPECT_EQ(sizing->sizeThatFits({300, 0}).width, 430);

    // No data source: no rows, the margins alone.
    auto empty = pf::make<GXGridView>();
    empty->setTopMargin(10);
    empty->setBottomMargin(20);
    EXPECT_EQ(empty->sizeThatFits({0, 0}).height, 30);
}

TEST_F(GXGridViewScreen, MarginsAndDefaultHeightsFollowTheInterfaceAt1080Lines) {
    useSize(1920, 1080);
    ui();
    auto grid = pf::make<GXGridView>();
    grid->setTopMargin(10);
    EXPECT_EQ(grid->topMargin(), 10);
    // Margins are set and read back in units of a 720-line interface; at 1080 lines the pixel
    // value is 1.5 times as large.
    EXPECT_EQ(grid->topMarginPixels(), 15);
    auto data = pf::make<Source>(3, 3);
    data->answersHeight = false;
    grid->setDataSource(data);
    grid->setDelegate(data);
    grid->reload();
    // The default of 215 at 720 lines scales to 322.5 and is rounded up to a whole pixel.
    EXPECT_EQ(grid->heightOfControlAtIndex(0), 323);
}

TEST_F(GXGridViewScreen, TheLoadedRangeFollowsTheScrollAndKeepsControlsThatStay) {
    show(pf::make<Source>(30, 3));
    // Ten rows of 100 plus nine row gaps of 1 make 1009, which gives the pitch of 101 used for the
    // scroll distances below.
    EXPECT_EQ(grid->bounds().size.height, 1009);
    EXPECT_EQ(loadedItems(), span(0, 8));
    auto before = grid->subviews();

    scrollDown(101);
    // The view now covers 101 to 401 from the top, which touches rows 1 to 3 and therefore items 3
    // to 11.
    EXPECT_EQ(loadedItems(), span(3, 11));
    // Items 3 to 8 belong to both the old and the new range. They must be the very same control
    // objects, moved from child positions 3 to 8 down to 0 to 5, not rebuilt ones.
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(grid->subviews()[k], before[k + 3]);
    // Rows are laid from the top: item 3's row starts one pitch below the top edge.
    EXPECT_EQ(grid->visibleControlAtIndex(3)->frame(), pf::Rect(0, 1009 - 101 - 100, 132, 100));

    scrollDown(303);
    EXPECT_EQ(loadedItems(), span(9, 17));
    EXPECT_EQ(grid->visibleControlAtIndex(3), nullptr);

    // Someone takes a child away behind the grid's back: the next scroll still fills the range.
    grid->subviews()[4]->removeFromSuperview();
    scrollDown(404);
    EXPECT_EQ(loadedItems(), span(12, 20));

    // Scrolled back up, the controls are asked again, in order.
    scrollDown(0);
    EXPECT_EQ(loadedItems(), span(0, 8));
}

TEST_F(GXGridViewScreen, AnEmptyVisibleAreaEmptiesTheRangeAndNilItemsShowThePlaceholder) {
    auto data = pf::make<Source>(6, 3);
    data->missing = {1};
    show(data);
    // The missing item still occupies a child slot, so child positions keep matching item indexes.
    ASSERT_EQ(grid->subviews().size(), 6u);
    PFColor* placeholder = grid->subviews()[1]->backgroundColor();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isEqual(*GXColorTranslucentOrange()));
    EXPECT_NEAR(placeholder->red(), 0.9, 1e-6);
    EXPECT_NEAR(placeholder->alpha(), 0.5, 1e-6);

    scroll->setFrame({100, 100, 400, 0});
    ui().settle();
    EXPECT_TRUE(grid->subviews().empty());
    // With no visible height the range must fall back to its default empty value, not keep the
    // last one.
    EXPECT_EQ(grid->visibleRange(), GXIndexRange{});
}

TEST_F(GXGridViewScreen, TheFocusedRowStaysLoadedWithItsNeighbours) {
    auto data = pf::make<Source>(30, 3);
    data->focusable = true;
    show(data);
    // Item 16 lies in row 5, which holds items 15 to 17; the ranges expected below are worked out
    // from that row.
    grid->setSelection(16);
    ui().runUntilIdle();
    ui().settle();
    EXPECT_EQ(grid->selectedIndex(), 16);
    ASSERT_NE(grid->visibleControlAtIndex(16), nullptr);
    EXPECT_EQ(ui().focusedControl(), grid->visibleControlAtIndex(16));

    // The scroll control goes back to the top while the focus stays on item 16: the range now
    // starts at the top and reaches through the row after the focused one.
    scroll->setFollowsFocus(false);
    scrollDown(0);
    // The view alone would need items 0 to 8. The focused row 5 and its next neighbour, row 6,
    // extend the range to item 20 without leaving a hole between them.
    EXPECT_EQ(loadedItems(), span(0, 20));
    // And far below it, the range starts one row above the focused row.
    scrollDown(909 - 300);
    // The view starts 609 below the top, inside row 6, so alone it would begin at item 18. The
    // focused row 5 and row 4 above it pull the start back to item 12.
    EXPECT_EQ(grid->visibleRange().location, 12u);

    // Reloading an item outside the range does nothing; inside, the new control takes the focus.
    int made = data->made;
    grid->reloadItemAtIndex(3);
    EXPECT_EQ(data->made, made);
    // Held: the reload lets the list drop its own reference to the old control.
    pf::Ref<GXControl> old(grid->visibleControlAtIndex(16));
    grid->reloadItemAtIndex(16);
    EXPECT_NE(grid->visibleControlAtIndex(16), old.get());
    EXPECT_EQ(grid->focusedControl(), grid->visibleControlAtIndex(16));
    EXPECT_EQ(old->superview(), nullptr);
}

TEST_F(GXGridViewScreen, ARowShowsWhenAllItsCellsLoadedOrAfterASecond) {
    auto data = pf::make<Source>(6, 3);
    // Must be set before show(), because the source chooses the kind of control as it makes it.
    // The static_cast in the lambda below depends on every item being a LoadingCell.
    data->loadingCells = true;
    show(data);
    ASSERT_EQ(grid->subviews().size(), 6u);
    auto cell = [&](int32_t index) {
        return static_cast<LoadingCell*>(grid->visibleControlAtIndex(index));
    };
    // One cell at a time: the next starts only when the one before finished.
    EXPECT_EQ(cell(0)->loads, 1);
    EXPECT_EQ(cell(1)->loads, 0);
    cell(0)->finish();
    ui().runUntilIdle();
    cell(1)->finish();
    ui().runUntilIdle();
    // Cells 0 and 1 have finished, but a row is revealed as a whole, so cell 0 must still wait for
    // cell 2.
    EXPECT_FALSE(cell(0)->ready);
    cell(2)->finish();
    ui().runUntilIdle();
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(cell(i)->ready) << i;
    EXPECT_FALSE(cell(0)->forced);

    // The second row stalls on its first cell: a second after it began, the row shows anyway.
    EXPECT_EQ(cell(3)->loads, 1);
    // The two steps bracket the one-second limit: at 0.9 the row is still hidden, at 1.1 it has
    // been shown. The cells then also carry forced, because none of them finished loading.
    ui().advance(0.9);
    EXPECT_FALSE(cell(3)->ready);
    ui().advance(0.2);
    for (int32_t i = 3; i < 6; ++i) {
        EXPECT_TRUE(cell(i)->ready) << i;
        EXPECT_TRUE(cell(i)->forced) << i;
    }
}

TEST_F(GXGridViewScreen, AGridAsACellCompletesOnceItsRowsAreShown) {
    auto data = pf::make<Source>(3, 3);
    data->loadingCells = true;
    show(data);
    GXControl* completed = nullptr;
    // With this flag set the grid holds back its own completion until its cells are done, so a
    // grid nested as a cell is not reported as loaded while its rows are still hidden.
    grid->setFollowsLoadAndDisplayOnDemand();
    grid->reload();
    ui().settle();
    grid->loadWithCompletionBlock([&](GXControl* cell) { completed = cell; });
    ui().runUntilIdle();
    EXPECT_EQ(completed, nullptr);
    ASSERT_EQ(grid->subviews().size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        static_cast<LoadingCell*>(grid->visibleControlAtIndex(i))->finish();
        ui().runUntilIdle();
    }
    EXPECT_EQ(completed, grid.get());

    // Without the flag the completion comes at once.
    auto plain = pf::make<GXGridView>();
    completed = nullptr;
    plain->loadWithCompletionBlock([&](GXControl* cell) { completed = cell; });
    EXPECT_EQ(completed, plain.get());
}

TEST_F(GXGridViewScreen, TheFocusedItemIsSavedOnDeactivationAndRestoredOnActivation) {
    // The saved state is shared by the whole process, so it is emptied before and after the test
    // to keep entries from passing between tests.
    GXMenuSavedState::sharedInstance()->purge();
    auto data = pf::make<Source>(12, 3);
    data->focusable = true;
    data->ids = {{4, "four"}, {7, "seven"}};
    show(data, "GridScreen");
    grid->setSelection(4);
    ui().settle();

    pushAnotherScreen();
    EXPECT_EQ(GXMenuSavedState::selectionInfoForOwnerKey("GridScreen")[GXMenuSavedStateSelection]
                  .stringValue(),
              "four");

    // The grid comes back on the saved item, whichever the focus had before.
    GXMenuSavedState::saveSelection("seven", 7, "GridScreen");
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(grid->selectedIndex(), 7);

    // An item without an ID forgets the entry.
    grid->setSelection(5);
    ui().settle();
    grid->updatePersistentSavedSelection();
    EXPECT_TRUE(GXMenuSavedState::selectionInfoForOwnerKey("GridScreen").isNull());
    GXMenuSavedState::sharedInstance()->purge();
}

namespace {

// A delegate that hears of selections and plays.
class Listener final : public pf::Object, public GXGridViewDelegate {
public:
    // Same height as Source gives by default, so swapping the delegate after show() leaves the
    // layout and the scroll distances unchanged.
    std::optional<float> gridHeightForItemAtIndex(GXGridView&, int32_t) override { return 100; }
    bool gridDidSelectItemAtIndex(GXGridView&, int32_t index) override {
        selected.push_back(index);
        return true;
    }
    bool gridDidFocusItemAtIndex(GXGridView&, int32_t index) override {
        focused.push_back(index);
        return true;
    }
    std::vector<int32_t> selected, focused;
};

}  // namespace

TEST_F(GXGridViewScreen, DownMovesARowAtATimeWithTheSelectionSound) {
    auto data = pf::make<Source>(30, 3);
    data->focusable = true;
    show(data);
    auto listener = pf::make<Listener>();
    grid->setDelegate(listener);
    EXPECT_EQ(grid->selectedIndex(), 0);
    // Drops whatever the harness recorded while the screen was being shown, so that the sounds
    // checked below come from the three presses alone.
    ui().clearRecords();
    // Item 9 is outside the initially loaded items 0 to 8, so the last press also requires the
    // grid to scroll and load another row before the focus can land.
    for (int32_t expected : {3, 6, 9}) {
        ui().press(kGXRemoteDownButton);
        ui().settle();
        EXPECT_EQ(grid->selectedIndex(), expected);
        EXPECT_EQ(ui().focusedControl(), grid->visibleControlAtIndex(expected));
    }
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{15, 15, 15}));
    EXPECT_EQ(listener->focused.back(), 9);

    ui().press(kGXRemoteSelectButton);
    EXPECT_EQ(listener->selected, (std::vector<int32_t>{9}));
}

TEST_F(GXGridViewScreen, AnItemTheFocusLeftIsNotSelectedAndAScrollDoesNotAnnounceIt) {
    auto data = pf::make<Source>(30, 3);
    data->focusable = true;
    show(data);
    auto listener = pf::make<Listener>();
    grid->setDelegate(listener);
    // A button beside the grid's scroll control, on the same screen.
    auto button = GXControl::control();
    button->setAcceptsFocus(true);
    // The scroll control spans x from 100 to 500, so the button lies to its right. From item 4,
    // the middle column, the first Right goes to item 5 and the second leaves the grid.
    button->setFrame({600, 100, 100, 100});
    scroll->superview()->addSubview(button);
    grid->setSelection(4);
    ui().settle();
    ASSERT_EQ(grid->selectedIndex(), 4);

    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), button.get());
    EXPECT_FALSE(grid->isFocused());
    EXPECT_EQ(grid->selectedIndex(), GXNotFound);
    EXPECT_EQ(grid->selection(), GXNotFound);

    // The scroll ends while the focus is on the button: the grid has no item to announce.
    listener->focused.clear();
    scroll->setFollowsFocus(false);
    scrollDown(404);
    scrollDown(0);
    // The streamed front() is evaluated only when the check fails, that is, when the list has an
    // element; on success it is never called on an empty vector.
    EXPECT_TRUE(listener->focused.empty()) << listener->focused.front();

    // Back in the grid, its item is selected again.
    ui().press(kGXRemoteLeftButton);
    ui().settle();
    EXPECT_TRUE(grid->isFocused());
    EXPECT_NE(grid->selectedIndex(), GXNotFound);
    EXPECT_EQ(ui().focusedControl(), grid->visibleControlAtIndex(grid->selectedIndex()));
}

TEST_F(GXGridViewScreen, TheSearchTriesTheNearestItemsFirst) {
    auto data = pf::make<Source>(6, 3);
    data->focusable = true;
    show(data);
    ASSERT_EQ(grid->subviews().size(), 6u);
    auto order = [&](GXControl* from) {
        std::vector<int32_t> items;
        for (const auto& control : grid->controlSearchOrderInProximityToControl(from)) items.push_back(itemNumber(control.get()));
        return items;
    };
    // The order steps outwards from the start, the following item before the preceding one: 3, 1,
    // 4, 0. When one side runs out the other continues alone, which gives the final 5. The start
    // itself is left out.
    EXPECT_EQ(order(grid->visibleControlAtIndex(2)), (std::vector<int32_t>{3, 1, 4, 0, 5}));
    EXPECT_EQ(order(grid->visibleControlAtIndex(0)), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(order(grid->visibleControlAtIndex(5)), (std::vector<int32_t>{4, 3, 2, 1, 0}));
    auto stranger = GXControl::control();
    // A control that is not one of the grid's items has no position to measure from, so the result
    // is empty.
    EXPECT_TRUE(order(stranger.get()).empty());

    // Two items of one name: looked for by name from the focus, the nearer one is found.
    auto named = pf::make<Source>(30, 3, 10);
    named->focusable = true;
    show(named);
    ASSERT_EQ(grid->subviews().size(), 30u);
    grid->setSelection(20);
    ui().settle();
    GXControl* focused = grid->visibleControlAtIndex(20);
    ASSERT_EQ(ui().focusedControl(), focused);
    // Items 1 and 27 are both called "B".
    GXControl* found = GXControlLookup::controlWithName({"b"}, false, true, focused, nullptr);
    // From item 20, item 27 is 7 places away and item 1 is 19 away. A search in plain child order
    // would have returned item 1.
    EXPECT_EQ(itemNumber(found), 27);
}

TEST_F(GXGridViewScreen, RightAtTheEndOfAShortLastRowFollowsTheNavigationBehaviour) {
    struct Case {
        int32_t columns, behaviour;
        bool limitSound, parentGetsIt;
    };
    // Five items in three columns leave items 3 and 4 in the last row, so Right from item 4 points
    // at an empty cell. With a single column there is no cell to the right at all, and even
    // behaviour 0 passes the event on without the limit sound.
    for (Case c : {Case{3, 0, true, false}, Case{3, 1, false, true}, Case{3, 2, false, true},
                   Case{1, 0, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns, behaviour " << c.behaviour);
        auto data = pf::make<Source>(5, c.columns);
        data->focusable = true;
        show(data);
        grid->setNavigationBehavior(c.behaviour);
        grid->setSelection(4);
        ui().settle();
        ASSERT_EQ(grid->selectedIndex(), 4);
        ui().clearRecords();
        // Unhandled, the event goes on to the grid's parent.
        bool handled = grid->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteRightButton, 1));
        ui().settle();
        auto sounds = ui().soundsPlayed();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 17) > 0, c.limitSound);
        EXPECT_EQ(handled, !c.parentGetsIt);
        EXPECT_EQ(grid->selectedIndex(), 4);
        // Takes this case's screen off the stack, so the next case's show() does not pile its
        // screen on top.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(GXGridViewScreen, FocusSkipsItemsThatDoNotAcceptIt) {
    // Below item 0 the loaded rows hold only headers: Down finds the next focusable item beyond
    // them and loads its row.
    auto data = pf::make<Source>(40, 1);
    data->focusable = true;
    for (int32_t i = 1; i < 10; ++i) data->unfocusable.insert(i);
    show(data);
    ASSERT_EQ(grid->selectedIndex(), 0);
    // The range is written as location and length: three single-item rows, 0 to 2. The next
    // focusable item, 10, is therefore not loaded when Down is pressed.
    ASSERT_EQ(grid->visibleRange(), (GXIndexRange{0, 3}));
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_EQ(grid->selectedIndex(), 10);
    EXPECT_TRUE(grid->visibleRange().contains(10));
    EXPECT_EQ(ui().focusedControl(), grid->visibleControlAtIndex(10));
}

TEST_F(GXGridViewScreen, ADefaultFocusThatCannotTakeItFallsBackToTheFirstFocusableItem) {
    for (auto [defaultIndex, expected] : {std::pair{5, 3}, std::pair{4, 4}}) {
        auto data = pf::make<Source>(12, 3);
        data->focusable = true;
        // Row 0 cannot take the focus at all, and item 5 refuses it too. A default of 5 therefore
        // falls back to item 3, while a default of 4 is usable as it is.
        data->unfocusable = {0, 1, 2, 5};
        source = data;
        grid = pf::make<GXGridView>();
        grid->setDataSource(data);
        grid->setDefaultFocusIndex(defaultIndex);
        // Called on a grid that is in no screen and was never reloaded, so the items found below
        // were loaded by this call itself.
        grid->initialFocus();
        // The row is loaded up to the item that takes the focus.
        ASSERT_FALSE(grid->subviews().empty());
        EXPECT_EQ(itemNumber(grid->subviews().back().get()), expected) << defaultIndex;
        EXPECT_EQ(grid->defaultFocus() != nullptr, defaultIndex == expected);
    }
}

namespace {

bool send(GXGridView& grid, int32_t action, int32_t value = 1) {
    // Calls the grid's handler directly, without the harness's key press, so a test sees whether
    // the grid consumed the event. Value 1 is a press and 0 a release.
    return grid.gxEventAction(*GXEvent::eventWithActionValue(action, value));
}

}  // namespace

TEST_F(GXGridViewScreen, EditModeJigglesMovesStepByStepAndAnnouncesEachStep) {
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    ui();
    std::ofstream(bundle + "/GXAccessibility.strings")
        << "\"movingItemFormatBelow\" = \"Below %@\";\n\"movingItemFormatRight\" = \"Right of %@\";\n";
    // The strings are written after ui() has started the interface, so the manager has to be told
    // to read the bundle again. Only the two move formats are supplied, and the other
    // announcements are expected as their bare keys.
    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    auto sayline = pf::make<RecordingSayline>();
    sayline->setEnabled(true);
    GXSayline::setShared(sayline);

    auto data = pf::make<Source>(6, 3);  // A to F
    data->focusable = true;
    data->immovable = {0};
    show(data);
    // An item that cannot move leaves the context-menu action to the grid's parent.
    EXPECT_FALSE(send(*grid, kGXRemoteContextMenu));
    EXPECT_EQ(grid->mode(), 1);

    grid->setSelection(2);
    ui().settle();
    pf::Ref<GXControl> c(grid->visibleControlAtIndex(2));
    ASSERT_TRUE(send(*grid, kGXRemoteContextMenu));
    EXPECT_EQ(grid->mode(), 2);
    auto* jitter = dynamic_cast<pf::KeyframeAnimation*>(c->animationForKey("JitterTransform"));
    ASSERT_NE(jitter, nullptr);
    EXPECT_EQ(jitter->duration(), 0.25);
    EXPECT_TRUE(jitter->isAdditive());
    EXPECT_EQ(jitter->valueFunction(), pf::ValueFunction::RotateZ);
    // The rotation is in radians, about 1.2 degrees to either side. Being additive, it is applied
    // on top of the layer's own transform.
    EXPECT_EQ(jitter->values(), pf::Value::array({-0.0209440, 0.0209440, -0.0209440}));
    EXPECT_NE(c->animationForKey("JitterPosition"), nullptr);
    EXPECT_EQ(c->layer()->zPosition(), 1000);
    EXPECT_EQ(sayline->spoken, (std::vector<std::string>{"itemStartedEditMode"}));

    // Down on C, accepted as a move to 5: three swaps with its neighbours, each announced.
    std::vector<pf::Ref<GXControl>> passed{pf::Ref<GXControl>(grid->visibleControlAtIndex(3)),
                                          pf::Ref<GXControl>(grid->visibleControlAtIndex(4)),
                                          pf::Ref<GXControl>(grid->visibleControlAtIndex(5))};
    sayline->spoken.clear();
    EXPECT_TRUE(send(*grid, kGXRemoteDownButton));
    std::vector<std::string> order;
    for (auto& child : grid->subviews()) order.push_back(child->accessibilityLabel());
    EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "D", "E", "F", "C"}));
    EXPECT_EQ(grid->selectedIndex(), 5);
    std::vector<double> durations;
    for (auto& control : passed) {
        auto* swap = control->animationForKey("swapAnimation");
        // A missing animation is recorded as -1, so it shows up as a wrong duration in the
        // comparison instead of a null access.
        durations.push_back(swap ? swap->duration() : -1);
    }
    // D changes rows, from index 3 to index 2, and takes 0.4; E and F slide one column within
    // their row and take 0.25.
    EXPECT_EQ(durations, (std::vector<double>{0.4, 0.25, 0.25}));
    // Each step names the item now just before C. After the first swap C is at index 3, the start
    // of a row, so the "Below" format is used; at indexes 4 and 5 it is "Right of".
    EXPECT_EQ(sayline->spoken, (std::vector<std::string>{"Below D", "Right of E", "Right of F"}));

    // Presses during the swap wait for it; releases are consumed.
    int requests = data->targetRequests;
    EXPECT_TRUE(send(*grid, kGXRemoteDownButton));
    EXPECT_TRUE(send(*grid, kGXRemoteUpButton));
    EXPECT_EQ(data->targetRequests, requests);
    // Longer than the longest swap of 0.4, so both waiting presses get their turn, and each asks
    // the delegate for a target once.
    ui().advance(0.5);
    EXPECT_EQ(data->targetRequests, requests + 2);
    EXPECT_TRUE(send(*grid, kGXRemoteDownButton, 0));
    EXPECT_EQ(data->targetRequests, requests + 2);

    // Losing the focus ends editing.
    GXControl* moved = grid->selectedObject();
    sayline->spoken.clear();
    pushAnotherScreen();
    EXPECT_EQ(grid->mode(), 1);
    EXPECT_EQ(moved->animationForKey("JitterTransform"), nullptr);
    EXPECT_EQ(moved->layer()->zPosition(), 0);
    EXPECT_EQ(sayline->spoken, (std::vector<std::string>{"itemEndedEditMode"}));
    // The shared speech object is process-wide, so the recording one is removed before later tests
    // run.
    GXSayline::setShared(nullptr);
}
