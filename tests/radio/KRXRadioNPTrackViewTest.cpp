/*
 * Runs the now playing track view through layout, loading, hints, artwork, screen reader text and
 * refused skips. A test calls start() first, then shown() to build a view over a list of songs
 * with the last one playing. From there it changes the player or the station's data and lets the
 * view know through setHistory or a posted notification. Waiting times are checked by advancing
 * the clock to just before and just after the moment in question.
 */
#include "radio/screens/KRXRadioNPTrackView.h"

#include "media/images/GXURLImageProxy.h"
#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFLayer.h"
#include "radio/screens/KRXRadioNPTransportView.h"
#include "radio/service/KRXRadioDataClient.h"
#include "tests/radio/RadioNowPlayingTestSupport.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/widgets/KRXCarouselView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using V = pf::Value;

// Keeps the history and the player in step: the last entry of the history is the song being
// played, unless a test plays something else on purpose.
class KRXRadioNPTrackViewTest : public radiotest::NowPlayingTest {
protected:
    // The track view on the board with a history of `count` songs "s0"… and the player on the last.
    pf::Ref<KRXRadioNPTrackView> shown(size_t count, V fields = V::dictionary()) {
        auto view = pf::make<KRXRadioNPTrackView>();
        view->setFrame(board->bounds());
        view->setPlayer(np);
        // A test may call shown() twice, and the second view must not inherit the first one's
        // songs.
        history.clear();
        for (size_t i = 0; i < count; ++i) history.push_back(named("s" + std::to_string(i), fields));
        // An empty history has no last song, and calling back() on it would be undefined.
        if (count) playItem(history.back());
        board->addSubview(view);
        view->setHistory(history, KRXRadioNPHistoryEventStart);
        ui().settle();
        return view;
    }
    // The next song begins.
    void next(KRXRadioNPTrackView& view, const std::string& name) {
        history.push_back(named(name));
        // The player moves to the new song before the view hears of the addition, so the view
        // finds both in agreement when it handles the event.
        playItem(history.back());
        view.setHistory(history, KRXRadioNPHistoryEventTrackAdded);
    }

    // Holds references, so a property set on history.back() changes the very item that was handed
    // to the view. Several tests rely on this.
    std::vector<pf::Ref<KRXDataItem>> history;
};

