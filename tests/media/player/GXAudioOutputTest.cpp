/*
 * Tests the sound output settings, the volume and visualizer controls, and the timer that stops
 * idle cloud music. The device manager is judged from outside: by the preferences file on disk, by
 * the notifications an observer collects in posts, and by the state kept under the start
 * notification's name. Two clocks are in play. Timers run on the harness clock, which advance()
 * moves, while PulseAudio connections and system-wide postings take real time and are waited for
 * with short sleeps.
 */
#include "media/player/GXAudioDeviceManager.h"
#include "media/player/GXAudioVisualizerControl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXVolumeControl.h"
#include "media/player/KRXCloudMusicIdleStopMonitor.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/Timer.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PulseAudioSystemController.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPercentageIndicatorLayer.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/support/media/PrivateSessionDaemons.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// The integer under `key` of a property-list file, read back with plistutil; -1 when absent.
int64_t plistInteger(const std::string& path, const std::string& key) {
    // The path stands in single quotes, so it must not contain one itself. Error output is
    // dropped, so a file that can't be read leaves the text empty and the result is -1.
    std::string command = "plistutil -i '" + path + "' -f xml -o - 2>/dev/null";
    // The pointer's deleter is pclose, which ends the child process on each way out of the
    // function.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return -1;
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) text.append(buffer, n);
    // The search takes in both tags, so a key that merely begins with the same letters doesn't
    // match.
    auto at = text.find("<key>" + key + "</key>");
    if (at == std::string::npos) return -1;
    // Takes the first integer after the key, so the key's own value has to be an integer. The 9
    // skips "<integer>", and stoll stops at the next tag: "<integer>2</integer>" gives 2.
    auto open = text.find("<integer>", at);
    return open == std::string::npos ? -1 : std::stoll(text.substr(open + 9));
}

class GXAudioDeviceManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        manager = GXAudioDeviceManager::sharedInstance();
        system = pf::SystemNotifications::create();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its observers.
        ASSERT_TRUE(system);
        // Builds names such as "com.zelto.preferences-sounds.ac3-enabled.changed", the same
        // strings the tests count with postsOf.
        for (const char* key : {"ac3-enabled", "surround_sound", "highQuality-enabled"}) {
            std::string name = std::string(kGXSoundPreferencesDomain) + "." + key + ".changed";
            system->addObserverForName(name, [this](const std::string& posted) { posts.push_back(posted); });
        }
        system->addObserverForName(kGXAudioStartNotification, [this](const std::string& posted) { posts.push_back(posted); });
    }
    void TearDown() override {
        // The sleep flag and the shared controller belong to the whole process and would otherwise
        // carry over into the next test.
        KRXPowerManager::setDeviceAsleepForTesting(false);
        pf::SystemAudioController::setShared(nullptr);
    }
    std::string preferencesFile() {
        return pf::PreferenceStore::sharedInstance()->domainPath(kGXSoundPreferencesDomain, pf::kPFPreferencesCurrentUser,
                                                                 pf::kPFPreferencesAnyHost);
    }
    // System-wide postings arrive through the run loop.
    void receive() {
        // Waits at least 100 ms in all, going through the full count even once something has
        // arrived. That gives a surplus posting time to show up, which the checks for exactly one
        // or none depend on.
        for (int i = 0; i < 20; ++i) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    size_t postsOf(const std::string& name) const { return size_t(std::count(posts.begin(), posts.end(), name)); }

    MusicSettings settings;
    pf::Ref<GXAudioDeviceManager> manager;
    pf::Ref<pf::SystemNotifications> system;
    std::vector<std::string> posts;
};

}  // namespace

