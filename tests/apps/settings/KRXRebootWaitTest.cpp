/*
 * Runs the reboot-wait screen on a simulated clock and checks that it swallows remote buttons,
 * keeps the screen saver and background work away while on top, and follows progress
 * notifications. The fixture opens a fresh screen for each test, and time moves only when a test
 * advances it. Progress reaches the bar through the default notification center, while the update
 * code gets its screen from a shared maker object that the last test installs and removes.
 */
#include "apps/settings/KRXRebootWaitController.h"

#include "platform/foundation/NotificationCenter.h"
#include "system/softwareupdate/KRXSWUProgressView.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRebootWaitTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        // Taken before the screen is made, so counts from here include whatever opening it posts.
        mark = ui().notificationsRecorded();
        screen = pf::make<KRXRebootWaitController>();
        open(screen);
    }
    void TearDown() override {
        // The task manager is a shared instance, so hold-offs left by this screen would otherwise
        // reach the next test.
        GXBackgroundTaskManager::sharedInstance()->_endHoldOffsForTesting();
        screen = nullptr;
        settingstest::SettingsScreenTest::TearDown();
    }
    size_t mark = 0;
    pf::Ref<KRXRebootWaitController> screen;
};

TEST_F(KRXRebootWaitTest, NoButtonActsMenuIncluded) {
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverDismiss, mark), 1u);
    ui().clearRecords();
    for (int32_t button : {kGXRemoteMenuButton, kGXRemoteTopMenuButton, kGXRemoteSelectButton, kGXRemoteUpButton,
                           kGXRemoteDownButton, kGXRemoteLeftButton, kGXRemoteRightButton, kGXRemotePlayPauseButton}) {
        SCOPED_TRACE(button);
        ui().press(button);
        ui().advance(1);
        EXPECT_EQ(top(), screen.get());
    }
    EXPECT_TRUE(ui().soundsPlayed().empty());
}

// Ten minutes on top: the saver's idle time restarts every 25 s, and background work stays held off.
TEST_F(KRXRebootWaitTest, TenMinutesOnTopKeepTheSaverAndBackgroundWorkAway) {
    const size_t start = ui().notificationsRecorded();
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, mark), 1u) << "one at once";
    for (int second = 0; second < 600; second += 5) {
        ui().advance(5);
        // The small tolerance absorbs rounding when the idle time is read right at a 25 s
        // boundary.
        ASSERT_LT(GXBackgroundTaskManager::timeSinceLastUserAction(), 25.0 + 1e-6) << second;
        ASSERT_FALSE(GXBackgroundTaskManager::okToDoBackgroundProcessing()) << second;
    }
    // 600 s at one post per 25 s gives 24. Counting from start leaves out the post made on
    // opening.
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, start), 24u);

    // Popped, it lets go.
    ui().stack().removeController(pf::Ref<GXController>(screen));
    ui().settle();
    EXPECT_FALSE(screen->hasHoldoffTimer());
    const size_t after = ui().notificationsRecorded();
    ui().advance(100);
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, after), 0u);
}

TEST_F(KRXRebootWaitTest, ProgressMovesTheBarAndTheDirectorFindsTheScreen) {
    auto* bar = screen->progressView()->progressBar();
    struct Case {
        V amount;
        float shown;
    } cases[] = {{V(40), 40}, {V("not a number"), 40}, {V(65.5), 65.5f}};
    // The order matters: the text amount must leave the bar at the 40 set by the case before it,
    // and 65.5 then shows that later numbers still get through.
    for (const auto& c : cases) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXSWUProgress, nullptr, V::dictionary({{KRXSWUProgressAmountKey, c.amount}}));
        EXPECT_FLOAT_EQ(bar->percentage(), c.shown);
    }

    KRXRebootWaitController::installScreenMaker();
    auto* maker = KRXSWURebootWaitScreenMaker::shared();
    ASSERT_TRUE(maker);
    pf::Ref<GXController> made = maker->makeRebootWaitScreen();
    ASSERT_TRUE(dynamic_cast<KRXRebootWaitController*>(made.get()));
    EXPECT_EQ(maker->secondaryProgressImagePath(*made), static_cast<KRXRebootWaitController&>(*made).secondaryProgressImagePath());
    // Takes the maker out of the shared slot so that no later test finds it.
    KRXSWURebootWaitScreenMaker::setShared(nullptr);
}

}  // namespace
