/*
 * Presents players through the shared player manager and checks which playback screen comes up,
 * what it shows and how the remote acts on the player behind it. The audio fixture resets the
 * manager, replaces the system services and installs the audio screen; the video fixture runs that
 * setup first and then adds its own player class and screen. The helpers play and present take a
 * player from the manager, fill in its item and list by hand, present it and let the UI settle, so
 * the checks see a finished screen. Manager, controller factory and system services are shared by
 * the whole process, so TearDown resets them.
 */
#include "media/playback-ui/GXAudioPlaybackController.h"
#include "media/playback-ui/GXVideoPlaybackController.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/playback-ui/GXMusicNowPlayingLayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/SystemAudioController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/events/GXEventTypes.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

namespace {

// Music started through the player manager, as the shell's screens start it, with the audio
// playback screen installed as the program installs it.
class GXAudioPlaybackControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        manager = GXMediaPlayerManager::sharedInstance();
        // The manager is a single instance that outlives the fixture. The reset has to come before
        // the registration below, since a player class must be registered anew after it.
        manager->_resetForTesting();
        // The bus address points to a path inside the test's own folder, which keeps the test away
        // from the session bus of the machine it runs on.
        pf::NowPlayingInfoCenter::setDefaultCenter(
            pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root().path() + "/no-bus"));
        pf::SystemAudioController::setShared(pf::make<pf::SystemAudioController>());
        manager->registerPlayerClass<AudioPlayer>();
        manager->startNowPlaying();
        GXAudioPlaybackController::install();
        // A fixed offset replaces the random one, so the display stands in the same place in each
        // run.
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting([] { return pf::Point{0, 0.02}; });
    }
    void TearDown() override {
        // Queued now-playing work is finished first, because it may still use the manager and the
        // center that the next lines reset.
        manager->_waitForNowPlayingQueueForTesting();
        GXMediaPlayerController::setFactory(nullptr);
        manager->_resetForTesting();
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting(nullptr);
        pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
        pf::SystemAudioController::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // Gives null when the manager has no AudioPlayer for the item, so callers assert the result
    // before they use it. With alreadyPlaying false the player arrives stopped, and a state
    // recorded in statesSet then comes from the presentation and not from this helper.
    pf::Ref<AudioPlayer> play(pf::Ref<SongItem> item, bool alreadyPlaying = true) {
        auto player = pf::dynamicCast<AudioPlayer>(manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(item), nullptr));
        if (!player) return nullptr;
        player->item = pf::IRef<GXMediaAsset>(item);
        player->list = {player->item};
        // The state is set before the presentation, so the screen meets a player that is already
        // running.
        if (alreadyPlaying) player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        manager->presentPlayer(player);
        ui().settle();
        return player;
    }
    // The type is a parameter because the movie items of the later tests are made here too; those
    // tests set the video flag themselves.
    static pf::Ref<SongItem> song(pf::Ref<GXMediaType> type = GXMediaType::song()) {
        auto item = pf::make<SongItem>(std::move(type), "song-1");
        item->name = "Blue Train", item->artistName = "John Coltrane", item->album = "Blue Train";
        return item;
    }
    // Null both when nothing is presented and when the presented controller is of another kind.
    GXAudioPlaybackController* screen() const {
        return dynamic_cast<GXAudioPlaybackController*>(manager->presentedController());
    }

    MainStackScope mainStack;
    MusicSettings settings;
    pf::Ref<GXMediaPlayerManager> manager;
};

}  // namespace

TEST_F(GXAudioPlaybackControllerTest, PlayingMusicShowsTheNowPlayingScreenThatTheRemoteDrives) {
    auto player = play(song());
    ASSERT_TRUE(player);
    ASSERT_TRUE(screen());
    // Screen and display each hold the player; both must be the one the manager presented, or the
    // remote would drive a different player from the one shown.
    EXPECT_EQ(screen()->player(), pf::Ref<GXMediaPlayer>(player));
    auto* display = dynamic_cast<GXMusicNowPlayingControl*>(screen()->audioVisualizer());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->player(), pf::Ref<GXMediaPlayer>(player));
    EXPECT_TRUE(display->active());
    EXPECT_EQ(display->frame().size.width, 1280);
    EXPECT_EQ(display->frame().size.height, 720);
    // What the user sees: the display over the whole screen, with the track's own texts.
    std::string shown = ui().dump();
    // The dump also has to show the focus on the display, since key presses go to the focused
    // control.
    EXPECT_NE(shown.find("GXMusicNowPlayingControl (0, 0, 1280 x 720) [focused]"), std::string::npos) << shown;
    EXPECT_NE(display->nowPlayingLayer()->accessibilityLabel().find("John Coltrane"), std::string::npos);
    EXPECT_EQ(display->nowPlayingLayer()->currentTrackInfo()["title"], pf::Value("Blue Train"));

    // The same key toggles: the first press pauses the running player and the second sets it
    // playing again.
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);

    // Menu leaves the screen and the music plays on.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(screen());
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    EXPECT_EQ(ui().dump().find("GXMusicNowPlayingControl"), std::string::npos);
}