TEST_F(GXAudioDeviceManagerTest, WritesTheSoundPreferencesAndAnnouncesThem) {
    // A format outside 0 to 2 is expected to be written as 2, and both keys get the same number.
    // The cases 5 and -1 follow each other on purpose of the count: the second writes the 2
    // already there and still has to announce it once.
    struct FormatCase {
        int64_t format, written;
    } formats[] = {{5, 2}, {-1, 2}, {0, 0}, {1, 1}, {2, 2}};
    for (const FormatCase& c : formats) {
        posts.clear();
        manager->setPreferredAudioFormat(c.format);
        receive();
        EXPECT_EQ(plistInteger(preferencesFile(), "ac3-enabled"), c.written) << c.format;
        EXPECT_EQ(plistInteger(preferencesFile(), "surround_sound"), c.written) << c.format;
        EXPECT_EQ(postsOf("com.zelto.preferences-sounds.ac3-enabled.changed"), 1u) << c.format;
        EXPECT_EQ(postsOf("com.zelto.preferences-sounds.surround_sound.changed"), 1u) << c.format;
    }
    // Quality 1 is written as 0, and the other two as 1. Here too the last case repeats the value
    // already in the file and must be announced.
    struct QualityCase {
        int64_t quality, written;
    } qualities[] = {{1, 0}, {2, 1}, {0, 1}};
    for (const QualityCase& c : qualities) {
        posts.clear();
        manager->setAudioOutputQuality(c.quality);
        receive();
        EXPECT_EQ(plistInteger(preferencesFile(), "highQuality-enabled"), c.written) << c.quality;
        EXPECT_EQ(postsOf("com.zelto.preferences-sounds.highQuality-enabled.changed"), 1u) << c.quality;
    }
}

TEST_F(GXAudioDeviceManagerTest, StartUpAppliesTheSettingsAndKeepsTheOutputOn) {
    // Both settings are expected as 0 in the file: format 0 is written as it is, and quality 1 is
    // written as 0.
    settings.audioFormat = 0, settings.outputQuality = 1;
    (void)pf::SystemNotifications::setStateForName(kGXAudioStartNotification, 0);
    // The start state was set to 0 just before, so the 1 read below can only come from this call.
    manager->initializeAudio();
    receive();
    EXPECT_EQ(plistInteger(preferencesFile(), "ac3-enabled"), 0);
    EXPECT_EQ(plistInteger(preferencesFile(), "highQuality-enabled"), 0);
    EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), 1u);
    EXPECT_EQ(postsOf(kGXAudioStartNotification), 1u);
    EXPECT_EQ(pf::AudioSession::sharedInstance()->category(), pf::kAudioSessionCategoryPlayback);
    EXPECT_TRUE(pf::AudioSession::sharedInstance()->isActive());

    // Sleep and wake are posted inside the process, and the state is read straight after each post
    // without receive(). The manager therefore has to change it while the notification is being
    // delivered.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillSleepNotification,
                                                                        nullptr);
    EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), 0u);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPowerManagerDeviceWillWakeNotification,
                                                                        nullptr);
    EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), 1u);
}

// A state the notification service could not keep is logged with its error number and not
// posted; the next call tries again.
TEST_F(GXAudioDeviceManagerTest, AStateThatCannotBeKeptIsLoggedAndNotPosted) {
    // Begins with the output off and throws away what that posted, so the later counts cover just
    // the attempts under test.
    manager->setConstantAudioOutputEnabled(false);
    receive();
    posts.clear();
    ui().captureLog({kKRXSystemLog}, 3);
    ui().clearRecords();
    // The fault is in place for the one call and cleared before the run loop turns, so no other
    // file work meets it.
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    manager->setConstantAudioOutputEnabled(true);
    pf::clearFileFaultsForTesting();
    receive();
    EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), 0u);
    EXPECT_EQ(postsOf(kGXAudioStartNotification), 0u);
    std::vector<std::string> lines;
    // Keeps the lines that start with "PM: ". Comparing the whole list then proves that the
    // failure was logged once, with nothing else under that prefix.
    for (const auto& line : ui().logLines())
        if (line.message.rfind("PM: ", 0) == 0) lines.push_back(line.message);
    EXPECT_EQ(lines, std::vector<std::string>({"PM: Call to notify_set_state failed with error 5"}));

    // The same call without the fault. It would do nothing if the failed attempt had been
    // remembered as a success.
    manager->setConstantAudioOutputEnabled(true);
    receive();
    EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), 1u);
    EXPECT_EQ(postsOf(kGXAudioStartNotification), 1u);
}

