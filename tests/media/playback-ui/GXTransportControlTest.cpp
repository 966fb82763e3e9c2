/*
 * Tests the transport bar in three settings: alone on a screen over a player with scripted
 * answers, in pictures at two screen sizes, and inside the playback controller. The bar reads the
 * player when it is connected, so player fields are usually set before connect(); later changes
 * reach it through posted notices, state changes or a new showTransport(). Finite lengths give
 * elapsed and total times, while a NaN length with a date gives a window of wall-clock time.
 * Timeouts and fades run on the harness's clock, and notices of showing and hiding are recorded in
 * order.
 */
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/playback-ui/GXTransportLayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/graphics/PFColor.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/DateGXAdditions.h"
#include "ui/core/foundation/StringGXAdditions.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/playback-ui/TransportFixture.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using transport_test::TransportPlayer;

namespace {

// The bar on a screen of its own, 1050 x 70 as the playback screen makes it, fed by a player
// whose answers the test sets; what the bar says of itself is recorded with its durations.
class GXTransportControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The pictures are written before ui() is called and the time strings after it; the bar is
        // made later still, in connect().
        transport_test::writePictures(root().path() + "/Applications/Vimmera.app");
        ui();
        transport_test::writeTimeStrings();
        player = pf::make<TransportPlayer>();
        player->length = 120;
        // The screen has to be on the controller stack before connect() adds a bar to it.
        screen = pf::make<GXController>();
        ui().pushController(screen);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {TransportControlDisplayed, TransportControlHidden})
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(name, nullptr, nullptr, [this](pf::Notification* n) {
                said.push_back({n->name(), n->userInfo()[TransportControlAnimationDuration].doubleValue()});
            }));
    }
    void TearDown() override {
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        // Parts the bar from the player before the harness is taken down.
        if (bar) bar->setDataProvider(nullptr, nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // A new bar over the player, laid out on the screen.
    GXTransportControl& connect(bool spinner = true) {
        // The earlier bar leaves the screen first, so a test that loops over cases has one bar on
        // show. Layout runs at the end because labels and frames are read straight after the call.
        if (bar) bar->removeFromSuperview();
        bar = pf::make<GXTransportControl>(spinner);
        bar->setFrame({115, 40, 1050, 70});
        screen->addSubview(bar);
        bar->setDataProvider(pf::IRef<GXTransportDataProvider>(player), player.get());
        bar->layoutSubcontrols();
        return *bar;
    }
    struct Said {
        std::string name;
        double duration;
        // Names and durations are compared exactly, which lets a whole record be checked against
        // an expected list in one step, order included.
        bool operator==(const Said&) const = default;
    };

    pf::Ref<TransportPlayer> player;
    pf::Ref<GXController> screen;
    pf::Ref<GXTransportControl> bar;
    std::vector<pf::Ref<pf::Object>> tokens;
    std::vector<Said> said;
};

// Live labels in a fixed zone of the box.
class ParisTime {
public:
    // Changes the zone of the whole process, so an object of this class has to live as long as
    // live labels are being made. tzset() makes the C library take up the new value.
    ParisTime() {
        const char* tz = std::getenv("TZ");
        // Copied into a string because the pointer from getenv() need not stay valid once setenv()
        // changes the variable. An empty optional stands for a variable that was not set, so the
        // destructor can remove it again and not leave it empty.
        if (tz) _previous = tz;
        setenv("TZ", "Europe/Paris", 1);
        tzset();
    }
    ~ParisTime() {
        if (_previous)
            setenv("TZ", _previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // The zone is given by name, so the moment does not depend on TZ. The day is fixed, and two
    // results differ by their time of day alone.
    static pf::Date at(int hour, int minute, int second = 0) {
        return dateFromYearMonthDayHourMinuteSecondTimeZone(2026, 6, 1, hour, minute, second, "Europe/Paris");
    }

private:
    std::optional<std::string> _previous;
};

}  // namespace

TEST_F(GXTransportControlTest, TimesAndFractionOfNonLiveContent) {
    // Elapsed time is rounded and the duration cut to whole seconds: 61.5 shows as 1:02 and gives
    // 62 / 120, while 61.9 shows as 1:01 and divides by 61. Past the end the text goes on, 3:20 of
    // 2:00, but the fraction stops at 1; below zero both stay at 0. A duration of 0.9 s has no
    // whole second and counts as zero.
    struct Case {
        double elapsed, duration;
        const char* elapsedText;
        const char* durationText;
        bool zero;
        float fraction;
    } cases[] = {
        {61.5, 120, "1:02", "2:00", false, 62.0f / 120},
        {30, 61.9, "0:30", "1:01", false, 30.0f / 61},
        {200, 120, "3:20", "2:00", false, 1},
        {-3, 120, "0:00", "2:00", false, 0},
        {0.4, 0.9, "0:00", "0:00", true, 0},
        {0, 0, "0:00", "0:00", true, 0},
    };
    for (const Case& c : cases) {
        player->elapsed = c.elapsed, player->length = c.duration, player->state = kGXMediaPlayerStatePaused;
        GXTransportControl& shown = connect();
        ASSERT_FALSE(shown.isTransportHidden()) << c.elapsed;
        EXPECT_EQ(shown.elapsedText(), c.elapsedText) << c.elapsed;
        EXPECT_EQ(shown.durationText(), c.durationText) << c.elapsed;
        EXPECT_EQ(shown.transportLayer()->zeroDuration(), c.zero) << c.elapsed;
        EXPECT_FLOAT_EQ(shown.transportLayer()->percentComplete(), c.fraction) << c.elapsed;
        // With a zero duration both time labels are hidden, though their texts are still filled
        // in.
        EXPECT_EQ(shown.durationLayer()->isHidden(), c.zero) << c.elapsed;
        EXPECT_EQ(shown.elapsedTimeLayer()->isHidden(), c.zero) << c.elapsed;
    }
    EXPECT_EQ(timeStringForSeconds(62), "1:02");
}

TEST_F(GXTransportControlTest, BufferedPartAsWholePercentOfTheDuration) {
    // Ranges are a start and a length, in seconds and in percent alike: 30 s and 60 s of 120 s
    // give 25 and 50, the part from 25 % to 75 %. Without range support the progress is used, cut
    // down and not rounded, so 0.456 gives 45. A negative progress or a zero duration gives an
    // empty range.
    struct Case {
        bool rangeSupported;
        GXTimeRange range;
        bool subset;
        float progress;
        double duration;
        GXTransportLayer::DownloadedRange expected;
    } cases[] = {
        {true, {30, 60}, true, -1, 120, {25, 50}},
        {true, {0, 120}, false, -1, 120, {0, 100}},
        {true, {30, 60}, false, -1, 0, {0, 0}},
        {false, {}, false, 0.456f, 120, {0, 45}},
        {false, {}, false, -1, 120, {0, 0}},
    };
    for (const Case& c : cases) {
        player->rangeSupported = c.rangeSupported, player->buffered = c.range, player->subset = c.subset;
        player->progress = c.progress, player->length = c.duration, player->state = kGXMediaPlayerStatePaused;
        GXTransportControl& shown = connect();
        EXPECT_EQ(shown.transportLayer()->downloadedRange(), c.expected) << c.progress << " " << c.duration;
        EXPECT_EQ(shown.transportLayer()->drawsBetweenLeftEdgeAndBufferEdge(), !c.subset);
    }
    // Later progress reaches a visible bar.
    player->progress = 0.8f;
    player->post(GXMediaPlayerBufferingProgressChanged);
    EXPECT_EQ(bar->transportLayer()->downloadedRange(), (GXTransportLayer::DownloadedRange{0, 80}));
}

TEST_F(GXTransportControlTest, ChapterAndInterstitialMarks) {
    // Positions are cut to whole seconds before dividing by 120: 30.7 becomes 30 and gives 0.25,
    // and the temporary mark at 60.9 becomes 60 and gives 0.5.
    player->chapterList = {TransportPlayer::chapter("Opening", 0), TransportPlayer::chapter("Middle", 30.7),
                           TransportPlayer::chapter("End", 90)};
    player->currentChapter = 1;
    player->mark = 60.9;
    // 12 / 120 gives 0.1 and 120 / 120 gives 1; 121 lies past the end and -1 before the start, so
    // neither leaves a mark.
    player->interstitials = {12, 120, 121, -1};
    player->state = kGXMediaPlayerStatePaused;
    GXTransportControl& shown = connect();
    shown.setShowChapterMarks(true);
    shown.showTransport();
    GXTransportLayer& layer = *shown.transportLayer();
    // A chapter at 0 s gives no mark; an interstitial at the very end gives one at 1.
    EXPECT_EQ(layer.chapterMarkers(), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_FLOAT_EQ(layer.temporaryMarkerPosition(), 0.5f);
    EXPECT_EQ(layer.interstitialMarkers(), (std::vector<float>{0.1f, 1.0f}));
    EXPECT_EQ(shown.chapterText(), "Middle");
    EXPECT_FALSE(shown.chapterLayer()->isHidden());

    // Marks are kept until told to change; a chapter without a name hides the label.
    player->chapterList = {TransportPlayer::chapter("", 60)};
    player->currentChapter = 0;
    shown.showTransport();
    EXPECT_EQ(layer.chapterMarkers(), (std::vector<float>{0.25f, 0.75f}));
    EXPECT_EQ(shown.chapterText(), "");
    shown.setChapterMarkersNeedUpdate();
    shown.showTransport();
    EXPECT_EQ(layer.chapterMarkers(), (std::vector<float>{0.5f}));

    // A chapter group that hides its marks; and its name in the left cap instead of the badge.
    player->groupList = {pf::make<GXChapterGroup>(std::string("Evening"), pf::Value::dictionary({{"show-event-marks", false}}))};
    // The group's setting removes marks already on the bar without another request to update them.
    // Its name needs room, hence the wide left cap, and the state badge gives way to it.
    shown.showTransport();
    EXPECT_FALSE(layer.chapterMarkers());
    EXPECT_EQ(shown.leftSideText(), "Evening");
    EXPECT_FALSE(shown.leftSideTextLayer()->isHidden());
    EXPECT_TRUE(layer.playerStateHidden());
    EXPECT_TRUE(layer.useWideLeftEndCap());

    // Under a second there is no whole second to place a mark by.
    player->groupList.clear();
    player->length = 0.9;
    // Cueing new media renews the marks by itself. 0.9 s is cut to 0, by which nothing can be
    // divided, so the chapter marks are dropped and the temporary one goes to -1, its value for no
    // mark.
    player->post(GXMediaPlayerMediaCued);
    EXPECT_FALSE(layer.chapterMarkers());
    EXPECT_FLOAT_EQ(layer.temporaryMarkerPosition(), -1);
}

TEST_F(GXTransportControlTest, LiveContentShowsTheWallClockWindowInHalfHours) {
    ParisTime paris;
    // The window runs from the half hour at or before now to the one after. In the first case
    // 10:15 matches 600 s elapsed, so the buffer's start at 300 s is five minutes earlier, 10:10;
    // 10 of 30 minutes give 33 for the start and 33 for the length. 13:05 reads 1:05, on a
    // twelve-hour clock, and lies 5 / 30 into its window.
    struct Case {
        pf::Date now;
        double elapsed;
        GXTimeRange buffered;
        const char *left, *right, *playhead;
        float fraction;
        GXTransportLayer::DownloadedRange range;
    } cases[] = {
        // Buffered from 10:10 to 10:20, at 10:15.
        {ParisTime::at(10, 15), 600, {300, 600}, "10:00", "10:30", "10:15", 0.5f, {33, 33}},
        {ParisTime::at(10, 12), 0, {}, "10:00", "10:30", "10:12", 0.4f, {0, 0}},
        // Floor and ceiling on the same half hour still span thirty minutes.
        {ParisTime::at(10, 30), 0, {}, "10:30", "11:00", "10:30", 0, {0, 0}},
        {ParisTime::at(13, 5), 0, {}, "1:00", "1:30", "1:05", 5.0f / 30, {0, 0}},
    };
    for (const Case& c : cases) {
        player->length = NAN, player->date = c.now, player->elapsed = c.elapsed, player->buffered = c.buffered;
        player->state = kGXMediaPlayerStatePaused;
        GXTransportControl& shown = connect();
        ASSERT_FALSE(shown.isTransportHidden()) << c.playhead;
        EXPECT_EQ(shown.leftSideText(), c.left) << c.playhead;
        EXPECT_EQ(shown.durationText(), c.right) << c.playhead;
        EXPECT_EQ(shown.elapsedText(), c.playhead);
        EXPECT_NEAR(shown.transportLayer()->percentComplete(), c.fraction, 1e-4) << c.playhead;
        EXPECT_EQ(shown.transportLayer()->downloadedRange(), c.range) << c.playhead;
        EXPECT_FALSE(shown.transportLayer()->drawsBetweenLeftEdgeAndBufferEdge());
        EXPECT_TRUE(shown.transportLayer()->useWideLeftEndCap());
    }

    // Events of the broadcast as marks; a stream without a date changes nothing.
    bar->setShowChapterMarks(true);
    // The bar still shows 1:00 to 1:30 from the last case. 13:15 lies halfway and gives 0.5; 12:00
    // lies outside and gives no mark, yet its name is shown because it is the current chapter.
    player->chapterList = {TransportPlayer::dateChapter("News", ParisTime::at(13, 15)),
                           TransportPlayer::dateChapter("Earlier", ParisTime::at(12, 0))};
    player->currentChapter = 1;
    player->post(GXMPPlaybackProgressChanged);
    EXPECT_EQ(bar->transportLayer()->chapterMarkers(), (std::vector<float>{0.5f}));
    EXPECT_EQ(bar->chapterText(), "Earlier");
    // Without a date there is no clock time to show, so the label keeps its last text.
    player->date.reset();
    player->post(GXMPPlaybackProgressChanged);
    EXPECT_EQ(bar->elapsedText(), "1:05");
}

TEST_F(GXTransportControlTest, WhenTheBarComesAndGoes) {
    // Paused: shown, and fading from 2.5 s.
    player->state = kGXMediaPlayerStatePlaying;
    connect();
    // Whatever connecting the bar made it say is thrown away, so the record begins with the pause.
    said.clear();
    player->changeState(kGXMediaPlayerStatePaused);
    EXPECT_FALSE(bar->isTransportHidden());
    EXPECT_EQ(said, (std::vector<Said>{{TransportControlDisplayed, 0}}));
    said.clear();
    ui().advance(2.49);
    EXPECT_TRUE(said.empty());
    ui().advance(0.02);
    // The notice goes out as the fade begins, 2.51 s after the pause, and carries the length of
    // the fade. The bar counts as hidden only when those 0.25 s are over.
    EXPECT_EQ(said, (std::vector<Said>{{TransportControlHidden, 0.25}}));
    EXPECT_TRUE(bar->isFading());
    ui().advance(0.3);
    EXPECT_TRUE(bar->isTransportHidden());
    EXPECT_FALSE(bar->isFading());
    EXPECT_EQ(said.size(), 1u) << "the fade has already said that the bar goes";

    // A 15 s show is not shortened by a pause's 2.5 s.
    said.clear();
    bar->showTransportWithMediumTimeout();
    EXPECT_EQ(said, (std::vector<Said>{{TransportControlDisplayed, 0}}));
    // The second pause comes at 5 s. Its own timeout would end at 7.5 s, but the bar is still
    // there at 14.9 s and fades by 15.1 s, as the first request asked.
    ui().advance(5);
    player->changeState(kGXMediaPlayerStatePlaying);
    player->changeState(kGXMediaPlayerStatePaused);
    ui().advance(9.9);
    EXPECT_FALSE(bar->isFading());
    ui().advance(0.2);
    EXPECT_TRUE(bar->isFading());
    ui().advance(0.3);

    // Scanning: shown without a timeout until another state comes.
    player->changeState(kGXMediaPlayerStateFastForwardLevel1);
    ui().advance(60);
    EXPECT_FALSE(bar->isTransportHidden());
    EXPECT_EQ(bar->transportLayer()->badgeName(), "FFx1");

    // The volume hides it at once, without a fade.
    said.clear();
    player->post(GXMPVolumeChanged);
    EXPECT_TRUE(bar->isTransportHidden());
    EXPECT_EQ(said, (std::vector<Said>{{TransportControlHidden, 0}}));
}

TEST_F(GXTransportControlTest, LoadingAfterATrackChangeShowsOnlyIfItLasts) {
    player->state = kGXMediaPlayerStateStopped;
    connect();
    // Long enough for anything shown on connecting to have gone again.
    ui().advance(3);
    for (bool stillLoading : {true, false}) {
        player->changeState(kGXMediaPlayerStateLoading, GXMediaPlayerStateChangeReasonTrackChange);
        EXPECT_TRUE(bar->isTransportHidden());
        ui().advance(1.99);
        EXPECT_TRUE(bar->isTransportHidden()) << stillLoading;
        // Set directly and without a notice, so the bar can learn of it only by asking the player
        // when the 2 s are over. It does so and stays hidden.
        if (!stillLoading) player->state = kGXMediaPlayerStatePaused;
        ui().advance(0.02);
        EXPECT_EQ(bar->isTransportHidden(), !stillLoading) << stillLoading;
        EXPECT_EQ(bar->transportLayer()->spinner()->spins(), true);
        // Puts the bar away again, so the second round starts hidden like the first.
        bar->hideTransport();
    }
    // Loading for another reason shows at once, while enough is left to play.
    player->changeState(kGXMediaPlayerStatePaused);
    bar->hideTransport();
    // 100 s are left to play, enough for loading to be shown without the delay.
    player->length = 120, player->elapsed = 20;
    player->changeState(kGXMediaPlayerStateLoading);
    EXPECT_FALSE(bar->isTransportHidden());
    // The track pop-up takes the bar's place while it loads, and gives it back if loading lasts.
    player->post(GXMediaPlayerTrackPopUpWillShowNotification,
                 pf::Value::dictionary({{GXMediaPlayerTrackPopUpTimeout, pf::Value(4.0)}}));
    EXPECT_TRUE(bar->isTransportHidden());
    // The pop-up's timeout of 4 s has passed and the player is still loading, so the bar returns
    // without a new notice.
    ui().advance(4.01);
    EXPECT_FALSE(bar->isTransportHidden());
}

TEST_F(GXTransportControlTest, LabelsAroundTheBar) {
    player->state = kGXMediaPlayerStatePaused, player->elapsed = 60;
    player->chapterList = {TransportPlayer::chapter("Middle", 30)};
    GXTransportControl& shown = connect();
    shown.layoutSubcontrols();
    const pf::Rect track = shown.transportLayer()->frame();
    // The coordinates grow upward from the bar control's lower edge. The track covers 16 to 54, so
    // the chapter label at 54 sits right on top of it, and the elapsed time ends at its lower
    // edge.
    EXPECT_EQ(track, pf::Rect(0, 16, 1050, 38));
    const double playhead = shown.transportLayer()->playheadPosition();
    const pf::Rect elapsed = shown.elapsedTimeLayer()->frame();
    // At 60 of 120 s both labels are centred on the play head, far enough from the ends not to be
    // pushed aside; 1 point is allowed for rounding.
    EXPECT_NEAR(elapsed.origin.x + elapsed.size.width / 2, playhead, 1);
    EXPECT_LE(elapsed.origin.y + elapsed.size.height, track.origin.y + 1) << "under the bar";
    const pf::Rect chapter = shown.chapterLayer()->frame();
    EXPECT_NEAR(chapter.origin.x + chapter.size.width / 2, playhead, 1);
    EXPECT_EQ(chapter.origin.y, 54) << "over the bar";
    const pf::Rect duration = shown.durationLayer()->frame();
    const pf::Rect rightCap = shown.transportLayer()->rightEndCapFrame();
    EXPECT_GE(duration.origin.x, rightCap.origin.x);
    EXPECT_LE(duration.origin.x + duration.size.width, rightCap.origin.x + rightCap.size.width);
    EXPECT_TRUE(shown.olventLayer()->isHidden()) << "the box's own speakers";

    // Sound on wireless speakers: the icon in a wider right cap, the total time moved left of it.
    class Speakers final : public KRXMelviraManagerInterface {
    public:
        bool isActivelyUsingAlternateSpeakers() const override { return true; }
        bool areAlternateSpeakersSelected() const override { return true; }
        bool speakerIsDefaultRoute(const pf::Value&) const override { return false; }
    } speakers;
    // The shared manager is a plain pointer to an object on this test's stack. It has to be set
    // back to nullptr before the test returns; showing and laying out the bar in between is what
    // makes it look at the speakers.
    KRXMelviraManagerInterface::setShared(&speakers);
    shown.showTransport();
    shown.layoutSubcontrols();
    KRXMelviraManagerInterface::setShared(nullptr);
    EXPECT_FALSE(shown.olventLayer()->isHidden());
    EXPECT_TRUE(shown.transportLayer()->useWideRightEndCap());
    const pf::Rect icon = shown.olventLayer()->frame();
    EXPECT_EQ(icon.origin.x, 1009) << "1050 - (20 + 38 / 2 + 2)";
    EXPECT_EQ(icon.size, (pf::Size{20, 20}));
    // Compared with the place measured earlier, so the check holds the shift of 30 and not an
    // absolute position.
    EXPECT_EQ(shown.durationLayer()->frame().origin.x, duration.origin.x - 30);
}

namespace {

// A playing film whose picture is a plain grey control.
class PicturedPlayer final : public TransportPlayer {
public:
    pf::Ref<pf::Object> visuals() const override { return picture; }
    pf::Ref<GXControl> picture = pf::make<GXControl>();
};

// The bar as a person sees it before a merge, at both screen sizes, on a grey picture.
class GXTransportGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // 1920 / 1280 = 1.5, so the pictures written for the larger screen grow with it. The size
        // is chosen before ui() is called.
        const double scale = GetParam() == 1080 ? 1.5 : 1;
        if (GetParam() == 1080) useSize(1920, 1080);
        transport_test::writePictures(root().path() + "/Applications/Vimmera.app", scale);
        ui();
        transport_test::writeTimeStrings();
    }
    void TearDown() override {
        // A screen may never have been made, or may already be off its stack, so both are checked
        // before it is removed.
        if (screen && screen->stack()) screen->stack()->removeController(screen);
        if (bar) bar->setDataProvider(nullptr, nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // Shows the bar over the player where the playback screen puts it, and takes a picture.
    void shoot(bool chapterMarks) {
        // The screen before this one must still be on a stack, since that stack is used unchecked.
        // Settling lets its removal finish before the next picture is set up.
        if (screen) screen->stack()->removeController(screen), ui().settle();
        screen = pf::make<GXController>();
        auto picture = pf::make<GXControl>();
        picture->setBackgroundColor(PFColor::colorWithRGBA(0.35, 0.4, 0.45, 1));
        const pf::Size size{double(GetParam() == 1080 ? 1920 : 1280), double(GetParam())};
        picture->setFrame({{0, 0}, size});
        // Added before the bar, so that it lies behind it.
        screen->addSubview(picture);
        bar = pf::make<GXTransportControl>(true);
        bar->setFrame(GXTransportControl::defaultFrameWithBounds(size));
        screen->addSubview(bar);
        bar->setShowChapterMarks(chapterMarks);
        bar->setDataProvider(pf::IRef<GXTransportDataProvider>(player), player.get());
        ui().pushController(screen);
        ui().settle(1);
        shots.push_back(ui().screenshot());
    }
    pf::Ref<TransportPlayer> player = pf::make<TransportPlayer>();
    pf::Ref<GXController> screen;
    pf::Ref<GXTransportControl> bar;
    std::vector<pf::Ref<pf::Image>> shots;
};

}  // namespace

TEST_P(GXTransportGallery, PausedBarLiveBarOverlayAndPicker) {
    ParisTime paris;
    // 1999 of 5400 s is a little over a third, and the buffer reaches 3000 s, so the play head,
    // the buffered part and the rest can be told apart in the picture.
    player->state = kGXMediaPlayerStatePaused, player->length = 5400, player->elapsed = 1999;
    player->rangeSupported = true, player->buffered = {0, 3000};
    player->chapterList = {TransportPlayer::chapter("Arrival", 900)};
    shoot(false);
    ASSERT_FALSE(bar->isTransportHidden());

    player->length = NAN, player->elapsed = 600, player->buffered = {300, 600};
    player->date = ParisTime::at(20, 15);
    player->chapterList = {TransportPlayer::dateChapter("Weather", ParisTime::at(20, 5)),
                           TransportPlayer::dateChapter("Sport", ParisTime::at(20, 20))};
    player->currentChapter = 0;
    shoot(true);
    // The window is 20:00 to 20:30. 20:05 gives 5 / 30 and 20:20 gives 20 / 30: an event still
    // ahead of the 20:15 play head is marked too.
    ASSERT_EQ(bar->transportLayer()->chapterMarkers(), (std::vector<float>{1.0f / 6, 2.0f / 3}));

    // The playback screen after Up, Up on a described film: the bar with the overlay above it.
    screen->stack()->removeController(screen), ui().settle();
    screen = nullptr;
    bar->setDataProvider(nullptr, nullptr);
    bar = nullptr;
    auto film = pf::make<PicturedPlayer>();
    auto movie = pf::make<SongItem>(GXMediaType::movie(), "film");
    movie->name = "Night Train", movie->artistName = "Vimmera Pictures";
    movie->summary = "A sleeper train crosses the mountains in one night; its passengers each hide a reason to be on it.";
    movie->video = true;
    film->item = pf::IRef<GXMediaAsset>(movie);
    film->visual = true, film->state = kGXMediaPlayerStatePlaying, film->length = 5400, film->elapsed = 1210;
    film->picture->setBackgroundColor(PFColor::colorWithRGBA(0.35, 0.4, 0.45, 1));
    auto playback = GXMediaPlayerController::controllerForPlayer(film);
    ui().pushController(playback);
    ui().settle();
    // The presses are sent to the controller directly, with no settling between them; the picture
    // is taken after both.
    for (int i = 0; i < 2; ++i)
        playback->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteUpButton, kGXEventValueButtonDown));
    ui().settle(1);
    ASSERT_TRUE(playback->transport() && !playback->transport()->isTransportHidden());
    shots.push_back(ui().screenshot());

    // The context-menu button over the playing film: the picker in the bar's place.
    playback->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteContextMenu, kGXEventValueButtonDown));
    ui().settle(1);
    EXPECT_EQ(playback->state(), GXMediaPlayerController::State::ChaptersSubtitlesAndAlternateAudioPicking);
    shots.push_back(ui().screenshot());
    // Takes the controller off the stack here because TearDown knows only the fixture's own
    // screen.
    playback->stack()->removeController(playback);
    ui().settle();

    // Four pictures go on the sheet: paused, live, overlay and picker. The height is passed along
    // to tell the two sizes apart. A failed ASSERT above ends the test early, and then no sheet is
    // written.
    vtest::writeGallerySheet(shots, "transport", GetParam());
}

// The fixture treats 1080 as the large screen and takes any other value as a height with a width
// of 1280 and a scale of 1, so a further size needs changes there as well.
INSTANTIATE_TEST_SUITE_P(Lines, GXTransportGallery, testing::Values(720, 1080));
