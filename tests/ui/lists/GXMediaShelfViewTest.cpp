/*
 * Runs a coverflow shelf on a pushed screen against a scripted source and checks index mapping,
 * ranges, focus, scrolling by key, saved state, staged loading and exact geometry. The source is
 * data source and delegate in one: the shelf pulls cells, headers, titles and the gap from it and
 * reports focus, selection and play back into its event list. Flat indexes run through all
 * sections and count headers, while index paths count items alone. The fixtures connect the source
 * before the screen is pushed and settled, so cells exist when a test looks at them. The last
 * fixture does the same for a centred row of buttons.
 */
#include "ui/lists/GXMediaShelfView.h"

#include "ui/lists/GXActionShelfControl.h"

#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/window/GXWindow.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXContainerViewCell.h"
#include "ui/lists/GXMediaShelfViewCell.h"
#include "ui/lists/GXMediaShelfViewDataSource.h"
#include "ui/lists/GXMediaShelfViewDelegate.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/lists/IndexPathGXAdditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// A poster as the shelf sees one: it records the coverflow calls and, when asked to, loads
// until the test finishes it.
class ShelfCell final : public GXControl, public GXMediaShelfViewCell, public GXContainerViewCell {
public:
    explicit ShelfCell(bool loads) : loads(loads) { setAcceptsFocus(true); }
    void hideTextLayers() override { textHidden = true; }
    void setImageEdgeAntialiasingEnabled(bool enabled) override { antialiased = enabled; }
    void setLayerFlatState(bool state) override { flat = state; }
    void loadWithCompletionBlock(CompletionBlock completion) override {
        ++loadCount;
        // A cell that does not load completes inside this very call. One that does keeps the block
        // until finish, and a second request replaces the first.
        if (!loads) {
            if (completion) completion(this);
            return;
        }
        pending = std::move(completion);
    }
    void finish() {
        // The block is moved out and the field cleared before the call, so a completion that
        // starts another load can store its block without losing it, and a repeated finish does
        // nothing.
        if (auto completion = std::move(pending)) {
            pending = nullptr;
            completion(this);
        }
    }
    // Drops the block without calling it, so a later finish has no effect.
    void cancelContainerViewLoad() override { pending = nullptr; }
    void setReadyToDisplay() override { ready = true; }
    void setIgnoreLoadAndDisplayOnDemand() override { forced = true; }
    void setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool) override {}

    bool loads;
    // A cell shown because its load completed is ready but not forced; one shown because time ran
    // out is both.
    bool textHidden = false, antialiased = false, flat = false, ready = false, forced = false;
    int loadCount = 0;
    CompletionBlock pending;
};

// A divider that stands 10 wide and half the offered height.
class Divider final : public GXControl {
public:
    // Offered a height of 200 it answers 10 by 100, whatever the width.
    pf::Size sizeThatFits(pf::Size proposed) const override { return {10, proposed.height / 2}; }
};

// Sections of given column counts; headers and titles where the test asks; records what the
// shelf tells it.
class ShelfSource final : public pf::Object, public GXMediaShelfViewDataSource, public GXMediaShelfViewDelegate {
public:
    // The length of the vector is the number of sections, so {4, 3, 5} means three sections and an
    // empty vector none.
    explicit ShelfSource(std::vector<int32_t> columns) : columns(std::move(columns)) {}

