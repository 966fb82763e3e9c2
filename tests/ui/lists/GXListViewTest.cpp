/*
 * Exercises GXListView, a grid whose positions run through section headers and rows alike, with
 * one test object serving as both data source and delegate. Some tests query a bare list after a
 * reload; the others place it in a scroll control between its two cursor layers, push a screen and
 * send remote events. They check how positions map to index paths, where the lozenges stand, how
 * held keys accelerate and coast, and when a row takes the focus. Screen tests settle first,
 * because the focus follows the selection only when motion has stopped.
 */
#include "ui/lists/GXListView.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <gtest/gtest.h>

namespace {

// Sections of rows, with or without headers; records the focus notices.
class Rows final : public pf::Object, public GXListViewDataSource, public GXListViewDelegate {
public:
    explicit Rows(std::vector<int32_t> counts, bool headers = false)
        : counts(std::move(counts)), headers(headers) {}

    // Returning nullopt stands for a data source that does not answer the question, which differs
    // from answering zero sections.
    std::optional<int32_t> numberOfSectionsInList(GXListView&) override {
        if (!answersSections) return std::nullopt;
        return int32_t(counts.size());
    }
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t s) override {
        // The section is not checked against the vector, so it has to be one that was announced.
        return counts[size_t(s)];
    }
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t s) override {
        if (!headers) return std::nullopt;
        auto header = GXControl::control();
        header->setName("header " + std::to_string(s));
        header->setAccessibilityLabel("Section " + std::to_string(s));
        return header;
    }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&,
                                                                   const pf::IndexPath& p) override {
        // Counts the rows built, so a test can tell whether a change made the list create them
        // again.
        ++made;
        auto row = GXControl::control();
        row->setAcceptsFocus(true);
        row->setName("row " + std::to_string(p.section()) + "." + std::to_string(p.row()));
        return row;
    }
    bool listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) override {
        // A null path is recorded as -1, which keeps a notice without a row apart from row 0.
        focused.push_back(path ? path->row() : -1);
        return true;
    }

    // Public so that a test can change the counts and reload; until the reload the list may still
    // work with the old ones.
    std::vector<int32_t> counts;
    bool headers;
    bool answersSections = true;
    int made = 0;
    std::vector<int32_t> focused;
};

class GXListViewScreen : public vtest::UIHarnessTest {
protected:
    void show(pf::Ref<Rows> data) {
        rows = data;
        list = pf::make<GXListView>();
        list->setDataSource(rows);
        list->setDelegate(rows);
        scroll = GXScrollControl::scrollControl();
        scroll->setFrame({100, 100, 400, 300});
        scroll->setContent(list);
        view = GXControl::control();
        // The cursors are siblings of the scroll control, the backing behind it and the lozenge in
        // front, so their frames are in this view's coordinates and not in the list's.
        view->setAcceptsFocus(true);
        view->addSubview(pf::Ref<GXControl>(list->backingCursor()));
        view->addSubview(scroll);
        view->addSubview(pf::Ref<GXControl>(list->cursor()));
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    std::string focusedName() {
        GXControl* focused = ui().focusedControl();
        return focused ? focused->name() : "";
    }

    pf::Ref<Rows> rows;
    pf::Ref<GXListView> list;
    pf::Ref<GXScrollControl> scroll;
    pf::Ref<GXControl> view;
};

}  // namespace

