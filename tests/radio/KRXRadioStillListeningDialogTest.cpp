#include "radio/service/KRXRadioMonitor.h"

#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/Timer.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/radio/RadioMonitorTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXMessagePopupOptionContentControl.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using V = pf::Value;

// The still-listening question, shown headless: the idle limit, the dialog and the answers.
class KRXRadioStillListeningDialogTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        rig = std::make_unique<radiotest::MonitorRig>();
        ASSERT_TRUE(rig->store.isRunning());
    }
    void TearDown() override {
        rig.reset();
        vtest::UIHarnessTest::TearDown();
    }
    // A song station plays a 600 s track cued now; the idle limit is `limit`.
    void playSongs(int limit, int dismissAfter = 30) {
        rig->start(V::dictionary({{"idle-play-timeout-in-seconds", limit},
                                  {"dialog-dismiss-timeout-in-seconds", dismissAfter}}));
        rig->monitor->startingPlaybackOperation("Starting station playback");
        rig->player->length = 600;
        rig->player->elapsed = 0;
        ASSERT_NO_FATAL_FAILURE(rig->playStation());
        rig->post(GXMediaPlayerMediaCued);
    }
    bool dialogUp() const {
        return GXDialog::isDialogPostedWithIdentifier(KRXRadioMonitor::kStillListeningDialogIdentifier);
    }
    // The idle limit passes within the first track.
    void askNow() {
        ASSERT_NO_FATAL_FAILURE(playSongs(100));
        ui().advance(101);
        ui().settle();
        ASSERT_TRUE(dialogUp());
    }

    std::unique_ptr<radiotest::MonitorRig> rig;
};

TEST_F(KRXRadioStillListeningDialogTest, ASongStationAsksAtTheCueAfterTheLimitHasPassed) {
    ASSERT_NO_FATAL_FAILURE(playSongs(900));
    EXPECT_FALSE(rig->monitor->stillListeningPresentationTimer()) << "the limit ends after this track";
    ui().advance(950);
    EXPECT_FALSE(dialogUp());
    rig->post(GXMediaPlayerMediaCued);
    ui().settle();
    EXPECT_TRUE(dialogUp());
    EXPECT_TRUE(rig->monitor->isDisplayingStillListeningDialog());
    EXPECT_EQ(rig->player->endActions, std::vector<int32_t>{1}) << "the station holds at the end of this track";
    GXMessagePopupOptionContentControl* content = nullptr;
    for (GXControl* control = ui().focusedControl(); control && !content; control = control->parent())
        content = dynamic_cast<GXMessagePopupOptionContentControl*>(control);
    ASSERT_NE(content, nullptr) << ui().dump();
    EXPECT_EQ(content->title(), "RadioStillListeningDialogTitle");
    EXPECT_EQ(content->buttonTitles(),
              (std::vector<std::string>{"RadioStillListeningDialogContinue", "RadioStillListeningDialogStop"}));
}

