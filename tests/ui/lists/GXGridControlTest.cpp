/*
 * Checks how a grid places its cells, builds controls for just the visible rows, reacts to its
 * providers and moves the focus. The fixture's `scrolledGrid()` puts a grid into a scroll control
 * of 300 x 200, whose visible part decides which controls exist. Test factories count the controls
 * they make, so reuse can be told from rebuilding. After a scroll or a resize the tests call
 * `layoutSubcontrols()` on the grid before they read its range or its subviews.
 */
#include "ui/lists/GXGridControl.h"

#include "platform/graphics/PFColor.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/lists/ProviderTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vtest;
using testing::ElementsAre;

namespace {

// Controls that measure `fitting` points high; no height factory.
class MeasuredRows : public CountingFactory {
public:
    explicit MeasuredRows(double fitting) : fitting(fitting) {}
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* current, GXControl* requester) override {
        pf::Ref<GXControl> control = CountingFactory::controlForData(datum, current, requester);
        // The height set here is what the grid finds when it has to measure a control for want of
        // a given height.
        control->setFrame({0, 0, 10, fitting});
        return control;
    }
    double fitting;
};

// The same controls from a height factory that gives no height.
class NoHeights final : public MeasuredRows, public GXControlHeightFactory {
public:
    using MeasuredRows::MeasuredRows;
    // Zero stands for no height, so the grid must measure the control just as it does without a
    // height factory.
    float heightForControlForData(const pf::Value&, GXControl*) override { return 0; }
};

class GXGridControlTest : public UIHarnessTest {
protected:
    void SetUp() override { ui(); }

    // A grid of `count` data (50 high unless said) in a 300 x 200 scroll control.
    pf::Ref<GXGridControl> scrolledGrid(int count, int32_t columns = 1, float height = 50) {
        factory = pf::make<FixedHeightFactory>(height);
        provider = TestProvider::counting(count, "d", factory);
        scroll = GXScrollControl::scrollControl();
        // Keeps the scroll position in the hands of the test, so that a focus change does not
        // shift the visible range.
        scroll->setFollowsFocus(false);
        scroll->setFrame({0, 0, 300, 200});
        auto grid = GXGridControl::gridControl();
        grid->setColumnCount(columns);
        scroll->setContent(grid);
        grid->setProvider(asProvider(provider));
        // The scroll control is laid out first, because the grid's layout depends on the size and
        // visible part it gets from it.
        scroll->layoutSubcontrols();
        grid->layoutSubcontrols();
        return grid;
    }
    // Puts the scroll control on a focused screen of its own.
    void showOnScreen() {
        scroll->setAcceptsFocus(true);
        auto view = GXControl::control();
        view->setAcceptsFocus(true);
        view->addSubview(scroll);
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
        ui().settle();
    }
    static std::vector<std::string> names(const GXGridControl& grid) {
        std::vector<std::string> result;
        // Follows the order of the subviews, so comparing the result also checks that controls are
        // kept in the order of their data.
        for (const auto& control : grid.subviews()) result.push_back(control->name());
        return result;
    }
    static bool send(GXControl& control, int32_t action, int32_t value = kGXEventValueButtonDown) {
        // Hands the event straight to the control, without dispatch, so the result tells whether
        // this control itself handled it.
        return control.gxEventAction(*GXEvent::eventWithActionValue(action, value));
    }

    pf::Ref<FixedHeightFactory> factory;
    pf::Ref<TestProvider> provider;
    pf::Ref<GXScrollControl> scroll;
};

}  // namespace

TEST_F(GXGridControlTest, ColumnsShareTheRowWidthWithGapsAndMargins) {
    // With 300 points and two gaps of 10 a cell is 280 / 3 = 93.33 wide, rounded to 93. Positions
    // are rounded from the exact step of 103.33, so the third column starts at 206.67, hence 207.
    // Adding up rounded steps would give 206 and let the error grow with each column.
    struct Case { double width; int32_t columns; double gap; std::vector<double> xs; double cell; } cases[] = {
        {300, 3, 10, {0, 103, 207}, 93},
        {301, 2, 0, {0, 150}, 150},  // 150.5 rounds half to even
    };
    for (const auto& test : cases) {
        auto grid = GXGridControl::gridControl();
        grid->setColumnCount(test.columns);
        // Gaps are set as a fraction of the screen, so the 10 points are converted first.
        grid->setHorizontalGap(float(KRXNormFromWidth(test.gap, kKRXReferenceResolutionScreen)));
        grid->setProvider(asProvider(TestProvider::counting(test.columns, "d", pf::make<FixedHeightFactory>(40))));
        grid->setFrame({0, 0, test.width, grid->naturalHeight()});
        for (int32_t k = 0; k < test.columns; ++k) {
            pf::Rect frame = grid->controlFrameAtIndex(k);
            EXPECT_DOUBLE_EQ(frame.origin.x, test.xs[size_t(k)]) << test.width << " column " << k;
            EXPECT_DOUBLE_EQ(frame.size.width, test.cell) << test.width;
        }
    }
}