TEST_F(GXListViewScreen, PositionsCountHeadersBeforeTheirRows) {
    ui();
    // With headers the positions are: header 0 at 0, its rows at 1 to 3, header 1 at 4, its rows
    // at 5 and 6.
    auto data = pf::make<Rows>(std::vector<int32_t>{3, 2}, true);
    auto list = pf::make<GXListView>();
    // Before the first reload a path of section 0 is its row.
    EXPECT_EQ(list->_gridIndexForDataIndexPath(*pf::IndexPath::make(0, 2)), 2);
    list->setDataSource(data);
    // The qualified call runs the grid's own reload, bypassing any override in the list.
    list->GXGridView::reload();
    EXPECT_EQ(list->numberOfItems(), 7);
    // Row (1, 1) comes after header 0, three rows, header 1 and row (1, 0), which gives 1 + 3 + 1
    // + 1 = 6.
    EXPECT_EQ(list->_gridIndexForDataIndexPath(*pf::IndexPath::make(1, 1)), 6);
    EXPECT_EQ(list->_gridIndexForDataIndexPath(*pf::IndexPath::make(0, 0)), 1);
    EXPECT_EQ(list->_gridIndexForDataIndexPath(*pf::IndexPath::make(2, 0)), GXNotFound);
    int32_t section = -1;
    // A header has no index path, so the result is null, but the section it belongs to is still
    // written to the out parameter.
    EXPECT_EQ(list->_dataIndexPathFromGridIndex(4, &section), nullptr);
    EXPECT_EQ(section, 1);
    EXPECT_TRUE(list->_dataIndexPathFromGridIndex(5, nullptr)->isEqual(*pf::IndexPath::make(1, 0)));
    // Seven items end at position 6, so 7 is already past the end.
    EXPECT_EQ(list->_dataIndexPathFromGridIndex(7, nullptr), nullptr);
    EXPECT_EQ(list->itemAtIndex(4)->name(), "header 1");
    EXPECT_EQ(list->itemAtIndex(6)->name(), "row 1.1");

    // The cells the screen reader walks leave the headers out.
    EXPECT_EQ(list->accessibilityControls().count(), 5);

    // Without a section count, one section; without headers, none.
    auto plain = pf::make<Rows>(std::vector<int32_t>{4, 9});
    // The second count, 9, must be ignored: the list assumes a single section and asks for its
    // rows alone, which gives 4.
    plain->answersSections = false;
    list->setDataSource(plain);
    list->GXGridView::reload();
    EXPECT_EQ(list->numberOfItems(), 4);
}

TEST_F(GXListViewScreen, TheListHeightLeavesRoomForTheCursorsTopGlow) {
    ui();
    auto list = pf::make<GXListView>();
    auto data = pf::make<Rows>(std::vector<int32_t>{10});
    list->setDataSource(data);
    list->GXGridView::reload();
    EXPECT_EQ(list->listHeightToMaximum(200), 181);
    EXPECT_EQ(list->listHeightToMaximum(20), 0);
}

// One screen height with a row frame and the frames that the lozenge and its backing should take
// around it.
struct LozengeCase {
    int height;
    pf::Rect row, cursor, backing;
};

class GXListViewLozenge : public vtest::UIHarnessTest,
                         public testing::WithParamInterface<LozengeCase> {};

TEST_P(GXListViewLozenge, TheGlowsWidenTheRowToWholePixels) {
    const LozengeCase& c = GetParam();
    // The screen size is chosen before the first call to ui().
    if (c.height == 1080) useSize(1920, 1080);
    ui();
    auto cursor = pf::make<GXBlueGlowSelectionLozengeLayer>();
    auto backing = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    EXPECT_EQ(cursor->frameAroundRow(c.row), c.cursor);
    EXPECT_EQ(backing->frameAroundRow(c.row), c.backing);
}

// At 720 the cursor adds 26 at each side and 25 above and below: 400 + 52 = 452 and 52 + 50 = 102.
// At 1080 the margins are 39 and 38, so 79 + 76 = 155; the vertical 25 scaled by 1.5 is 37.5,
// which becomes a whole 38.
INSTANTIATE_TEST_SUITE_P(
    Screens, GXListViewLozenge,
    testing::Values(LozengeCase{720, {0, 100, 400, 52}, {-26, 75, 452, 102}, {-2, 98, 404, 56}},
                    LozengeCase{1080, {0, 150, 600, 79}, {-39, 112, 678, 155}, {-3, 148, 606, 83}}));