    std::optional<int32_t> numberOfSectionsInMediaShelf(GXMediaShelfView&) override { return int32_t(columns.size()); }
    std::optional<int32_t> mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t s) override {
        return columns[size_t(s)];
    }
    std::optional<pf::Ref<GXControl>> mediaShelfItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override {
        // The optional is filled but its reference is null: the source has answered, and the
        // answer is that there is no such item.
        if (nilItems.count({path.section(), column(path)})) return pf::Ref<GXControl>();
        auto cell = pf::make<ShelfCell>(loadingCells);
        cell->setName(std::to_string(path.section()) + "." + std::to_string(column(path)));
        // The row of buttons looks for this identifier when it places the focus. The default
        // playColumn of -1 matches no column.
        if (column(path) == playColumn) cell->setIdentifier("PlayButton");
        return pf::Ref<GXControl>(cell);
    }
    std::optional<std::string> mediaShelfItemIDForIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override {
        return "item " + std::to_string(path.section()) + "." + std::to_string(column(path));
    }
    std::optional<pf::Ref<pf::IndexPath>> mediaShelfIndexPathForItemID(GXMediaShelfView&, const std::string& id) override {
        // The reverse of mediaShelfItemIDForIndexPath, so both must build the same text. An
        // unknown ID yields a null path, which is how a saved item that has gone is recognised.
        for (size_t s = 0; s < columns.size(); ++s)
            for (int32_t k = 0; k < columns[s]; ++k)
                if (id == "item " + std::to_string(s) + "." + std::to_string(k))
                    return indexPathForColumnInSection(k, int32_t(s));
        return pf::Ref<pf::IndexPath>();
    }
    std::optional<pf::Ref<GXControl>> mediaShelfSectionHeaderForSection(GXMediaShelfView&, int32_t s) override {
        if (!headers.count(s)) return pf::Ref<GXControl>();
        return pf::Ref<GXControl>(pf::make<Divider>());
    }
    std::optional<pf::Ref<GXControl>> mediaShelfTitleForSectionAtIndex(GXMediaShelfView&, int32_t s) override {
        if (!titled.count(s)) return pf::Ref<GXControl>();
        auto title = GXControl::control();
        title->setAccessibilityLabel("Section " + std::to_string(s));
        return title;
    }
    std::optional<bool> mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override {
        events.push_back("select " + std::to_string(path.section()) + "." + std::to_string(column(path)));
        return true;
    }
    std::optional<bool> mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override {
        events.push_back("play " + std::to_string(path.section()) + "." + std::to_string(column(path)));
        return true;
    }
    void mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& path) override {
        events.push_back("focus " + std::to_string(path.section()) + "." + std::to_string(column(path)));
    }
    // The geometry tests set the gap, because their expected positions depend on it: 20 at 720 and
    // 30 at 1080.
    std::optional<double> horizontalGapForMediaShelf(GXMediaShelfView&) override { return gap; }

    std::vector<int32_t> columns;
    std::set<int32_t> headers, titled;
    std::set<std::pair<int32_t, int32_t>> nilItems;
    bool loadingCells = false;
    int32_t playColumn = -1;
    std::optional<double> gap;
    std::vector<std::string> events;
};

// The shelf over the full width of a pushed screen, `height` high.
class GXMediaShelfScreen : public vtest::UIHarnessTest {
protected:
    void show(pf::Ref<ShelfSource> data, int32_t columns = 5, std::string identifier = {}, double height = 200,
              bool settle = true) {
        ui();
        if (source) earlierSources.push_back(source);  // the shelves of earlier screens still ask theirs
        source = data;
        shelf = pf::make<GXMediaShelfView>();
        // The name must be set before the shelf comes on screen, since the saved focus and range
        // are looked up under it.
        if (!identifier.empty()) shelf->setIdentifier(identifier);
        shelf->setColumnCount(columns);
        shelf->setDelegate(source);
        shelf->setDataSource(source);
        // The width follows the interface size, whereas the height is taken as given, so a test
        // that wants it scaled passes it scaled.
        double width = GXWindow::interfaceFrame().size.width;
        shelf->setFrame({0, 100, width, height});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(shelf);
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        // Settling would let timed work go by. The loading tests need the one-second limit still
        // ahead of them and therefore run just what is due now.
        if (settle) ui().settle();
        else ui().runUntilIdle();
    }
    // Covering the shelf's screen is what makes it save its focus and range.
    void pushAnotherScreen() {
        auto next = pf::make<GXViewController>();
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        next->setView(view);
        ui().pushController(next);
        ui().settle();
    }
    std::string focusedName() {
        GXControl* focused = shelf->focusedControl();
        return focused ? focused->name() : "";
    }
    void send(int32_t action, int32_t value) {
        auto event = pf::make<GXEvent>(action, value, 0.0);
        shelf->gxEventAction(*event);
        ui().runUntilIdle();
    }
    // The array of cells starts at the visible range, so with {3, 9} flat index 5 is cell 2. The
    // index must not lie before the range, or the unsigned subtraction wraps round. Placeholders
    // and dividers come back as null.
    ShelfCell* cellAt(size_t flat) {
        GXIndexRange visible = shelf->visibleRange();
        return dynamic_cast<ShelfCell*>(shelf->cells()[flat - visible.location].get());
    }
    // Reads the red part of the colour in the "dim" filter as the brightness. A filter without a
    // colour gives -1, which no expected value equals.
    static double brightness(GXControl& cell) {
        pf::Value filters = cell.layer()->filters();
        for (size_t i = 0; filters.isArray() && i < filters.count(); ++i) {
            auto* filter = dynamic_cast<pf::LayerFilter*>(filters[i].objectValue().get());
            if (!filter || filter->name() != "dim") continue;
            auto* color = dynamic_cast<PFColor*>(filter->valueForKey("inputColor").objectValue().get());
            return color ? color->red() : -1;
        }
        return 1;  // never dimmed
    }
    // The layer's left and right edges in the shelf, before its turn.
    static double leftEdge(GXControl& cell) {
        // The position is where the anchor point lies, so the share of the width left of it is
        // taken off: position 100, width 188 and anchor 0.5 give 6.
        return cell.layer()->position().x - cell.bounds().size.width * cell.layer()->anchorPoint().x;
    }
    static double rightEdge(GXControl& cell) { return leftEdge(cell) + cell.bounds().size.width; }

