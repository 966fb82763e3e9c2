/*
 * Checks the playback bar's geometry and its drawn pixels on a bar of 1000 x 40. The fixture
 * writes the pictures, then builds a bar with a state and a fraction, frames it and lays it out. A
 * test changes settings and reads bounds, names or mark positions back, or draws into a bitmap and
 * compares a colour. With plain caps the track runs from 90 to 910, so a fraction f stands at 90 +
 * 820 x f, and many expected numbers come from that sum. Settings stay on the layer within a test,
 * so the order of its steps matters.
 */
#include "media/playback-ui/GXTransportLayer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include "tests/media/playback-ui/TransportFixture.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

class GXTransportLayerTest : public vtest::UIHarnessTest {
protected:
    // The comma runs the two in order, so the pictures are in the app's folder before ui() is
    // called.
    void SetUp() override { transport_test::writePictures(root().path() + "/Applications/Vimmera.app"), ui(); }

    pf::Ref<GXTransportLayer> bar(int32_t state = 3, float percent = 0) {
        auto layer = pf::make<GXTransportLayer>(true);
        layer->setState(state);
        layer->setPercentComplete(percent);
        layer->setFrame({0, 0, 1000, 40});
        layer->layoutSubcontrols();
        return layer;
    }
    // The colour drawn at x, half-way up the bar.
    static uint32_t pixelAt(GXTransportLayer& layer, int x) {
        // A new bitmap for each call, so a colour left by an earlier drawing can't satisfy a later
        // check. Its size has to match the bar's frame, or x and the middle row 20 would miss the
        // parts they are meant to hit.
        auto context = pf::GraphicsContext::bitmapContext(1000, 40, true);
        layer.drawRect(layer.bounds(), *context);
        return context->makeImage()->pixelAt(x, 20);
    }
};

}  // namespace

TEST_F(GXTransportLayerTest, TheTrackRunsBetweenTheCapsAndThePlayheadStandsAtItsFraction) {
    auto layer = bar(3, 0.5f);
    // The caps take 80 and the progress caps 10 at either end, which leaves 90 to 910. Half of
    // those 820 is 410, so the playhead's centre is at 500 and its box, 12 wide, starts at 494.
    EXPECT_EQ(layer->leftEndCapBounds(), pf::Rect(0, 0, 80, 40));
    EXPECT_EQ(layer->leftProgressEndCapBounds(), pf::Rect(80, 0, 10, 40));
    EXPECT_EQ(layer->rightProgressEndCapBounds(), pf::Rect(910, 0, 10, 40));
    EXPECT_EQ(layer->rightEndCapFrame(), pf::Rect(920, 0, 80, 40));
    EXPECT_EQ(layer->playheadBounds(), pf::Rect(494, 0, 12, 40));
    EXPECT_FLOAT_EQ(layer->playheadPosition(), 500);
    EXPECT_EQ(layer->playedBounds().origin.x, 90);
    EXPECT_EQ(layer->playedBounds().size.width, 410);
    EXPECT_EQ(layer->rightBufferedBounds(), pf::Rect(500, 0, 410, 40));
    EXPECT_EQ(layer->badgeName(), "Play");

    // What is drawn there: the played blue left of the playhead, the white head, the buffered grey.
    EXPECT_EQ(pixelAt(*layer, 300), 0xFF2060E0u);
    EXPECT_EQ(pixelAt(*layer, 500), 0xFFFFFFFFu);
    EXPECT_EQ(pixelAt(*layer, 700), 0xFFA0A0A0u);

    // Fractions out of range are held to the track.
    struct Case {
        float given;
        double playX;
    } cases[] = {{1.7f, 910}, {-0.2f, 90}, {0.25f, 295}};
    for (const Case& c : cases) {
        layer->setPercentComplete(c.given);
        EXPECT_FLOAT_EQ(layer->playheadPosition(), float(c.playX)) << c.given;
    }
}

