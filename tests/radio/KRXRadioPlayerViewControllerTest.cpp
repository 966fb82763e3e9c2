/*
 * Pushes the player screen for one ad at a time and checks what it shows and how it answers the
 * remote. An item is built from a dictionary, wrapped in a radio player and given to the screen
 * before the push; the harness then settles so that the views can be examined. Pictures come from
 * the art server through image managers shared by the whole process, so these are reset around
 * each test. While a picture is awaited the screen holds an image ID, and the tests watch that ID
 * to learn when the wait is over.
 */
#include "radio/screens/KRXRadioPlayerViewController.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioPlayerVideoView.h"
#include "tests/radio/RadioHistoryTestSupport.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXRoundProgressView.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

class KRXRadioPlayerViewControllerTest : public radiotest::RadioMediaTest {
protected:
    void SetUp() override {
        // The size is set ahead of the base set-up because the frames checked below are worked out
        // for a screen of 1920 by 1080.
        useSize(1920, 1080);
        radiotest::RadioMediaTest::SetUp();
        GXImageManager::_resetSharedManagersForTesting();
    }
    void TearDown() override {
        radiotest::RadioMediaTest::TearDown();
        // Reset after the base tear-down, so that whatever the tear-down leaves in the shared
        // managers goes too and the next test starts with no cached picture.
        GXImageManager::_resetSharedManagersForTesting();
    }
    pf::Ref<KRXRadioAdItem> audioAd(const std::string& audioURL, const std::string& imagePath) {
        V data = V::dictionary({{"PXAdIdentifier", "ad-1"}, {"audioURL", audioURL}});
        // With an empty path the key is left out altogether, which gives an ad without a picture
        // rather than one with a broken URL.
        if (!imagePath.empty()) data.setObjectForKey(art.url(imagePath), "slateImageURL");
        return pf::make<KRXRadioAdItem>(rig->client, data, KRXRadioAdItem::kAudioAd);
    }
    pf::Ref<KRXRadioAdItem> videoAd() {
        // A video ad picks its asset by the height of the screen, so the one asset here is 1080p
        // to match the size set in SetUp.
        V asset = V::dictionary({{"videoFormat", "1080p"}, {"videoFileURL", "https://127.0.0.1:1/ad.mp4"}});
        return pf::make<KRXRadioAdItem>(rig->client, V::dictionary({{"PXAdIdentifier", "ad-2"}, {"videoAsset", V::array({asset})}}),
                                        KRXRadioAdItem::kVideoAd);
    }
    pf::Ref<KRXRadioPlayerViewController> push(const pf::Ref<KRXDataItem>& item) {
        auto player = pf::make<KRXRadioPlayer>(item);
        auto screen = pf::make<KRXRadioPlayerViewController>();
        // The player has to be in place before the push, since the screen's choice between video
        // and image depends on the player's item.
        screen->setPlayer(player);
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
};

TEST_F(KRXRadioPlayerViewControllerTest, AMusicVideoShowsItsVideoAndAnyOtherItemItsImage) {
    art.serve("/ad.png", vtest::markedPNG(640, 360));
    struct Case {
        const char* name;
        bool video;
    } cases[] = {{"music video", true}, {"audio ad", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = push(c.video ? pf::Ref<KRXDataItem>(videoAd()) : pf::Ref<KRXDataItem>(audioAd("https://127.0.0.1:1/a.m4a", "/ad.png")));
        EXPECT_EQ(screen->videoView() != nullptr, c.video);
        EXPECT_EQ(screen->imageView() != nullptr, !c.video);
        if (c.video) {
            EXPECT_EQ(screen->videoView()->player(), screen->player());
        }
        ASSERT_TRUE(screen->progressView());
        // The square ends at x 1764 + 58 = 1822 and y 966 + 58 = 1024, which leaves 98 to its
        // right and 56 below it.
        EXPECT_EQ(screen->progressView()->frame(), pf::Rect(1764, 966, 58, 58));
        GXControl* shown = c.video ? static_cast<GXControl*>(screen->videoView()) : screen->imageView();
        EXPECT_EQ(shown->frame(), screen->view()->bounds()) << "fills the screen";
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(KRXRadioPlayerViewControllerTest, ACachedImageShowsAtOnceAndOnlyItsOwnNoticeEndsTheWait) {
    art.serve("/cached.png", vtest::markedPNG(640, 360));
    // Brought into the cache by a proxy of its own first.
    auto warm = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(art.url("/cached.png")));
    (void)warm->imageForImageSize(GXImageSizeLarge);
    ASSERT_TRUE(spinUntil([&] { return warm->imageForImageSize(GXImageSizeLarge) != nullptr; }));
    auto cached = push(audioAd("https://127.0.0.1:1/a.m4a", "/cached.png"));
    ASSERT_TRUE(cached->imageView());
    EXPECT_TRUE(cached->imageView()->image()) << "shown at once";
    EXPECT_FALSE(cached->imageID()) << "nothing awaited";
    EXPECT_FALSE(cached->imageProxy());
    ui().stack().popController();
    ui().settle();

    // A picture that is held back keeps the screen waiting, so the notices posted below are all
    // that could end the wait.
    art.hold("/slow.png");
    auto waiting = push(audioAd("https://127.0.0.1:1/a.m4a", "/slow.png"));
    ASSERT_TRUE(waiting->imageID());
    EXPECT_TRUE(waiting->imageProxy());
    // Both kinds of notice carry a foreign ID. A screen that didn't compare IDs would clear its
    // own on either of them.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr,
                                                                                V::dictionary({{GXImageIDKey, "another"}}));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXImageNotAvailable, nullptr,
                                                                                V::dictionary({{GXImageIDKey, "another"}}));
    EXPECT_TRUE(waiting->imageID()) << "another picture's notice changes nothing";
    EXPECT_FALSE(waiting->imageView()->image());
    ui().stack().popController();
    ui().settle();

    // Its own notice shows it and ends the wait.
    art.serve("/fresh.png", vtest::markedPNG(640, 360));
    auto fresh = push(audioAd("https://127.0.0.1:1/a.m4a", "/fresh.png"));
    // The ID is cleared on success and on failure alike, so the end of the wait proves nothing
    // about the picture, which is checked separately.
    ASSERT_TRUE(spinUntil([&] { return !fresh->imageID(); }));
    EXPECT_TRUE(fresh->imageView()->image());
    EXPECT_FALSE(fresh->imageProxy());
}

TEST_F(KRXRadioPlayerViewControllerTest, AnImageThatCannotLoadLeavesTheScreenBlack) {
    auto screen = push(audioAd("https://127.0.0.1:1/a.m4a", "/missing.png"));
    ASSERT_TRUE(screen->imageView());
    // Nothing serves this path, so here the wait ends by failure: the ID goes, the image stays
    // empty and the progress view remains.
    ASSERT_TRUE(spinUntil([&] { return !screen->imageID(); }));
    EXPECT_FALSE(screen->imageView()->image());
    EXPECT_TRUE(screen->progressView());
}

TEST_F(KRXRadioPlayerViewControllerTest, KeyDownOfThePlayButtonsTogglesTheAdAndPoppingStopsIt) {
    auto screen = push(audioAd(clip("ad.m4a", 30), ""));
    // Empty until the completion block runs, which tells a block not yet called from one called
    // with false.
    std::optional<bool> finished;
    screen->player()->playWithCompletionBlock([&](bool done) { finished = done; });
    ASSERT_TRUE(waitForState(*screen->player(), KRXRadioPlayer::kPlayingState));

    // All five are plain toggles on one player, each starting from the state the last one left.
    // From playing, the states run paused, playing, paused, playing, paused, so kGXRemotePause,
    // the fourth, resumes the ad and kGXRemotePlay, the fifth, pauses it.
    const int32_t toggles[] = {kGXRemotePlayPauseSelectButton, kGXRemotePlayPauseButton, kGXRemoteSelectButton,
                               kGXRemotePause, kGXRemotePlay};
    bool playing = true;
    for (int32_t action : toggles) {
        SCOPED_TRACE(testing::Message() << "action " << action);
        // The second argument is 0 for a key-up and 1 for a key-down. The key-up is sent first, so
        // that the state can be compared before the key-down changes it.
        EXPECT_FALSE(screen->gxEventAction(*GXEvent::eventWithActionValue(action, 0))) << "a key-up does nothing";
        EXPECT_EQ(screen->player()->currentState(),
                  std::optional<std::string>(playing ? KRXRadioPlayer::kPlayingState : KRXRadioPlayer::kPausedState));
        EXPECT_TRUE(screen->gxEventAction(*GXEvent::eventWithActionValue(action, 1)));
        playing = !playing;
        ASSERT_TRUE(waitForState(*screen->player(), playing ? KRXRadioPlayer::kPlayingState : KRXRadioPlayer::kPausedState));
    }
    EXPECT_FALSE(screen->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, 1))) << "other buttons are left";

    // Five toggles have left the ad paused, so the clip can't reach its end by itself; the pop has
    // to be what runs the completion block.
    ui().stack().popController();
    ui().settle();
    ASSERT_TRUE(spinUntil([&] { return finished.has_value(); }));
    EXPECT_FALSE(*finished) << "stopped before its end";
}

}  // namespace