TEST_F(KRXRadioNPTrackViewTest, RowArtworkAndTransportSitWhereTheDesignPutsThem) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(8);
    EXPECT_DOUBLE_EQ(view->posterWidth(), 354);
    EXPECT_DOUBLE_EQ(view->posterHeight(), 478);
    EXPECT_DOUBLE_EQ(view->posterDisplayedWidth(), 172);
    EXPECT_NEAR(view->posterDisplayedHeight(), 232.43, 0.01);
    // The small posters are 190 apart, which is the shown width of 172 plus a gap of 18. The last
    // place stands apart from the row: its x of 1412 is the middle of the big artwork, 1082 + 660
    // / 2.
    std::vector<pf::Point> expected{{72, 0}, {262, 0}, {452, 0}, {642, 0}, {832, 0}, {1022, 0}, {1412, -310}};
    ASSERT_EQ(view->positions().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(view->positions()[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(view->positions()[i].y, expected[i].y, 1e-6) << i;
    }
    // One focusable place, the seventh. There are eight songs for seven places, and the playing
    // song, index 7, sits on place 6.
    EXPECT_EQ(view->rangeOfFocusablePositions(), (KRXCarouselViewRange{6, 1}));
    EXPECT_EQ(view->carousel()->selectedIndex(), 7);
    EXPECT_EQ(view->selectedIndex(), 7u);
    pf::Rect fade = view->leftFade()->frame();
    EXPECT_EQ(fade.origin, pf::Point(0, 471));
    EXPECT_DOUBLE_EQ(fade.size.width, 105);
    // The fade is 20 taller than a small poster: 232.43 + 20.
    EXPECT_NEAR(fade.size.height, 252.43, 0.01);
    EXPECT_EQ(view->spinner()->frame().origin, pf::Point(572, 147));
    EXPECT_EQ(view->transportView()->frame(), pf::Rect(170, 234, 864, 230));
    ASSERT_TRUE(view->currentPlayingAssetArtwork());
    EXPECT_EQ(view->currentPlayingAssetArtwork()->frame(), pf::Rect(1082, 0, 660, 892));

    // The current track's poster stands hidden under the big artwork at its full size; the
    // others are small and dimmed.
    for (const auto& item : view->carousel()->_presentedItems()) {
        // Posters keep their full 354 by 478 size and are shrunk or enlarged by the layer's scale.
        // A small one has 172 / 354, about 0.49, and the selected one 660 / 354, about 1.86, which
        // matches the big artwork over it.
        const pf::Transform3D& t = item->layer()->transform();
        if (item.get() == view->carousel()->selectedItem()) {
            EXPECT_TRUE(item->isHidden());
            EXPECT_DOUBLE_EQ(t.m11, 660.0 / 354);
            EXPECT_DOUBLE_EQ(t.m22, 892.0 / 478);
            EXPECT_DOUBLE_EQ(item->alpha(), 1);
        } else {
            EXPECT_FALSE(item->isHidden());
            EXPECT_DOUBLE_EQ(t.m11, 172.0 / 354);
            EXPECT_NEAR(t.m22, 232.43 / 478, 0.0001);
            EXPECT_DOUBLE_EQ(item->alpha(), 0.3);
        }
    }

    // A new track slides the row: the poster leaving on the left gets a place beyond the edge,
    // and the move takes 0.3 s.
    next(*view, "s8");
    EXPECT_EQ(view->selectedIndex(), 8u);
    // Has to be read before the loop runs, because finishing the row's move is what releases the
    // old artwork.
    EXPECT_TRUE(view->previousPlayingAssetArtwork()) << "the old big artwork stays under the new one";
    ui().runUntilIdle();
    ASSERT_FALSE(view->positions().empty());
    EXPECT_NEAR(view->positions().front().x, -300, 1e-6);
    EXPECT_EQ(view->positions().front().y, 0);
    EXPECT_FALSE(view->previousPlayingAssetArtwork()) << "gone with the row's move";
    ui().settle();
}

TEST_F(KRXRadioNPTrackViewTest, PostersAreSmallerAt720) {
    ASSERT_NO_FATAL_FAILURE(start(1280, 720));
    auto view = shown(3);
    // Two thirds of the 1080 sizes, cut to whole numbers: 354 gives 236, 478 gives 318.67 and so
    // 318, and the artwork's 660 gives 440.
    EXPECT_DOUBLE_EQ(view->posterWidth(), 236);
    EXPECT_DOUBLE_EQ(view->posterHeight(), 318);
    EXPECT_EQ(view->currentPlayingAssetArtwork()->frame().size.width, 440);
}

TEST_F(KRXRadioNPTrackViewTest, TheSpinnerShowsOnlyWhenLoadingLastsTwoSeconds) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(2);
    setState(kGXMediaPlayerStateLoading);
    EXPECT_DOUBLE_EQ(view->spinner()->alpha(), 1) << "loading without a pending delay shows it at once";
    setState(kGXMediaPlayerStatePlaying);
    EXPECT_DOUBLE_EQ(view->spinner()->alpha(), 0);

    // A new track while loading: the spinner waits 2 s.
    np->state = kGXMediaPlayerStateLoading;
    next(*view, "s2");
    ASSERT_TRUE(view->spinnerTimer());
    ui().advance(1.9);
    EXPECT_DOUBLE_EQ(view->spinner()->alpha(), 0);
    setState(kGXMediaPlayerStatePlaying);
    EXPECT_FALSE(view->spinnerTimer());
    // Brings the total to 2.9 s, past the 2 s limit, so a timer that had survived the change to
    // playing would have shown the spinner by now.
    ui().advance(1);
    EXPECT_DOUBLE_EQ(view->spinner()->alpha(), 0) << "playing came in time";

    np->state = kGXMediaPlayerStateLoading;
    next(*view, "s3");
    // The limit itself counts: at exactly 2 s the timer has fired and is gone.
    ui().advance(2.0);
    EXPECT_FALSE(view->spinnerTimer());
    EXPECT_DOUBLE_EQ(view->spinner()->alpha(), 1);
    EXPECT_TRUE(view->spinner()->spins());
}

