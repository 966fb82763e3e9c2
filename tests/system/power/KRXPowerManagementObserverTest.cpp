/*
 * Follows the box through sleep and wake as the power observer handles them, checking the order of
 * side effects in a shared call log and the delays on a simulated clock. Going to sleep raises a
 * black shroud window, stops playback and starts timers; waking takes the shroud down, ends the
 * timers and blocks events briefly. A flag for music from a shared computer decides whether
 * library connections survive the sleep. Most tests start with sleepDevice, and those with several
 * passes wake the box again before the next.
 */
#include "system/power/KRXPowerManagementObserver.h"

#include "media/model/GXStreamingMediaAsset.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/server/KRXServerRequestHandler.h"
#include "system/power/VQPowerManagementControl.h"
#include "tests/system/power/PowerTestSupport.h"
#include "tests/ui/doubles/RecordingController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"
#include "ui/core/theme/GXColors.h"

namespace {

using vtest::PowerSongPlayer;
using vtest::PowerTest;
using KRXPowerManagementObserverTest = PowerTest;

constexpr const char* kSquelched =
    "PM: Idle sleep hold off assertion release squelched (media playback state demands non-idle sleep at this time).";

// Repeats only the announcement that sleep is coming, without going through the power manager
// again.
void postWillSleep() {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillSleepNotification,
                                                                       nullptr);
}

TEST_F(KRXPowerManagementObserverTest, WillSleepQuietsTheBoxInOrder) {
    KRXSettingsFacade::sharedInstance()->setMelviraIsEnabled(true);
    pf::Ref<GXMediaPlayer> music = players->audioPlayer();
    // Playback starts before the notifications are logged, so the one state change in the log
    // below is the one sleep causes.
    music->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    logNotifications({GXStopBackgroundProcessing, GXMPStateChanged, KRXMelviraTemporaryEnableStateChangeNotification,
                      kGXScreenSaverDismiss});
    KRXPowerManager::sleepDevice();
    // The order is part of the check. Reporting, display and light come first, then background
    // work, music, the receiver and the screen saver, and the sleep check is scheduled last.
    EXPECT_EQ(log, (vtest::CallLog{"submitAggregateReportingNow", "sleepDisplay", "light off",
                                   "GXStopBackgroundProcessing", "GXMPStateChanged 1",
                                   "KRXMelviraTemporaryEnableStateChangeNotification NO", "kGXScreenSaverDismiss observer",
                                   "scheduleOnSleepCheck"}));
    EXPECT_FALSE(logged(kSquelched));

    // The shroud: an opaque window at level 2, black, over everything.
    GXWindow* window = observer()->window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isOpaque());
    EXPECT_EQ(window->level(), 2);
    auto* shroud = dynamic_cast<VQPowerManagementControl*>(window->content());
    ASSERT_TRUE(shroud);
    // The shroud's control refers back to the observer.
    EXPECT_EQ(shroud->manager(), observer().get());
    EXPECT_EQ(shroud->backgroundColor(), GXColorBlack());

    // The receiver comes back on after 15 s.
    log.clear();
    // The receiver was turned off only temporarily by the sleep. Nothing may be logged up to 14.9
    // s, and its return is the single entry at 15 s.
    ui().advance(14.9);
    EXPECT_TRUE(log.empty()) << log.front();
    ui().advance(0.1);
    EXPECT_EQ(log, (vtest::CallLog{"KRXMelviraTemporaryEnableStateChangeNotification YES"}));
}

TEST_F(KRXPowerManagementObserverTest, TheNoSleepShroudIsTranslucentOrange) {
    sharedDorvanePreferences()->setObjectForKey(pf::Value(true), "KRXNoSleepShroud");
    KRXPowerManager::sleepDevice();
    // Cleared right after use, so the preference does not reach later tests; the colour was
    // already chosen when the shroud was made.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), "KRXNoSleepShroud");
    ASSERT_TRUE(observer()->window());
    EXPECT_EQ(observer()->window()->content()->backgroundColor(), GXColorTranslucentOrange());
}

