/*
 * Exercises the overheating notice and the small level indicator it puts on screen, using
 * simulated time, so intervals of 15 s are checked to a tenth of a second. The notice's timer
 * drives both: each tick posts a user action and, if a preference allows, shows the indicator.
 * Tests that create a notice directly must call wasPopped, since nothing pops it for them and its
 * timer would go on ticking.
 */
#include "system/power/HNThermalNoticeController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "system/power/HNThermalIndicatorControl.h"
#include "tests/support/net/SystemFilesFixture.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/system/power/ShownThermalIndicator.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/window/GXWindow.h"

namespace {

using vtest::shownThermalIndicator;

class ThermalScreensTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::make<GXController>());
        ui().settle();
    }
    void TearDown() override {
        // Pop-ups and the thermal level belong to shared objects, so an indicator or a level left
        // by one test would show up in the next. Both are cleared while the harness is still up.
        GXPopUpManager::sharedInstance()->_removeAllPopUpsForTesting();
        KRXPowerManager::resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    static void showLevel(bool show) {
        sharedDorvanePreferences()->setObjectForKey(pf::Value(show), "KRXShowThermalLevel");
    }
};

using HNThermalNoticeControllerTest = ThermalScreensTest;
using HNThermalIndicatorControlTest = ThermalScreensTest;

// The notice reports each button as handled, Menu included, so the user cannot dismiss it with the
// remote.
TEST_F(HNThermalNoticeControllerTest, EveryRemoteButtonIsConsumed) {
    auto notice = pf::make<HNThermalNoticeController>();
    for (int32_t action : {kGXRemoteMenuButton, kGXRemotePlayPauseSelectButton, kGXRemoteUpButton, kGXRemoteDownButton,
                           kGXRemoteLeftButton, kGXRemoteRightButton}) {
        auto event = GXEvent::eventWithActionValue(action, 1);
        EXPECT_TRUE(notice->gxEventAction(*event)) << action;
    }
    notice->wasPopped();
}

TEST_F(HNThermalNoticeControllerTest, EveryFifteenSecondsItActsForTheUserUntilPopped) {
    showLevel(true);
    // Counts notifications that carry an object. The notice posts without one, so the count has to
    // stay at zero.
    size_t withObject = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXUserActionNotification, nullptr, nullptr, [&](pf::Notification* n) { withObject += n->object() != nullptr; });
    auto notice = pf::make<HNThermalNoticeController>();
    // Counting starts from this mark, which excludes user actions recorded while the harness was
    // being set up.
    size_t mark = ui().notificationsRecorded();
    ui().advance(14.9);
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, mark), 0u);
    EXPECT_FALSE(shownThermalIndicator());
    // Reaches 15 s exactly. The first tick comes after a full interval, not on creation, and
    // brings three effects together: the user action, the hold on background processing and the
    // indicator.
    ui().advance(0.1);
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, mark), 1u);
    EXPECT_FALSE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
    EXPECT_TRUE(shownThermalIndicator());
    ui().advance(15);
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, mark), 2u);
    EXPECT_EQ(withObject, 0u);

    notice->wasPopped();
    // Three intervals' worth of time, in which a timer that survived the pop would have raised the
    // count from 2 to 5.
    ui().advance(45);
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification, mark), 2u);
    // The observer's block refers to a local variable, so it must not outlive this function.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(HNThermalIndicatorControlTest, ShownOnlyWhenThePreferenceSaysSo) {
    showLevel(false);
    HNThermalNoticeController::showThermalLevelPopup();
    ui().runUntilIdle();
    EXPECT_FALSE(shownThermalIndicator());
    // Not by the notice's activity either.
    auto notice = pf::make<HNThermalNoticeController>();
    ui().advance(HNThermalNoticeController::kActivityInterval);
    EXPECT_FALSE(shownThermalIndicator());
    // Popped before the preference is turned on; otherwise its next tick would post an indicator
    // of its own and upset the timing below.
    notice->wasPopped();

    showLevel(true);
    HNThermalNoticeController::showThermalLevelPopup();
    ui().settle(1);
    HNThermalIndicatorControl* indicator = shownThermalIndicator();
    ASSERT_TRUE(indicator);
    // Bottom right, a tenth of the shorter side each way.
    pf::Rect frame = ui().pixelFrame(*indicator);
    // Checked loosely, against the centre of a 1280 by 720 screen: the indicator's top left corner
    // lies in the bottom right quarter.
    EXPECT_GT(frame.origin.x, 1280 / 2);
    EXPECT_GT(frame.origin.y, 720 / 2);
    // A second post replaces the first.
    HNThermalNoticeController::showThermalLevelPopup();
    ui().settle(1);
    EXPECT_TRUE(shownThermalIndicator());
    // It goes after 15 s.
    ui().advance(15);
    ui().settle();
    EXPECT_FALSE(shownThermalIndicator());
}

TEST_F(HNThermalIndicatorControlTest, TheTextSaysThePlatformsLevel) {
    vtest::SystemFilesFixture zones;
    // The kernel gives thousandths of a degree, so this is 82 °C, which the power manager turns
    // into level 7. The file has to exist before the level is updated, and the level be updated
    // before the control is made.
    zones.write("/sys/class/thermal/thermal_zone0/temp", "82000\n");
    ASSERT_EQ(KRXPowerManager::updateThermalLevel(), 7);
    auto indicator = pf::make<HNThermalIndicatorControl>();
    indicator->setFrame({0, 0, 150, 80});
    indicator->layoutSubcontrols();
    EXPECT_EQ(indicator->levelControl()->text(), "thermal level:7");
    pf::Rect text = indicator->levelControl()->frame();
    // The text is centred in the 150 by 80 frame, so its middle lies at 75 and 40; one unit is
    // allowed for rounding.
    EXPECT_NEAR(text.origin.x + text.size.width / 2, 75, 1);
    EXPECT_NEAR(text.origin.y + text.size.height / 2, 40, 1);
}

TEST_F(HNThermalIndicatorControlTest, TheColourFollowsTheLevel) {
    struct Case {
        int level;
        double red, green, blue;
    };
    // The cases sit on both sides of each boundary: green from -3 to 3, yellow from 4 to 7, orange
    // from 8 to 11, red from 12 up. The scale is not symmetric, as -4 is already red while 4 is
    // yellow.
    const Case cases[] = {{-4, 1, 0, 0}, {-3, 0, 1, 0},  {0, 0, 1, 0},   {3, 0, 1, 0},   {4, 1, 1, 0},
                          {7, 1, 1, 0},  {8, 1, 0.5, 0}, {11, 1, 0.5, 0}, {12, 1, 0, 0}, {16, 1, 0, 0}};
    for (const Case& c : cases) {
        pf::Ref<PFColor> color = HNThermalIndicatorControl::textColorForLevel(c.level);
        EXPECT_EQ(color->red(), c.red) << c.level;
        EXPECT_EQ(color->green(), c.green) << c.level;
        EXPECT_EQ(color->blue(), c.blue) << c.level;
        EXPECT_EQ(color->alpha(), 1) << c.level;
    }
}

}  // namespace
