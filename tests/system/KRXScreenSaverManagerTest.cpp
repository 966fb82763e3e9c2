/*
 * Exercises the idle screen saver from countdown to dismissal, using a simulated clock in place of
 * real waiting. A fixture resets the shared managers around its tests, feeds in settings through
 * the facade and input through notifications or window key events, then reads the outcome from the
 * manager's state, the names of its window's child controls and the notifications it recorded.
 * Recording doubles stand in for the application, the media player, the conference-room shroud and
 * the radio interstitials. Most of this state is process-wide, so settings go in before the saver
 * is enabled or shown, and whatever a test installs globally has to be taken out again.
 */
#include "system/screensaver/KRXScreenSaverManager.h"

#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "radio/KRXRadioScreenSaverInterstitials.h"
#include "receiver/KRXOlventCRDModeMessageControl.h"
#include "receiver/KRXOlventCRDModeShroud.h"
#include "receiver/KRXOlventCRDModeShroudController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXBlackScreenSaver.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "radio/KRXScreenSaverInterstitials.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "system/screensaver/KRXScreenSaverControl.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/RecordingApplication.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/window/GXWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

// A screen reader that can be made to be speaking.
class SpeakingSayline final : public GXSayline {
public:
    bool isSpeaking() const override { return speaking; }
    // Starts out true, so installing the reader is enough to hold the saver back; a test sets it
    // to false to let the saver through.
    bool speaking = true;
};

// Compile-time traits for TaggedPlayer. Listing the song type is what lets the player manager pick
// SongPlayer when a test asks for a player for a song asset.
struct SongTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};
using SongPlayer = TaggedPlayer<SongTag>;

class KRXScreenSaverManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Singletons outlive a test, so they are reset here as well as in TearDown; a countdown or
        // player left by an earlier test would otherwise shift this one's timings.
        manager()->_resetForTesting();
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        // The saver's tests play music without a playback screen to come back to.
        GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>&) { return nullptr; });
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {kGXScreenSaverWillActivate, kGXScreenSaverDismissed}) {
            // The block captures this, so the returned token has to be kept and the observer
            // removed before the fixture is destroyed.
            _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) { infos.push_back({n->name(), n->userInfo()}); }));
        }
        // The timeout is in minutes: 5 gives the 300 s countdown that the tests below count on
        // unless they set another value.
        facade()->setScreenSaverTimeout(5);
        facade()->setOlventCRDModeType(0);
    }
    void TearDown() override {
        // Observers go before the resets, because taking down a visible saver can still cause
        // notifications and those should not reach a fixture on its way out.
        for (auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        manager()->_resetForTesting();
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        GXMediaPlayerController::setFactory(nullptr);
        // Removes a speaking reader that a test may have installed; left in place, it would keep
        // later savers from starting.
        GXSayline::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    static pf::Ref<KRXScreenSaverManager> manager() { return KRXScreenSaverManager::sharedInstance(); }
    static pf::Ref<KRXSettingsFacade> facade() { return KRXSettingsFacade::sharedInstance(); }
    // Null while no saver window exists, which lets callers ask at any moment.
    GXControl* content() const { return manager()->window() ? manager()->window()->content() : nullptr; }
    // Names come in subview order, so the last one is drawn on top. The list is empty when there
    // is no window.
    std::vector<std::string> childNames() const {
        std::vector<std::string> names;
        if (GXControl* c = content())
            for (const auto& child : c->subviews()) names.push_back(child->name());
        return names;
    }
    // The uptime at which the saver window appears, within `limit` seconds.
    std::optional<double> saverStart(double limit) {
        // The result is counted from this call, in steps of one second, so callers compare with a
        // tolerance of 1.0. The check comes before each step: a saver already up gives 0, and one
        // that appears on the very last step is not reported. With a limit of 300 the last check
        // is at 299 s, so the limit must exceed the expected start.
        double start = ui().now();
        for (double t = 0; t < limit; t += 1) {
            if (manager()->isScreenSaverShowing()) return ui().now() - start;
            ui().advance(1);
        }
        return std::nullopt;
    }
    void userAction() {
        // Posts just the notification that reports activity, with no key event, so the countdown
        // can be tested apart from key handling.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    }
    void holdOff(std::optional<double> seconds) {
        pf::Value info = pf::Value::dictionary();
        // Without a value the key is left out altogether, which is a different request from a
        // duration of zero.
        if (seconds) info.setObjectForKey(pf::Value(*seconds), KRXScreenSaverHoldOffDuration);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(KRXScreenSaverHoldOff, nullptr,
                                                                                   info);
    }
    // A remote key as the window delivers it: a press (value 1) or a release (0). The recording
    // application keeps what reaches it, so keys go straight to the windows.
    void key(int32_t action, int32_t value = 1) {
        auto event = GXEvent::eventWithActionValue(action, value);
        // Dispatching to the windows lets the saver's window take the key first; what a
        // RecordingApplication then holds is what the saver passed on.
        GXWindow::dispatchEvent(*event);
        ui().runUntilIdle();
    }
    // Shows the black saver and waits for its fade through black to end.
    void showBlackSaver() {
        // Bypasses the idle timer, so it works without enable(). The fade takes 0.5 s to black and
        // 0.5 s back, and the extra 0.1 s lets the last frame see the end. Tests that time
        // something from the moment of showing must count these 1.1 s as already spent.
        manager()->showScreenSaver();
        ui().advance(1.1);
        // The states seen in these tests are 0 with no window, 1 once the saver is fully shown and
        // 2 while it fades out.
        ASSERT_EQ(manager()->state(), 1);
        ASSERT_EQ(childNames(), (std::vector<std::string>{"screensaver", "blackout"}));
    }

    // Will-activate and dismissed notifications in the order they were posted, so back() is the
    // newest.
    std::vector<std::pair<std::string, pf::Value>> infos;

private:
    // Holding the tokens is what makes it possible to unregister the observers in TearDown.
    std::vector<pf::Ref<pf::Object>> _tokens;
};

}  // namespace

TEST_F(KRXScreenSaverManagerTest, AfterTheIdleTimeTheSaverFadesInThroughBlack) {
    manager()->enable();
    // 299.9 s and then 0.1 s bracket the 300 s due time from both sides, so a saver that is early
    // or late fails.
    ui().advance(299.9);
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    ui().advance(0.1);
    ASSERT_TRUE(manager()->isScreenSaverShowing());
    EXPECT_EQ(manager()->window()->level(), 2);
    // In the first half of the fade the window holds nothing but the black layer. The saver's
    // control is added, and its activation announced, once the screen is black.
    EXPECT_EQ(childNames(), std::vector<std::string>{"blackout"});
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverWillActivate), 0u);
    // What the screen reader asks of the window's content: its children are no list to count.
    const GXAccessibilityObject& spoken = *content();
    EXPECT_FALSE(spoken.accessibilityOutputsRangeForChildren());
    EXPECT_TRUE(spoken.accessibilityOutputsRange());

    // Half a second is the midpoint of the fade: black is complete, and the saver has just been
    // placed beneath it.
    ui().advance(0.5);
    EXPECT_EQ(childNames(), (std::vector<std::string>{"screensaver", "blackout"}));
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos[0].first, kGXScreenSaverWillActivate);
    EXPECT_FALSE(infos[0].second[kGXScreenSaverUsesVideoKey].boolValue(true));
    // Positions in the posted list stand for time. If will-activate were missing, its iterator
    // would be end() and the less-than check would fail too, so only the other one needs its own
    // assertion.
    auto names = ui().notificationsPosted();
    auto will = std::find(names.begin(), names.end(), kGXScreenSaverWillActivate);
    auto activated = std::find(names.begin(), names.end(), kGXScreenSaverActivated);
    ASSERT_NE(activated, names.end());
    EXPECT_LT(will, activated);
    // The saver's control is black, under a black layer that fades out.
    EXPECT_TRUE(manager()->window()->isOpaque());
    ui().advance(0.5);
    EXPECT_EQ(manager()->state(), 1);
    // The black layer stays in the tree at alpha 0 after the fade, which is why showBlackSaver()
    // still expects to find it.
    EXPECT_DOUBLE_EQ(content()->firstControlNamed("blackout")->alpha(), 0);
    // The idle timer rests while the saver shows.
    EXPECT_FALSE(manager()->isTimerArmed());
}