    pf::Ref<ShelfSource> source;
    std::vector<pf::Ref<ShelfSource>> earlierSources;
    pf::Ref<GXMediaShelfView> shelf;
    pf::Ref<GXViewController> screen;
};

}  // namespace

TEST_F(GXMediaShelfScreen, FlatIndexesCountHeadersAndMapToIndexPaths) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{4, 3, 5});
    // Headers stand before sections 1 and 2. Items take 0 to 3, 5 to 7 and 9 to 13, headers 4 and
    // 8, which makes 4 + 1 + 3 + 1 + 5 = 14.
    data->headers = {1, 2};
    show(data);
    EXPECT_EQ(shelf->dataCount(), 14);
    int32_t section = -1;
    // A header has no index path, yet the section is still written, so callers can learn which
    // section the divider belongs to.
    EXPECT_EQ(shelf->_indexPathFromIndex(4, &section), nullptr);
    EXPECT_EQ(section, 1);
    EXPECT_TRUE(shelf->_isDividerAtIndex(4));
    auto five = shelf->_indexPathFromIndex(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->section(), 1);
    EXPECT_EQ(column(*five), 0);
    EXPECT_EQ(shelf->_indexPathFromIndex(8, &section), nullptr);
    EXPECT_EQ(section, 2);
    auto thirteen = shelf->_indexPathFromIndex(13);
    ASSERT_NE(thirteen, nullptr);
    EXPECT_EQ(thirteen->section(), 2);
    EXPECT_EQ(column(*thirteen), 4);
    // An index past the end gives no path, while the section lookup below settles for the last
    // section.
    EXPECT_EQ(shelf->_indexPathFromIndex(14), nullptr);
    EXPECT_EQ(shelf->_indexFromIndexPath(indexPathForColumnInSection(4, 2).get()), 13);
    // A null path gives 0, the same answer as the first item, so callers must check for null
    // themselves if the difference matters.
    EXPECT_EQ(shelf->_indexFromIndexPath(nullptr), 0);
    EXPECT_EQ(shelf->_sectionIndexForIndex(7), 1);
    EXPECT_EQ(shelf->_sectionIndexForIndex(99), 2);
    // The screen reader counts items only, headers left out.
    EXPECT_EQ(shelf->accessibilityControls().count(), 12);

    // A header at the very start is an ordinary item, not a divider.
    auto leading = pf::make<ShelfSource>(std::vector<int32_t>{3});
    leading->headers = {0};
    show(leading);
    // The leading header still takes up a flat index: 1 + 3 = 4.
    EXPECT_EQ(shelf->dataCount(), 4);
    EXPECT_FALSE(shelf->_isDividerAtIndex(0));
}

TEST_F(GXMediaShelfScreen, AnEmptySourceMakesNoCellsAndLeavesFocusAcceptanceAlone) {
    show(pf::make<ShelfSource>(std::vector<int32_t>{}));
    EXPECT_TRUE(shelf->cells().empty());
    EXPECT_TRUE(shelf->titles().empty());
    EXPECT_TRUE(shelf->subviews().empty());
    // An empty shelf goes on accepting focus, so data that arrive later find it unchanged.
    EXPECT_TRUE(shelf->acceptsFocus());
}

