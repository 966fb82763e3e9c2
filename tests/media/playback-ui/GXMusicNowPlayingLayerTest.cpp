/*
 * Checks the now-playing layer by itself, without a control or player: track info goes in through
 * show(), and frames, texts and pending animations are read back. Positions are exact because the
 * layer is 1280 x 720 and the random offset is fixed. A track change puts a new front control in
 * place and keeps the old one as a dummy until the fade ends, while a flip replaces the front at
 * once and mirrors it. The last test reports the ends of animations to the layer itself instead of
 * letting the clock run.
 */
#include "media/playback-ui/GXMusicNowPlayingLayer.h"
#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "platform/graphics/Animation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class GXMusicNowPlayingLayerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The project's placeholder pictures (the state icons among them) in the harness's bundle.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::filesystem::create_directories(bundle);
        // The link is in place before ui() is called, and the theme's cache is emptied after it,
        // so that pictures are looked up afresh in this bundle and not answered from an earlier
        // lookup.
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
        ui();
        GXThemeInfo::sharedTheme()->purgeCache();
        GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting([] { return pf::Point{0, 0.02}; });
        layer = pf::make<GXMusicNowPlayingLayer>();
        layer->setFrame({0, 0, 1280, 720});
    }
    void TearDown() override { GXMusicNowPlayingLayer::setRandomOffsetSourceForTesting(nullptr); }

    // Passes fixed transition settings: direction 1, a duration of 1 s, the new track coming in at
    // 0.3 and the old one fading out at 0.7. The layout is run at once, since the tests read
    // frames right after the call.
    void show(pf::Value info, bool transition = false, bool radio = false) {
        layer->setCurrentTrackInfoWithTransitionUpdateDisplayTransitionDirectionTransitionDurationNewTrackKicksInTimeOldTrackFadeOutTimeIsRadio(
            info, transition, true, 1, 1.0f, 0.3f, 0.7f, radio);
        layer->layoutSubcontrols();
    }
    // The duration has a fraction so that rounding shows in the bar's texts, and the track
    // location is long enough to need the whole column, so that a narrower column changes its
    // width.
    static pf::Value song(const std::string& title = "Title") {
        return pf::Value::dictionary({{"title", title}, {"artist", "Artist"}, {"album", "Album"},
                                      {"coverArt", pf::Value(pf::Ref<pf::Object>(picture()))}, {"duration", 60.5},
                                      {"trackLocation", "Track 3 of 12 on a long, long play list of songs that goes on well past the width of the text column"}});
    }
    // Looks the control up in the present front every time, because flips and track changes
    // replace the front. The name must exist there: the result is used without a null check.
    pf::Rect frameOf(const char* name) { return layer->frontControl()->firstControlNamed(name)->frame(); }
    // Counts the old fronts still among the layer's direct subviews; a subview counts by its name
    // alone.
    size_t dummies() {
        size_t count = 0;
        for (const auto& child : layer->subviews()) count += child->name() == "DummyFrontLayer";
        return count;
    }

    pf::Ref<GXMusicNowPlayingLayer> layer;
};

}  // namespace

// Mirroring keeps sizes and swaps the margins: the cover's left edge of 89 becomes 1280 - 89 - 414
// = 777. The title's new left edge is worked out from its own measured width, which depends on the
// text.
TEST_F(GXMusicNowPlayingLayerTest, PlacesASquareCoverAndTheTitleAndMirrorsOnAFlip) {
    show(song());
    EXPECT_EQ(frameOf("CoverArtLayer"), pf::Rect(89, 237, 414, 414));
    EXPECT_EQ(frameOf("TrackNameTextLayer").origin, pf::Point(572, 311));
    EXPECT_EQ(layer->frontLayerSide(), 1);

    layer->performFlipAnimation(1.0f);
    layer->layoutSubcontrols();
    EXPECT_EQ(layer->frontLayerSide(), -1);
    EXPECT_EQ(frameOf("CoverArtLayer"), pf::Rect(777, 237, 414, 414));
    pf::Rect title = frameOf("TrackNameTextLayer");
    EXPECT_EQ(title.origin.x, 1280 - 572 - title.size.width);
    // The flip is a transition on the layer's "sublayers" key, so it is found there and not on the
    // new front.
    auto* flip = dynamic_cast<pf::TransitionAnimation*>(layer->layer()->animationForKey("sublayers"));
    ASSERT_TRUE(flip);
    EXPECT_EQ(flip->type(), "flip");
    EXPECT_EQ(flip->duration(), 1.0);
    EXPECT_EQ(dummies(), 0u);  // the old front is gone at once
}