// A reset while the saver shows leaves nothing armed: the window's dismissal as it goes rearms
// the idle timer, which a later test's main loop would otherwise fire, putting up a saver that
// takes its keys.
TEST_F(KRXScreenSaverManagerTest, AResetWhileTheSaverShowsLeavesNoTimerAndNoWindow) {
    manager()->enable();
    // One second past the due time, so the reset hits a saver whose window is up.
    ui().advance(301);
    ASSERT_TRUE(manager()->isScreenSaverShowing());
    manager()->_resetForTesting();
    EXPECT_FALSE(manager()->isTimerArmed());
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    // Twice the 300 s interval, long enough for a countdown left armed by the reset to show
    // itself.
    ui().advance(600);
    EXPECT_FALSE(manager()->isScreenSaverShowing()) << "no saver comes back after the reset";
}

TEST_F(KRXScreenSaverManagerTest, ActivityAndHoldOffsMoveTheStart) {
    struct Case {
        const char* what;
        std::optional<double> holdOffSeconds;  // none: a user action
        double expectedStart;                  // from the test's start
    };
    // At 200 s, with 100 s left of the countdown.
    const Case cases[] = {
        {"user action", std::nullopt, 500},
        {"hold-off without a duration", std::nullopt, 500},
        {"hold-off longer than what is left", 600, 800},
        {"hold-off shorter than what is left", 30, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case ended with a saver on screen; without this reset the next one would
        // find it at once.
        manager()->_resetForTesting();
        manager()->enable();
        ui().advance(200);
        // The label picks the action because the first two rows both have no duration. It is
        // turned into a std::string so that the text is compared and not the pointers.
        if (std::string(c.what) == "user action")
            userAction();
        else
            holdOff(c.holdOffSeconds);
        auto start = saverStart(1000);
        ASSERT_TRUE(start);
        // saverStart() counts from its own call, so the 200 s already spent are added back.
        EXPECT_NEAR(200 + *start, c.expectedStart, 1.0);
    }
}

TEST_F(KRXScreenSaverManagerTest, TheIntervalFollowsTheTimeoutAndConferenceRoomMode) {
    struct Case {
        int64_t timeout, crdMode;
        bool armed;
        double interval;
    };
    // Minutes become seconds: 5 gives 300 and 2 gives 120, the latter also with conference-room
    // mode on. A timeout of -1 means off and arms nothing by itself, but with the mode on a
    // countdown of 120 s still runs.
    const Case cases[] = {{5, 0, true, 300}, {2, 1, true, 120}, {-1, 0, false, 0}, {-1, 1, true, 120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeout << " " << c.crdMode);
        manager()->_resetForTesting();
        facade()->setScreenSaverTimeout(c.timeout);
        facade()->setOlventCRDModeType(c.crdMode);
        manager()->enable();
        EXPECT_EQ(manager()->isTimerArmed(), c.armed);
        if (c.armed) {
            EXPECT_DOUBLE_EQ(manager()->interval(), c.interval);
        }
    }
    // With the timeout off, conference-room mode never brings a saver.
    EXPECT_FALSE(saverStart(130));
}

TEST_F(KRXScreenSaverManagerTest, ANewTimeoutRearmsTheRunningCountdown) {
    manager()->enable();
    ui().advance(100);
    facade()->setScreenSaverTimeout(2);
    auto start = saverStart(300);
    ASSERT_TRUE(start);
    // The new 2 minutes count in full from the change. Had the 100 s already spent been credited,
    // the saver would have come after 20 s.
    EXPECT_NEAR(*start, 120, 1.0);
}

TEST_F(KRXScreenSaverManagerTest, NoIdleTimerBeforeEnable) {
    EXPECT_FALSE(manager()->isTimerArmed());
    // The fixture has set a 5 minute timeout, so 400 s would be ample if setting it were enough to
    // start the countdown.
    EXPECT_FALSE(saverStart(400));
}

TEST_F(KRXScreenSaverManagerTest, WhileTheScreenReaderSpeaksADueTimerOnlyRearms) {
    auto sayline = pf::make<SpeakingSayline>();
    GXSayline::setShared(sayline);
    manager()->enable();
    // 310 s carries the clock past the due time of 300 s, so the timer has fired once and been
    // turned away.
    EXPECT_FALSE(saverStart(310));
    EXPECT_TRUE(manager()->isTimerArmed());
    // Nothing tells the manager that speech has ended. It finds out when the rearmed timer fires,
    // which must happen within the next wait.
    sayline->speaking = false;
    auto start = saverStart(300);
    ASSERT_TRUE(start);
}

TEST_F(KRXScreenSaverManagerTest, AWallClockJumpNeitherFiresNorDelaysTheSaver) {
    // This test swaps out the clock and so turns the main run loop itself: passes with no waiting,
    // repeated until one of them handles no source.
    auto run = [] {
        while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
        }
    };
    // An hour forward, and an hour back (as when the box first learns the date from the network).
    for (double jump : {3600.0, -3600.0}) {
        SCOPED_TRACE(jump);
        auto clock = std::make_shared<JumpingClock>();
        // The clock is installed before enable() so that the countdown is scheduled against it.
        pf::Clock::setCurrent(clock);
        manager()->enable();
        clock->advance(10);
        clock->jumpWallDate(jump);
        run();
        EXPECT_FALSE(manager()->isScreenSaverShowing());
        // 10 + 289 = 299 s of running time have passed, whatever the wall clock says; one more
        // second reaches 300 and the saver must come.
        clock->advance(289);
        run();
        EXPECT_FALSE(manager()->isScreenSaverShowing());
        clock->advance(1);
        run();
        EXPECT_TRUE(manager()->isScreenSaverShowing());
        // The reset comes before the clock is taken away, so that no countdown measured on the
        // test clock is left over for the next pass.
        manager()->_resetForTesting();
        pf::Clock::setCurrent(nullptr);
    }
}

