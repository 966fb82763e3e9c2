// The bumper before a rental, with a clip made by ffmpeg and served on the loopback, played by
// the platform's lightweight player into null sinks.
#include "media/engine/KRXVideoCacheManager.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXMediaPlayerWaitControl.h"
#include "media/playback-ui/HNVideoViewControl.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/media/LightweightPlayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXBumperConfig.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXTextAttributes.h"

#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

using State = GXMediaPlayerController::State;

// An asset that also hands out its store item. The bumper settings travel as a property of that
// item, and a bookmark above 0 brings the resume menu up first.
class RentalAsset final : public PlayableAsset, public GXKRXMediaItem {
public:
    RentalAsset(pf::Ref<KRXDataItem> i) : PlayableAsset(GXMediaType::storeRentalMovie(), "rental"), item(std::move(i)) {
        video = true;
    }
    uint32_t bookmarkTimeInSeconds() const override { return bookmark; }
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }
    pf::Ref<KRXDataItem> item;
    uint32_t bookmark = 0;
};

// Caches nothing and never finishes, so that the wait after the bumper stays.
class Cache final : public KRXVideoCacheManager {
public:
    // Keeps the time alone. An entry stands for one start of the download wait, so the list shows
    // both where it began and how often it was entered.
    void startCachingItemWithElapsedTime(const pf::Ref<KRXDataItem>&, double t) override { started.push_back(t); }
    std::vector<double> started;
};

class GXMediaPlayerControllerBumperTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        KRXVideoCacheManager::setShared(&cache);
        folder = root().path() + "/clips";
        ASSERT_TRUE(pf::createDirectory(folder, true));
    }
    // The screen is taken down while the cache is still the shared one, and the shared pointers
    // are cleared before the fixture's members go. screen is null in a test that does not call
    // present(), and its stack is null once it has been removed.
    void TearDown() override {
        if (screen && screen->stack()) screen->stack()->removeController(screen);
        ui().settle();
        KRXVideoCacheManager::setShared(nullptr);
        GXSayline::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // No video sends the controller straight to the text, and an empty warning leaves the text
    // out, so both together end in the download wait. The dwell of 6 is what the text gets when no
    // reader is on.
    pf::Ref<KRXBumperConfig> config(std::optional<std::string> video, const std::string& warning) {
        auto made = pf::make<KRXBumperConfig>();
        made->setVideoURL(std::move(video));
        made->setAttributedWarningText(pf::AttributedString::withString(warning, GXTextAttributesForFontStyle(32, 1, nullptr, 2, 3)));
        made->setAttributedZeltoIDText(
            pf::AttributedString::withString("Rented by someone@example.com", GXTextAttributesForFontStyle(22, 0, nullptr, 2, 3)));
        made->setMaxTextWidth(0.6f);
        made->setTextDwellTime(6);
        return made;
    }
    // Builds the chain the controller reads: the bumper in a property of the item, the item in the
    // asset, the asset in the player. The player holds its asset before the controller is made
    // from it. A negative startTime means that none is set, so 0 can still be given as a time.
    void present(const pf::Ref<KRXBumperConfig>& bumper, uint32_t bookmark = 0, double startTime = -1) {
        client = pf::make<KRXDataClient>("store", 1);
        auto item = pf::make<KRXDataItem>(client);
        item->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(bumper)), kKRXDataPropertyBumperConfig);
        auto asset = pf::make<RentalAsset>(item);
        asset->bookmark = bookmark;
        player->item = pf::IRef<GXMediaAsset>(asset);
        screen = pf::make<GXMediaPlayerController>(pf::Ref<GXMediaPlayer>(player));
        if (startTime >= 0) screen->setStartTime(startTime);
        ui().pushController(screen);
        ui().runUntilIdle();
    }

    // Members are destroyed in reverse order, so the cache, declared first, outlasts the screen
    // and the player.
    Cache cache;
    std::string folder;
    pf::Ref<ScriptedPlayer> player = pf::make<ScriptedPlayer>();
    pf::Ref<KRXDataClient> client;
    pf::Ref<GXMediaPlayerController> screen;
};

}  // namespace