TEST_F(KRXRadioNPTrackViewTest, ElapsedTimeStaysWithinTheDuration) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(1);
    auto* bar = view->transportView()->transportBar();
    struct Case { double duration, elapsed; float shownElapsed, shownDuration; };
    // Elapsed time is capped by the duration, so 210 of 200 is shown as 200. A duration that is
    // not a number is shown as 0 but must not act as a cap, or the 42 seconds would be lost.
    for (const Case& c : {Case{200, 210, 200, 200}, Case{200, 50, 50, 200},
                          Case{std::numeric_limits<double>::quiet_NaN(), 42, 42, 0}}) {
        np->length = c.duration;
        np->elapsed = c.elapsed;
        // The notification carries the player and no figures, so length and elapsed time have to
        // be set before it is posted.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackProgressChanged, np.get());
        EXPECT_FLOAT_EQ(bar->elapsedTime(), c.shownElapsed) << c.duration << " " << c.elapsed;
        EXPECT_FLOAT_EQ(bar->duration(), c.shownDuration) << c.duration << " " << c.elapsed;
    }
}

TEST_F(KRXRadioNPTrackViewTest, TheHintShowsSixSecondsOnceInTheViewsLife) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(2);
    ASSERT_TRUE(view->downInstructionsView());
    EXPECT_EQ(view->downInstructionsView()->text(), "Press up or down to see the songs played before");
    view->controlWasFocused();
    EXPECT_FALSE(view->downInstructionsView()->isHidden());
    EXPECT_FALSE(view->downArrow()->isHidden());
    ui().advance(5.9);
    EXPECT_TRUE(view->downInstructionsView());
    // 6.4 s in all, which leaves the fade some time after the 6 s are over.
    ui().advance(0.5);
    EXPECT_FALSE(view->downInstructionsView()) << "faded out after 6 s and gone";
    view->controlWasUnfocused();
    EXPECT_TRUE(view->downArrow()->isHidden());
    // Focus brings the arrow back every time, but not the hint, which has been used up.
    view->controlWasFocused();
    EXPECT_FALSE(view->downArrow()->isHidden());
    EXPECT_FALSE(view->downInstructionsView());

    // A deactivation takes the hint away too.
    auto other = shown(2);
    // The first view's hint is long spent, yet a new view has one, so the limit belongs to the
    // view and is not shared between views.
    ASSERT_TRUE(other->downInstructionsView());
    other->removeFromSuperview();
    EXPECT_FALSE(other->downInstructionsView());
}

TEST_F(KRXRadioNPTrackViewTest, AStreamThatCannotMakeAStationOnAPreviewOnlyStationHasNoHint) {
    ASSERT_NO_FATAL_FAILURE(start());
    // Both station flags are set before the view is built, so its first look at the station
    // already finds them.
    playing()->setObjectForKey(true, kKRXDataPropertyStationIsPreview);
    playing()->setObjectForKey(true, kKRXDataPropertyStationIsPreviewOnly);
    auto view = shown(1, V::dictionary({{kKRXDataPropertyIsStreaming, true}}));
    view->setPlayer(np);
    EXPECT_FALSE(view->_canSwitchToHistoryView());
    view->controlWasFocused();
    EXPECT_TRUE(view->downArrow()->isHidden());
    // Here the hint control exists and is hidden, unlike a hint that has run its time, where the
    // pointer itself is null.
    EXPECT_TRUE(view->downInstructionsView()->isHidden());
    // A stream's big artwork follows its artwork address.
    history.back()->setValueForProperty("http://127.0.0.1:1/next.png", kKRXDataPropertyArtworkURL);
    ui().runUntilIdle();
    ASSERT_TRUE(view->currentPlayingAssetArtwork());
    // Checking the proxy's type is enough, and the picture need not load for the test to pass.
    EXPECT_TRUE(dynamic_cast<GXURLImageProxy*>(view->currentPlayingAssetArtwork()->imageProxy().get()));

    playing()->setObjectForKey(false, kKRXDataPropertyStationIsPreviewOnly);
    view->setHistory(history, KRXRadioNPHistoryEventTrackReplaced);
    EXPECT_TRUE(view->_canSwitchToHistoryView()) << "a preview station that is not preview-only opens the strip";
}