TEST_F(KRXScreenSaverManagerTest, TopMenuFadesTheSaverOutThenSendsTopMenuOn) {
    // Created before the key is sent, because Top Menu is sent on when the fade ends and has to
    // find a recipient then.
    RecordingApplication application;
    showBlackSaver();
    key(kGXRemoteTopMenuButton);
    EXPECT_EQ(manager()->state(), 2);
    ui().advance(0.9);
    EXPECT_TRUE(manager()->isScreenSaverShowing());
    ui().advance(0.2);  // each fade's end is seen at the next frame
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    // Exactly one event: the press is kept by the saver's window while it fades, then sent on once
    // after the window has gone.
    ASSERT_EQ(application.events.size(), 1u);
    EXPECT_EQ(application.events[0]->remoteAction(), kGXRemoteTopMenuButton);
    EXPECT_EQ(application.events[0]->value(), 1);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back().first, kGXScreenSaverDismissed);
    EXPECT_TRUE(infos.back().second[kGXScreenSaverDismissedWithTopMenuEventKey].boolValue());
    // The request to send Top Menu on is used up by this dismissal. If it stayed set, a later
    // dismissal by another key would open the menu as well.
    EXPECT_FALSE(manager()->postTopMenuEventOnDismiss());
}

TEST_F(KRXScreenSaverManagerTest, AnyOtherKeyOnlyDismissesAndTheCountdownStartsAgain) {
    RecordingApplication application;
    // Needed for the last part of the test: the countdown can only restart after the dismissal if
    // the manager is enabled.
    manager()->enable();
    showBlackSaver();
    EXPECT_FALSE(manager()->isTimerArmed());
    key(kGXRemoteRightButton);  // nothing plays: the arrow dismisses
    ui().advance(1.1);
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    // The key is used up by the dismissal and does not reach the application, unlike Top Menu.
    EXPECT_TRUE(application.events.empty());
    ASSERT_FALSE(infos.empty());
    EXPECT_FALSE(infos.back().second[kGXScreenSaverDismissedWithTopMenuEventKey].boolValue(true));
    EXPECT_TRUE(manager()->isTimerArmed());
    auto start = saverStart(310);
    ASSERT_TRUE(start);
    // The full 300 s run again from the dismissal, not from the moment the saver was first shown.
    EXPECT_NEAR(*start, 300, 1.0);
}