TEST_F(GXMediaShelfScreen, RangesKeepTheirColumnsAroundDividers) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{2, 10});
    data->headers = {1};
    show(data);
    // Flat index 2 is a divider: the flat range takes it in besides its five items.
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{0, 6}));
    // Positions 0 to 4 hold just four items because 2 is the divider, so a sixth position is added
    // to bring them back to five.
    EXPECT_EQ(shelf->_dividedRangeForRangeAndDirection({0, 5}, 0), (GXIndexRange{0, 6}));
    // Shifting onto a divider at the start skips it; shifting left over one grows the range.
    EXPECT_EQ(shelf->_dividedRangeForRangeAndDirection({1, 5}, 1), (GXIndexRange{3, 4}));
    // Moved left by one, the range would begin at 2, the divider, so it reaches back to 1 and
    // still ends at 6. The shift to the right above also begins at 2, but drops it and keeps 3 to
    // 6.
    EXPECT_EQ(shelf->_dividedRangeForRangeAndDirection({3, 5}, -1), (GXIndexRange{1, 6}));
    // The visible range adds up to two positions on each side of the flat one. Nothing lies to the
    // left here, so 0 to 5 becomes 0 to 7.
    EXPECT_EQ(shelf->visibleRange(), (GXIndexRange{0, 8}));
    EXPECT_EQ(shelf->cells().size(), 8u);
}

TEST_F(GXMediaShelfScreen, FocusFollowsTheFlatRangeAndTheDelegateHearsOfIt) {
    show(pf::make<ShelfSource>(std::vector<int32_t>{20}));
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(9, 0));
    ui().settle();
    // The range moves just far enough for the focused item to come in at its right end: 5 to 9.
    // Two more on each side make 3 to 11 visible.
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{5, 5}));
    EXPECT_EQ(shelf->visibleRange(), (GXIndexRange{3, 9}));
    // The cell at array position 2 of a visible range from 3 is flat index 5.
    shelf->setFocusedControl(shelf->cells()[2].get());
    auto path = shelf->focusedIndexPath();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(column(*path), 5);
    EXPECT_EQ(source->events.back(), "focus 0.5");
    // A path past the positions leaves everything as it was.
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(40, 0));
    EXPECT_EQ(focusedName(), "0.5");

    // A press of select and one of play take separate paths to the delegate, and both name the
    // focused item.
    send(kGXRemoteSelectButton, 1);
    send(kGXRemotePlay, 1);
    EXPECT_EQ(source->events[source->events.size() - 2], "select 0.5");
    EXPECT_EQ(source->events.back(), "play 0.5");
}

TEST_F(GXMediaShelfScreen, RightAtTheEdgeScrollsByOneAndSkipsDividers) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{5, 3});
    data->headers = {1};
    show(data);
    ui().clearRecords();
    // Item 3 lies inside the flat range, so moving the focus there scrolls nothing.
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(3, 0));
    ui().settle();
    send(kGXRemoteRightButton, 1);  // inside the flat range: the framework moves the focus
    EXPECT_EQ(focusedName(), "0.4");
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{0, 5}));
    ui().clearRecords();
    // Past the last flat item the next position is the divider: the range grows over it and the
    // focus lands on the item after.
    send(kGXRemoteRightButton, 1);
    EXPECT_EQ(focusedName(), "1.0");
    // Flat positions 1 to 6 are items 0.1 to 0.4, the divider at 5 and item 1.0 at 6.
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{1, 6}));
    // Sound 15 goes with a scroll by the shelf itself. The records were cleared just before, so
    // exactly one scroll took place.
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{15}));
    send(kGXRemoteRightButton, 1);
    EXPECT_EQ(focusedName(), "1.1");
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{2, 6}));
    send(kGXRemoteRightButton, 1);
    EXPECT_EQ(focusedName(), "1.2");
    // The last of all items: nothing scrolls, the event falls through.
    ui().clearRecords();
    send(kGXRemoteRightButton, 1);
    EXPECT_EQ(focusedName(), "1.2");
    // Other sounds may still follow from whoever handles the event next, so the check rules out
    // just the scrolling sound.
    EXPECT_TRUE(ui().soundsPlayed().empty() || ui().soundsPlayed().back() != 15);
}