TEST_F(GXMediaPlayerControllerBumperTest, TheClipLoadsPlaysAndASkipWhileLoadingGoesToTheText) {
    ASSERT_NE(vtest::TestMedia::mp4(folder, "bumper.mp4", 3), "");
    vtest::MediaFileServer server(folder);
    // A clip on the loopback can load while the screen settles; held, it loads only when the
    // test lets it.
    server.hold("/bumper.mp4");

    // Loaded, it fills the screen and plays.
    present(config(server.url("/bumper.mp4"), "Rentals may not be copied."));
    // Held by the server, the clip cannot finish loading, which makes this state certain to be
    // seen.
    ASSERT_EQ(screen->state(), State::WaitingForBumperVideoToLoad);
    ASSERT_TRUE(screen->bumperPlayer());
    EXPECT_EQ(screen->bumperPlayer()->name(), "Bumper player");
    server.release("/bumper.mp4");
    // Loading takes real time, so the main loop is run until the state changes, up to the limit of
    // 30.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return screen->state() == State::PlayingBumperVideo; }, 30));
    ASSERT_TRUE(screen->bumperVideoViewControl());
    EXPECT_EQ(screen->subviews().size(), 1u);
    EXPECT_EQ(screen->subviews().front().get(), static_cast<GXControl*>(screen->bumperVideoViewControl()));
    // The view must show the queue player that belongs to this bumper player, not merely some
    // player.
    EXPECT_EQ(screen->bumperVideoViewControl()->avPlayerLayer()->player(),
              static_cast<PFPlayer*>(screen->bumperPlayer()->queuePlayer()));
    EXPECT_EQ(screen->bumperPlayer()->playbackState(), pf::LightweightPlayer::Playing);
    ui().press(kGXRemoteRightButton);
    ui().runUntilIdle();
    EXPECT_EQ(screen->state(), State::ShowingBumperText);
    EXPECT_FALSE(screen->bumperPlayer());
    screen->stack()->removeController(screen);
    ui().settle();

    // Skipped while it loads: the player stops and the text comes.
    server.hold("/loading.mp4");
    // present() takes whatever player the fixture holds, so a new one goes in before a new screen.
    player = pf::make<ScriptedPlayer>();
    present(config(server.url("/loading.mp4"), "Rentals may not be copied."));
    ASSERT_EQ(screen->state(), State::WaitingForBumperVideoToLoad);
    // Kept here because the controller drops its own reference on the skip, and the stopped state
    // is read after that.
    pf::Ref<pf::LightweightPlayer> bumper(screen->bumperPlayer());
    ui().press(kGXRemoteRightButton);
    ui().runUntilIdle();
    EXPECT_EQ(bumper->playbackState(), pf::LightweightPlayer::Stopped);
    EXPECT_EQ(screen->state(), State::ShowingBumperText);
    ASSERT_TRUE(screen->bumperWarningTextControl());
    EXPECT_EQ(screen->bumperWarningTextControl()->text(), "Rentals may not be copied.");
    EXPECT_FALSE(screen->bumperVideoViewControl());
    EXPECT_FALSE(screen->bumperLogoImageControl()) << "no logo configured";
    EXPECT_TRUE(cache.started.empty()) << "the download wait comes after the bumper";
    screen->stack()->removeController(screen);
    ui().settle();

    // A clip without a warning goes straight on to the download wait at 0.
    player = pf::make<ScriptedPlayer>();
    present(config(server.url("/loading.mp4"), ""));
    ASSERT_EQ(screen->state(), State::WaitingForBumperVideoToLoad);
    ui().press(kGXRemoteTouchRight);
    ui().runUntilIdle();
    EXPECT_EQ(screen->state(), State::DownloadWait);
    EXPECT_EQ(cache.started, std::vector<double>({0}));
}