TEST_F(KRXScreenSaverManagerTest, ShowingTwiceMakesOneWindowAndADismissDuringTheFadeInEndsIt) {
    // The harness may have windows of its own, so the counts are taken relative to this one.
    size_t windowsBefore = GXWindow::windowList().size();
    manager()->showScreenSaver();
    manager()->showScreenSaver();
    EXPECT_EQ(GXWindow::windowList().size(), windowsBefore + 1);
    // 0.2 s is still within the first half of the fade, before the saver's control is added and
    // its activation announced.
    ui().advance(0.2);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    EXPECT_EQ(manager()->state(), 2);
    // Well past the 0.5 s mark at which the activation would have come, so the zero count below
    // proves that the dismissal cancelled that step instead of overtaking it.
    ui().advance(2);
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    EXPECT_EQ(GXWindow::windowList().size(), windowsBefore);
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverActivated), 0u);
    // With no window a dismissal does nothing.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    EXPECT_EQ(manager()->state(), 0);
}

TEST_F(KRXScreenSaverManagerTest, TransportKeysDriveThePlayingMusicWithoutDismissing) {
    auto players = GXMediaPlayerManager::sharedInstance();
    // Registering the class lets the player manager build the scripted player itself and so count
    // it as one of its own, which the active-player check below depends on.
    players->registerPlayerClass<SongPlayer>();
    auto item = pf::make<PlayableAsset>(GXMediaType::song());
    auto player = pf::dynamicCast<ScriptedPlayer>(players->playerForMediaAsset(item, nullptr));
    ASSERT_TRUE(player);
    player->item = item;
    player->state = kGXMediaPlayerStatePlaying;
    // A precondition for the rest: the transport keys act on playing music, and without an active
    // audio player they would dismiss the saver.
    ASSERT_EQ(players->activeAudioPlayer(), player);
    showBlackSaver();

    // A release of Play/Pause is swallowed and changes nothing.
    key(kGXRemotePlayPauseButton, 0);
    ui().advance(1);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    EXPECT_EQ(manager()->state(), 1);

    // The same press toggles: the first one pauses and the second resumes, and the saver stays
    // fully shown between them.
    key(kGXRemotePlayPauseButton);
    ui().advance(1);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    EXPECT_EQ(manager()->state(), 1);
    key(kGXRemotePlayPauseButton);
    ui().advance(1);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);

    key(kGXRemoteRightButton);
    ui().advance(1);
    // While music plays, the right arrow skips to the next item instead of dismissing.
    EXPECT_EQ(player->nextItems, 1);
    EXPECT_TRUE(manager()->isScreenSaverShowing());

    // Paused, the arrows have nothing to skip: they dismiss.
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    key(kGXRemoteRightButton);
    ui().advance(1.1);
    // Still 1 from the earlier skip, so this press was used for the dismissal alone.
    EXPECT_EQ(player->nextItems, 1);
    EXPECT_FALSE(manager()->isScreenSaverShowing());
}