TEST_F(GXMediaShelfScreen, AHeldLeftScrollsPerRepeatAndEveryEighthOfASecondUntilReleased) {
    show(pf::make<ShelfSource>(std::vector<int32_t>{40}));
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(30, 0));
    ui().settle();
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{26, 5}));
    // The focus goes to the left end of the range, since a key to the left scrolls the shelf only
    // from there.
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(26, 0));
    send(kGXRemoteLeftButton, 2);  // a repeat: one scroll at once, then the timer
    EXPECT_EQ(focusedName(), "0.25");
    EXPECT_EQ(shelf->flatRange().location, 25u);
    ui().advance(0.125);
    EXPECT_EQ(shelf->flatRange().location, 24u);
    // A quarter of a second holds two ticks of 0.125, which takes the range from 24 to 22.
    ui().advance(0.25);
    EXPECT_EQ(shelf->flatRange().location, 22u);
    send(kGXRemoteLeftButton, 2);
    // A further repeat scrolls by one at once, besides what the timer does.
    EXPECT_EQ(shelf->flatRange().location, 21u);
    send(kGXRemoteLeftButton, 0);  // the release
    // A timer still running would tick eight times in this second, so an unmoved range proves that
    // the release stopped it.
    ui().advance(1.0);
    EXPECT_EQ(shelf->flatRange().location, 21u);
    EXPECT_EQ(focusedName(), "0.21");
}

TEST_F(GXMediaShelfScreen, TheFocusedItemAndRangeAreSavedAndRestored) {
    show(pf::make<ShelfSource>(std::vector<int32_t>{20}), 5, "shelf");
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(7, 0));
    ui().settle();
    ASSERT_EQ(shelf->flatRange(), (GXIndexRange{3, 5}));
    // The state is saved when another screen covers the shelf, not when the focus moves.
    pushAnotherScreen();
    pf::Value info = GXMenuSavedState::selectionInfoForOwnerKey("shelf");
    EXPECT_EQ(info[GXMenuSavedStateSelection].stringValue(), "item 0.7");
    // The range is kept beside the item because the item alone does not fix the scroll position:
    // item 7 fits in any range of five that starts from 3 to 7.
    EXPECT_EQ(info[GXMenuSavedStateMetadata][GXMediaShelfFlatRangeKey].stringValue(), "{3, 5}");

    // A new shelf with the same identifier comes back where the old one was.
    ui().stack().popController();
    ui().settle();
    // Both shelf and source are new, so the saved state under the shared identifier is the one
    // link to the old position.
    show(pf::make<ShelfSource>(std::vector<int32_t>{20}), 5, "shelf");
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{3, 5}));
    EXPECT_EQ(focusedName(), "0.7");

    // An item the source no longer knows: the shelf starts at the beginning.
    GXMenuSavedState::saveSelectionAtIndexPath("gone", indexPathForColumnInSection(1, 0), "other",
                                               pf::Value::dictionary({{GXMediaShelfFlatRangeKey, "{3, 5}"}}));
    show(pf::make<ShelfSource>(std::vector<int32_t>{20}), 5, "other");
    // The saved range is dropped together with the unknown item, although {3, 5} would fit the 20
    // items.
    EXPECT_EQ(shelf->flatRange(), (GXIndexRange{0, 5}));
}

TEST_F(GXMediaShelfScreen, CellsLoadOneAfterAnotherAndShowTogetherOrAfterASecond) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{10});
    data->loadingCells = true;
    // The second item is missing, so the load chain has to step over a cell that cannot load.
    data->nilItems = {{0, 1}};
    show(data, 5, {}, 200, false);
    // A missing item stands in as translucent orange.
    GXControl* placeholder = shelf->cells()[1].get();
    ASSERT_EQ(dynamic_cast<ShelfCell*>(placeholder), nullptr);
    PFColor* orange = placeholder->backgroundColor();
    ASSERT_NE(orange, nullptr);
    EXPECT_NEAR(orange->red(), 0.9, 1e-6);
    EXPECT_NEAR(orange->green(), 0.6, 1e-6);
    EXPECT_NEAR(orange->blue(), 0.3, 1e-6);
    EXPECT_NEAR(orange->alpha(), 0.5, 1e-6);

    EXPECT_EQ(cellAt(0)->loadCount, 1);
    // Cells load one at a time: the next one is not asked until the one before has completed.
    EXPECT_EQ(cellAt(2)->loadCount, 0);
    cellAt(0)->finish();
    // The next load starts from queued work, so the loop has to run before the following cell is
    // checked.
    ui().runUntilIdle();
    EXPECT_EQ(cellAt(2)->loadCount, 1);  // the placeholder is passed over
    cellAt(2)->finish();
    ui().runUntilIdle();
    // Two cells are done, but finished cells wait for the others so that all appear together.
    EXPECT_FALSE(cellAt(0)->ready);
    // The fourth cell never completes: after a second all are shown, forced.
    ui().advance(0.9);
    EXPECT_FALSE(cellAt(0)->ready);
    ui().advance(0.2);
    // Index 1 is left out because its placeholder is no ShelfCell and would come back as null.
    // Cells 3 and 6 never finished loading and are shown all the same.
    for (size_t i : {0u, 2u, 3u, 6u}) {
        EXPECT_TRUE(cellAt(i)->ready) << i;
        EXPECT_TRUE(cellAt(i)->forced) << i;
    }
}

