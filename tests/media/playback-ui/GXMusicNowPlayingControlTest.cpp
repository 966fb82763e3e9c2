/*
 * Runs the now-playing control against a scripted player and checks what arrives at its layer. The
 * fixture builds the control with a playing song but leaves it inactive, so a test can change the
 * player first and activate afterwards. From there events come in two ways: notifications posted
 * by hand, and the harness's clock moved by ui().advance(), which brings on flips, the spinner and
 * the end of blocking periods. Results are mostly read from the layer: its track info, whether it
 * is flipped, and how many change animations are still pending.
 */
#include "media/images/GXImageNotifications.h"
#include "media/playback-ui/GXMusicNowPlayingControl.h"
#include "media/playback-ui/GXMusicNowPlayingLayer.h"
#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

class GXMusicNowPlayingControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
        // Written to the language folder and to the bundle itself, so the two texts are found in
        // either place. The string manager is told of the change afterwards, once the files exist.
        for (const char* folder : {"/en.lproj", ""}) {
            std::filesystem::create_directories(bundle + folder);
            std::ofstream(bundle + folder + "/Localizable.strings")
                << "\"MusicTrackIndexOfCount\" = \"%d of %d\";\n\"MusicRadioBufferingText\" = \"Buffering %@\";\n";
        }
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
        // A constant offset keeps runs alike. The source is static and outlives the test, hence
        // the reset to nullptr in TearDown.
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting([] { return pf::Point{0, 0.02}; });
        player = pf::make<ScriptedPlayer>();
        player->item = track("one");
        player->state = kGXMediaPlayerStatePlaying;
        control = pf::make<GXMusicNowPlayingControl>();
        control->setFrame({0, 0, 1280, 720});
        control->setPlayer(player);
    }
    void TearDown() override {
        control->controlWasDeactivated();
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting(nullptr);
    }
    static pf::Ref<SongItem> track(const char* id) {
        auto item = pf::make<SongItem>(GXMediaType::song(), id);
        item->name = std::string("Song ") + id;
        return item;
    }
    // The player holds the new item before the notice goes out, so an observer that asks the
    // player during the notice already finds it.
    void changeTo(pf::IRef<GXMediaAsset> item) {
        player->item = std::move(item);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    }
    void press() {
        auto event = GXEvent::eventWithActionValueAtTime(kGXRemoteUpButton, 1, GXCurrentTimeInSeconds());
        control->gxEventAction(*event);
    }
    GXMusicNowPlayingLayer& layer() { return *control->nowPlayingLayer(); }

    pf::Ref<ScriptedPlayer> player;
    pf::Ref<GXMusicNowPlayingControl> control;
};

}  // namespace

// The flip is due at 30 s. The press at 27 s moves it: nothing at 30 s, nothing at 34.9 s, and the
// flip at 35 s.
TEST_F(GXMusicNowPlayingControlTest, APressPostponesTheFlipAndPressesEveryFourSecondsKeepItOff) {
    control->controlWasActivated();
    ui().advance(27);
    press();
    ui().advance(3);
    EXPECT_FALSE(layer().isFlipped());
    ui().advance(4.9);
    EXPECT_FALSE(layer().isFlipped());
    ui().advance(0.1);
    EXPECT_TRUE(layer().isFlipped());

    // Twenty rounds of 4 s make 80 s, more than twice the 30 s a flip needs without input. A
    // second flip would turn the layer back, so a layer still flipped at the end means that none
    // came.
    for (int i = 0; i < 20; ++i) {
        press();
        ui().advance(4);
    }
    EXPECT_TRUE(layer().isFlipped());  // no second flip
}