TEST_F(KRXScreenSaverManagerTest, AReceivedSongLeavesTheSkipToItsSender) {
    auto players = GXMediaPlayerManager::sharedInstance();
    players->registerPlayerClass<SongPlayer>();
    auto item = pf::make<PlayableAsset>(GXMediaType::song());
    // Marks the song as one sent from another device. The player then has no list of its own to
    // move through, so a skip becomes a request to the sender.
    item->olvent = true;
    auto player = pf::dynamicCast<ScriptedPlayer>(players->playerForMediaAsset(item, nullptr));
    ASSERT_TRUE(player);
    player->item = item;
    player->state = kGXMediaPlayerStatePlaying;
    showBlackSaver();
    std::vector<std::string> wants;
    auto center = pf::NotificationCenter::defaultCenter();
    std::vector<pf::Ref<pf::Object>> tokens;
    for (const char* name : {GXMediaPlayerEventWantsNextRemoteMedia, GXMediaPlayerEventWantsPreviousRemoteMedia}) {
        // Observes this one player, and captures the local list by reference; the tokens are
        // therefore removed before the checks, while the list still exists.
        tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, player.get(), nullptr, [&](pf::Notification* n) { wants.push_back(n->name()); }));
    }
    key(kGXRemoteRightButton);
    key(kGXRemoteLeftButton);
    for (auto& token : tokens) center->removeObserver(token.get());
    EXPECT_EQ(wants, (std::vector<std::string>{GXMediaPlayerEventWantsNextRemoteMedia,
                                               GXMediaPlayerEventWantsPreviousRemoteMedia}));
    // Neither counter goes below zero, so a sum of 0 shows that both kinds of local skip were left
    // alone.
    EXPECT_EQ(player->nextItems + player->previousItems, 0);
    EXPECT_EQ(manager()->state(), 1);
}

TEST_F(KRXScreenSaverManagerTest, WithNothingPlayingSelectOnlyDismisses) {
    RecordingApplication application;
    showBlackSaver();
    key(kGXRemotePlayPauseSelectButton);
    ui().advance(1.1);
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    // The press must not get through to whatever lies under the saver, where it could select
    // something.
    EXPECT_TRUE(application.events.empty());
}

namespace {

// The receiver's conference-room mode: counts shroud requests and keeps every message control it
// makes, each 486 x 243.
class RecordingShroud final : public KRXOlventCRDModeShroud {
public:
    // The object installs itself as the shared shroud for as long as it lives, so a local variable
    // in a test is enough to set it up and take it down.
    RecordingShroud() { setShared(this); }
    ~RecordingShroud() override { setShared(nullptr); }
    void autoshowIfNeeded() override { ++autoshows; }
    pf::Ref<GXControl> newMessageControlWithStyle(int style) override {
        styles.push_back(style);
        auto control = pf::make<GXControl>();
        control->setFrame(pf::Rect(0, 0, 486, 243));
        // Keeping a reference here lets a test read the layout values after the pop-up itself has
        // been taken down.
        controls.push_back(control);
        return control;
    }
    int autoshows = 0;
    std::vector<int> styles;
    std::vector<pf::Ref<GXControl>> controls;
};

}  // namespace

TEST_F(KRXScreenSaverManagerTest, InConferenceRoomModeAnInstructionPopUpMovesAlongAShuffledOrder) {
    RecordingShroud shroud;
    // Set before the saver is shown, so that the pop-up cycle starts along with it.
    facade()->setOlventCRDModeType(1);
    showBlackSaver();
    auto pattern = manager()->olventCRDMotionPattern();
    // The order is shuffled, so a sorted copy is compared: which positions occur is fixed, their
    // sequence is not.
    auto sorted = pattern;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint32_t>{0, 5, 6, 9, 10}));
    // With the 1.1 s spent in showBlackSaver() this reaches 21.9 s, and the next step 22.1 s,
    // which brackets the first pop-up at 22 s.
    ui().advance(22 - 1.1 - 0.1);
    EXPECT_TRUE(shroud.controls.empty());
    ui().advance(0.2);
    ASSERT_EQ(shroud.controls.size(), 1u);
    EXPECT_EQ(shroud.styles, std::vector<int>{3});
    GXControl& first = *shroud.controls[0];
    EXPECT_EQ(first.valueForKey(kGXPopUpIdentifierKey).stringValue(), "OlventCRDModeHUD");
    // The first pop-up takes the second entry of the order, and the next pop-up the third.
    EXPECT_EQ(first.valueForKey(kGXPopUpLayoutPreferredPositionKey).intValue(), int64_t(pattern[1]));
    // The proportions are the control's size over 972: 486 / 972 = 0.5 and 243 / 972 = 0.25.
    EXPECT_DOUBLE_EQ(first.valueForKey(kGXProportionalSizeKey)["width"].doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(first.valueForKey(kGXProportionalSizeKey)["height"].doubleValue(), 0.25);
    pf::Value options = first.valueForKey(kGXPopUpOptionsKey);
    // A pop-up lasts 20 s and the next comes 22 s after it, which leaves about 2 s with none on
    // screen.
    EXPECT_DOUBLE_EQ(options[kGXPopUpTimeoutValueKey].doubleValue(), 20.0);
    EXPECT_TRUE(options[kGXPopUpPostImmediately].boolValue());
    ui().advance(22);
    ASSERT_EQ(shroud.controls.size(), 2u);
    EXPECT_EQ(shroud.controls[1]->valueForKey(kGXPopUpLayoutPreferredPositionKey).intValue(),
              int64_t(pattern[2]));
    // The order stays for the next saver, and the pop-up goes with the saver.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    // Longer than one 22 s period, so a cycle still running after the dismissal would have made a
    // third control.
    ui().advance(30);
    EXPECT_EQ(shroud.controls.size(), 2u);
    EXPECT_EQ(manager()->olventCRDMotionPattern(), pattern);
}