TEST_F(GXMediaShelfScreen, AShelfAsACellCompletesOnceItsCellsAreShown) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{3});
    data->loadingCells = true;
    show(data, 5, {}, 200, false);
    int completions = 0;
    shelf->loadWithCompletionBlock([&](GXControl* cell) {
        EXPECT_EQ(cell, shelf.get());
        ++completions;
    });
    EXPECT_EQ(completions, 0);
    // The order matters: a cell holds a block to finish only after the one before it has completed
    // and the loop has run.
    for (size_t i = 0; i < 3; ++i) {
        cellAt(i)->finish();
        ui().runUntilIdle();
    }
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(cellAt(2)->ready);
    // All cells loaded within the second, so none had to be forced.
    EXPECT_FALSE(cellAt(2)->forced);
    // Once the cells are shown, a new request completes inside the call.
    shelf->loadWithCompletionBlock([&](GXControl*) { ++completions; });
    EXPECT_EQ(completions, 2);
}

class GXMediaShelfGeometry : public GXMediaShelfScreen, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size must be chosen before show builds the screen, because the shelf takes its width
        // from the interface frame.
        if (GetParam() == 1080) useSize(1920, 1080);
    }
    // Lengths in these tests are given for 720 lines and multiplied by this factor, as 1080 / 720
    // = 1.5.
    double scale() const { return GetParam() == 1080 ? 1.5 : 1.0; }
};

TEST_P(GXMediaShelfGeometry, FlatAndSideItemsStandWhereTheCoverflowPutsThem) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{30});
    data->gap = 20 * scale();
    show(data, 5, {}, 200);
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(10, 0));
    // Focusing 10 first moves the range to 6 to 10, and going back to 6 stays inside it. That
    // leaves two turned cells on each side, 4 and 5 on the left, 11 and 12 on the right.
    shelf->setFocusedIndexPath(*indexPathForColumnInSection(6, 0));
    ui().settle();
    ASSERT_EQ(shelf->flatRange(), (GXIndexRange{6, 5}));
    double k = scale();
    for (size_t j = 0; j < 5; ++j) {
        ShelfCell* cell = cellAt(6 + j);
        // Five items and four gaps fill 1024: 5 × 188.8 + 4 × 20. Widths are cut to whole points,
        // so 188 at 720 and 283 at 1080.
        EXPECT_EQ(cell->bounds().size.width, std::floor(188.8 * k)) << j;
        // The centres stand 208.8 apart, item plus gap, and start at 128 + 94 = 222 at 720. The
        // pitch uses the uncut width, hence the tolerance of 1.
        EXPECT_NEAR(cell->layer()->position().x, std::floor(128 * k + std::floor(188.8 * k) / 2) + 208.8 * k * j, 1) << j;
        EXPECT_TRUE(cell->flat);
        EXPECT_EQ(brightness(*cell), 1);
    }
    // The two on the left: turned, dimmed, pushed back, text hidden.
    ShelfCell* near = cellAt(5);
    ShelfCell* far = cellAt(4);
    // The centre of the first flat cell, from which the left side is measured: 222 at 720 and 333
    // at 1080.
    double K = std::floor(128 * k + std::floor(188.8 * k) / 2);
    EXPECT_NEAR(leftEdge(*near), K - 0.9 * 188.8 * k, 1);
    // At 720 the nearer cell starts at 222 - 169.92 = 52.08 and the farther one 94.4 before it, at
    // -42.32, partly off the screen.
    EXPECT_NEAR(leftEdge(*far), K - 0.9 * 188.8 * k - 94.4 * k, 1);
    EXPECT_DOUBLE_EQ(brightness(*near), 0.3);
    EXPECT_DOUBLE_EQ(brightness(*far), 0.15);
    EXPECT_EQ(near->layer()->zPosition(), 0);
    // Depth grows with the screen size too, from -70 to -105, while angles and brightness stay the
    // same.
    EXPECT_EQ(far->layer()->zPosition(), -70 * k);
    EXPECT_EQ(near->layer()->transform(), pf::Transform3D::makeRotation(1.4, 0, 1, 0));
    EXPECT_TRUE(near->textHidden);
    EXPECT_FALSE(near->flat);
    // The two on the right mirror them.
    double R = K + 208.8 * k * 4;
    // R is the centre of the last flat cell, 222 + 835.2 = 1057.2 at 720, so the nearer right edge
    // falls at 1227.12.
    EXPECT_NEAR(rightEdge(*cellAt(11)), R + 0.9 * 188.8 * k, 1);
    EXPECT_NEAR(rightEdge(*cellAt(12)), R + 0.9 * 188.8 * k + 94.4 * k, 1);
    EXPECT_EQ(cellAt(12)->layer()->transform(), pf::Transform3D::makeRotation(1.4, 0, -1, 0));
    // The viewing distance is 1000 at 720 and 1500 at 1080, so the perspective looks alike at both
    // sizes.
    EXPECT_DOUBLE_EQ(shelf->layer()->sublayerTransform().m34, -1 / (1000 * k));
}