TEST_F(KRXPowerManagementObserverTest, SharedLibrariesGoTenSecondsAfterSleepUnlessMusicOfOneKeepsThem) {
    // The status before sleep and the one expected ten seconds into it, when playback does not
    // stand in the way.
    struct Server {
        uint32_t type;
        int32_t status;
        int32_t after;
    };
    // Servers of type 2 in status 3 or 2 drop to 1, while those already at 0 or 1 keep their
    // status. The server of type 16 stays at 3, so the type counts as well as the status.
    const Server servers[] = {{2, 3, 1}, {2, 2, 1}, {2, 0, 0}, {2, 1, 1}, {16, 3, 3}};
    for (bool playbackPrevents : {false, true}) {
        SCOPED_TRACE(playbackPrevents);
        std::vector<pf::Ref<KRXDataServer>> made;
        for (const Server& s : servers) {
            // The running count serves as the identifier, which gives the five servers of a pass
            // distinct values from 0 to 4.
            auto server = pf::make<KRXDataServer>("library", pf::Value(int64_t(made.size())), s.type);
            server->setServerStatus(s.status);
            KRXDataServer::addServer(server);
            made.push_back(server);
        }
        // Set directly here; how playback arrives at this flag is covered by the last test. With
        // it on, all five servers are expected to keep their status.
        observer()->setPlaybackPreventsIdleSleep(playbackPrevents);
        KRXPowerManager::sleepDevice();
        // The log line appears at the moment of sleep, before any time has passed, and only when
        // the flag holds the connections.
        EXPECT_EQ(logged(kSquelched), playbackPrevents);
        ui().advance(9.9);
        for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->serverStatus(), servers[i].status) << i;
        ui().advance(0.1);
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i]->serverStatus(), playbackPrevents ? servers[i].status : servers[i].after) << i;
        // The server list is shared, so this pass's servers are removed before the next pass adds
        // its own, and before the test ends.
        for (const auto& server : made) KRXDataServer::removeServer(server);
        KRXPowerManager::wakeDevice();
        ui().clearRecords();
    }
}

TEST_F(KRXPowerManagementObserverTest, AsleepEveryTwentyFiveSecondsHoldsOffBackgroundWorkAndTheSaver) {
    KRXPowerManager::sleepDevice();
    // A second announcement keeps the shroud and leaves one timer of each kind.
    GXWindow* shroud = observer()->window();
    // A strong reference keeps the first timer alive after the observer drops it. That allows
    // asking whether it is still valid, and its address cannot be reused by the new timer, which
    // would spoil the comparison.
    pf::Ref<pf::Timer> firstActivity(observer()->sleepActivityTimer());
    postWillSleep();
    EXPECT_EQ(observer()->window(), shroud);
    EXPECT_NE(observer()->sleepActivityTimer(), firstActivity.get());
    EXPECT_FALSE(firstActivity->isValid());

    size_t mark = ui().notificationsRecorded();
    // The ticks are due at 25 and 50 s after the second announcement. One notification per tick
    // also shows that the first timer is not running beside the new one.
    ui().advance(24.9);
    EXPECT_EQ(ui().notificationCount(KRXScreenSaverHoldOff, mark), 0u);
    ui().advance(0.1);
    EXPECT_EQ(ui().notificationCount(KRXScreenSaverHoldOff, mark), 1u);
    ui().advance(25);
    EXPECT_EQ(ui().notificationCount(KRXScreenSaverHoldOff, mark), 2u);
    // Without the ticks the hold-off of the sleep would have ended after 30 s.
    ui().advance(5);
    // The clock stands at 55 s, well past the 30 s that one hold-off lasts, so background work is
    // still held only because of the ticks.
    EXPECT_FALSE(GXBackgroundTaskManager::okToDoBackgroundProcessing());
}

TEST_F(KRXPowerManagementObserverTest, AnyKeyWakesTheBoxWhoseEventsStayBlockedForFiveSeconds) {
    auto screens = std::make_shared<std::vector<std::string>>();
    // Puts a real screen under the shroud, one that could take the key if the shroud did not.
    ui().pushController(pf::make<RecordingController>("below", screens));
    ui().settle();
    KRXPowerManager::sleepDevice();
    // Only the shroud takes keys while the box sleeps.
    EXPECT_TRUE(dynamic_cast<VQPowerManagementControl*>(ui().focusedControl()));
    // Logging starts once the box is asleep, so the dismissal in the log below belongs to the
    // waking.
    logNotifications({kGXScreenSaverDismiss});
    log.clear();
    ui().press(kGXRemoteDownButton);
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
    // Events are blocked before the display comes on, so nothing pressed during the waking gets
    // through to the screens.
    EXPECT_EQ(log, (vtest::CallLog{"blockEvents", "wakeDisplay", "light on", "kGXScreenSaverDismiss observer"}));
    EXPECT_FALSE(observer()->window());
    // Waking drops the shroud and both timers. A surviving disconnect timer would still close the
    // shared libraries of a box in use.
    EXPECT_FALSE(observer()->sleepActivityTimer());
    EXPECT_FALSE(observer()->serverDisconnectIdleTimer());
    EXPECT_FALSE(dynamic_cast<VQPowerManagementControl*>(ui().focusedControl()));

    log.clear();
    // Still blocked at 4.9 s; the release at 5 s is the only entry since the log was cleared.
    ui().advance(4.9);
    EXPECT_TRUE(application.blocked);
    ui().advance(0.1);
    EXPECT_EQ(log, (vtest::CallLog{"unblockEvents"}));
    EXPECT_FALSE(application.blocked);
}

