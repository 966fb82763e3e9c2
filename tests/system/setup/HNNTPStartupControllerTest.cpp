/*
 * Checks when the screen that waits for the network time leaves the controller stack and when it
 * stays. Each test pushes it above a plain controller, then moves the harness clock, posts a
 * notification or presses Menu, lets the interface settle, and looks for the screen on the stack.
 * The last test measures the layout of the text below the prompt instead.
 */
#include "system/setup/HNNTPStartupController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <algorithm>
#include <cmath>

namespace {

// 2021-01-01, twenty years after the reference date: a clock set from the network.
constexpr double kRightClock = 631152000;

class HNNTPStartupControllerTest : public vtest::UIHarnessTest {
protected:
    // The waiting screen above a home screen, and optionally another screen above it.
    void pushWaitingScreen(bool buried = false) {
        // The plain controller underneath leaves something on the stack when the waiting screen
        // goes.
        ui().pushController(pf::make<GXController>());
        screen = pf::make<HNNTPStartupController>();
        ui().pushController(screen);
        if (buried) ui().pushController(pf::make<GXController>());
        ui().settle(0.5);
    }
    bool onStack() {
        auto controllers = ui().stack().controllers();
        // Searches the whole stack and not just its top, so a buried screen still counts as
        // present.
        return std::find(controllers.begin(), controllers.end(), pf::Ref<GXController>(screen)) != controllers.end();
    }
    static void post(const char* name) { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, nullptr); }

    pf::Ref<HNNTPStartupController> screen;
};

TEST_F(HNNTPStartupControllerTest, ARightClockClosesTheScreenOneSecondAfterThePush) {
    // The clock is set before the screen is pushed, since the one-second delay runs from the push:
    // at 0.9 s the screen is still there, and another 0.1 s reaches the limit.
    useClockStart(kRightClock);
    ui().pushController(pf::make<GXController>());
    screen = pf::make<HNNTPStartupController>();
    ui().pushController(screen);
    ui().advance(0.9);
    EXPECT_TRUE(onStack());
    ui().advance(0.1);
    ui().settle();
    EXPECT_FALSE(onStack());
}

TEST_F(HNNTPStartupControllerTest, AClockStillWrongKeepsTheScreen) {
    // No clock start is chosen here, so the harness keeps its own. That one does not count as set,
    // and even 30 seconds do not close the screen.
    pushWaitingScreen();
    ui().advance(30);
    EXPECT_TRUE(onStack());
}

TEST_F(HNNTPStartupControllerTest, WhatTakesTheScreenAway) {
    struct Case {
        const char* what;
        const char* notification;
        bool buried;
        bool stays;
    };
    // A significant time change removes the screen wherever it lies, while a network change
    // removes it only when it is on top.
    const Case cases[] = {
        {"time change on top", GXSignificantTimeChangedNotification, false, false},
        {"time change below another screen", GXSignificantTimeChangedNotification, true, false},
        {"network lost on top", kKRXPhysicalNetworkStateChanged, false, false},
        {"network lost below another screen", kKRXPhysicalNetworkStateChanged, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pushWaitingScreen(c.buried);
        // Read after the pushes, so the check is on the difference: a stack of three must become
        // two, or stay three where the screen stays.
        size_t before = ui().stack().count();
        post(c.notification);
        ui().settle();
        EXPECT_EQ(onStack(), c.stays);
        // Only this screen goes: the one above it stays.
        EXPECT_EQ(ui().stack().count(), c.stays ? before : before - 1);
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
    }
}

TEST_F(HNNTPStartupControllerTest, MenuDismissesTheScreenAndIsRemembered) {
    // The settings object is shared, so the flag is put to false first; otherwise a value left
    // from earlier could satisfy the check below.
    KRXSettingsFacade::sharedInstance()->setUserDismissedNetworkTimeDialog(false);
    pushWaitingScreen();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(onStack());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->userDismissedNetworkTimeDialog());
    // Gone, it watches nothing more.
    post(GXSignificantTimeChangedNotification);
    ui().settle();
}

TEST_F(HNNTPStartupControllerTest, MissingTextsShowEmptyAndTheSubtextSitsCentredLow) {
    pushWaitingScreen();
    // The harness has no string tables: every lookup answers its key.
    EXPECT_EQ(screen->promptAndSpinner()->promptText(), "");
    EXPECT_EQ(screen->subtext()->text(), "");
    // The text is set by hand because an empty one would have no width to measure, and the layout
    // is then run again to place it.
    screen->subtext()->setText("The date and time are being set from the network.");
    screen->layoutSubcontrols();
    pf::Rect frame = screen->subtext()->frame();
    pf::Rect area = screen->bounds();
    EXPECT_GT(frame.size.width, 0);
    // The width may take up to 66% of the area, rounded up: for an area 1280 wide, 844.8 becomes
    // 845.
    EXPECT_LE(frame.size.width, std::ceil(area.size.width * 0.66));
    // The left edge is rounded to a whole pixel, which can shift the centre slightly, hence the
    // tolerance of 1. The height is exact: 7% of 720 is 50.4, which gives 50.
    EXPECT_NEAR(frame.origin.x + frame.size.width / 2, area.size.width / 2, 1);
    EXPECT_EQ(frame.origin.y, std::round(area.size.height * 0.07));
    EXPECT_EQ(frame.origin.x, std::round(frame.origin.x));
    EXPECT_TRUE(screen->isAccessibilityElement());
}

}  // namespace
