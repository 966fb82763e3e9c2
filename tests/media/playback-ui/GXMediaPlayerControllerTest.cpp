/*
 * Drives the audio and video playback screen through the shared player manager, with scripted
 * players in place of real playback. The base fixture resets the manager, registers a player class
 * and installs the screen; play() then gets a player for an item, loads it and presents it. Tests
 * read the outcome from three sides: the presented controller, the player's state and the
 * harness's dump of the view tree. The video fixture adds a second player class on top of the same
 * set-up. The manager, the now-playing centre and the audio controller are process-wide, so
 * TearDown puts them back after each test.
 */
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/playback-ui/GXMusicNowPlayingLayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/SystemAudioController.h"
#include "ui/controls/GXAlertControl.h"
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
class GXMediaPlayerControllerMusicTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        manager = GXMediaPlayerManager::sharedInstance();
        // The shared manager outlives a single test, so what an earlier one left in it is dropped
        // before anything is registered.
        manager->_resetForTesting();
        // The bus address is a path under the test's own root, so the outcome does not depend on a
        // bus running on the machine.
        pf::NowPlayingInfoCenter::setDefaultCenter(
            pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root().path() + "/no-bus"));
        pf::SystemAudioController::setShared(pf::make<pf::SystemAudioController>());
        manager->registerPlayerClass<AudioPlayer>();
        manager->startNowPlaying();
        GXMediaPlayerController::install();
        // A fixed offset replaces the random one, so the display is laid out alike in every run.
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting([] { return pf::Point{0, 0.02}; });
    }
    void TearDown() override {
        // Work still queued is waited for first, so it does not run while the centre and the audio
        // controller below are being taken away.
        manager->_waitForNowPlayingQueueForTesting();
        GXMediaPlayerController::setFactory(nullptr);
        manager->_resetForTesting();
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting(nullptr);
        pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
        pf::SystemAudioController::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // Returns null when the manager has no player for the item or gives one of another class, so
    // callers assert on the result. With alreadyPlaying the state is set before the screen exists;
    // without it, any start must come from presenting the player.
    pf::Ref<AudioPlayer> play(pf::Ref<SongItem> item, bool alreadyPlaying = true) {
        auto player = pf::dynamicCast<AudioPlayer>(manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(item), nullptr));
        if (!player) return nullptr;
        player->item = pf::IRef<GXMediaAsset>(item);
        player->list = {player->item};
        if (alreadyPlaying) player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        manager->presentPlayer(player);
        ui().settle();
        return player;
    }
    static pf::Ref<SongItem> song(pf::Ref<GXMediaType> type = GXMediaType::song()) {
        auto item = pf::make<SongItem>(std::move(type), "song-1");
        item->name = "Blue Train", item->artistName = "John Coltrane", item->album = "Blue Train";
        return item;
    }
    // Asked of the manager on each call, so it turns null once the screen has been left.
    GXMediaPlayerController* screen() const { return manager->presentedController(); }

    // Members are destroyed in reverse order, so the main stack and the settings outlast the
    // manager reference declared after them.
    MainStackScope mainStack;
    MusicSettings settings;
    pf::Ref<GXMediaPlayerManager> manager;
};

}  // namespace

TEST_F(GXMediaPlayerControllerMusicTest, PlayingMusicShowsTheNowPlayingScreenThatTheRemoteDrives) {
    auto player = play(song());
    ASSERT_TRUE(player);
    ASSERT_TRUE(screen());
    EXPECT_EQ(screen()->player(), pf::Ref<GXMediaPlayer>(player));
    auto* display = dynamic_cast<GXMusicNowPlayingControl*>(screen()->audioVisualizer());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->player(), pf::Ref<GXMediaPlayer>(player));
    EXPECT_TRUE(display->active());
    EXPECT_EQ(display->frame().size.width, 1280);
    EXPECT_EQ(display->frame().size.height, 720);
    // What the user sees: the display over the whole screen, with the track's own texts.
    std::string shown = ui().dump();
    // One search string covers class, frame and focus together; on failure the whole dump is
    // printed.
    EXPECT_NE(shown.find("GXMusicNowPlayingControl (0, 0, 1280 x 720) [focused]"), std::string::npos) << shown;
    EXPECT_NE(display->nowPlayingLayer()->accessibilityLabel().find("John Coltrane"), std::string::npos);
    EXPECT_EQ(display->nowPlayingLayer()->currentTrackInfo()["title"], pf::Value("Blue Train"));

    // The press goes in through the harness and not to the player, so the change from playing to
    // paused, and back on the second press, shows that the focused screen passes it on.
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