TEST_P(GXMediaShelfGeometry, AFoldedShelfTurnsEveryCellPastTheEdgeAndHidesItsTitles) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{12});
    data->gap = 20 * scale();
    data->titled = {0};
    // The height is scaled here because the title's position is derived from it.
    show(data, 5, {}, 200 * scale());
    double k = scale();
    GXControl* title = shelf->titles()[0].get();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->alpha(), 1);
    EXPECT_EQ(title->bounds().size.height, std::floor(22 * k));
    // The title's centre lies 14 beyond the shelf's height, at 214 for 720 and 300 + 21 = 321 for
    // 1080.
    EXPECT_NEAR(title->layer()->position().y, std::floor(200 * k + 14 * k), 0.5);
    // The shelf has no label of its own here and answers with that of the section title.
    EXPECT_EQ(shelf->accessibilityLabel(), "Section 0");

    shelf->setCollapsedState(1);
    ui().settle();
    double U = 1024 * k, w = std::floor(188.8 * k);
    for (auto& cell : shelf->cells()) {
        EXPECT_EQ(cell->layer()->transform(), pf::Transform3D::makeRotation(-1.4, 0, 1, 0));
        EXPECT_EQ(cell->layer()->anchorPoint(), (pf::Point{1, 0.5}));
        // With the anchor on the right edge, this is where that edge goes: 1024 + 2 × 188 = 1400
        // at 720, past the screen's 1280. All cells share the one spot.
        EXPECT_NEAR(cell->layer()->position().x, U + 2 * w, 1);
    }
    EXPECT_EQ(title->alpha(), 0);
    // At 720 the title moves to 1024 + 235 = 1259, which is still on the screen, so it also has to
    // be made transparent.
    EXPECT_NEAR(title->layer()->position().x, U + 1.25 * w, 1e-9);

    shelf->setCollapsedState(0);
    ui().settle();
    EXPECT_EQ(title->alpha(), 1);
    // Unfolding must undo the turn completely and not just bring the cells back into view.
    EXPECT_EQ(cellAt(0)->layer()->transform(), pf::Transform3D::identity());
}

TEST_P(GXMediaShelfGeometry, GapsBesideADividerAreWiderAndStillAddUp) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{2, 10});
    data->headers = {1};
    data->gap = 20 * scale();
    show(data, 5, {}, 200);
    double k = scale();
    // Six positions hold five items and the divider at 2, which makes three plain gaps and one
    // wide one. In units of a plain gap that is 3 + 1.6538 = 4.6538, and 3 × 17.19 + 28.43 = 80,
    // as much as four gaps of 20.
    ASSERT_EQ(shelf->flatRange(), (GXIndexRange{0, 6}));
    // G = 80: gN = 80 / 4.6538 = 17.19, gD = 1.6538 gN = 28.43.
    double Z = 188.8 * k, gN = 80 * k / 4.6538, gD = 1.6538 * gN;
    // Takes a place in the array of cells, which equals the flat index here because the visible
    // range starts at 0.
    auto centre = [&](size_t p) { return shelf->cells()[p]->layer()->position().x; };
    EXPECT_NEAR(centre(1) - centre(0), Z + gN, 1);
    EXPECT_NEAR(centre(3) - centre(1), Z + gD, 1);
    EXPECT_NEAR(centre(4) - centre(3), Z + gN, 1);
    // The divider stands in the middle of its gap and is shown.
    EXPECT_NEAR(centre(2), centre(1) + Z / 2 + gD / 2, 1.5);
    EXPECT_EQ(shelf->cells()[2]->alpha(), 1);
    // The divider keeps the width it asks for and is not stretched to that of an item.
    EXPECT_EQ(shelf->cells()[2]->bounds().size.width, 10);
}

