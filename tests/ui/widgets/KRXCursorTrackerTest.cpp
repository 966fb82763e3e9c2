/*
 * Checks where a tracked cursor is placed around the focused control and when it is hidden. The
 * container asks its tracker to place the cursor whenever it lays out its subcontrols, and the
 * tracker finds its control through the focus path from the board through container and group.
 * Changes of focus or of cursor avoidance are checked once the loop is idle, while a moved
 * ancestor is checked immediately.
 */
#include "ui/widgets/KRXCursorTracker.h"

#include "tests/support/ui/DisplayOfAnotherSize.h"
#include "tests/ui/widgets/ScreenBoardTest.h"
#include "ui/lists/GXCursorLayer.h"

#include <gtest/gtest.h>

namespace {

// A container that places its cursor from its layout, as screens with a tracked cursor do.
class TrackingContainer final : public GXControl {
public:
    pf::Ref<KRXCursorTracker> tracker;
    // The container can be laid out before the fixture has given it a tracker, hence the null
    // check.
    void layoutSubcontrols() override {
        if (tracker) tracker->layoutCursorLayer();
    }

private:
    // With a private destructor the container cannot be a local variable or be deleted directly;
    // it is owned through pf::Ref.
    ~TrackingContainer() override = default;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);
};

pf::Ref<GXControl> focusable(pf::Rect frame) {
    auto control = GXControl::control();
    control->setAcceptsFocus(true);
    control->setFrame(frame);
    return control;
}

// A container at the origin holding a group (at the origin) with two focusable controls, and
// a focusable control outside it.
class KRXCursorTrackerTest : public vtest::ScreenBoardTest {
protected:
    void SetUp() override {
        ScreenBoardTest::SetUp();
        board->setAcceptsFocus(true);
        container = pf::make<TrackingContainer>();
        container->setAcceptsFocus(true);
        container->setFrame({0, 0, 1000, 500});
        group = focusable({0, 0, 1000, 500});
        first = focusable({100, 100, 200, 100});
        second = focusable({400, 100, 200, 100});
        group->addSubview(first);
        group->addSubview(second);
        container->addSubview(group);
        cursor = pf::make<GXStandardCursorLayer>();
        // The halo is 0.05 of the interface's 720 lines, 36 points in all, so 18 on each side.
        cursor->setHaloPercentage(0.05);
        container->addSubview(cursor);
        container->tracker = KRXCursorTracker::trackerWithCursorLayer(cursor);
        outside = focusable({0, 600, 100, 50});
        board->addSubview(outside);
        board->addSubview(container);
        // Each level names its own focused child. All three links are needed for the first control
        // to be the focused one.
        board->setFocusedControl(container.get());
        container->setFocusedControl(group.get());
        group->setFocusedControl(first.get());
        ui().runUntilIdle();
    }
    pf::Ref<TrackingContainer> container;
    pf::Ref<GXControl> group, first, second, outside;
    pf::Ref<GXCursorLayer> cursor;
};

}  // namespace

TEST_F(KRXCursorTrackerTest, TheCursorSurroundsTheFocusedControlWithItsHalo) {
    EXPECT_EQ(container->tracker->trackedControl(), first.get());
    // The control at (100, 100) measuring 200 by 100 grows by 18 on each side: origin 100 - 18 =
    // 82, size 236 by 136.
    EXPECT_EQ(cursor->frame(), pf::Rect(82, 82, 236, 136));
    EXPECT_EQ(cursor->alpha(), 1);
    group->setFocusedControl(second.get());
    ui().runUntilIdle();
    EXPECT_EQ(cursor->frame(), pf::Rect(382, 82, 236, 136));
}

TEST_F(KRXCursorTrackerTest, TheHaloIsAPartOfTheInterfacesHeightNotTheDisplays) {
    // A 1200-line display shows the 720-line interface scaled: the halo stays 18 points.
    vtest::DisplayOfAnotherSize display(ui());
    // Moving the focus forces a new placement on the other display. A halo taken from 1200 lines
    // would be 30 points and put the left edge at 370 instead of 382.
    group->setFocusedControl(second.get());
    ui().runUntilIdle();
    EXPECT_EQ(cursor->frame(), pf::Rect(382, 82, 236, 136));
}

TEST_F(KRXCursorTrackerTest, AControlThatAvoidsTheCursorHidesItUntilItStops) {
    // The focus stays where it is, so the change of this flag alone has to bring about the update.
    first->setAvoidsCursor(true);
    ui().runUntilIdle();
    EXPECT_EQ(cursor->alpha(), 0);
    first->setAvoidsCursor(false);
    ui().runUntilIdle();
    EXPECT_EQ(cursor->alpha(), 1);
}

TEST_F(KRXCursorTrackerTest, MovingAnAncestorMovesTheCursorAtOnce) {
    // The frame is read without running the loop. The group's shift by (50, 20) moves the cursor
    // from (82, 82) to (132, 102) and leaves its size alone.
    group->setFrame({50, 20, 1000, 500});
    EXPECT_EQ(cursor->frame().origin, pf::Point(132, 102));
    EXPECT_EQ(cursor->frame().size, pf::Size(236, 136));
}

TEST_F(KRXCursorTrackerTest, FocusOutsideTheContainerHidesTheCursor) {
    // The container's own focused control is not touched, so the tracker has to notice that the
    // container has left the board's focus path.
    board->setFocusedControl(outside.get());
    ui().runUntilIdle();
    EXPECT_EQ(container->tracker->trackedControl(), nullptr);
    EXPECT_EQ(cursor->alpha(), 0);
    // Without a cursor layer no tracker is made, and the caller gets null.
    EXPECT_FALSE(KRXCursorTracker::trackerWithCursorLayer(nullptr));
}
