/*
 * Drives the radio monitor through a rig and checks when it switches the engine and when it stops
 * paused playback. Time moves by hand: a test posts a notification or calls the monitor, advances
 * the clock, runs the main loop and then reads the engine, the pending disable or the player. The
 * engine's delay is 600 seconds unless an internal build's preference replaces it, and the pause
 * limit comes from the settings passed to the rig's start. The tables reuse one rig, so a case
 * that plays a station has to stop it at its end.
 */
#include "radio/service/KRXRadioMonitor.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "tests/radio/RadioMonitorTestSupport.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using V = pf::Value;

// The monitor's engine switching and paused-playback stop, on a manual clock.
class KRXRadioMonitorTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no case starts against a store
    // that is down.
    void SetUp() override { ASSERT_TRUE(rig.store.isRunning()); }
    // Moves the clock on and runs what fell due.
    void advance(double seconds) {
        clock.advance(seconds);
        // Several passes let work queued by one callback run as well, without moving the clock any
        // further.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    }
    size_t linesWith(const std::string& text) const {
        auto lines = log.linesOf(kKRXRadioLogComponent);
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    LogCapture log{kKRXRadioLogComponent};
    // Declared last and so destroyed first, while the clock and the log still exist.
    radiotest::MonitorRig rig;
};

TEST_F(KRXRadioMonitorTest, LeavingTheRadioScreensSwitchesTheEngineOffOnlyWhenNothingPlaysForTheDelay) {
    struct {
        const char* name;
        bool stationPlaysOnExit;
        bool playbackStartsAt300;
        bool enabledAt601;
    } cases[] = {
        {"a station plays", true, false, true},
        {"nothing plays", false, false, false},
        {"radio starts before the delay ends", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.start();
        // Entering the radio screens must be what turns the engine on, so it is off beforehand.
        rig.client->setAdmoraEngineEnabled(false);
        rig.monitor->setRadioAppActive(true);
        EXPECT_TRUE(rig.engineEnabled());
        if (c.stationPlaysOnExit) {
            ASSERT_NO_FATAL_FAILURE(rig.playStation());
        }
        rig.monitor->setRadioAppActive(false);
        EXPECT_EQ(rig.monitor->isAdmoraEngineDisableScheduled(), !c.stationPlaysOnExit);
        // 300 and 299 make 599 seconds, just short of the 600-second delay; the 2 after them make
        // 601, just past it.
        advance(300);
        if (c.playbackStartsAt300) rig.monitor->startingPlaybackOperation("Starting station playback");
        advance(299);
        EXPECT_TRUE(rig.engineEnabled());
        advance(2);
        EXPECT_EQ(rig.engineEnabled(), c.enabledAt601);
        // The monitor goes before the station stops, so that the stop is not one more player state
        // for it to act on.
        rig.monitor = nullptr;
        rig.stopStation();
    }
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "[AdmoraEngine] Disabling Admora engine on [Radio app exit]"));
    // The start found the engine on and only called the pending disable off.
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "[AdmoraEngine] Cancelling disable selector on request to enable"));
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "[AdmoraEngine] Ignoring enabling Admora engine on [Starting station playback]"));
}

TEST_F(KRXRadioMonitorTest, ASecondDelayedDisableReplacesTheFirstAndCountsFromItself) {
    rig.start();
    rig.monitor->setRadioAppActive(true);
    rig.monitor->setRadioAppActive(false);
    // The first disable is due at 600. The connection at 300 moves it to 900, so the engine still
    // runs at 300 + 599 = 899 and is off at 901.
    advance(300);
    // A (re)connection runs the engine for a full delay from now.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientStatusDidChangeNotification,
                                                                        rig.client.get());
    EXPECT_TRUE(rig.monitor->isAdmoraEngineDisableScheduled());
    advance(599);
    EXPECT_TRUE(rig.engineEnabled());
    advance(2);
    EXPECT_FALSE(rig.engineEnabled());
    EXPECT_FALSE(rig.monitor->isAdmoraEngineDisableScheduled());
    // One line, not two, shows that the disable of the first exit was replaced and did not run as
    // well.
    EXPECT_EQ(linesWith("[AdmoraEngine] Disabling Admora engine on ["), 1u);
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "[AdmoraEngine] Scheduling disable on [Event Connect]"));
}