// The parameter is the number of lines on the screen, from which the fixture derives size and
// scale.
INSTANTIATE_TEST_SUITE_P(Lines, GXMediaShelfGeometry, testing::Values(720, 1080));

// The detail screen's row of buttons: not scrollable, centred, fed like any shelf.
class GXActionShelfScreen : public GXMediaShelfScreen {
protected:
    void showRow(pf::Ref<ShelfSource> data, int32_t style) {
        ui();
        source = data;
        row = pf::make<GXActionShelfControl>();
        row->setCentered(true);
        row->setScrollable(false);
        row->setActionControlStyle(style);
        row->setColumnCount(4);
        // Called through the base class, so that name lookup finds the shelf's own setter even if
        // the row declares another of that name.
        static_cast<GXMediaShelfView&>(*row).setDataSource(source);
        row->setFrame({0, 100, 1280, 100});
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(row);
        screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    // Asks where the focus would land if it entered the row with the down key, without moving it
    // there.
    GXControl* entry() {
        auto event = pf::make<GXEvent>(kGXRemoteDownButton, 1, 0.0);
        pf::Point point;
        return row->focusedControlForEventFocusPoint(*event, point);
    }
    std::string name(GXControl* control) { return control ? control->name() : ""; }

    pf::Ref<GXActionShelfControl> row;
};

TEST_F(GXActionShelfScreen, TheFocusComesBackToTheLastButtonOrTheLastThereIs) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{4});
    showRow(data, 1);
    row->setFocusedIndexPath(indexPathForColumnInSection(2, 0));
    EXPECT_EQ(name(row->focusedControl()), "0.2");
    EXPECT_EQ(name(entry()), "0.2");  // focused: remembered, the shelf answers
    // Clearing the focus makes the next answer come from the remembered button instead of the
    // focused one.
    row->setFocusedControl(nullptr);
    EXPECT_EQ(name(entry()), "0.2");
    // The row shrank to two buttons meanwhile: the last of them.
    data->columns = {2};
    row->reloadData();
    ui().settle();
    row->setFocusedControl(nullptr);
    // The remembered column 2 no longer exists among two buttons, so the answer is held to the
    // last one, column 1.
    EXPECT_EQ(name(entry()), "0.1");
}

TEST_F(GXActionShelfScreen, StyleZeroEntersAtTheFirstButtonAndAnEmptyRowDefers) {
    showRow(pf::make<ShelfSource>(std::vector<int32_t>{4}), 0);
    row->setFocusedControl(nullptr);
    // Style 0 starts at the first button, where style 1 goes back to the remembered one.
    EXPECT_EQ(name(entry()), "0.0");
    showRow(pf::make<ShelfSource>(std::vector<int32_t>{}), 0);
    // Null leaves the choice to the caller, as there is no button to offer.
    EXPECT_EQ(entry(), nullptr);
    EXPECT_EQ(row->focusedControl(), nullptr);
}

TEST_F(GXActionShelfScreen, ThePlayButtonIsFocusedAfterEveryLayout) {
    auto data = pf::make<ShelfSource>(std::vector<int32_t>{4});
    data->playColumn = 2;
    showRow(data, 0);
    EXPECT_EQ(name(row->focusedControl()), "0.2");
    row->setFocusedIndexPath(indexPathForColumnInSection(0, 0));
    // The focus can be moved away from the play button and stays there until the next layout.
    EXPECT_EQ(name(row->focusedControl()), "0.0");
    // Marking the row first is needed, since layoutIfNeeded may otherwise find nothing to do and
    // the focus would not return to the play button.
    row->setNeedsLayout();
    row->layoutIfNeeded();
    EXPECT_EQ(name(row->focusedControl()), "0.2");
}