TEST_F(GXGridControlTest, SettingsAreClampedAndNegativeGapsIgnored) {
    auto grid = GXGridControl::gridControl();
    // Margins are forced into their range, 0.7 to 0.5 and -1 to 0. A negative gap is instead
    // dropped and the earlier value stays. A column count of 0 becomes 1, which also keeps the
    // grid from dividing by zero.
    grid->setLeftMargin(0.7f);
    EXPECT_FLOAT_EQ(grid->leftMargin(), 0.5f);
    grid->setVerticalMargins(-1);
    EXPECT_FLOAT_EQ(grid->rightMargin(), 0);
    grid->setHorizontalGap(0.01f);
    grid->setHorizontalGap(-1);
    EXPECT_FLOAT_EQ(grid->horizontalGap(), 0.01f);
    grid->setColumnCount(0);
    EXPECT_EQ(grid->columnCount(), 1);
}

TEST_F(GXGridControlTest, RowsHeightsAndTheNaturalHeightCountAGapAfterEveryRow) {
    auto grid = GXGridControl::gridControl();
    grid->setColumnCount(3);
    grid->setVerticalGap(float(KRXNormFromHeight(10, kKRXReferenceResolutionScreen)));
    grid->setProvider(asProvider(TestProvider::counting(7, "d", pf::make<FixedHeightFactory>(50))));
    // Seven data in three columns need three rows, the last holding one cell. Each row takes 50 +
    // 10 points, 180 in all.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_NEAR(grid->naturalHeight(), 180, 1e-3);
    EXPECT_FLOAT_EQ(grid->heightToMaximum(120), 100);
    grid->setFrame({0, 0, 300, grid->naturalHeight()});
    pf::Rect last = grid->controlFrameAtIndex(6);
    EXPECT_DOUBLE_EQ(last.origin.x, 0);
    // The result is y = 10 and not 0: the gap that follows the last row lies beneath it.
    EXPECT_NEAR(last.origin.y, 180 - 2 * 60 - 50, 1e-3);  // the third row from the top
}

namespace {

// The screens at 1920 x 1080; the fixture's tear-down puts the usual size back for later tests.
class GXGridControlScreenTest : public UIHarnessTest {
protected:
    void SetUp() override {
        // Has to come before `ui()`, which starts the interface at the chosen size.
        useSize(1920, 1080);
        ui();
    }
};

}  // namespace

TEST_F(GXGridControlScreenTest, TheTopMarginFollowsTheInterfaceHeight) {
    auto grid = GXGridControl::gridControl();
    grid->setTopMargin(10);
    // The margin is given for 720 lines: 10 x 1080 / 720 = 15.
    EXPECT_FLOAT_EQ(grid->topMargin(), 15);
}

TEST_F(GXGridControlTest, WithoutAHeightARowTakesItsControlsFittingHeightRoundedUp) {
    for (bool heightFactory : {false, true}) {
        // The test runs once without a height factory and once with one that answers 0; both must
        // lead to the same measured height.
        pf::Ref<MeasuredRows> rows = heightFactory ? pf::make<NoHeights>(43.2) : pf::make<MeasuredRows>(43.2);
        auto grid = GXGridControl::gridControl();
        grid->setProvider(asProvider(TestProvider::counting(3, "d", rows)));
        EXPECT_FLOAT_EQ(grid->heightOfControlAtIndex(1), 44) << heightFactory;
        // Rounding up happens for each row before the sum, so the total is 3 x 44 = 132 and not 3
        // x 43.2 rounded up, which is 130.
        EXPECT_NEAR(grid->naturalHeight(), 3 * 44, 1e-9) << heightFactory;
    }
}

