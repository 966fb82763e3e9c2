/*
 * Drives the trick-play players on a manual clock and checks their timers, preloading, behaviour
 * at the edges and notifications, then the music scrubber and two visual controls. A stub owning
 * player supplies the length, buffer and position and counts how often it is told of an edge. Time
 * passes only through the fixture's run() or a direct advance of the clock, so positions follow
 * from rate times elapsed time. The frame server answers 404, so loads are requested but no
 * picture ever arrives.
 */
#include "media/trickplay/HNTrickPlayPlayer.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "media/trickplay/HNMusicScrubber.h"
#include "media/trickplay/HNSkipAssetVisualControl.h"
#include "media/trickplay/HNTrickPlayAsset.h"
#include "media/trickplay/HNVideoVisualControl.h"
#include "platform/graphics/Image.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/controls/GXImageControl.h"

#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The configuration alone decides what this asset leads to: a dictionary with frames allows the
// image kind, a null value does not.
class FramesAsset final : public GXBaseMediaAsset {
public:
    explicit FramesAsset(pf::Value c) : GXBaseMediaAsset(nullptr), config(std::move(c)) {}
    std::optional<std::string> assetID() const override { return std::string("frames"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    bool hasVideoContent() const override { return true; }
    pf::Value trickPlayConfig() const override { return config; }
    pf::Value config;
};

// The owning player as trick play sees it: a length, a buffered range, and the edges it is told of.
class OwningPlayer final : public HNAVPlayer {
public:
    double duration() const override { return length; }
    GXTimeRange bufferedRange() const override { return buffered; }
    double elapsedTime() const override { return position; }
    void setElapsedTime(double seconds) override { position = seconds; }
    // Only counts, so a test can tell one report from repeated ones without playback reacting to
    // it.
    void externalPlayerDidHitBeginning() override { ++beginnings; }
    void externalPlayerDidHitEnd() override { ++ends; }
    // NaN stands for a length that is not known, as with a live item.
    double length = 100;
    // Start and length, not start and end: {100, 30} reaches to 130.
    GXTimeRange buffered;
    double position = 0;
    int beginnings = 0, ends = 0;
};

class HNTrickPlayPlayerTest : public testing::Test {
protected:
    pf::Ref<HNTrickPlayPlayer> playerFor(pf::Value config) {
        auto asset = HNTrickPlayAsset::assetForAsset(pf::IRef<GXMediaAsset>(pf::make<FramesAsset>(std::move(config))));
        pf::Ref<HNTrickPlayPlayer> trick = HNTrickPlayPlayer::trickPlayerWithAsset(asset);
        // Passed as a plain pointer. The fixture holds the owner, so it outlives the players local
        // to a test.
        trick->setAVPlayer(owner.get());
        return trick;
    }
    // At the default interval of 1 s a frame's index equals its time in seconds.
    pf::Value frames(int64_t count, double interval = 1) {
        return pf::Value::dictionary({{"frameTimeDifferenceInSeconds", interval},
                                      {"trickplay-url", server.url("/frames/")},
                                      {"trickplay-count", count}});
    }
    // Runs the loop through `seconds` of the manual clock in steps shorter than any timer.
    void run(double seconds) {
        // The small tolerance absorbs rounding in the summed steps of 0.01, which could otherwise
        // add one step too many.
        for (double t = 0; t < seconds - 1e-9; t += 0.01) {
            // The clock moves first, so that a timer falling due in this step fires in the pass of
            // the loop right after it.
            clock.advance(0.01);
            pf::RunLoop::main()->runOnce(0);
        }
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::LoopbackHTTPServer server{[](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.status = 404;
        return reply;
    }};
    pf::Ref<OwningPlayer> owner = HNAVPlayer::make<OwningPlayer>();
};

}  // namespace

// The interval is one over the size of the rate, but not below 1/30 s: 16 gives 1/16, while 64
// would give 1/64 and is held at 1/30. The sign has no effect on it.
TEST_F(HNTrickPlayPlayerTest, ThePlayTimerFollowsTheRateUpToThirtyUpdatesASecond) {
    struct Case {
        float rate;
        double interval;
    };
    pf::Ref<HNTrickPlayPlayer> trick = playerFor(frames(10));
    for (const Case& c : {Case{2, 0.5}, Case{16, 1.0 / 16}, Case{-16, 1.0 / 16}, Case{64, 1.0 / 30}, Case{-64, 1.0 / 30}}) {
        trick->setRate(c.rate);
        EXPECT_DOUBLE_EQ(trick->playTimerInterval(), c.interval) << c.rate;
        EXPECT_TRUE(trick->hasHighFrequencyProgressTimer());
    }
    trick->setRate(0);
    // Zero means that no timer runs, and so it is not treated as a very short interval.
    EXPECT_EQ(trick->playTimerInterval(), 0);
    EXPECT_FALSE(trick->hasHighFrequencyProgressTimer());
    EXPECT_FALSE(trick->visuals()->image());
}

TEST_F(HNTrickPlayPlayerTest, FasterLevelsPreloadMoreFramesFurtherAhead) {
    struct Case {
        // With one frame a second, rate 64 starts at frame 120 and asks for 160 frames, 8 apart,
        // ending at 120 + 159*8 = 1392. The 2000 frames of the configuration are there so that
        // this run is not cut short.
        float rate;
        uint32_t first;
        size_t count;
        uint32_t step;
    };
    for (const Case& c : {Case{64, 120, 160, 8}, Case{16, 15, 40, 3}, Case{2, 0, 1, 1}}) {
        SCOPED_TRACE(c.rate);
        // A new player for each rate, so no requests from the previous case are counted.
        pf::Ref<HNTrickPlayPlayer> trick = playerFor(frames(2000));
        // The cast is unchecked; it relies on a configuration with frames producing the image
        // kind.
        auto& asset = static_cast<HNImageTrickPlayAsset&>(*trick->asset());
        trick->setRate(c.rate);
        std::vector<uint32_t> active = asset.activeRequests();
        // Stops the test on a mismatch, because the lines below read elements that might not
        // exist.
        ASSERT_EQ(active.size(), c.count);
        EXPECT_EQ(active.front(), c.first);
        if (c.count > 1) {
            EXPECT_EQ(active[1] - active[0], c.step);
        }
        // Stopping cancels every pending load but frame 0's.
        trick->setRate(0);
        EXPECT_TRUE(asset.activeRequests().empty() || asset.activeRequests() == std::vector<uint32_t>{0});
    }
}

// From 8 s, 4 s of media would reach 12, but the position is held at the length of 10. Being held
// does not end the reports: a further update tells the owner again.
TEST_F(HNTrickPlayPlayerTest, ForwardPastTheEndStopsThereAndTellsThePlayerAtEachUpdate) {
    owner->length = 10;
    pf::Ref<HNTrickPlayPlayer> trick = playerFor(frames(10));
    trick->seekToTime(pf::MediaTime::makeWithSeconds(8, 1000));
    trick->setRate(16);
    run(0.25);  // 4 s of media at 16 times: past the end
    EXPECT_DOUBLE_EQ(trick->currentTime().seconds(), 10);
    // Several updates may already have passed the end, so the count is taken here and not assumed
    // to be one.
    int ends = owner->ends;
    EXPECT_GE(ends, 1);
    // Called directly, without moving the clock, so that exactly one update lies between the two
    // counts.
    trick->_updatePlayer();
    EXPECT_EQ(owner->ends, ends + 1);
    EXPECT_DOUBLE_EQ(trick->currentTime().seconds(), 10);

    // Backward to the reverse end.
    trick->setReversePlaybackEndTime(2);
    trick->seekToTime(pf::MediaTime::makeWithSeconds(3, 1000));
    // Going back 4 s from 3 would give -1; the reverse end time of 2 stops it first.
    trick->setRate(-16);
    run(0.25);
    EXPECT_DOUBLE_EQ(trick->currentTime().seconds(), 2);
    EXPECT_GE(owner->beginnings, 1);
}

TEST_F(HNTrickPlayPlayerTest, ALiveItemEndsAtTheEndOfItsBuffer) {
    // Without a usable length the end comes from the buffer, 100 + 30 = 130. At 64 times, 0.2 s
    // covers 12.8 s, so from 125 the position would pass it.
    owner->length = std::nan("");
    owner->buffered = {100, 30};
    pf::Ref<HNTrickPlayPlayer> trick = playerFor(frames(10));
    trick->seekToTime(pf::MediaTime::makeWithSeconds(125, 1000));
    trick->setRate(64);
    run(0.2);
    EXPECT_DOUBLE_EQ(trick->currentTime().seconds(), 130);
    EXPECT_GE(owner->ends, 1);
}

TEST_F(HNTrickPlayPlayerTest, AGenericPlayerWithoutChapterPicturesReportsTransportActivity) {
    // Built directly and not through assetForAsset(), whose choice for a clip without frames
    // depends on a preference.
    auto asset = pf::make<HNTrickPlayAsset>(pf::IRef<GXMediaAsset>(pf::make<FramesAsset>(pf::Value())));
    pf::Ref<HNTrickPlayPlayer> trick = HNTrickPlayPlayer::trickPlayerWithAsset(asset);
    // This check can leave the test early, so it stands before the observers are added.
    ASSERT_FALSE(pf::dynamicCast<HNImageTrickPlayPlayer>(trick));
    trick->setAVPlayer(owner.get());
    int activity = 0, progress = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    // Listens to the owner alone; the progress observer below has no sender given and hears any.
    pf::Ref<pf::Object> a = center->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerTransportActivity, owner.get(), nullptr, [&](pf::Notification*) { ++activity; });
    pf::Ref<pf::Object> p = center->addObserverForNameObjectQueueUsingBlock(
        GXMPPlaybackProgressChanged, nullptr, nullptr, [&](pf::Notification*) { ++progress; });
    trick->setRate(2);
    // Rate 2 updates every 0.5 s, so 0.6 s holds a single update, which moves the position by 2 *
    // 0.5 = 1 s.
    run(0.6);
    EXPECT_GE(activity, 1);
    EXPECT_GE(progress, 1);
    // One update, at 0.5 s: the position moves only at updates.
    EXPECT_NEAR(trick->currentTime().seconds(), 1.0, 0.05);
    // The blocks refer to local counters, so they must be gone before the test returns.
    center->removeObserver(a.get());
    center->removeObserver(p.get());
}

TEST_F(HNTrickPlayPlayerTest, ThePicturesFrameIsALittleOverHalfTheControlCentred) {
    auto control = pf::make<HNSkipAssetVisualControl>();
    control->setFrame({{0, 0}, {1920, 1080}});
    control->layoutSubcontrols();
    pf::Rect frame = control->imageControl()->frame();
    EXPECT_EQ(frame.size.width, 1115);
    EXPECT_EQ(frame.size.height, 627);
    // Half of what is left, cut to a whole point: (1920 - 1115) / 2 = 402.5 becomes 402, and (1080
    // - 627) / 2 = 226.5 becomes 226.
    EXPECT_EQ(frame.origin.x, 402);
    EXPECT_EQ(frame.origin.y, 226);
}

// The music scrubber.

TEST_F(HNTrickPlayPlayerTest, HNMusicScrubberJumpsGrowOverTheFirstTenSteps) {
    auto scrubber = pf::make<HNMusicScrubber>(owner.get());
    std::vector<double> jumps;
    double position = 1000;
    // The jumps fit 5000 + 150*n*n ms for step n, cut to whole seconds: step 3 gives 6350 ms, so
    // 6, and step 10 gives 20000 ms. The two steps after that show that growth stops there.
    for (int step = 0; step < 12; ++step) {
        double next = scrubber->_nextTimeToAdvanceToFromTime(position);
        jumps.push_back(next - position);
        position = next;
        // Lets the spacing between jumps pass; without it the next call would return the position
        // unchanged.
        clock.advance(0.5);
    }
    // 5150, 5600, 6350 … 20000 ms, landing on whole seconds from a whole second.
    const std::vector<double> expected = {5, 5, 6, 7, 8, 10, 12, 14, 17, 20, 20, 20};
    EXPECT_EQ(jumps, expected);
}

TEST_F(HNTrickPlayPlayerTest, HNMusicScrubberLandsOnWholeSecondsAndStopsAtTheEdges) {
    // No jump before the spacing has passed.
    auto early = pf::make<HNMusicScrubber>(owner.get());
    // The target is cut, not the jump: 200.4 + 5.15 = 205.55 becomes 205.
    EXPECT_EQ(early->_nextTimeToAdvanceToFromTime(200.4), 205);
    EXPECT_EQ(early->_nextTimeToAdvanceToFromTime(205), 205);

    struct Case {
        const char* name;
        // 1 rewinds and 0 goes forward.
        int direction;
        double from, length;
        int beginnings, ends;
        // A jump that would cross an edge is not made at all, so the position stays at 3 or 96 and
        // is not moved to the edge. Without a known length there is no end to cross, and 96 + 5.15
        // lands on 101.
        double landed;
    };
    const Case cases[] = {
        {"rewinding from 3 s", 1, 3, 100, 1, 0, 3},
        {"forward into the end", 0, 96, 100, 0, 1, 96},
        {"forward without a known length", 0, 96, std::nan(""), 0, 0, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owner->position = c.from;
        owner->length = c.length;
        // The cases share the fixture's owner, so its counters start again for each one.
        owner->beginnings = owner->ends = 0;
        auto scrubber = pf::make<HNMusicScrubber>(owner.get());
        scrubber->startScrub(c.direction);
        run(0.55);
        EXPECT_EQ(owner->beginnings, c.beginnings);
        EXPECT_EQ(owner->ends, c.ends);
        EXPECT_EQ(owner->position, c.landed);
        // Reaching an edge ends the scrub by itself; it is still going only where neither edge was
        // reported.
        EXPECT_EQ(scrubber->isScrubbing(), c.beginnings + c.ends == 0);
        // Needed for the case that is still scrubbing, so that it makes no further jumps on the
        // shared owner.
        scrubber->cancel();
    }
}

TEST_F(HNTrickPlayPlayerTest, TheVideoLayerStaysHiddenAfterLayoutUntilItsFirstFrame) {
    // Given no layer, the control is expected to provide one itself.
    pf::Ref<HNVideoVisualControl> control = HNVideoVisualControl::controlWithPlayerLayer(nullptr);
    PFPlayerLayer* layer = control->playerLayer();
    control->setFrame({{0, 0}, {1280, 720}});
    control->layoutSubcontrols();
    // Layout gives the layer its size but must not reveal it while there is nothing to show.
    EXPECT_TRUE(layer->isHidden());
    EXPECT_EQ(layer->frame().size.width, 1280);
    layer->displayFrame(pf::Image::imageWithData(vtest::markedPNG(4, 4)));
    EXPECT_FALSE(layer->isHidden());
}