TEST_F(KRXRadioMonitorTest, PlayerStatesAndPowerSwitchTheEngineOutsideTheRadioScreens) {
    struct {
        const char* name;
        bool engineOn;
        bool radioStation;
        int32_t state;  // -1: sleep, -2: wake
        bool enabledAfter;
        bool scheduledAfter;
    } cases[] = {
        {"stop with the engine on", true, true, kGXMediaPlayerStateStopped, true, true},
        {"stop with the engine off", false, true, kGXMediaPlayerStateStopped, false, false},
        {"radio plays with the engine off", false, true, kGXMediaPlayerStatePlaying, true, false},
        {"other content plays", true, false, kGXMediaPlayerStatePlaying, true, true},
        {"a pause changes nothing", true, true, kGXMediaPlayerStatePaused, true, false},
        {"sleep", true, true, -1, false, false},
        {"wake with a station", false, true, -2, true, false},
        {"wake without one", false, false, -2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rig.start();
        // The engine and the station are arranged with no monitor listening. The one made
        // afterwards sees just the event of the case and begins with no disable pending, so
        // scheduledAfter speaks of that event alone.
        rig.monitor = nullptr;
        rig.client->setAdmoraEngineEnabled(c.engineOn);
        if (c.radioStation) {
            ASSERT_NO_FATAL_FAILURE(rig.playStation());
        }
        rig.monitor = pf::make<KRXRadioMonitor>(rig.client, pf::Ref<GXMediaPlayer>(rig.player));
        if (c.state == -1)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillSleepNotification, nullptr);
        else if (c.state == -2)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillWakeNotification, nullptr);
        else
            rig.setState(c.state);
        EXPECT_EQ(rig.engineEnabled(), c.enabledAfter);
        // Enabled and scheduled may both be true: the engine goes on running until the delay is
        // over.
        EXPECT_EQ(rig.monitor->isAdmoraEngineDisableScheduled(), c.scheduledAfter);
        rig.stopStation();
    }
}