TEST_F(GXMediaPlayerControllerBumperTest, ASkipWhileAClipWithoutTextPlaysEndsTheBumperOnce) {
    ASSERT_NE(vtest::TestMedia::mp4(folder, "bumper.mp4", 3), "");
    vtest::MediaFileServer server(folder);
    present(config(server.url("/bumper.mp4"), ""));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return screen->state() == State::PlayingBumperVideo; }, 30));
    pf::Ref<pf::LightweightPlayer> bumper(screen->bumperPlayer());
    ui().press(kGXRemoteRightButton);
    ui().runUntilIdle();
    EXPECT_EQ(bumper->playbackState(), pf::LightweightPlayer::Stopped);
    EXPECT_FALSE(screen->bumperPlayer());
    EXPECT_EQ(screen->state(), State::DownloadWait);
    // Two things happen on a skip, the key press and the player's stop. A second 0 in the list
    // would mean that both had moved the controller on.
    EXPECT_EQ(cache.started, std::vector<double>({0})) << "the download wait is entered once";
}

TEST_F(GXMediaPlayerControllerBumperTest, AClipThatCannotLoadGoesOnToTheTextOrTheDownloadWait) {
    // A file that is no video, served as the clip.
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/broken.mp4", pf::Bytes(8192, 0x5a)));
    vtest::MediaFileServer server(folder);
    struct Case {
        const char* warning;
        State after;
    };
    for (const Case& c : {Case{"Rentals may not be copied.", State::ShowingBumperText}, Case{"", State::DownloadWait}}) {
        SCOPED_TRACE(c.warning);
        player = pf::make<ScriptedPlayer>();
        cache.started.clear();
        present(config(server.url("/broken.mp4"), c.warning));
        // Waits for the loading state to end, not for c.after, so that a wrong next state shows in
        // the comparison and not as a timeout.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return screen->state() != State::WaitingForBumperVideoToLoad; }, 30));
        EXPECT_EQ(screen->state(), c.after);
        EXPECT_FALSE(screen->bumperPlayer());
        EXPECT_FALSE(screen->bumperVideoViewControl());
        EXPECT_EQ(cache.started, c.after == State::DownloadWait ? std::vector<double>({0}) : std::vector<double>());
        screen->stack()->removeController(screen);
        ui().settle();
    }
}

// The clock is moved in four steps per case. At rate 1, dwell 17: 16.95 still shows the text at
// full opacity, 17.00 begins the fade, 17.70 is inside its 0.75, and 17.80 is past the end at
// 17.75.
TEST_F(GXMediaPlayerControllerBumperTest, TheTextDwellsByTheReadersSpeedAndFadesIntoTheDownloadWait) {
    auto reader = pf::make<GXSayline>();
    GXSayline::setShared(reader);
    struct Case {
        bool readerOn;
        int32_t rate;
        double dwell;
    };
    // With the reader on, the dwell is longer than the configured 6 by 11, 9, 6, 5, 15 and 0 for
    // rates 1 to 6, so it does not fall steadily with the rate. With the reader off the rate has
    // no say: 5 gives 6, not 21.
    const Case cases[] = {{true, 1, 17}, {true, 2, 15}, {true, 3, 12}, {true, 4, 11},
                          {true, 5, 21}, {true, 6, 6},  {false, 5, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << (c.readerOn ? " reader on" : " reader off"));
        // Set before present(), which already starts the text and with it the dwell.
        reader->setEnabled(c.readerOn);
        reader->setSpeechRate(c.rate);
        player = pf::make<ScriptedPlayer>();
        cache.started.clear();
        present(config(std::nullopt, "Rentals may not be copied."));
        ASSERT_EQ(screen->state(), State::ShowingBumperText);
        ui().advance(c.dwell - 0.05);
        EXPECT_EQ(screen->state(), State::ShowingBumperText);
        EXPECT_EQ(screen->bumperWarningTextControl()->layer()->opacity(), 1);
        ui().advance(0.05);
        // The text fades out over three quarters of a second, then the wait begins at 0.
        ui().advance(0.7);
        EXPECT_EQ(screen->state(), State::ShowingBumperText);
        EXPECT_TRUE(screen->bumperWarningTextControl());
        ui().advance(0.1);
        ui().runUntilIdle();
        EXPECT_EQ(screen->state(), State::DownloadWait);
        EXPECT_FALSE(screen->bumperWarningTextControl());
        EXPECT_TRUE(dynamic_cast<GXMediaPlayerWaitControl*>(screen->content()));
        EXPECT_EQ(cache.started, std::vector<double>({0}));
        screen->stack()->removeController(screen);
        ui().settle();
    }
}