TEST_F(KRXScreenSaverManagerTest, TheConferenceRoomCardTheReceiverMakesShowsOverASaver) {
    // The receiver's own shroud and card, as the box installs them.
    KRXOlventCRDModeShroud::setShared(KRXOlventCRDModeShroudController::sharedShroud());
    facade()->setOlventCRDModeType(1);
    showBlackSaver();
    // Together with the 1.1 s of the fade this is 23.1 s, just past the first pop-up at 22 s.
    ui().advance(22);
    GXPopPanelControl* panel = GXPopUpManager::sharedInstance()->panel();
    KRXOlventCRDModeMessageControl* card = nullptr;
    // There may be no panel at all, in which case the loop runs over an empty list and card stays
    // null for the assertion below to catch.
    for (const auto& child : panel ? panel->subviews() : std::vector<pf::Ref<GXControl>>())
        if (auto* shown = dynamic_cast<KRXOlventCRDModeMessageControl*>(child.get())) card = shown;
    // Done before the assertions, because a failed ASSERT leaves the test at once and would keep
    // the shared shroud installed for later tests.
    KRXOlventCRDModeShroud::setShared(nullptr);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->style(), KRXOlventCRDModeMessageControl::kStyleSmall);
    const pf::Value proportion = card->valueForKey(kGXProportionalSizeKey);
    // The same measure of 972 applies to the real card: 750 / 972 is about 0.77 and 840 / 972
    // about 0.86.
    EXPECT_DOUBLE_EQ(proportion["width"].doubleValue(), 750.0 / 972);
    EXPECT_DOUBLE_EQ(proportion["height"].doubleValue(), 840.0 / 972);
    // A real size shows that the card was laid out and not merely created.
    EXPECT_GT(card->bounds().size.width, 0);
    EXPECT_GT(card->bounds().size.height, 0);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    // Gives the saver time to fade out and take its pop-up along, so the card does not outlast the
    // test.
    ui().advance(30);
}

TEST_F(KRXScreenSaverManagerTest, WithTheTimeoutOffConferenceRoomModeAsksForItsShroud) {
    RecordingShroud shroud;
    facade()->setScreenSaverTimeout(-1);
    facade()->setOlventCRDModeType(1);
    manager()->enable();
    ui().advance(119);
    // With the timeout off, the mode's own countdown of 120 s applies: nothing at 119 s, and one
    // request a second later, made in place of showing a saver.
    EXPECT_EQ(shroud.autoshows, 0);
    ui().advance(1);
    EXPECT_EQ(shroud.autoshows, 1);
    EXPECT_FALSE(manager()->isScreenSaverShowing());
    // Modes off: the saver's pop-up never shows either.
    facade()->setOlventCRDModeType(0);
    showBlackSaver();
    // Long enough for two pop-ups at 22 s and 44 s, had the mode still been on.
    ui().advance(50);
    EXPECT_TRUE(shroud.controls.empty());
}

TEST(KRXBlackScreenSaverTest, ShowsBlackAndPlaysNoVideo) {
    auto saver = pf::make<KRXBlackScreenSaver>();
    EXPECT_FALSE(saver->usesVideoPlayback());
    auto control = saver->screenSaverControl();
    ASSERT_TRUE(control);
    // Repeated calls hand out the same control, so a caller that asks again does not get a second
    // view.
    EXPECT_EQ(control, saver->screenSaverControl());
    // Only the presence of a colour is checked, not which one it is.
    EXPECT_TRUE(control->backgroundColor());
}

namespace {

// A plug-in that has nothing to draw.
class EmptyPlugin final : public pf::Object, public KRXScreenSaverPluginProtocol {
public:
    // Returning null forces the host to supply a control of its own.
    pf::Ref<GXControl> screenSaverControl() override { return nullptr; }
    void setScreenSaverAutoFired(bool autoFired) override { told.push_back(autoFired); }
    bool usesVideoPlayback() override { return false; }
    // One entry for each call, so a test sees how often the plug-in was told as well as what.
    std::vector<bool> told;
};

}  // namespace

TEST_F(KRXScreenSaverManagerTest, APluginWithoutAControlShowsBlack) {
    auto plugin = pf::make<EmptyPlugin>();
    auto host = KRXScreenSaverControl::screenSaverControlWithPlugin(
        pf::IRef<KRXScreenSaverPluginProtocol>(plugin), true);
    // The flag passed to the host reaches the plug-in exactly once, even though the plug-in has
    // nothing to show.
    EXPECT_EQ(plugin->told, std::vector<bool>{true});
    GXControl* shown = host->firstControlNamed("ScreenSaver");
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->backgroundColor());
}