TEST_F(GXMediaPlayerControllerMusicTest, WithoutAPlayerTheScreenShowsError100AndObservesNothing) {
    // Made directly and not through the manager, since there is no player to present.
    auto screen = GXMediaPlayerController::controllerForPlayer(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isErrorPresented());
    EXPECT_EQ(screen->state(), GXMediaPlayerController::State::Error);
    EXPECT_TRUE(dynamic_cast<GXAlertControl*>(screen->content()));
    // A player's notifications reach no screen made without one.
    auto player = pf::make<ScriptedPlayer>();
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_EQ(screen->state(), GXMediaPlayerController::State::Error);
}

TEST_F(GXMediaPlayerControllerMusicTest, AnItemHandedOverStoppedStartsWhenItsScreenComesUp) {
    auto player = play(song(), false);
    ASSERT_TRUE(player);
    ASSERT_TRUE(screen());
    // Asked to play before cueing and again once cued.
    ASSERT_FALSE(player->statesSet.empty());
    // Only the first request is compared, so the number of later ones is left open.
    EXPECT_EQ(player->statesSet.front(), kGXMediaPlayerStatePlaying);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    EXPECT_EQ(screen()->state(), GXMediaPlayerController::State::Playing);
    EXPECT_TRUE(screen()->presentationCanBeScreenSaver()) << "the music display may stand as screen saver";
}

namespace {

// A video player whose picture is a plain control, there once the item has cued.
class VideoPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movie()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }
    // The flag is set before the base call, so a screen that asks for visuals() while cueing is
    // under way already gets the picture.
    bool cueMediaWithError(pf::Ref<pf::Error>* error) override {
        cued = true;
        return ScriptedPlayer::cueMediaWithError(error);
    }
    pf::Ref<pf::Object> visuals() const override { return cued ? picture : nullptr; }
    bool cued = false;
    pf::Ref<GXControl> picture = pf::make<GXControl>();
};

class GXMediaPlayerControllerVideoTest : public GXMediaPlayerControllerMusicTest {
protected:
    void SetUp() override {
        GXMediaPlayerControllerMusicTest::SetUp();
        // Registered after the base set-up, because that begins by resetting the manager.
        manager->registerPlayerClass<VideoPlayer>();
    }
    // Unlike play(), this never sets a state, so a playing video was started by the presentation.
    // The options go to the manager unchanged; the empty default leaves the choice to the screen.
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

TEST_F(GXMediaPlayerControllerVideoTest, AVideoShowsItsPictureFullScreenAndStartsOrWaitsAsAsked) {
    auto player = present();
    ASSERT_TRUE(player);
    auto* shown = manager->presentedController();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->state(), GXMediaPlayerController::State::Playing);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    EXPECT_EQ(player->picture->superview(), shown);
    EXPECT_EQ(player->picture->frame().size.width, 1280);
    EXPECT_EQ(player->picture->frame().size.height, 720);
    ui().press(kGXRemotePlayPauseButton);
    ui().settle();
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused) << "the remote drives the player";

    // The second half needs a new player: the first has already cued and recorded states, which
    // would spoil the checks on cued and statesSet. Hence the presentation is ended, the manager
    // reset and the class registered again.
    manager->endPresentation();
    ui().settle();
    manager->_resetForTesting();
    manager->registerPlayerClass<VideoPlayer>();
    player = present(pf::Value::dictionary({{"shouldBeginPlaybackImmediately", false}}));
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->cued);
    EXPECT_TRUE(player->statesSet.empty()) << "cued and shown, but never told to play";
    EXPECT_EQ(player->picture->superview(), manager->presentedController());
}