// Only the receiver's player wakes the box, and only when it plays or fast-forwards. The same
// playing state on the music player leaves it asleep.
TEST_F(KRXPowerManagementObserverTest, WhatWakesASleepingBox) {
    struct Case {
        const char* what;
        bool receiver;
        int32_t state;
        bool wakes;
    };
    const Case cases[] = {
        {"the receiver plays", true, kGXMediaPlayerStatePlaying, true},
        {"the receiver fast-forwards", true, kGXMediaPlayerStateFastForwardLevel1, true},
        {"the receiver only loads", true, kGXMediaPlayerStateLoading, false},
        {"the receiver pauses", true, kGXMediaPlayerStatePaused, false},
        {"music plays", false, kGXMediaPlayerStatePlaying, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KRXPowerManager::sleepDevice();
        pf::Ref<GXMediaPlayer> player = c.receiver ? players->melviraAudioPlayer() : players->audioPlayer();
        ASSERT_TRUE(player);
        player->setStateWithError(c.state, nullptr);
        EXPECT_EQ(KRXPowerManager::isDeviceAsleep(), !c.wakes);
        // Each case ends stopped and awake, so the next one begins with a real transition into
        // sleep and a real change of state.
        player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        KRXPowerManager::wakeDevice();
    }
    KRXPowerManager::sleepDevice();
    // A playback request reaching the server wakes the box by itself, without any player changing
    // state.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXServerPlaybackRequestReceived, nullptr);
    EXPECT_FALSE(KRXPowerManager::isDeviceAsleep());
}

TEST_F(KRXPowerManagementObserverTest, MusicOfASharedComputerKeepsTheConnectionsWhileAsleep) {
    auto computer = pf::make<KRXDataServer>("Den", pf::Value("den"), 2);
    auto feeds = pf::make<KRXDataServer>("Feeds", pf::Value("feeds"), 16);
    // Makes an asset whose item belongs to a client of the given type on the given server. The
    // client is returned along with it, so the test holds both until it ends.
    auto assetFrom = [](const pf::Ref<KRXDataServer>& server, uint32_t clientType) {
        auto client = pf::make<KRXDataClient>("library", clientType);
        server->registerDataClient(client);
        return std::make_pair(client, GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(pf::make<KRXDataItem>(client)));
    };
    // Three combinations to separate the two conditions: type 2 on a type 2 server is the shared
    // song, type 4 on that server is a photo, and type 2 on a type 16 server is a feed item. Only
    // the first ever changes the flag.
    auto [libraryClient, shared] = assetFrom(computer, 2);
    auto [photoClient, photos] = assetFrom(computer, 4);
    auto [feedClient, feed] = assetFrom(feeds, 2);
    pf::Ref<PowerSongPlayer> music(pf::dynamicCast<PowerSongPlayer>(players->audioPlayer().get()));
    ASSERT_TRUE(music);

    struct Step {
        const char* what;
        pf::Ref<GXStreamingMediaAsset> asset;
        int32_t state;
        bool flag;
    };
    // The order matters, as every step starts from the flag the one before left. The photo comes
    // while it is true and the feed item while it is false, so "leaves it" is tested against both
    // values. Pausing counts like playing; only stopping clears it.
    const Step steps[] = {
        {"a shared computer's song plays", shared, kGXMediaPlayerStatePlaying, true},
        {"a photo of that computer leaves it", photos, kGXMediaPlayerStatePlaying, true},
        {"stopping clears it", shared, kGXMediaPlayerStateStopped, false},
        {"a feed server's item leaves it", feed, kGXMediaPlayerStatePlaying, false},
        {"pausing the shared song sets it", shared, kGXMediaPlayerStatePaused, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The item goes in before the state, so the change is judged against this step's asset.
        music->item = pf::IRef<GXMediaAsset>(step.asset);
        music->setStateWithError(step.state, nullptr);
        EXPECT_EQ(observer()->playbackPreventsIdleSleep(), step.flag);
    }
    // Asleep, the flag stays as it was.
    KRXPowerManager::sleepDevice();
    // The same stop cleared the flag in the third step, when the box was awake. Here the shared
    // song is still the current item, so only the sleep makes the difference.
    music->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_TRUE(observer()->playbackPreventsIdleSleep());
}

}  // namespace