TEST(KRXScreenSaverPluginsTest, AnUnknownIdentifierOrAFailingMakerGivesNoPlugin) {
    EXPECT_FALSE(KRXScreenSaverPlugins::makePlugin("com.example.none"));
    // A maker that is registered but returns null must look to the caller like an identifier
    // nobody registered.
    KRXScreenSaverPlugins::registerPlugin("test.failing", [] { return pf::IRef<KRXScreenSaverPluginProtocol>(); });
    EXPECT_FALSE(KRXScreenSaverPlugins::makePlugin("test.failing"));
    KRXScreenSaverPlugins::registerPlugin("test.black", [] {
        return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<KRXBlackScreenSaver>());
    });
    // The counterpart to the two failures: a maker that returns a saver does yield a plug-in.
    EXPECT_TRUE(KRXScreenSaverPlugins::makePlugin("test.black"));
}

namespace {

// A radio station's interstitials: whether one plays is set by the test.
class ScriptedInterstitials final : public pf::Object, public KRXScreenSaverInterstitials {
public:
    pf::Ref<GXControl> makeVisuals() override {
        // Counts how often visuals are built, which tells a rebuilt view apart from one that was
        // kept.
        ++made;
        return pf::make<GXControl>();
    }
    bool isPlayingInterstitial() const override { return playing; }
    bool playing = true;
    int made = 0;
};

// The maker captures nothing and reaches the test's object through this pointer, so it must be set
// for as long as that maker is installed.
ScriptedInterstitials* gInterstitials = nullptr;

}  // namespace

TEST_F(KRXScreenSaverManagerTest, ARadioAdvertisementsVisualsCoverTheSaverUntilThirtySecondsAfterAPause) {
    auto interstitials = pf::make<ScriptedInterstitials>();
    gInterstitials = interstitials.get();
    KRXRadioScreenSaverInterstitials::setMaker([](const pf::Ref<GXMediaPlayer>&) {
        return pf::IRef<KRXScreenSaverInterstitials>(pf::Ref<ScriptedInterstitials>(gInterstitials));
    });
    auto players = GXMediaPlayerManager::sharedInstance();
    players->registerPlayerClass<SongPlayer>();
    auto song = pf::make<PlayableAsset>(GXMediaType::song());
    auto player = pf::dynamicCast<ScriptedPlayer>(players->playerForMediaAsset(song, nullptr));
    ASSERT_TRUE(player);
    auto radio = pf::make<KRXDataClient>("radio", kKRXDataClientTypeRadio);
    // The stream's data item belongs to a radio client; that makes this a radio station to the
    // saver and not an ordinary song.
    player->item = pf::IRef<GXMediaAsset>(pf::make<GXStreamingMediaAsset>(pf::make<KRXDataItem>(radio)));
    player->state = kGXMediaPlayerStatePlaying;
    showBlackSaver();
    // Two names differ only in case: "screensaver" is the host in the window's content, and
    // "ScreenSaver" is the plug-in's control inside it.
    GXControl* host = content()->firstControlNamed("screensaver");
    ASSERT_TRUE(host);
    auto names = [host] {
        std::vector<std::string> shown;
        // The suffix puts visibility into the compared list, so one comparison covers order,
        // presence and hiding.
        for (const auto& child : host->subviews()) shown.push_back(child->name() + (child->isHidden() ? " hidden" : ""));
        return shown;
    };
    // An advertisement plays as the saver comes up: its visuals stand over the hidden saver.
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver hidden", "Interstitials"}));

    interstitials->playing = false;
    // Changing the flag alone does nothing; the saver asks about interstitials again when the
    // current asset is reported as changed.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver"}));
    interstitials->playing = true;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    // The visuals are added first and the saver under them is hidden later, between now and 0.6 s,
    // so the saver is still there while they come in.
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver", "Interstitials"}));
    ui().advance(0.6);
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver hidden", "Interstitials"}));

    // Paused during the advertisement: the saver comes back after 30 s, unless play resumes.
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    ui().advance(20);
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    // 40 s have now passed since the pause, more than the 30 s allowed, so the visuals are still
    // up only because resuming cancelled the wait.
    ui().advance(20);
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver hidden", "Interstitials"}));
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    // The second pause starts a fresh 30 s: at 29 s the visuals remain, and at 30.5 s the saver is
    // back.
    ui().advance(29);
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver hidden", "Interstitials"}));
    ui().advance(1.5);
    EXPECT_EQ(names(), (std::vector<std::string>{"ScreenSaver"}));
    // One set for the advertisement at the start and one for the second; pausing and resuming kept
    // the existing set.
    EXPECT_EQ(interstitials->made, 2);

    // The maker goes first, since it reads the pointer that is cleared next.
    KRXRadioScreenSaverInterstitials::setMaker(nullptr);
    gInterstitials = nullptr;
}