TEST_F(GXMusicNowPlayingControlTest, OnlyTheFirstOfTwoQuickChangesIsAnimated) {
    control->controlWasActivated();
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);  // activation shows without animation
    changeTo(track("two"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 1);
    ui().advance(1);  // the first change's animation has run its second
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    // Comes 1 s after the first change, inside the 2 s in which a further change is not animated.
    // The earlier animation is already off the count, so 0 means that this change added none; its
    // title is shown all the same.
    changeTo(track("three"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    EXPECT_EQ(layer().currentTrackInfo()["title"], pf::Value("Song three"));
    ui().advance(2.1);
    EXPECT_FALSE(control->assetChangeAnimationBlocked());

    // The flip comes 30 s after the last track update (at 1 s); a change 0.5 s after it is not
    // animated, one 0.9 s after it is.
    ui().advance(27.9);
    // The clock stands at 1 + 2.1 + 27.9 = 31 s, which is 30 s after the change to "three". The
    // change to "four" then falls at 31.5 s and is not animated; the one to "five" falls at 33.6
    // s, when the block is over.
    ASSERT_TRUE(layer().isFlipped());
    ui().advance(0.5);
    changeTo(track("four"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    ui().advance(2.1);
    changeTo(track("five"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 1);
}

TEST_F(GXMusicNowPlayingControlTest, TheSpinnerShowsAfterTwoSecondsOfLoading) {
    player->state = kGXMediaPlayerStateLoading;
    control->controlWasActivated();
    ui().advance(1.9);
    EXPECT_FALSE(layer().spinner());
    ui().advance(0.1);
    EXPECT_TRUE(layer().spinner());
    // The change of state takes the spinner away at once; the clock does not move between the two
    // checks.
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_FALSE(layer().spinner());
}

TEST_F(GXMusicNowPlayingControlTest, ElapsedTimeIsRoundedAndANaNDurationShowsZero) {
    player->length = std::nan("");
    player->elapsed = 12.5;
    control->controlWasActivated();
    // 12.5 rounds up to 13 and is not cut off by a duration that is unknown and shown as 0. Once
    // the length is 10, the same 12.5 is held to 10.
    EXPECT_EQ(layer().transport()->elapsedTime(), 13.0f);
    EXPECT_EQ(layer().transport()->duration(), 0.0f);
    player->length = 10;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackProgressChanged, player.get());
    EXPECT_EQ(layer().transport()->elapsedTime(), 10.0f);
}

TEST_F(GXMusicNowPlayingControlTest, ABufferingRadioStationSaysSo) {
    auto radio = pf::make<SongItem>(GXMediaType::radioStation(), "station");
    radio->name = "Jazz FM", radio->length = -1;
    player->item = radio;
    control->controlWasActivated();
    // The buffering notices carry no object, unlike the track changes above, which name the
    // player.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXRadioStreamBufferingStart, nullptr);
    EXPECT_EQ(layer().currentTrackInfo()["title"], pf::Value("Buffering Jazz FM"));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXRadioStreamBufferingEnd, nullptr);
    EXPECT_EQ(layer().currentTrackInfo()["title"], pf::Value("Jazz FM"));
    EXPECT_NE(control->accessibilityScreenContent().find("Jazz FM"), std::string::npos);

    // Away from the screen the notices start no flip; coming back shows the state they left.
    control->controlWasDeactivated();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXRadioStreamBufferingStart, nullptr);
    EXPECT_FALSE(control->flipTimer());
    ui().advance(60);
    EXPECT_FALSE(layer().isFlipped());
    control->controlWasActivated();
    EXPECT_EQ(layer().currentTrackInfo()["title"], pf::Value("Buffering Jazz FM"));
}

TEST_F(GXMusicNowPlayingControlTest, ArtworkOfTheItemReachesTheCoverAndDeactivationStopsFollowing) {
    auto item = track("one");
    auto art = pf::make<ArtProxy>();
    item->art = pf::IRef<GXImageProxy>(art);
    player->item = item;
    control->controlWasActivated();
    // The picture turns up after activation but before either notice. What keeps it from the layer
    // at first is therefore the id: "art-2" is not the one the cover waits for, "art-4" is.
    // Neither notice carries a picture, so the one that arrives comes from the item's proxy.
    art->loaded = picture();
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                               pf::Value::dictionary({{GXImageIDKey, "art-2"}}));
    EXPECT_FALSE(layer().currentTrackInfo().containsKey("coverArt"));
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                               pf::Value::dictionary({{GXImageIDKey, "art-4"}}));
    EXPECT_EQ(layer().currentTrackInfo()["coverArt"].objectValue(), pf::Ref<pf::Object>(art->loaded));

    control->controlWasDeactivated();
    EXPECT_FALSE(control->flipTimer());
    changeTo(track("two"));
    EXPECT_EQ(layer().currentTrackInfo()["title"], pf::Value("Song one"));
    ui().advance(60);
    EXPECT_FALSE(layer().isFlipped());
    // TearDown deactivates the control, so it is made active again first.
    control->controlWasActivated();
}

TEST_F(GXMusicNowPlayingControlTest, TheSameStationAgainAndASendersItemAreNotAnimated) {
    // Each call gives a new object with the same name, so a repeated station can be told neither
    // by its pointer nor by its title; the id is what differs between "jazz" and "blues".
    auto station = [](const char* id) {
        auto item = pf::make<SongItem>(GXMediaType::internetRadioStation(), id);
        item->name = "Station", item->length = -1;
        return item;
    };
    player->item = station("jazz");
    control->controlWasActivated();
    // The internet station announcing itself again is no track change; another station is.
    changeTo(station("jazz"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    ui().advance(2.1);
    changeTo(station("blues"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 1);
    ui().advance(2.1);

    // A wireless sender's item neither animates nor starts a blocking period.
    auto sent = track("sent");
    sent->olvent = true;
    changeTo(sent);
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    EXPECT_FALSE(control->assetChangeAnimationBlocked());
    // Follows without moving the clock, so a blocking period begun by the sent item would show
    // here as a missing animation.
    changeTo(track("next"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 1);
}

TEST_F(GXMusicNowPlayingControlTest, TheFirstItemAfterAnEmptyActivationIsNotAnimated) {
    player->item = nullptr;
    control->controlWasActivated();
    // More than 2 s go by, so it is the empty start that keeps the first item from being animated,
    // not a blocking period.
    ui().advance(2.1);
    changeTo(track("first"));
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    EXPECT_EQ(layer().currentTrackInfo()["title"], pf::Value("Song first"));
}

TEST_F(GXMusicNowPlayingControlTest, ATrackChangeInAStreamsMetadataIsAnimatedOutsideABlockingPeriod) {
    control->controlWasActivated();
    auto announce = [&](bool trackChange) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXMediaPlayerPeriodicMetadataChanged, player.get(),
            pf::Value::dictionary({{GXMediaPlayerShouldTriggerTrackChangeKey, trackChange}}));
    };
    announce(false);
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    EXPECT_FALSE(control->assetChangeAnimationBlocked());
    announce(true);
    EXPECT_EQ(layer().scheduledAnimationCount(), 1);
    EXPECT_TRUE(control->assetChangeAnimationBlocked());
    // After 1.5 s the first animation, which lasts 1 s, is off the count, while the 2 s block
    // still holds. The 0 that follows thus means that the second notice added nothing.
    ui().advance(1.5);
    announce(true);  // within the 2 s after the last one
    EXPECT_EQ(layer().scheduledAnimationCount(), 0);
    ui().advance(2.1);
    announce(true);
    EXPECT_EQ(layer().scheduledAnimationCount(), 1);
}
