#include "ui/controls/GXPercentageIndicatorLayer.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "tests/ui/controls/PosterTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/core/foundation/BundleGXAdditions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GXPercentageIndicatorScreen : public vtest::PosterScreen {
protected:
    static std::string piece(const char* name) { return pathForImageOfType(*primaryResourceBundle(), name, "png"); }
    // The grey pieces, on and off: caps 8 x 16 and centres 8 x 16 at 720 lines.
    pf::Ref<GXPercentageIndicatorLayer> indicator() {
        return pf::make<GXPercentageIndicatorLayer>(
            piece("GrayProgress_LeftCap_ON"), piece("GrayProgress_LeftCap_OFF"), piece("GrayProgress_Center_ON"),
            piece("GrayProgress_Center_OFF"), piece("GrayProgress_RightCap_ON"), piece("GrayProgress_RightCap_OFF"));
    }
};

// Pieces lit: those showing the same picture as the filled part, the centre-on one.
std::vector<size_t> litPieces(const GXPercentageIndicatorLayer& widget) {
    std::vector<size_t> lit;
    for (size_t i = 0; i < widget.centerLayers().size(); ++i)
        if (widget.centerLayers()[i]->image() == widget.centerOnLayer()->image()) lit.push_back(i + 1);
    return lit;
}

}  // namespace

TEST_F(GXPercentageIndicatorScreen, PercentagesClampAndTheCapsSwitchAtTheEnds) {
    auto widget = indicator();
    ASSERT_NE(widget->centerOnLayer()->image(), nullptr);
    widget->setFrame({100, 100, 216, 16});
    show(widget);
    KRXImage* leftOff = widget->leftEndLayer()->image();
    KRXImage* rightOff = widget->rightEndLayer()->image();
    struct Case {
        float set;
        float stored;
        bool leftOn;
        bool rightOn;
    } cases[] = {{-5, 0, false, false}, {0.5f, 0.5f, true, false}, {99.5f, 99.5f, true, false},
                 {150, 100, true, true}, {40, 40, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        widget->setPercentage(c.set);
        EXPECT_EQ(widget->percentage(), c.stored);
        EXPECT_EQ(widget->leftEndLayer()->image() != leftOff, c.leftOn);
        EXPECT_EQ(widget->rightEndLayer()->image() != rightOff, c.rightOn);
    }
    // The same value again asks for nothing.
    widget->layoutIfNeeded();
    widget->setPercentage(40);
    EXPECT_FALSE(widget->layer()->needsLayout());
    EXPECT_EQ(widget->accessibilityLabel(), "40%");
    widget->setPercentage(42);
    EXPECT_EQ(widget->accessibilityLabel(), "42%");

    // One centre piece fills from 1 % up: nothing at 1, 3 points of 200 at 1.5.
    widget->setPercentage(1);
    widget->layoutIfNeeded();
    EXPECT_EQ(widget->centerOnLayer()->frame().size.width, 0);
    widget->setPercentage(1.5f);
    widget->layoutIfNeeded();
    EXPECT_EQ(widget->centerOnLayer()->frame(), (pf::Rect{8, 0, 3, 16}));
    EXPECT_EQ(widget->centerLayer()->frame(), (pf::Rect{11, 0, 197, 16}));
}

TEST_F(GXPercentageIndicatorScreen, SegmentsLightOneByOne) {
    auto widget = indicator();
    widget->setNumSegments(16);
    ASSERT_EQ(widget->centerLayers().size(), 14u);
    widget->setFrame({100, 100, 400, 16});
    show(widget);
    widget->setPercentage(40);
    EXPECT_EQ(litPieces(*widget), (std::vector<size_t>{1, 2, 3, 4, 5, 6}));
    // 40 % to 60 %: pieces 7 to 9 come on, segments 8 to 10 counting the left cap.
    widget->setPercentage(60);
    EXPECT_EQ(litPieces(*widget), (std::vector<size_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    widget->setPercentage(6.25f);
    EXPECT_TRUE(litPieces(*widget).empty());
}

TEST_F(GXPercentageIndicatorScreen, TheProgressBarsEndCapRidesTheFilledPart) {
    auto bar = pf::make<GXProgressBarWidget>();
    ASSERT_NE(bar->centerEndCapLayer()->image(), nullptr);
    bar->setFrame({100, 100, 216, 16});  // a centre of 200 between caps of 8
    show(bar);
    struct Case {
        float percentage;
        double filled;
        double cap;
    } cases[] = {{4, 8, 0}, {5, 5, 17}, {50, 95, 17}, {99, 193, 17}, {99.5f, 199, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percentage);
        bar->setPercentage(c.percentage);
        bar->layoutIfNeeded();
        EXPECT_EQ(bar->centerOnLayer()->frame().size.width, c.filled);
        EXPECT_EQ(bar->centerEndCapLayer()->frame(), (pf::Rect{8 + c.filled, 0, c.cap, 16}));
    }
}

TEST_F(GXPercentageIndicatorScreen, ABarWhoseCountChangesKeepsItsPiecesAndTwoOrThreeSegmentsSpaceOneCentre) {
    auto bar = pf::make<GXProgressBarWidget>();
    bar->setFrame({100, 100, 216, 16});  // caps and centre 8 wide: 192 points of gaps
    show(bar);
    for (int segments : {2, 3}) {
        SCOPED_TRACE(segments);
        bar->setNumSegments(segments);
        bar->layoutIfNeeded();
        ASSERT_EQ(bar->centerLayers().size(), 1u);
        // One centre piece of its own width, centred between the caps with a gap of 96 on each side.
        EXPECT_EQ(bar->leftEndLayer()->frame(), (pf::Rect{0, 0, 8, 16}));
        EXPECT_EQ(bar->centerLayer()->frame(), (pf::Rect{104, 0, 8, 16}));
        EXPECT_EQ(bar->rightEndLayer()->frame(), (pf::Rect{208, 0, 8, 16}));
        EXPECT_EQ(bar->centerOnLayer()->superview(), bar.get());
        EXPECT_EQ(bar->centerEndCapLayer()->superview(), bar.get());
    }
    // Back to one segment: the filled part and its end cap are still there and still ride along.
    bar->setNumSegments(1);
    bar->setPercentage(50);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->centerOnLayer()->superview(), bar.get());
    EXPECT_EQ(bar->centerEndCapLayer()->superview(), bar.get());
    EXPECT_EQ(bar->centerOnLayer()->frame().size.width, 95);
    EXPECT_EQ(bar->centerEndCapLayer()->frame(), (pf::Rect{103, 0, 17, 16}));
    EXPECT_EQ(bar->centerLayer()->frame(), (pf::Rect{108, 0, 100, 16}));
}