TEST_F(GXListViewScreen, APressMovesOneRowAndTheRowTakesTheFocusOnceMotionStops) {
    show(pf::make<Rows>(std::vector<int32_t>{40}));
    EXPECT_EQ(focusedName(), "row 0.0");
    // The lozenge over the selected row: the row frame with the glow around it.
    EXPECT_FALSE(list->cursor()->isHidden());
    // Drops notices from showing the list, so what remains comes from the press alone.
    rows->focused.clear();

    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_EQ(list->selection(), 1);
    EXPECT_EQ(focusedName(), "row 0.1");
    EXPECT_EQ(rows->focused, (std::vector<int32_t>{1}));
    EXPECT_FALSE(list->isHeldScrolling());

    // Cursor and backing stand around the selected row, in their parent's coordinates.
    GXControl* row = list->visibleRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ASSERT_NE(row, nullptr);
    pf::Rect f = row->frame();
    // The row's frame is in the list's coordinates, so its origin is converted to the parent
    // view's before comparing; the size carries over unchanged.
    pf::Point a = list->convertPointToControl(f.origin, view.get());
    pf::Rect inView{a.x, a.y, f.size.width, f.size.height};
    EXPECT_EQ(list->cursor()->frame(), list->cursor()->frameAroundRow(inView));
    EXPECT_EQ(list->backingCursor()->frame(), list->backingCursor()->frameAroundRow(inView));
    EXPECT_FALSE(list->backingCursor()->isHidden());
}

TEST_F(GXListViewScreen, HeldDownAcceleratesAndKeepsTheBoxAwake) {
    show(pf::make<Rows>(std::vector<int32_t>{100000}));
    ui().clearRecords();
    rows->focused.clear();
    ui().pressDown(kGXRemoteDownButton);
    // Just past the 0.5 second delay, so the rate is still at its starting value of about 0.1.
    ui().advance(0.5 + 0.025);
    ASSERT_TRUE(list->isHeldScrolling());
    EXPECT_NEAR(list->repeatRate(), 0.1, 1e-3);
    ui().advance(12);
    EXPECT_NEAR(list->repeatRate(), 10, 1e-9);
    // While the rows go by the focus stays off them; only the lozenge moves.
    EXPECT_FALSE(list->selectionEntered());
    // Position and rate are read before the release, since the coasting distance depends on the
    // rate at that moment.
    int32_t before = list->selection();
    double rate = list->repeatRate();
    ui().release(kGXRemoteDownButton);
    ui().runUntilIdle();
    // At the full rate of 10 the list runs on for about 4 * 10 = 40 rows; one row of tolerance
    // covers the fraction already built up.
    EXPECT_NEAR(list->selection() - before, 4 * rate, 1.0);
    EXPECT_FALSE(list->isHeldScrolling());
    // Only the row where the motion stopped takes the focus, and the delegate hears of it once.
    ui().settle();
    // The vector was cleared before the hold, so a single entry shows that none of the rows passed
    // on the way was announced.
    EXPECT_EQ(rows->focused, (std::vector<int32_t>{list->selection()}));
    EXPECT_EQ(focusedName(), "row 0." + std::to_string(list->selection()));
}

TEST_F(GXListViewScreen, TurboStartsPartWayUpTheCurve) {
    show(pf::make<Rows>(std::vector<int32_t>{100000}));
    // Turbo runs in the direction last moved: a repeat from a network remote moves down.
    ASSERT_TRUE(list->gxEventAction(
        *GXEvent::eventWithActionValueAtTimeOriginator(kGXRemoteTouchDown, 2, 0, 3)));
    ASSERT_TRUE(list->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteTouchTurbo, 1)));
    ui().advance(0.5);
    ASSERT_TRUE(list->isHeldScrolling());
    // A held button begins at about 0.1; turbo is already at about 0.4 when its delay ends.
    EXPECT_NEAR(list->repeatRate(), 0.4, 0.01);
    // No presses arrive meanwhile: the list alone keeps the box from thinking the user idle.
    ui().clearRecords();
    ui().advance(10.1);
    EXPECT_TRUE(list->isHeldScrolling()) << list->selection();
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification), 2u);
    list->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteTouchTurbo, 0));
    EXPECT_FALSE(list->isHeldScrolling());
}

