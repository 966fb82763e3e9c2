/*
 * Follows a progress view from the value it is given to what it shows: clamping, gliding between
 * values, the spinner for a view that got no value, and the filled pie as real pixels. Views are
 * placed on one full-screen board by show(), and animations are examined at chosen moments by
 * advancing the clock in small steps.
 */
#include "ui/widgets/KRXRoundProgressView.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

namespace {

// Round views over the project's placeholder pictures, on the harness's manual clock.
class KRXRoundProgressTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
        // Emptied after the bundle path is switched, so that nothing the theme looked up under the
        // earlier path carries over.
        GXThemeInfo::sharedTheme()->purgeCache();
        board = GXControl::control();
        board->setFrame({0, 0, 1280, 720});
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        ui().runUntilIdle();
    }
    void TearDown() override {
        // The path is set by a static call and would otherwise still point at these resources when
        // later tests run.
        pf::Bundle::setMainBundlePath("");
        vtest::UIHarnessTest::TearDown();
    }
    // In these tests style 0 is the plain one and style 1 the shadowed one. Views shown together
    // share the same frame and overlap, which does not matter where only their state is read.
    pf::Ref<KRXRoundProgressView> show(uint32_t style) {
        auto view = pf::make<KRXRoundProgressView>(style);
        view->setFrame({100, 100, 200, 200});
        board->addSubview(view);
        return view;
    }
    pf::Ref<GXControl> board;
};

}  // namespace

TEST_F(KRXRoundProgressTest, ProgressIsHeldToItsRange) {
    auto view = show(0);
    view->setProgress(1.7f);
    EXPECT_EQ(view->progress(), 1.0f);
    view->setProgress(-0.3f);
    EXPECT_EQ(view->progress(), 0.0f);
    // The preferred size is 30 by 30, whatever frame the view has been given.
    EXPECT_EQ(view->sizeThatFits({}), pf::Size(30, 30));
}

TEST_F(KRXRoundProgressTest, PlainStyleShowsTheFirstValueAtOnceAndGlidesLaterOnes) {
    auto view = show(0);
    view->setProgress(0.4f);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->displayedProgress(), 0.4f);
    view->setProgress(0.6f);
    EXPECT_TRUE(view->isAnimating());
    // A glide lasts about 0.2 seconds at an even pace: from 0.4 to 0.6, half the time gives 0.5.
    ui().advance(0.1);
    EXPECT_NEAR(view->displayedProgress(), 0.5f, 0.02);
    ui().advance(0.1);
    // A small step beyond the nominal end, so the finish does not hinge on rounding in the sum of
    // the two steps.
    ui().advance(0.02);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->displayedProgress(), 0.6f);
    // Going back to zero is a reset and is shown at once, unlike other later values.
    view->setProgress(0);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->displayedProgress(), 0.0f);
}

TEST_F(KRXRoundProgressTest, ShadowedStyleGlidesItsFirstValueFromZero) {
    auto view = show(1);
    view->setProgress(0.4f);
    EXPECT_TRUE(view->isAnimating());
    EXPECT_FLOAT_EQ(view->displayedProgress(), 0.0f);
    ui().advance(0.1);
    EXPECT_NEAR(view->displayedProgress(), 0.2f, 0.02);
}

TEST_F(KRXRoundProgressTest, SpinsOnlyWhenNoValueCameAndItStayedOnScreen) {
    auto waiting = show(0);
    auto given = show(0);
    given->setProgress(0.3f);
    auto leaving = show(0);
    leaving->controlWasDeactivated();
    // The spinner is due between 0.4 and 0.55 seconds after the view appears: none exists yet
    // here, and the next step of 0.15 brings it. The views that got a value or were deactivated
    // stay without one.
    ui().advance(0.4);
    EXPECT_EQ(waiting->spinnerLayer(), nullptr);
    ui().advance(0.15);
    ASSERT_NE(waiting->spinnerLayer(), nullptr);
    EXPECT_EQ(waiting->spinnerFillLayer()->superview(), waiting.get());
    EXPECT_NE(waiting->spinnerFillLayer()->animationForKey("SpinnerGroupAnimation"), nullptr);
    EXPECT_EQ(given->spinnerLayer(), nullptr);
    EXPECT_EQ(leaving->spinnerLayer(), nullptr);
    // The first value stops the spinner for good.
    waiting->setProgress(0.5f);
    EXPECT_EQ(waiting->spinnerLayer(), nullptr);
}

TEST_F(KRXRoundProgressTest, ThePieRunsClockwiseFromTwelve) {
    auto view = show(1);
    view->setFrame({100, 100, 200, 200});
    // Takes a position as fractions of the view, lets the drawing settle, and reads that pixel
    // from a fresh screenshot. In a frame 200 pixels wide, x 0.7 is 140 pixels from its left edge.
    auto colourAt = [&](double x, double y) {
        ui().settle(0.5);
        auto shot = ui().screenshot();
        pf::Rect f = ui().pixelFrame(*view);
        // Screen rows run downwards: y here is measured from the view's top edge.
        return shot->pixelAt(int(f.origin.x + x * f.size.width), int(f.origin.y + y * f.size.height));
    };
    // One point inside each quarter, clear of the centre lines and the rim, so that a sample
    // belongs to a single quarter.
    const double upperRight[2] = {0.7, 0.3}, upperLeft[2] = {0.3, 0.3}, lowerLeft[2] = {0.3, 0.7},
                 lowerRight[2] = {0.7, 0.7};
    view->setProgress(0);
    uint32_t background = colourAt(upperRight[0], upperRight[1]);
    EXPECT_EQ(colourAt(upperLeft[0], upperLeft[1]), background);

    // A quarter of the pie fills the upper right alone. Had it started elsewhere or run the other
    // way, the upper left or lower right sample would have changed too.
    view->setProgress(0.25f);
    ui().advance(0.3);
    uint32_t fill = colourAt(upperRight[0], upperRight[1]);
    EXPECT_NE(fill, background);
    EXPECT_EQ(colourAt(upperLeft[0], upperLeft[1]), background);
    EXPECT_EQ(colourAt(lowerRight[0], lowerRight[1]), background);

    view->setProgress(1);
    ui().advance(0.3);
    for (const double* p : {upperRight, upperLeft, lowerLeft, lowerRight})
        EXPECT_EQ(colourAt(p[0], p[1]), fill) << p[0] << "," << p[1];
}