TEST_F(GXMediaPlayerControllerBumperTest, AResumedRentalHasNoBumperAndASkipEndsTheTextAtOnce) {
    // A start time of 120 with bookmark 0 is enough to pass over both the resume menu and the
    // bumper, although a warning is configured, and the wait starts from 120.
    present(config(std::nullopt, "Rentals may not be copied."), 0, 120);
    EXPECT_EQ(screen->state(), State::DownloadWait);
    EXPECT_EQ(cache.started, std::vector<double>({120}));
    EXPECT_FALSE(screen->bumperWarningTextControl());
    screen->stack()->removeController(screen);
    ui().settle();

    // A logo makes a third control; Right ends the text without its fade.
    player = pf::make<ScriptedPlayer>();
    cache.started.clear();
    auto bumper = config(std::nullopt, "Rentals may not be copied.");
    std::vector<uint32_t> pixels(200 * 50, 0xffffffffu);
    bumper->setLogoImage(pf::Image::imageWithPixels(200, 50, pixels.data()));
    present(bumper);
    ASSERT_EQ(screen->state(), State::ShowingBumperText);
    ASSERT_TRUE(screen->bumperLogoImageControl());
    EXPECT_EQ(screen->subviews().size(), 3u);
    ui().press(kGXRemoteFastForward);
    ui().runUntilIdle();
    EXPECT_EQ(screen->state(), State::DownloadWait);
    // The skip has to clear the timer too, or the dwell could run out later and end the text a
    // second time.
    EXPECT_FALSE(screen->bumperTextTimer());
}

// The frames are centred across 1280: (1280 - 800) / 2 = 240, (1280 - 400) / 2 = 440, (1280 - 200)
// / 2 = 540. Along y the account line ends at 239 and the warning starts 56 further on; the
// warning ends at 395 and the logo starts 68 further on. The whole runs from 209 to 513, with its
// middle at 361 on a screen 720 high.
TEST(GXMediaPlayerControllerBumperLayout, WarningAccountLineAndLogoAroundTheMiddle) {
    const auto frames = GXMediaPlayerController::bumperFrames({1280, 720}, {800, 100}, {400, 30}, {200, 50});
    EXPECT_EQ(frames.warning, pf::Rect(240, 295, 800, 100));
    EXPECT_EQ(frames.account, pf::Rect(440, 209, 400, 30));
    EXPECT_EQ(frames.logo, pf::Rect(540, 463, 200, 50));
}

namespace {

// Takes over the clip folder and the teardown. present() is not called here, so screen stays null.
class HNVideoViewControlTest : public GXMediaPlayerControllerBumperTest {};

}  // namespace