TEST_F(KRXRadioMonitorTest, ARadioPausedForTheLimitIsStoppedUnlessResumedFirst) {
    struct {
        const char* name;
        int limit;
        bool resumeAt60;
        int stopsAt120;
    } cases[] = {
        {"left paused", 120, false, 1},
        {"resumed before the limit", 120, true, 0},
        {"no limit", 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        radiotest::NotificationCounter posted({KRXRadioPlaybackWillStopDueToInactivityNotification});
        rig.start(V::dictionary({{"paused-playback-timeout-in-seconds", c.limit}}));
        ASSERT_NO_FATAL_FAILURE(rig.playStation());
        rig.setState(kGXMediaPlayerStatePaused);
        // A limit of 0 makes no timer, so the pause is left to last.
        EXPECT_EQ(bool(rig.monitor->playbackPausedTimer()), c.limit > 0);
        // 60 + 59 = 119 seconds is under the limit of 120, and 2 more pass it. A resume at 60 ends
        // the count, so 121 finds nothing to stop.
        advance(60);
        if (c.resumeAt60) rig.setState(kGXMediaPlayerStatePlaying);
        advance(59);
        EXPECT_EQ(posted.count(KRXRadioPlaybackWillStopDueToInactivityNotification), 0);
        advance(2);
        EXPECT_EQ(posted.count(KRXRadioPlaybackWillStopDueToInactivityNotification), c.stopsAt120);
        EXPECT_EQ(rig.player->state, c.stopsAt120 ? kGXMediaPlayerStateStopped
                                                   : (c.resumeAt60 ? kGXMediaPlayerStatePlaying : kGXMediaPlayerStatePaused));
        EXPECT_FALSE(rig.monitor->playbackPausedTimer());
        rig.stopStation();
    }
}

TEST_F(KRXRadioMonitorTest, ThePauseLimitIsCountedOnTheMonotonicClock) {
    auto jumping = std::make_shared<JumpingClock>();
    // Replaces the fixture's manual clock before the rig starts, so the pause is measured on a
    // clock whose wall date and monotonic time can move apart.
    pf::Clock::setCurrent(jumping);
    radiotest::NotificationCounter posted({KRXRadioPlaybackWillStopDueToInactivityNotification});
    rig.start(V::dictionary({{"paused-playback-timeout-in-seconds", 120}}));
    ASSERT_NO_FATAL_FAILURE(rig.playStation());
    rig.setState(kGXMediaPlayerStatePaused);
    // The box sets its date an hour ahead: the wall-date timer fires, the limit has not passed.
    jumping->jumpWallDate(3600);
    // No monotonic time has passed, so 0 of the 120 seconds are used up when the timer fires.
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(posted.count(KRXRadioPlaybackWillStopDueToInactivityNotification), 0);
    EXPECT_EQ(rig.player->state, kGXMediaPlayerStatePaused);
    // The stop can come now only if the early firing left the limit still being watched; 121
    // seconds are past it.
    jumping->advance(121);
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(posted.count(KRXRadioPlaybackWillStopDueToInactivityNotification), 1);
    EXPECT_EQ(rig.player->state, kGXMediaPlayerStateStopped);
}

TEST_F(KRXRadioMonitorTest, TheShutdownDelayIsOnlyReadOnAnInternalBuild) {
    sharedDorvanePreferences()->setObjectForKey(5.0, "AdEngineShutdownDelay");
    struct {
        std::optional<bool> internal;
        double expected;
    } cases[] = {{false, 600}, {true, 5}, {std::nullopt, 600}};
    for (const auto& c : cases) {
        // With no override the stored 5 is ignored here just as on a build that is not internal,
        // and 600 is returned.
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        EXPECT_EQ(KRXRadioMonitor::admoraEngineShutdownDelay(), c.expected);
    }
    KRXDevice::setInternalBuildOverrideForTesting(true);
    rig.start();
    rig.monitor->setRadioAppActive(true);
    rig.monitor->setRadioAppActive(false);
    // 6 seconds outlast the preference's 5 but fall far short of 600, so the engine going off
    // proves that the short delay was used.
    advance(6);
    EXPECT_FALSE(rig.engineEnabled());
    // The override would outlive the test, so it is taken back for those that follow.
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
}

TEST_F(KRXRadioMonitorTest, AFreedMonitorLeavesNoTimerThatActs) {
    radiotest::NotificationCounter posted({KRXRadioPlaybackWillStopDueToInactivityNotification});
    rig.start(V::dictionary({{"paused-playback-timeout-in-seconds", 30}}));
    ASSERT_NO_FATAL_FAILURE(rig.playStation());
    rig.setState(kGXMediaPlayerStatePaused);
    // Two delays are pending when the monitor goes: the pause limit of 30 seconds and the engine's
    // 600.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientStatusDidChangeNotification,
                                                                        rig.client.get());
    ASSERT_TRUE(rig.monitor->isAdmoraEngineDisableScheduled());
    // A weak reference keeps nothing alive, so it turns null only if nobody else still holds the
    // timer once the monitor is gone.
    pf::Weak<pf::Timer> paused(rig.monitor->playbackPausedTimer());
    ASSERT_FALSE(paused.isNull());
    rig.monitor = nullptr;
    EXPECT_TRUE(paused.isNull());
    // 700 seconds are past both delays, so either one would have acted by now.
    advance(700);
    EXPECT_EQ(posted.count(KRXRadioPlaybackWillStopDueToInactivityNotification), 0);
    EXPECT_EQ(rig.player->state, kGXMediaPlayerStatePaused);
    EXPECT_TRUE(rig.engineEnabled());
}

}  // namespace