TEST_F(GXAudioDeviceManagerTest, PreferredFormatFollowsTheSettingTheSpeakersAndTheSink) {
    // Setting 2 follows the sink, giving 1 when it takes formats=ac3-iec61937 and 0 when it
    // doesn't. Setting 1 gives 1 even without that format, and setting 0 gives 0 even with it.
    // Alternate speakers bring both 2 and 1 down to 0.
    struct Case {
        int64_t setting;
        const char* sinkArguments;
        bool alternateSpeakers;
        int32_t preferred;
    } cases[] = {
        {2, "formats=ac3-iec61937", false, 1}, {2, "", false, 0}, {1, "", false, 1},
        {0, "formats=ac3-iec61937", false, 0}, {2, "formats=ac3-iec61937", true, 0}, {1, "", true, 0},
    };
    for (const Case& c : cases) {
        // The sink's arguments are given when the server starts, so each case needs a server of
        // its own.
        vtest::PrivatePulseAudio daemon;
        VTEST_START_PULSEAUDIO(daemon, root().path() + "/sound", c.sinkArguments);
        auto controller = pf::make<pf::PulseAudioSystemController>(daemon.server());
        // The server is a separate process that the harness clock can't move, so the connection is
        // polled in real time, every 10 ms for up to 5 seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!controller->isConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Has to be in place before the manager is asked, and is taken away again before this
        // round's controller and server go out of scope.
        pf::SystemAudioController::setShared(controller);
        Speakers speakers;
        speakers.alternate = c.alternateSpeakers;
        settings.audioFormat = c.setting;
        EXPECT_EQ(manager->preferredAudioFormat(), c.preferred)
            << c.setting << " '" << c.sinkArguments << "' " << c.alternateSpeakers;
        pf::SystemAudioController::setShared(nullptr);
    }
}

TEST_F(GXAudioDeviceManagerTest, AServerRestartTurnsTheOutputBackOnFourSecondsLater) {
    vtest::PrivatePulseAudio daemon;
    VTEST_START_PULSEAUDIO(daemon, root().path() + "/sound");
    auto controller = pf::make<pf::PulseAudioSystemController>(daemon.server());
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!controller->isConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stopping the server means something only to a controller that was connected, so the test
    // ends here if it never was.
    ASSERT_TRUE(controller->isConnected());
    pf::SystemAudioController::setShared(controller);
    ui().captureLog({kKRXSystemLog}, 3);

    // The first round is awake and expects the output to come back; the second is asleep and
    // expects it to stay off.
    for (bool asleep : {false, true}) {
        // Turned off first, so that a state of 1 later on shows the manager turned it on after the
        // loss.
        manager->setConstantAudioOutputEnabled(false);
        KRXPowerManager::setDeviceAsleepForTesting(asleep);
        ui().clearRecords();
        daemon.stop();
        auto died = [&] {
            for (const auto& line : ui().logLines())
                if (line.message.find("Media server died") != std::string::npos) return true;
            return false;
        };
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Needs both halves: the sleep gives the lost connection real time to be noticed, and the
        // run loop delivers what follows from it.
        while (!died() && std::chrono::steady_clock::now() < deadline) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(died()) << asleep;
        // Checks both sides of the four-second mark: still 0 at 3.9 seconds, then 1 at 4.0 when
        // awake. The server stays down throughout, so the delay counts from its loss and doesn't
        // wait for its return.
        ui().advance(3.9);
        EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), 0u) << asleep;
        ui().advance(0.1);
        EXPECT_EQ(pf::SystemNotifications::stateForName(kGXAudioStartNotification), asleep ? 0u : 1u) << asleep;
        // The server back, for the second round.
        VTEST_START_PULSEAUDIO(daemon, root().path() + "/sound");
        // The same controller has to reconnect by itself, because the next round stops the server
        // under it again.
        deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!controller->isConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class GXVolumeControlTest : public vtest::UIHarnessTest {};