TEST_F(KRXRadioStillListeningDialogTest, TheTimerRunsWhenTheLimitEndsWithinTheTrackOrTheStream) {
    struct {
        const char* name;
        bool streaming;
        int limit;
        double askedAfter;  // 0: not asked within 700 s
    } cases[] = {
        {"within the track", false, 500, 500},
        {"a stream after a user action", true, 900, 900},
        {"no limit", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig->start(V::dictionary({{"idle-play-timeout-in-seconds", c.limit}}));
        rig->player->length = 600;
        rig->player->elapsed = 0;
        ASSERT_NO_FATAL_FAILURE(rig->playStation(c.streaming));
        if (c.streaming)
            rig->userAction();
        else
            rig->post(GXMediaPlayerMediaCued);
        EXPECT_EQ(bool(rig->monitor->stillListeningPresentationTimer()), c.askedAfter > 0);
        double limit = c.askedAfter > 0 ? c.askedAfter : 700;
        ui().advance(limit - 1);
        EXPECT_FALSE(dialogUp());
        ui().advance(2);
        EXPECT_EQ(dialogUp(), c.askedAfter > 0);
        rig->setState(kGXMediaPlayerStateStopped);
        ui().settle();
        EXPECT_FALSE(dialogUp()) << "a stop takes the question away";
        rig->stopStation();
    }
}

TEST_F(KRXRadioStillListeningDialogTest, WhileTheDialogIsUpTheTrackHoldsAtItsEndAndTheDialogGoes) {
    radiotest::NotificationCounter posted({KRXRadioPlaybackWillPauseDueToInactivityNotification});
    ASSERT_NO_FATAL_FAILURE(askNow());
    rig->post(GXMediaPlayerPlaylistAssetPlayedToEndTime);
    EXPECT_EQ(posted.count(KRXRadioPlaybackWillPauseDueToInactivityNotification), 1);
    ASSERT_TRUE(rig->monitor->stillListeningDismissalTimer());
    ui().advance(29);
    EXPECT_TRUE(dialogUp());
    ui().advance(2);
    ui().settle();
    EXPECT_FALSE(dialogUp());
    EXPECT_FALSE(rig->monitor->isDisplayingStillListeningDialog());
    EXPECT_EQ(rig->player->endActions, (std::vector<int32_t>{1, 0}));
    // With the dialog down an asset's end is none of the monitor's business.
    rig->post(GXMediaPlayerPlaylistAssetPlayedToEndTime);
    EXPECT_EQ(posted.count(KRXRadioPlaybackWillPauseDueToInactivityNotification), 1);
}

TEST_F(KRXRadioStillListeningDialogTest, TheAnswersResumeStopOrOnlyClose) {
    struct {
        const char* name;
        int32_t action;
        bool moveToStop;
        int32_t stateAfter;
        int stops;
    } cases[] = {
        {"play", kGXRemotePlayPauseButton, false, kGXMediaPlayerStatePlaying, 0},
        {"menu", kGXRemoteMenuButton, false, kGXMediaPlayerStatePaused, 0},
        {"continue", kGXRemotePlayPauseSelectButton, false, kGXMediaPlayerStatePlaying, 0},
        {"stop", kGXRemotePlayPauseSelectButton, true, kGXMediaPlayerStateStopped, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radiotest::NotificationCounter posted({KRXRadioPlaybackWillStopDueToInactivityNotification});
        ASSERT_NO_FATAL_FAILURE(askNow());
        // Held at the end of the track, the player pauses there.
        rig->setState(kGXMediaPlayerStatePaused);
        ui().advance(1);
        if (c.moveToStop) ui().press(kGXRemoteDownButton);
        ui().press(c.action);
        ui().settle();
        EXPECT_FALSE(dialogUp());
        EXPECT_EQ(rig->player->state, c.stateAfter);
        EXPECT_EQ(posted.count(KRXRadioPlaybackWillStopDueToInactivityNotification), c.stops);
        ASSERT_FALSE(rig->player->endActions.empty());
        EXPECT_EQ(rig->player->endActions.back(), 0);
        rig->setState(kGXMediaPlayerStateStopped);
        rig->stopStation();
        rig->player->endActions.clear();
    }
}

TEST_F(KRXRadioStillListeningDialogTest, TheScreenSaverGoesOrIsHeldOffWhileTheDialogIsUp) {
    for (bool allowedOverMusic : {true, false}) {
        SCOPED_TRACE(allowedOverMusic ? "allowed over music" : "held off");
        KRXSettingsFacade::sharedInstance()->setScreenSaverAllowedOverMusic(allowedOverMusic);
        // The monitor's own; presenting the station's player dismisses the screen saver too.
        radiotest::NotificationCounter posted({kGXScreenSaverDismiss, KRXScreenSaverHoldOff}, [this](pf::Notification* n) {
            return rig->monitor && n->object() == rig->monitor.get();
        });
        ASSERT_NO_FATAL_FAILURE(askNow());
        EXPECT_EQ(posted.count(kGXScreenSaverDismiss), allowedOverMusic ? 1 : 0);
        EXPECT_EQ(posted.count(KRXScreenSaverHoldOff), allowedOverMusic ? 0 : 1);
        if (!allowedOverMusic) {
            EXPECT_EQ(posted.lastUserInfo(KRXScreenSaverHoldOff)[KRXScreenSaverHoldOffDuration].doubleValue(), 15.0);
        }
        ui().advance(31);
        EXPECT_EQ(posted.count(KRXScreenSaverHoldOff), allowedOverMusic ? 0 : 3) << "again every 15 s";
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        ui().advance(31);
        EXPECT_EQ(posted.count(KRXScreenSaverHoldOff), allowedOverMusic ? 0 : 3) << "not once the dialog is gone";
        EXPECT_FALSE(rig->monitor->holdOffScreenSaverTimer());
        rig->setState(kGXMediaPlayerStateStopped);
        rig->stopStation();
    }
}

}  // namespace