TEST_F(GXMusicNowPlayingLayerTest, StateIconsPackFromTheRightAndNarrowThePositionText) {
    show(song());
    // Measured while the icons are off. It is later required to exceed 552, without which the
    // check of the narrowed width would pass even if nothing had been narrowed.
    const double plain = frameOf("TrackXofXTextLayer").size.width;
    EXPECT_EQ(frameOf("ShuffleIconLayer").size, pf::Size(0, 0));
    // Off, an icon is hidden rather than left holding its picture at no size.
    EXPECT_TRUE(layer->frontControl()->firstControlNamed("ShuffleIconLayer")->isHidden());
    EXPECT_TRUE(layer->frontControl()->firstControlNamed("SpeakerIconLayer")->isHidden());
    layer->setShuffleState(true);
    layer->setRepeatMode(2);
    layer->layoutSubcontrols();
    EXPECT_FALSE(layer->frontControl()->firstControlNamed("ShuffleIconLayer")->isHidden());
    EXPECT_TRUE(layer->frontControl()->firstControlNamed("MerrowIconLayer")->isHidden());
    // Shuffle takes the rightmost place and repeat the next one to its left, 1155 - 1129 = 26
    // further in, which is one icon and one gap.
    EXPECT_EQ(frameOf("ShuffleIconLayer").origin.x, 1155);
    EXPECT_EQ(frameOf("RepeatIconLayer").origin.x, 1129);
    // The text wraps within the column, narrowed by both icons, two gaps and a margin: 614 - 62.
    EXPECT_GT(plain, 614 - 62);
    EXPECT_LE(frameOf("TrackXofXTextLayer").size.width, 614 - 62);

    // Radio hides the bar and the play-list icons, not the speaker icon.
    show(song(), false, true);
    EXPECT_TRUE(layer->transport()->isHidden());
    EXPECT_TRUE(layer->frontControl()->firstControlNamed("ShuffleIconLayer")->isHidden());
    EXPECT_TRUE(layer->frontControl()->firstControlNamed("MerrowIconLayer")->isHidden());
    // The speaker icon follows the speakers alone: unused here, it stays put away.
    EXPECT_TRUE(layer->frontControl()->firstControlNamed("SpeakerIconLayer")->isHidden());
}

TEST_F(GXMusicNowPlayingLayerTest, TheBarShowsWhatIsLeftAndNeverBelowZero) {
    show(song());
    // 0.3 s are left, shown as a remaining time of 0 with the minus sign kept. The texts use whole
    // seconds, but the percentage is taken from the unrounded 60.2 and 60.5.
    layer->setElapsedTime(60.2);
    GXMusicNowPlayingTransportLayer* bar = layer->transport();
    EXPECT_EQ(bar->remainingText()->text(), "-" + timeStringForSeconds(0));
    EXPECT_EQ(bar->elapsedText()->text(), timeStringForSeconds(60));
    EXPECT_FLOAT_EQ(bar->percentage(), 60.2f / 60.5f);
    layer->setElapsedTimeAndDuration(20, 80);
    EXPECT_EQ(bar->remainingText()->text(), "-" + timeStringForSeconds(60));
    // With the theme's own bar picture the fill and the play head show, inside the bar.
    bar->layoutSubcontrols();
    // The bar picture's frame is the limit for the parts drawn on it; a part without a picture
    // would fail by having no size.
    const pf::Rect track = bar->firstControlNamed("TransportBar")->frame();
    for (const char* part : {"Fill", "PlayHead"}) {
        SCOPED_TRACE(part);
        const pf::Rect frame = bar->firstControlNamed(part)->frame();
        EXPECT_GT(frame.size.width, 0);
        EXPECT_GT(frame.size.height, 0);
        EXPECT_GE(frame.origin.y, track.origin.y);
        EXPECT_LE(frame.origin.y + frame.size.height, track.origin.y + track.size.height);
    }
    // A duration of 0 must give a fraction of 0 and not the result of dividing 0 by 0.
    layer->setElapsedTimeAndDuration(0, 0);
    EXPECT_EQ(bar->percentage(), 0.0f);
}

// Each animated change adds one to the count, and each finished fade takes one off. The old front
// and the rasterizing are kept until the count is back at 0, so the end of the first fade must not
// clear up while the second still runs.
TEST_F(GXMusicNowPlayingLayerTest, QuickTrackChangesLeaveOneOldFrontRasterizingUntilTheLastEnds) {
    show(song("One"));
    show(song("Two"), true);
    EXPECT_EQ(dummies(), 1u);
    GXControl* firstNew = layer->frontControl();
    pf::Animation* firstFade = firstNew->layer()->animationForKey("NewTrackFadeIn");
    ASSERT_TRUE(firstFade);
    show(song("Three"), true);
    // The second change makes its own dummy and the earlier one goes, so two pending changes still
    // leave a single old front.
    EXPECT_EQ(dummies(), 1u);
    EXPECT_EQ(layer->scheduledAnimationCount(), 2);
    EXPECT_TRUE(layer->frontControl()->layer()->shouldRasterize());
    // While changes are pending the bar keeps what it showed.
    layer->setElapsedTimeAndDuration(30, 60);
    EXPECT_EQ(layer->transport()->elapsedTime(), 0.0f);

    // A stop reported as unfinished does not count: both changes stay pending. The same animation
    // reported as finished then settles the first of them.
    layer->animationDidStopFinished(*firstFade, false);
    EXPECT_EQ(layer->scheduledAnimationCount(), 2);
    layer->animationDidStopFinished(*firstFade, true);
    EXPECT_EQ(dummies(), 1u);
    EXPECT_TRUE(layer->frontControl()->layer()->shouldRasterize());
    // The second fade is found on the present front, the one that shows "Three". Its end brings
    // the count to 0, which removes the dummy and ends the rasterizing.
    layer->animationDidStopFinished(*layer->frontControl()->layer()->animationForKey("NewTrackFadeIn"), true);
    EXPECT_EQ(dummies(), 0u);
    EXPECT_FALSE(layer->frontControl()->layer()->shouldRasterize());
    EXPECT_EQ(layer->scheduledAnimationCount(), 0);
}
