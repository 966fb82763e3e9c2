/*
 * Drives the power observer with thermal levels and checks how the box reacts: from 12 upward it
 * stops playback, the receiver and the controller stack and posts a dialog; below 12 it resumes if
 * that dialog is up. The first test posts the thermal notification itself and runs its table on
 * one fixture, so the dialog left by one case is the starting state of the next. The second writes
 * a temperature file and lets the power manager derive the level, to cover an observer made while
 * the box is already hot.
 */
#include "system/power/KRXPowerManagementObserver.h"

#include "platform/base/Format.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "system/power/HNThermalIndicatorControl.h"
#include "system/power/HNThermalNoticeController.h"
#include "tests/support/net/SystemFilesFixture.h"
#include "tests/system/power/PowerTestSupport.h"
#include "tests/system/power/ShownThermalIndicator.h"
#include "tests/ui/doubles/RecordingController.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"

#include <optional>

namespace {

using vtest::PowerTest;

// Installs itself as the shared shroud for as long as it lives, so a call to show the shroud after
// a resume ends up in a count the test can compare.
class CountingShroud final : public KRXOlventCRDModeShroud {
public:
    CountingShroud() { setShared(this); }
    ~CountingShroud() override { setShared(nullptr); }
    void autoshowIfNeeded() override { ++autoshows; }
    pf::Ref<GXControl> newMessageControlWithStyle(int) override { return nullptr; }
    int autoshows = 0;
};

class KRXPowerManagementObserverThermalTest : public PowerTest {
protected:
    static void postThermalLevel(int level) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            kKRXPowerManagerThermalNotification, nullptr,
            pf::Value::dictionary({{PFThermalNotificationCurrentLevel, pf::Value(level)}}));
    }
    // Totals carry over from case to case, so the test compares differences and not absolute
    // values. Level 12 reads the key that ends in ".12".
    static int64_t counter(int level) {
        return pf::AggregateDictionary::shared().scalarValueForKey("com.zelto.vimmera.hw.thermal." + std::to_string(level));
    }
    CountingShroud shroud;
};