TEST_F(GXTransportLayerTest, ChapterMarksStandOnTheSpanAlsoWhenSetBeforeTheFirstLayout) {
    // Marks given before there is a frame have no width to stand on, so their fractions must be
    // kept until one is known. Both orders have to give the same lines.
    for (bool beforeLayout : {true, false}) {
        auto layer = pf::make<GXTransportLayer>(false);
        layer->setShowChapterMarks(true);
        if (!beforeLayout) layer->setFrame({0, 0, 1000, 40});
        layer->setChapterMarkersWithTemporaryMarker(std::vector<float>{0.25f}, 0.5f);
        if (beforeLayout) layer->setFrame({0, 0, 1000, 40});
        layer->layoutSubcontrols();
        EXPECT_EQ(layer->chapterMarkLineXs(), std::vector<double>{294.5}) << beforeLayout;
        EXPECT_EQ(layer->temporaryMarkLineXs(), (std::vector<double>{498.5, 500.5})) << beforeLayout;
    }
    // A provisional mark needs a real one, and the marks need to be shown.
    auto layer = bar();
    layer->setShowChapterMarks(true);
    layer->setChapterMarkersWithTemporaryMarker(std::nullopt, 0.5f);
    EXPECT_TRUE(layer->temporaryMarkLineXs().empty());
    // Real marks are given again here, so that the empty lists below can come from nothing but
    // switching the marks off.
    layer->setChapterMarkersWithTemporaryMarker(std::vector<float>{0.25f}, 0.5f);
    layer->setShowChapterMarks(false);
    EXPECT_TRUE(layer->chapterMarkLineXs().empty());
    EXPECT_TRUE(layer->temporaryMarkLineXs().empty());
}

TEST_F(GXTransportLayerTest, TheBadgeFollowsThePlayerState) {
    struct Case {
        int32_t state;
        const char* badge;
    } cases[] = {{0, "Left_Dark_End_Cap"}, {1, "Pause"}, {2, "Left_Dark_End_Cap"}, {3, "Play"}, {4, "FFx1"},
                 {10, "FFx1"}, {6, "FFx3"}, {12, "FFx3"}, {7, "RWx1"}, {14, "RWx2"}, {9, "RWx3"}, {15, "RWx3"}};
    auto layer = bar(0);
    // One layer walks through the whole table, so leaving state 2 must also stop and hide the
    // spinner again. Some states share a badge: 4 and 10 both give FFx1.
    for (const Case& c : cases) {
        layer->setState(c.state);
        EXPECT_EQ(layer->badgeName(), c.badge) << c.state;
        EXPECT_EQ(layer->spinner()->spins(), c.state == 2) << c.state;
        EXPECT_EQ(layer->spinner()->isHidden(), c.state != 2) << c.state;
    }
    // A chapter group's name in the cap hides the badge whatever the state.
    layer->setState(3);
    layer->setPlayerStateHidden(true);
    EXPECT_EQ(layer->badgeName(), "Left_Dark_End_Cap");
    EXPECT_EQ(pixelAt(*layer, 40), 0xFF202020u);
}

TEST_F(GXTransportLayerTest, TheLeftCapOffersRoomForTextOnlyWhenWideOrWithoutBadge) {
    auto layer = bar(3);
    // A badge in a cap of normal width leaves no space for text, hence the zero rectangle.
    EXPECT_EQ(layer->leftEndCapRenderableArea(), pf::Rect::zero);
    layer->setUseWideLeftEndCap(true);
    EXPECT_EQ(layer->leftEndCapExtensionBounds(), pf::Rect(80, 0, 60, 40));
    EXPECT_EQ(layer->leftProgressEndCapBounds().origin.x, 140);
    // The widened cap ends at 140, and the text area runs from 13 to 108. State 2 below keeps that
    // right edge but moves the left one to 80, which leaves 28.
    EXPECT_EQ(layer->leftEndCapRenderableArea(), pf::Rect(13, 0, 95, 40));
    // Loading leaves room for the spinner.
    layer->setState(2);
    EXPECT_EQ(layer->leftEndCapRenderableArea(), pf::Rect(80, 0, 28, 40));
    // The wide right cap makes room for the speaker icon.
    layer->setUseWideRightEndCap(true);
    // Counted from the right edge: 1000 - 80 - 30 = 890 for the extension, and 10 less for the
    // progress cap.
    EXPECT_EQ(layer->rightEndCapExtensionFrame().size.width, 30);
    EXPECT_EQ(layer->rightEndCapExtensionFrame().origin.x, 890);
    EXPECT_EQ(layer->rightProgressEndCapBounds().origin.x, 880);
}