TEST_F(KRXRadioNPTrackViewTest, AnAudioAdKeepsThePreviousTracksArtwork) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(2);
    // Kept for comparison by address: the same control has to stay in place, not a new one showing
    // the same picture.
    GXPosterControl* before = view->currentPlayingAssetArtwork();
    playItem(audioAd());
    view->setHistory(history, KRXRadioNPHistoryEventTrackReplaced);
    EXPECT_EQ(view->currentPlayingAssetArtwork(), before);
}

// Two calls work together. Asking for the delay leaves a time stamp, but only in re-read mode;
// asking for the content returns text if that stamp is less than about a second old, and uses it
// up. The steps below go through no stamp, a fresh one, a used one and an expired one.
TEST_F(KRXRadioNPTrackViewTest, TheScreenReaderReadsTheScreenOnlyJustAfterAReread) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(1);
    history.back()->setObjectForKey("Nadia Row", kKRXDataPropertyArtistName);
    auto sayline = pf::make<GXSayline>();
    // The shared reader is global state, which is why the test puts null back at its end.
    GXSayline::setShared(sayline);
    EXPECT_EQ(view->accessibilityScreenContent(), "");
    (void)view->accessibilityDelayForScreenContent();
    EXPECT_EQ(view->accessibilityScreenContent(), "") << "no re-read";
    sayline->setInRereadMode(true);
    (void)view->accessibilityDelayForScreenContent();
    std::string content = view->accessibilityScreenContent();
    EXPECT_NE(content.find("s0"), std::string::npos) << content;
    EXPECT_NE(content.find("Nadia Row"), std::string::npos) << content;
    const std::string hint = "Press up or down to see the songs played before";
    EXPECT_NE(content.find(hint), std::string::npos) << content;
    EXPECT_EQ(view->accessibilityScreenContent(), "") << "once per stamp";
    (void)view->accessibilityDelayForScreenContent();
    ui().advance(1.1);
    EXPECT_EQ(view->accessibilityScreenContent(), "") << "more than 1 s later";
    // Once the hint has gone from the screen, the reader no longer reads it.
    view->removeFromSuperview();
    // The hint has to be gone before the next reading, otherwise its absence from the text would
    // prove nothing.
    ASSERT_FALSE(view->downInstructionsView());
    (void)view->accessibilityDelayForScreenContent();
    content = view->accessibilityScreenContent();
    EXPECT_NE(content.find("Nadia Row"), std::string::npos) << content;
    EXPECT_EQ(content.find(hint), std::string::npos) << content;
    GXSayline::setShared(nullptr);
}

TEST_F(KRXRadioNPTrackViewTest, ARefusedSkipNamesTheStationsAllowance) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto view = shown(1);
    struct Case { V frequency; const char* text; };
    // Zero skips and an absent value lead to the same sentence, so a station that states no
    // allowance is never described with a number.
    for (const Case& c : {Case{6, "This station allows 6 skips per hour."}, Case{0, "This station does not allow skips."},
                          Case{V(), "This station does not allow skips."}}) {
        // The allowance has to be in place before the notification, since the sentence is made in
        // answer to it. The same view takes all three cases, so each text must also replace the
        // last.
        playing()->setObjectForKey(c.frequency, kKRXDataPropertySkipFrequency);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXRadioSkipNotification, rig->client.get(), V::dictionary({{KRXRadioSkipResultKey, 1}}));
        ASSERT_TRUE(view->transportView()->skipLimitTextControl());
        EXPECT_EQ(view->transportView()->skipLimitTextControl()->text(), c.text);
    }
}

}  // namespace