TEST_F(GXAudioPlaybackControllerTest, AVideoItemOrNoItemGetsNoAudioScreen) {
    auto player = pf::make<ScriptedPlayer>();
    auto movie = song(GXMediaType::movie());
    movie->video = true;
    player->item = pf::IRef<GXMediaAsset>(movie);
    // Only the audio screen is installed in this fixture, so refusing the movie leaves no
    // controller at all. The same player gets one below as soon as its item is a song, which shows
    // that the item decides and not the player.
    EXPECT_FALSE(GXMediaPlayerController::controllerForPlayer(player));
    player->item = nullptr;
    EXPECT_FALSE(GXMediaPlayerController::controllerForPlayer(player));
    player->item = pf::IRef<GXMediaAsset>(song());
    EXPECT_TRUE(GXMediaPlayerController::controllerForPlayer(player));
}

TEST_F(GXAudioPlaybackControllerTest, AnItemHandedOverStoppedStartsWhenItsScreenComesUp) {
    auto player = play(song(), false);
    ASSERT_TRUE(player);
    ASSERT_TRUE(screen());
    // The list must hold exactly one entry: the screen starts the stopped player, and does so
    // once.
    EXPECT_EQ(player->statesSet, std::vector<int32_t>({kGXMediaPlayerStatePlaying}));
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
}

namespace {

// A video player whose picture is a plain control, there once the item has cued.
class VideoPlayer final : public ScriptedPlayer {
public:
    // The class is registered by type, before a player exists, so these answers are static.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movie()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }
    // The assignment is intended: it notes that the item has cued and reports success in one step.
    bool cueMediaWithError(pf::Ref<pf::Error>*) override { return cued = true; }
    // Null until cueing, so a screen that asked too early and did not ask again would stay without
    // a picture.
    pf::Ref<pf::Object> visuals() const override { return cued ? picture : nullptr; }
    bool cued = false;
    pf::Ref<GXControl> picture = pf::make<GXControl>();
};

class GXVideoPlaybackControllerTest : public GXAudioPlaybackControllerTest {
protected:
    void SetUp() override {
        // The base setup comes first because it resets the manager, which would undo a
        // registration made before it. It also installs the audio screen, which the last checks of
        // the video test still need.
        GXAudioPlaybackControllerTest::SetUp();
        manager->registerPlayerClass<VideoPlayer>();
        GXVideoPlaybackController::install();
    }
    // The options go to presentPlayer unchanged; the empty default leaves the decision to start to
    // the screen.
    pf::Ref<VideoPlayer> present(const pf::Value& options = {}) {
        auto movie = song(GXMediaType::movie());
        movie->video = true;
        auto player = pf::dynamicCast<VideoPlayer>(manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(movie), nullptr));
        if (!player) return nullptr;
        player->item = pf::IRef<GXMediaAsset>(movie);
        player->list = {player->item};
        player->visual = true;
        manager->presentPlayer(player, options);
        ui().settle();
        return player;
    }
};

}  // namespace

TEST_F(GXVideoPlaybackControllerTest, AVideoShowsItsPictureFullScreenAndStartsOrWaitsAsAsked) {
    auto player = present();
    ASSERT_TRUE(player);
    auto* shown = dynamic_cast<GXVideoPlaybackController*>(manager->presentedController());
    ASSERT_TRUE(shown) << "a video gets the video screen";
    EXPECT_EQ(player->statesSet, std::vector<int32_t>({kGXMediaPlayerStatePlaying}));
    // The player's own control is placed directly in the screen and stretched to the full 1280 by
    // 720.
    EXPECT_EQ(player->picture->superview(), shown);
    EXPECT_EQ(player->picture->frame().size.width, 1280);
    EXPECT_EQ(player->picture->frame().size.height, 720);
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused) << "the remote drives the player";

    // The second half needs a fresh start: the presentation is ended, the manager reset and the
    // player class registered again. The next present then gets a new player whose statesSet is
    // empty.
    manager->endPresentation();
    ui().settle();
    manager->_resetForTesting();
    manager->registerPlayerClass<VideoPlayer>();
    player = present(pf::Value::dictionary({{"shouldBeginPlaybackImmediately", false}}));
    ASSERT_TRUE(player);
    // Paused is the only state set, so playback did not begin even for a moment before it was
    // held.
    EXPECT_EQ(player->statesSet, std::vector<int32_t>({kGXMediaPlayerStatePaused}));

    // Items without video still get the music display, and no item no screen.
    auto music = pf::make<ScriptedPlayer>();
    music->item = pf::IRef<GXMediaAsset>(song());
    EXPECT_TRUE(dynamic_cast<GXAudioPlaybackController*>(GXMediaPlayerController::controllerForPlayer(music).get()));
    music->item = nullptr;
    EXPECT_FALSE(GXMediaPlayerController::controllerForPlayer(music));
}