TEST_F(GXTransportLayerTest, BufferingAndEmptyDurationsAsDrawn) {
    auto layer = bar(3, 0.5f);
    // Fully loaded: no unbuffered end; one percent short: the grey end at the right.
    layer->setDownloadedRange({0, 100});
    EXPECT_FALSE(layer->drawsRightUnbufferedCap());
    layer->setDownloadedRange({0, 99});
    EXPECT_TRUE(layer->drawsRightUnbufferedCap());
    EXPECT_EQ(layer->rightUnbufferedCapBounds().origin.x, 910);

    // A loaded part later in the media: the part before it shows as not loaded.
    layer->setDrawsBetweenLeftEdgeAndBufferEdge(false);
    // The range is a start and a length in percent: 25 for 50 ends at 75, which is 295 to 705 on
    // the track. The played part then begins at 295 instead of 90 and ends at the playhead at 500,
    // so x 400 is blue while 200 and 800 lie outside the loaded part.
    layer->setDownloadedRange({25, 50});
    EXPECT_EQ(layer->playedBounds().origin.x, 295);
    EXPECT_EQ(layer->leftUnbufferedBounds().origin.x, 90);
    EXPECT_EQ(layer->leftUnbufferedBounds().size.width, 205);
    EXPECT_EQ(layer->rightUnbufferedBounds().origin.x, 705);
    EXPECT_EQ(layer->leftProgressCapName(), "Progress_Start_Unbuffered");
    EXPECT_EQ(pixelAt(*layer, 200), 0xFF505050u);
    EXPECT_EQ(pixelAt(*layer, 400), 0xFF2060E0u);
    EXPECT_EQ(pixelAt(*layer, 800), 0xFF505050u);

    // No duration: no played part, no playhead, the unbuffered start and end.
    layer->setDrawsBetweenLeftEdgeAndBufferEdge(true);
    // The full range is restored first, so the unbuffered ends below come from the zero duration
    // and not from a gap in the loading.
    layer->setDownloadedRange({0, 100});
    layer->setZeroDuration(true);
    EXPECT_EQ(layer->leftProgressCapName(), "Progress_Start_Unbuffered");
    EXPECT_TRUE(layer->drawsRightUnbufferedCap());
    EXPECT_NE(pixelAt(*layer, 91), 0xFF2060E0u);
    EXPECT_NE(pixelAt(*layer, 90), 0xFFFFFFFFu);
}

TEST_F(GXTransportLayerTest, TheCurrentInterstitialDotSitsAtThePlayhead) {
    auto layer = bar(3, 0.5f);
    layer->setInterstitialMarkers(std::vector<float>{0.1f, 0.9f});
    // Index 1 picks the mark at 0.9, whose own place would be 90 + 738 = 828.
    layer->setCurrentInterstitialIndex(1);
    auto context = pf::GraphicsContext::bitmapContext(1000, 40, true);
    layer->drawRect(layer->bounds(), *context);
    auto image = context->makeImage();
    // Dots are 8 x 8 from y floor(0.48 x 40) = 19 up: in the picture (y down) rows 13 to 20.
    const int row = 40 - 19 - 4;
    EXPECT_EQ(image->pixelAt(500, row), 0xFFFF4020u) << "the current dot at the playhead";
    EXPECT_EQ(image->pixelAt(172, row), 0xFFE0C020u) << "the other at its own time, 90 + 82";
    EXPECT_NE(image->pixelAt(828, row), 0xFFFF4020u) << "not at the current one's own time";
}