TEST_F(KRXPowerManagementObserverThermalTest, TheLevelDecidesBetweenStopResumeAndCounting) {
    constexpr const char* kStop = "PM: *** Thermal stop level detected - stopping all operation ***";
    constexpr const char* kResume = "PM: *** Thermal level reduced - resuming operation ***";
    // A posted level, the dialog state it meets and the expected outcome. With the dialog already
    // up, 13 neither stops again nor resumes; without it, 5 does nothing but count.
    struct Case {
        int level;
        bool dialogBefore;
        bool stops;
        bool resumes;
        std::optional<int> counted;  // the level whose counter moves
        bool invalid;
    };
    const Case cases[] = {
        {12, false, true, false, 12, false}, {11, true, false, true, 11, false}, {13, true, false, false, 13, false},
        {5, false, false, false, 5, false},  {0, false, false, false, std::nullopt, false},
        // Out of range is logged and counts nothing, but still compares with the stop level.
        {17, false, true, false, std::nullopt, true}, {-1, true, false, true, std::nullopt, true},
    };
    // With this preference on, the indicator is expected on screen in each case, whatever the
    // level.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(true), "KRXShowThermalLevel");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Brings the dialog to the state the case asks for. The first case leaves it up, which
        // suits 11; that one resumes and closes it, so 13 first needs a 12 posted, and 5 then
        // needs a 0 to clear it.
        if (c.dialogBefore && !GXDialog::isDialogPostedWithIdentifier("ThermalDialog")) postThermalLevel(12);
        if (!c.dialogBefore && GXDialog::isDialogPostedWithIdentifier("ThermalDialog")) postThermalLevel(0);
        ASSERT_EQ(GXDialog::isDialogPostedWithIdentifier("ThermalDialog"), c.dialogBefore);
        // Holding a reference keeps the old notice alive, so it can still be compared by address
        // and questioned after the observer has dropped it.
        pf::Ref<HNThermalNoticeController> noticeBefore(observer()->thermalNoteController());

        // Something plays on a screen deep in the stack.
        auto screens = std::make_shared<std::vector<std::string>>();
        ui().pushController(pf::make<RecordingController>("deep", screens));
        ui().pushController(pf::make<RecordingController>("deeper", screens));
        ui().settle();
        pf::Ref<GXMediaPlayer> music = players->audioPlayer();
        music->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        receiver()->enable();
        // A resume has to be seen switching the receiver back on, so it must be off beforehand.
        if (c.resumes) receiver()->disable();
        GXPopUpManager::sharedInstance()->_removeAllPopUpsForTesting();
        int64_t countedBefore = c.counted ? counter(*c.counted) : 0;
        // Level 0 is in range but has no counter that moves; this value is checked in each case.
        int64_t zeroBefore = counter(0);
        int autoshowsBefore = shroud.autoshows;
        // The preparation above may itself have stopped or resumed the box, so its traces are
        // cleared before recording starts.
        ui().clearRecords();
        log.clear();
        logNotifications({kGXScreenSaverDismiss});

        postThermalLevel(c.level);
        ui().runUntilIdle();
        // Without this the next case would add a second recorder for the same name, and one
        // dismissal would appear twice in the log.
        forgetNotifications();

        EXPECT_EQ(logged(kStop), c.stops);
        EXPECT_EQ(logged(kResume), c.resumes);
        EXPECT_EQ(logged(pf::format("PM: Invalid value for thermal level: %d", c.level)), c.invalid);
        if (c.counted) {
            EXPECT_EQ(counter(*c.counted), countedBefore + 1);
        }
        EXPECT_EQ(counter(0), zeroBefore);
        EXPECT_TRUE(vtest::shownThermalIndicator());
        if (c.stops) {
            // The whole log is compared, so this also shows that no display, light, event-blocking
            // or update call was made during the stop.
            EXPECT_EQ(log, (vtest::CallLog{"kGXScreenSaverDismiss"}));
            EXPECT_EQ(music->playerState(), kGXMediaPlayerStateStopped);
            EXPECT_FALSE(receiver()->isEnabled());
            EXPECT_EQ(ui().stack().count(), 1u);
            EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("ThermalDialog"));
            EXPECT_TRUE(observer()->thermalNoteController());
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(music->playerState(), kGXMediaPlayerStatePlaying);
            EXPECT_GT(ui().stack().count(), 1u);
        }
        if (c.resumes) {
            EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("ThermalDialog"));
            EXPECT_FALSE(observer()->thermalNoteController());
            EXPECT_TRUE(receiver()->isEnabled());
            EXPECT_EQ(shroud.autoshows, autoshowsBefore + 1);
            // The notice was told it left: its activity ended.
            ASSERT_TRUE(noticeBefore);
            // The mark limits the count to what is posted from here on. After one full interval, a
            // notice still active would have posted a user action.
            size_t mark = ui().notificationsRecorded();
            ui().advance(HNThermalNoticeController::kActivityInterval);
            EXPECT_EQ(ui().notificationCount(GXUserActionNotification, mark), 0u);
        } else {
            EXPECT_EQ(shroud.autoshows, autoshowsBefore);
            if (c.dialogBefore) {
                // A further hot level, such as 13 after 12, keeps the same notice controller and
                // does not build another.
                EXPECT_EQ(observer()->thermalNoteController(), noticeBefore.get());
            }
        }
        music->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        ui().stack()._removeAllControllersForTesting();
    }
}

class KRXPowerManagementObserverCreationTest : public PowerTest {
protected:
    // Has to happen in the constructor, because SetUp, which reads the flag, runs right after
    // construction.
    KRXPowerManagementObserverCreationTest() { makeObserver = false; }
};

TEST_F(KRXPowerManagementObserverCreationTest, ABoxThatStartsHotShowsTheNoticeAtOnce) {
    vtest::SystemFilesFixture zones;
    zones.write("/sys/class/thermal/thermal_zone0/temp", "92000\n");
    // Read before the observer exists (a process whose first observer this is sees it made hot).
    bool madeHere = !KRXPowerManagementObserver::existingInstance();
    // A reading of 92000 gives level 12, the lowest that stops the box. The level is already set
    // when the observer is first asked for below.
    EXPECT_EQ(KRXPowerManager::updateThermalLevel(), 12);
    (void)KRXPowerManagementObserver::sharedInstance();
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("ThermalDialog")) << (madeHere ? "made hot" : "already made");
    // 90000 gives level 11, just under the stop level, so the dialog goes away again.
    zones.write("/sys/class/thermal/thermal_zone0/temp", "90000\n");
    EXPECT_EQ(KRXPowerManager::updateThermalLevel(), 11);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier("ThermalDialog"));
}

}  // namespace