TEST_F(GXGridControlTest, OnlyTheVisibleRowsAreBuiltAndMovingKeepsThoseStillInRange) {
    auto grid = scrolledGrid(100);
    // 200 visible points of 50-point rows.
    GXIndexRange range = grid->visibleRange();
    EXPECT_EQ(range, (GXIndexRange{0, 4}));
    EXPECT_THAT(names(*grid), ElementsAre("d0", "d1", "d2", "d3"));
    EXPECT_EQ(factory->controlsMade, 4);
    // Kept to show after the scroll that the control for "d1" is the same object and was not made
    // again.
    GXControl* second = grid->subviews()[1].get();

    scroll->setAnimationMode(2);
    // 60 points further down: the first row is wholly out of view.
    scroll->scrollToPoint({150, grid->bounds().size.height - 100 - 60});
    // The grid is 5000 high and y grows upwards, so the point 4840 is the middle of the part from
    // 60 to 260 points below the top. That touches rows 1 to 5, a range with start 1 and length 5.
    grid->layoutSubcontrols();
    EXPECT_EQ(grid->visibleRange(), (GXIndexRange{1, 5}));
    EXPECT_EQ(grid->subviews()[0].get(), second);
    // Four controls from the first layout and two new ones, for rows 4 and 5. Rows 1 to 3 are
    // kept.
    EXPECT_EQ(factory->controlsMade, 6);
    // Heights come from the height factory: nothing outside the range was built to measure.
    EXPECT_GT(factory->heightsAsked, 0);
}

TEST_F(GXGridControlTest, AZeroHeightVisibleRectEmptiesTheRange) {
    auto grid = scrolledGrid(10);
    // Makes sure that there were controls to remove; an empty grid would pass the checks below for
    // no reason.
    ASSERT_FALSE(grid->subviews().empty());
    scroll->setFrame({0, 0, 300, 0});
    grid->layoutSubcontrols();
    EXPECT_TRUE(grid->visibleRange().isEmpty());
    EXPECT_TRUE(grid->subviews().empty());
}

TEST_F(GXGridControlTest, AFactoryThatMakesNothingLeavesAnOrangePlaceholder) {
    auto grid = scrolledGrid(2);
    // Refusing starts after the first layout, so row 1 has a control at first. The notice makes
    // the grid ask for it again, and the placeholder keeps the index filled when nothing comes
    // back.
    factory->refuse = true;
    provider->postModified({{1, 1}});
    GXControl* placeholder = grid->visibleControlAtIndex(1);
    ASSERT_NE(placeholder, nullptr);
    PFColor* color = placeholder->backgroundColor();
    ASSERT_TRUE(color);
    EXPECT_NEAR(color->red(), 0.9, 1e-6);
    EXPECT_NEAR(color->green(), 0.6, 1e-6);
    EXPECT_NEAR(color->blue(), 0.3, 1e-6);
    EXPECT_NEAR(color->alpha(), 0.5, 1e-6);
}

TEST_F(GXGridControlTest, ProviderNoticesRebuildTheirRowsOrReloadBetweenTheGridsOwnNotices) {
    auto grid = scrolledGrid(2);
    auto second = TestProvider::counting(3, "s", factory);
    // The providers are joined end to end: two data of the first, then three of the second, so the
    // second provider's row 0 is grid index 2.
    grid->setProviders({asProvider(provider), asProvider(second)});
    scroll->layoutSubcontrols();
    grid->layoutSubcontrols();
    GXControl* first = grid->visibleControlAtIndex(0);
    // Holds its own reference, because the grid drops this control on the rebuild and its frame is
    // still needed for the comparison.
    pf::Ref<GXControl> before(grid->visibleControlAtIndex(2));
    ASSERT_NE(before, nullptr);

    ui().clearRecords();
    second->data[0] = "changed";
    // The range counts in the second provider's own rows. The grid has to add the 2 rows before
    // it, and must leave index 0 untouched.
    second->postModified({{0, 1}});
    EXPECT_EQ(grid->visibleControlAtIndex(2)->name(), "changed");
    EXPECT_EQ(grid->visibleControlAtIndex(0), first);
    EXPECT_EQ(grid->visibleControlAtIndex(2)->frame(), before->frame());
    second->postChanged();
    EXPECT_THAT(ui().notificationsPosted(),
                testing::IsSupersetOf({GXGridControlDataWillBeUpdated, GXGridControlDataUpdated}));
    std::vector<std::string> grids;
    for (const auto& name : ui().notificationsPosted())
        if (name.rfind("GXGridControl", 0) == 0) grids.push_back(name);
    // One pair comes from the modified row and one from the full reload. The order matters: each
    // "will be updated" has to be closed by its "updated" before the next begins.
    EXPECT_THAT(grids, ElementsAre(GXGridControlDataWillBeUpdated, GXGridControlDataUpdated,
                                   GXGridControlDataWillBeUpdated, GXGridControlDataUpdated));
}