TEST_F(HNVideoViewControlTest, TheVideoViewFollowsItsPlayerAndNeverAnimates) {
    auto view = pf::make<HNVideoViewControl>();
    EXPECT_FALSE(view->avPlayerLayer()->player());
    auto bumper = pf::make<pf::LightweightPlayer>("Bumper player");
    ASSERT_NE(vtest::TestMedia::mp4(folder, "bumper.mp4", 1), "");
    bumper->setCurrentMediaItem(pf::make<pf::URLMediaItem>(pf::URL::fileURLWithPath(folder + "/bumper.mp4")));
    view->setPlayer(bumper);
    EXPECT_EQ(view->avPlayerLayer()->player(), static_cast<PFPlayer*>(bumper->queuePlayer()));
    // A new item brings a new queue player, which the layer follows.
    PFQueuePlayer* first = bumper->queuePlayer();
    bumper->setCurrentMediaItem(pf::make<pf::URLMediaItem>(pf::URL::fileURLWithPath(folder + "/bumper.mp4")));
    EXPECT_NE(bumper->queuePlayer(), first);
    EXPECT_EQ(view->avPlayerLayer()->player(), static_cast<PFPlayer*>(bumper->queuePlayer()));
    view->setPlayer(nullptr);
    EXPECT_FALSE(view->avPlayerLayer()->player()) << "black without a player";

    // The view is put on screen and settled first, so that the frame change below is made on a
    // live layer and animations from the push do not count.
    ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(view)));
    ui().settle();
    // A new frame changes both the position and the bounds of the layer, the two keys an implicit
    // animation would be filed under.
    view->setFrame({100, 100, 320, 180});
    EXPECT_FALSE(view->layer()->animationForKey("position"));
    EXPECT_FALSE(view->layer()->animationForKey("bounds"));
    EXPECT_EQ(view->layer()->animationKeys().size(), 0u);
    bumper->invalidate();
}

namespace {

// The resume menu, the download wait, the bumper's text and an error at 720 and 1080 lines, in
// test-artifacts/playscreen-720.png and -1080.png, to be looked at.
class GXMediaPlayerControllerGallery : public GXMediaPlayerControllerBumperTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size goes in before the base SetUp, which calls ui(). At 720 the harness's own size
        // is kept.
        if (GetParam() == 1080) useSize(1920, 1080);
        GXMediaPlayerControllerBumperTest::SetUp();
    }
    // Shots are kept in call order, which the comparison of neighbours at the end relies on.
    void shoot() {
        ui().settle();
        shots.push_back(ui().screenshot());
    }
    // Clears the way for another present(), which replaces screen and takes the new player.
    void next() {
        screen->stack()->removeController(screen);
        ui().settle();
        player = pf::make<ScriptedPlayer>();
    }
    std::vector<pf::Ref<pf::Image>> shots;
};

}  // namespace

TEST_P(GXMediaPlayerControllerGallery, MenuWaitBumperAndError) {
    // A bookmark of 600 puts the menu ahead of the bumper, so the warning is not reached.
    present(config(std::nullopt, "Rentals may not be copied."), 600);
    ASSERT_EQ(screen->state(), State::ResumeMenu);
    shoot();
    next();

    present(config(std::nullopt, ""), 0);
    ASSERT_EQ(screen->state(), State::DownloadWait);
    auto* waiting = dynamic_cast<GXMediaPlayerWaitControl*>(screen->content());
    ASSERT_TRUE(waiting);
    // The cache double reports nothing, so the minutes are set by hand.
    waiting->setReadyForPlayInNMins(62);
    waiting->setBandwidthHintForPreview(false);
    ui().settle();
    // The position scales with the lines: 260 * 1080 / 720 = 390.
    EXPECT_EQ(waiting->loadingControl()->frame().origin.y, GetParam() == 720 ? 260 : 390);
    shoot();
    next();

    present(config(std::nullopt, "Rentals may not be copied."));
    ASSERT_EQ(screen->state(), State::ShowingBumperText);
    shoot();

    // No next() before this: the error comes up on the same screen that was showing the bumper
    // text.
    screen->handleAssetFailedToLoad(nullptr);
    shoot();

    ASSERT_EQ(shots.size(), 4u);
    vtest::writeGallerySheet(shots, "playscreen", GetParam());
    // Neighbouring shots must differ, which catches a stage that drew nothing new.
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_NE(shots[i]->pngData(), shots[i - 1]->pngData()) << i;
}

INSTANTIATE_TEST_SUITE_P(Lines, GXMediaPlayerControllerGallery, testing::Values(720, 1080));