TEST_F(GXVolumeControlTest, LaysOutTheBarAndSwapsTheSpeakerAtZero) {
    ui();
    auto control = pf::make<GXVolumeControl>();
    // One speaker picture and the indicator: the "on" and "off" pictures take turns in the first
    // place and are never both subviews.
    ASSERT_EQ(control->subviews().size(), 2u);
    EXPECT_EQ(control->subviews()[0].get(), control->speakerOffLayer());
    EXPECT_EQ(control->subviews()[1].get(), control->percentageIndicatorLayer());
    EXPECT_EQ(control->percentageIndicatorLayer()->name(), "volume_percentage");
    EXPECT_EQ(control->percentageIndicatorLayer()->numSegments(), 16);

    // The indicator is centred across the width, (500 - 286) / 2 = 107, but sits at a height of
    // 51, well above the middle. The speaker picture fills the whole frame.
    control->setFrame({0, 0, 500, 300});
    control->layoutSubcontrols();
    EXPECT_EQ(control->percentageIndicatorLayer()->frame(), pf::Rect(107, 51, 286, 50));
    EXPECT_EQ(control->speakerOffLayer()->frame(), pf::Rect(0, 0, 500, 300));

    // Each picture is asked for twice running, so a swap that added the same background again
    // would show up as a third subview.
    struct Case {
        float volume;
        GXImageControl* background;
    } cases[] = {{0.5f, control->speakerOnLayer()},
                 {0.7f, control->speakerOnLayer()},
                 {0.0f, control->speakerOffLayer()},
                 {0.0f, control->speakerOffLayer()}};
    for (const Case& c : cases) {
        control->setVolume(c.volume);
        EXPECT_FLOAT_EQ(control->volume(), c.volume);
        // Fatal on purpose, since the next two lines index the list. The background has to stay in
        // front of the indicator in that list after a swap.
        ASSERT_EQ(control->subviews().size(), 2u) << c.volume;
        EXPECT_EQ(control->subviews()[0].get(), c.background) << c.volume;
        EXPECT_EQ(control->subviews()[1].get(), control->percentageIndicatorLayer()) << c.volume;
    }
}

TEST(GXAudioVisualizerControl, HoldsItsPlayerWeaklyAndWantsEverythingByDefault) {
    auto control = pf::make<GXAudioVisualizerControl>();
    EXPECT_TRUE(control->displayTrackPopup());
    EXPECT_TRUE(control->shouldUseMusicContextMenu());
    EXPECT_TRUE(control->shouldShowExplanatoryText());
    // The test holds the one strong reference it knows of. Dropping it below destroys the player,
    // and the control must then answer null; a control that retained its player would still return
    // it.
    auto player = pf::make<ScriptedPlayer>();
    control->setPlayer(player);
    EXPECT_EQ(control->player(), player);
    player = nullptr;
    EXPECT_EQ(control->player(), nullptr);
}

class KRXCloudMusicIdleStopMonitorTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // Registered before playerForMediaAsset is called, so that the manager has this class to
        // choose and the cast in playerOf succeeds.
        scope.manager->registerPlayerClass<AudioPlayer>();
        monitor = KRXCloudMusicIdleStopMonitor::sharedInstance();
    }
    // The cast result is used unchecked, so the item must be one the manager gives to AudioPlayer.
    // The item and the list are then filled in directly.
    pf::Ref<AudioPlayer> playerOf(const pf::IRef<GXMediaAsset>& item) {
        auto player = pf::dynamicCast<AudioPlayer>(scope.manager->playerForMediaAsset(item, nullptr));
        player->item = item;
        player->list = {item};
        return player;
    }
    void userActs() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    }

    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
    pf::Ref<KRXCloudMusicIdleStopMonitor> monitor;
};

TEST_F(KRXCloudMusicIdleStopMonitorTest, StopsCloudMusicADayAfterTheLastRemoteEvent) {
    auto player = playerOf(cloudSong());
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ASSERT_TRUE(monitor->playerStopTimer());
    // 82800 seconds is 23 hours. The user's action then restarts the day, moving the deadline from
    // 86400 to 82800 + 86400 = 169200.
    ui().advance(82800);
    userActs();
    // A second Playing while armed keeps the deadline the event set.
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    // One second short of a day after the action the music still plays, and the next second stops
    // it. Without the restart it would have stopped long before this check.
    ui().advance(86399);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    ui().advance(1);
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
    EXPECT_FALSE(monitor->playerStopTimer());
}

TEST_F(KRXCloudMusicIdleStopMonitorTest, PausingCancelsAndOtherMusicNeverArms) {
    auto player = playerOf(cloudSong());
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ASSERT_TRUE(monitor->playerStopTimer());
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    EXPECT_FALSE(monitor->playerStopTimer());

    // A song of the plain song type doesn't arm the timer, and two whole days pass without a stop.
    auto song = pf::make<SongItem>(GXMediaType::song(), "local");
    auto local = playerOf(song);
    local->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_FALSE(monitor->playerStopTimer());
    ui().advance(86400 * 2);
    EXPECT_EQ(local->state, kGXMediaPlayerStatePlaying);
    local->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}