TEST_F(GXListViewScreen, RepeatsOfANetworkRemoteMoveOneRowAndRepeatsAtTheEndAreEaten) {
    show(pf::make<Rows>(std::vector<int32_t>{3}));
    auto repeat = [](uint32_t originator) {
        return GXEvent::eventWithActionValueAtTimeOriginator(kGXRemoteDownButton, 2, 0, originator);
    };
    // In a list of three rows, two network repeats move from 0 to 1 to 2, the last row, without
    // starting a held scroll.
    EXPECT_TRUE(list->gxEventAction(*repeat(3)));
    EXPECT_TRUE(list->gxEventAction(*repeat(3)));
    EXPECT_EQ(list->selection(), 2);
    EXPECT_FALSE(list->isHeldScrolling());
    // At the last row a hardware repeat is eaten.
    EXPECT_TRUE(list->gxEventAction(*repeat(0)));
    EXPECT_EQ(list->selection(), 2);
}

TEST_F(GXListViewScreen, AReloadLeavingTheSelectionOnAHeaderMovesItToTheNextRow) {
    auto data = pf::make<Rows>(std::vector<int32_t>{3, 2}, true);
    show(data);
    EXPECT_EQ(list->selection(), 1);  // past the first header
    list->selectRowAtIndexPath(*pf::IndexPath::make(0, 2));
    EXPECT_EQ(list->selection(), 3);
    // The positions are now header 0, two rows, header 1 at 3, and two rows at 4 and 5. Position 3
    // can no longer stay selected, and the next row is (1, 0) at 4.
    data->counts = {2, 2};  // position 3 is the second header now
    list->reload();
    EXPECT_EQ(list->selection(), 4);
    EXPECT_TRUE(list->selectedIndexPath()->isEqual(*pf::IndexPath::make(1, 0)));
    EXPECT_EQ(list->accessibilityLabel(), "Section 1");
    // The reader's cells are the rows alone: the third row is (1, 0), past two headers.
    auto cells = list->accessibilityControls();
    GXControl* third = list->visibleRowAtIndexPath(*pf::IndexPath::make(1, 0));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(cells.count(), 4);
    // Among the cells, index 2 follows (0, 0) and (0, 1), whereas the same row is at position 4 in
    // the list.
    EXPECT_EQ(cells.objectAtIndex(2), third);
    EXPECT_EQ(cells.indexOfObject(third), 2);

    int made = data->made;
    // Setting the state the list already has builds no rows; a real change to dimmed makes it
    // create them again.
    list->setDimmed(false);
    EXPECT_EQ(data->made, made);
    list->setDimmed(true);
    ui().settle();
    EXPECT_GT(data->made, made);
}

TEST_F(GXListViewScreen, AnEmptyListHidesItsLozengeAndIsOneElement) {
    // One section with no rows, so the list has a section but nothing to select.
    show(pf::make<Rows>(std::vector<int32_t>{0}));
    EXPECT_TRUE(list->cursor()->isHidden());
    EXPECT_TRUE(list->backingCursor()->isHidden());
    EXPECT_TRUE(list->isAccessibilityElement());
}

TEST_F(GXListViewScreen, FocusingARowDirectlyMovesTheSelectionToIt) {
    show(pf::make<Rows>(std::vector<int32_t>{20}));
    GXControl* row = list->visibleRowAtIndexPath(*pf::IndexPath::make(0, 3));
    ASSERT_NE(row, nullptr);
    // The selection jumps straight to position 3, which equals the row number because this list
    // has no headers.
    EXPECT_TRUE(list->focusDirectlyOnControl(row));
    ui().settle();
    EXPECT_EQ(list->selection(), 3);
    EXPECT_EQ(focusedName(), "row 0.3");
    // A control that is not one of the rows is refused, and the base control refuses all.
    auto stranger = GXControl::control();
    // A refusal must leave the selection where it was, which the last check confirms.
    EXPECT_FALSE(list->focusDirectlyOnControl(stranger.get()));
    EXPECT_FALSE(view->focusDirectlyOnControl(row));
    EXPECT_EQ(list->selection(), 3);
}