TEST_F(GXGridControlTest, FocusNeedsDataAndAReloadKeepsTheFocusedItem) {
    auto grid = scrolledGrid(0);
    showOnScreen();
    grid->setAcceptsFocus(true);
    // The setting is on, but without data there is nothing to focus, so the grid declines until
    // the reload brings some.
    EXPECT_FALSE(grid->acceptsFocus());
    provider->data.clear();
    for (int i = 0; i < 20; ++i) provider->data.push_back("d" + std::to_string(i));
    provider->postChanged();
    EXPECT_TRUE(grid->acceptsFocus());
    // The scroll control is given the focus first, so that the grid inside it can hold a focused
    // item.
    scroll->superview()->setFocusedControl(scroll.get());

    grid->focusControlAtIndex(12);
    EXPECT_EQ(grid->focusedIndex(), 12);
    provider->postChanged();
    EXPECT_EQ(grid->focusedIndex(), 12);
    provider->data.resize(5);
    provider->postChanged();
    // Index 12 no longer exists among five data, so the focus falls back to the last one, 4.
    // Asking for index 99 afterwards must not move it.
    EXPECT_EQ(grid->focusedIndex(), 4);
    grid->focusControlAtIndex(99);
    EXPECT_EQ(grid->focusedIndex(), 4);
}

TEST_F(GXGridControlTest, RightOnTheLastControlIsTheLimitOfAManyColumnGrid) {
    for (int32_t columns : {3, 1}) {
        auto grid = scrolledGrid(3, columns);
        showOnScreen();
        grid->setAcceptsFocus(true);
        grid->focusControlAtIndex(2);
        ui().clearRecords();
        // Index 2 is the end of the only row with three columns, and the last of three rows with
        // one column. Only the first has a sideways direction that can reach its limit.
        bool press = send(*grid, kGXRemoteRightButton);
        bool repeat = send(*grid, kGXRemoteTouchRight, kGXEventValueRepeat);
        ui().runUntilIdle();
        if (columns == 3) {
            EXPECT_TRUE(press);
            EXPECT_TRUE(repeat);
            // One sound for both events: the press at the limit is heard, while the held repeat is
            // handled in silence and does not play it again and again.
            EXPECT_THAT(ui().soundsPlayed(), ElementsAre(17));
        } else {
            // In a single column Right means nothing to the grid, so the press is left unhandled
            // and makes no sound.
            EXPECT_FALSE(press);
            EXPECT_TRUE(ui().soundsPlayed().empty());
        }
    }
}

TEST_F(GXGridControlTest, WrappingNavigationRunsOnIntoTheNextRowOnAPress) {
    auto grid = scrolledGrid(6, 3);
    showOnScreen();
    grid->setWrapsNavigation(true);
    grid->setAcceptsFocus(true);
    grid->focusControlAtIndex(2);
    pf::Point point;
    auto press = GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueButtonDown);
    // Six data in three columns: index 2 ends the first row, so a press on Right goes on to index
    // 3 at the start of the second.
    EXPECT_EQ(grid->focusedControlForEventFocusPoint(*press, point), grid->visibleControlAtIndex(3));
    // A held Right does not run on into the next row.
    auto repeat = GXEvent::eventWithActionValue(kGXRemoteRightButton, kGXEventValueRepeat);
    pf::Rect last = grid->visibleControlAtIndex(2)->frame();
    pf::Point atLast{last.origin.x + last.size.width / 2, last.origin.y + last.size.height / 2};
    EXPECT_NE(grid->focusedControlForEventFocusPoint(*repeat, atLast), grid->visibleControlAtIndex(3));
    // Wrapping does not go round from the end to the start: Right on the last datum stays at 5,
    // and Left goes back to 4.
    grid->focusControlAtIndex(5);
    EXPECT_EQ(grid->focusedControlForEventFocusPoint(*press, point), grid->visibleControlAtIndex(5));
    auto left = GXEvent::eventWithActionValue(kGXRemoteLeftButton, kGXEventValueButtonDown);
    EXPECT_EQ(grid->focusedControlForEventFocusPoint(*left, point), grid->visibleControlAtIndex(4));
}

TEST_F(GXGridControlTest, TheCellsViewCountsEveryDatumAndAnswersTheBuiltOnes) {
    auto grid = scrolledGrid(100);
    auto cells = grid->accessibilityControls();
    // The view counts all 100 data although just a few controls exist. Callers must therefore
    // expect null for an index within the count, as for 50.
    EXPECT_EQ(cells.count(), 100);
    EXPECT_EQ(cells.objectAtIndex(2), grid->visibleControlAtIndex(2));
    EXPECT_EQ(cells.objectAtIndex(50), nullptr);
    EXPECT_EQ(cells.indexOfObject(grid->visibleControlAtIndex(3)), 3);
}
