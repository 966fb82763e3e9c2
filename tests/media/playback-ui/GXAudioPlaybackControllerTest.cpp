#include "media/playback-ui/GXAudioPlaybackController.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/playback-ui/GXMusicNowPlayingLayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/SystemAudioController.h"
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
        manager->_resetForTesting();
        pf::NowPlayingInfoCenter::setDefaultCenter(
            pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root().path() + "/no-bus"));
        pf::SystemAudioController::setShared(pf::make<pf::SystemAudioController>());
        manager->registerPlayerClass<AudioPlayer>();
        manager->startNowPlaying();
        GXAudioPlaybackController::install();
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting([] { return pf::Point{0, 0.02}; });
    }
    void TearDown() override {
        manager->_waitForNowPlayingQueueForTesting();
        GXMediaPlayerController::setFactory(nullptr);
        manager->_resetForTesting();
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting(nullptr);
        pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
        pf::SystemAudioController::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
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
    EXPECT_EQ(screen()->player(), pf::Ref<GXMediaPlayer>(player));
    auto* display = dynamic_cast<GXMusicNowPlayingControl*>(screen()->audioVisualizer());
    ASSERT_TRUE(display);
    EXPECT_EQ(display->player(), pf::Ref<GXMediaPlayer>(player));
    EXPECT_TRUE(display->active());
    EXPECT_EQ(display->frame().size.width, 1280);
    EXPECT_EQ(display->frame().size.height, 720);
    // What the user sees: the display over the whole screen, with the track's own texts.
    std::string shown = ui().dump();
    EXPECT_NE(shown.find("GXMusicNowPlayingControl (0, 0, 1280 x 720) [focused]"), std::string::npos) << shown;
    EXPECT_NE(display->nowPlayingLayer()->accessibilityLabel().find("John Coltrane"), std::string::npos);
    EXPECT_EQ(display->nowPlayingLayer()->currentTrackInfo()["title"], pf::Value("Blue Train"));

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
    EXPECT_EQ(player->statesSet, std::vector<int32_t>({kGXMediaPlayerStatePlaying}));
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
}