TEST_F(KRXScreenSaverManagerTest, AShopBoxShowsItsDemoSaverOrTheNaturePhotosWhileItsMovieIsToCome) {
    // Static because the registered makers stay behind after the test and append to this list; a
    // plain local would be gone by then. It is cleared in case the test runs more than once.
    static std::vector<std::string> made;
    made.clear();
    for (const char* identifier : {kKRXScreenSaverRetailIdentifier, kKRXScreenSaverPhotoIdentifier}) {
        // Black savers that say which identifier was asked for.
        std::string name = identifier;
        // Registering an identifier again puts this maker in place of any earlier one, so the
        // saver built under it reports to this test's list.
        KRXScreenSaverPlugins::registerPlugin(identifier, [name] {
            made.push_back(name);
            return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<KRXBlackScreenSaver>());
        });
    }
    vtest::BuiltInPhotos photos;
    // The photos are a local object, so the shared pointer to them is cleared before the test
    // ends.
    KRXDefaultPhotos::setShared(&photos);
    KRXScreenSaverArchiver::installShared();
    ASSERT_TRUE(pf::createDirectory(root().pathFor("etc/vimmera"), true, nullptr));
    // This file is what turns the device into a shop box. It has to exist before the manager is
    // reset and enabled, so that the shorter interval is picked up.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", true}}),
                                            root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    sharedDorvanePreferences()->setObjectForKey(
        pf::Value::dictionary({{"KRXScreenSaverArchiverType", "KRXScreenSaverArchiverTypeLocal"}}), "ScreenSaverPrefKey");
    manager()->_resetForTesting();
    manager()->enable();
    // A shop box idles for 120 s, although the fixture's timeout asks for 300.
    EXPECT_EQ(manager()->interval(), 120);
    // 120 s of idling and 1.5 s for the fade, during which the plug-in is made.
    ui().advance(121.5);
    ASSERT_TRUE(manager()->isScreenSaverShowing());
    EXPECT_EQ(made, std::vector<std::string>{kKRXScreenSaverRetailIdentifier});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    ui().advance(1.1);
    ASSERT_FALSE(manager()->isScreenSaverShowing());

    // This flag says that the demo movie is still to come, so the next idle start falls back to
    // the nature photos.
    sharedDorvanePreferences()->setBoolForKey(true, "DownloadRetailDemoMovie");
    ui().advance(121.5);
    ASSERT_TRUE(manager()->isScreenSaverShowing());
    EXPECT_EQ(made, (std::vector<std::string>{kKRXScreenSaverRetailIdentifier, kKRXScreenSaverPhotoIdentifier}));
    // The fallback also rewrites the stored collection, which this test had set to the local type.
    EXPECT_EQ(KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive()["KRXScreenSaverArchiverType"],
              pf::Value("KRXScreenSaverArchiverTypeDefaultNaturePhotos"));

    // The preference and the device file would otherwise carry over, and later tests would run as
    // a shop box with a 120 s countdown.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), "DownloadRetailDemoMovie");
    ASSERT_TRUE(pf::removeItem(root().pathFor("etc/vimmera/device.plist")));
    KRXDefaultPhotos::setShared(nullptr);
}

TEST_F(KRXScreenSaverManagerTest, AShopBoxForgetsAVisitorsThemeWhenItIdlesIntoItsDemoSaver) {
    // Static for the same reason as in the test before: the makers registered here outlive it.
    static std::vector<std::string> made;
    made.clear();
    for (const char* identifier : {kKRXScreenSaverRetailIdentifier, kKRXScreenSaverSlideshowIdentifier}) {
        std::string name = identifier;
        KRXScreenSaverPlugins::registerPlugin(identifier, [name] {
            made.push_back(name);
            return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<KRXBlackScreenSaver>());
        });
    }
    ASSERT_TRUE(pf::createDirectory(root().pathFor("etc/vimmera"), true, nullptr));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"StoreDemoMode", true}}),
                                            root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
    // A visitor picked a slideshow in the settings; started by hand, the saver shows it.
    pf::Ref<KRXScreenSaverTheme> slideshow;
    for (auto& theme : facade()->screensaverThemes())
        if (theme->screensaverIdentifier() == kKRXScreenSaverSlideshowIdentifier) slideshow = theme;
    // The chosen theme is dereferenced next, so a missing slideshow has to end the test here.
    ASSERT_TRUE(slideshow);
    facade()->setSelectedScreenSaverTheme(*slideshow);
    manager()->_resetForTesting();
    manager()->enable();
    // Shown by a direct call and not by the idle timer, which is why the visitor's theme is
    // respected here and survives.
    showBlackSaver();
    EXPECT_EQ(made, std::vector<std::string>{kKRXScreenSaverSlideshowIdentifier});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
    ui().advance(1.1);
    ASSERT_FALSE(manager()->isScreenSaverShowing());

    // This time the saver comes from the idle timer, which on a shop box drops the visitor's
    // choice and starts the demo saver.
    ui().advance(121.5);
    ASSERT_TRUE(manager()->isScreenSaverShowing());
    EXPECT_EQ(made, (std::vector<std::string>{kKRXScreenSaverSlideshowIdentifier, kKRXScreenSaverRetailIdentifier}));
    // The choice must be gone from the facade and from the stored preferences alike; a leftover
    // key could bring the theme back later.
    EXPECT_FALSE(facade()->selectedScreenSaverTheme());
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("ScreenSaverIdentifier").isNull());
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("ScreenSaverSlideshowTheme").isNull());

    ASSERT_TRUE(pf::removeItem(root().pathFor("etc/vimmera/device.plist")));
}
