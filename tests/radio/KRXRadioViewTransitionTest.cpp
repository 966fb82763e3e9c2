/*
 * Exercises the fade that swaps one view for another inside their parent. The fixture shows a
 * board with three children and gives the middle one a known frame, so a test can check both the
 * slot and the frame that the new view takes over. The tests then move the harness's time on and
 * count how often the completion ran.
 */
#include "radio/screens/KRXRadioViewTransition.h"

#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"

#include <gtest/gtest.h>

namespace {

class KRXRadioViewTransitionTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        board = pf::make<GXControl>();
        board->setFrame({0, 0, 1920, 1080});
        auto screen = pf::make<GXViewController>();
        screen->setView(board);
        ui().pushController(screen);
        for (auto* child : {&left, &from, &right}) {
            *child = pf::make<GXControl>();
            board->addSubview(*child);
        }
        from->setFrame({10, 20, 300, 400});
        ui().settle();
    }
    void TearDown() override {
        board->setControls({});
        ui().runUntilIdle();
        vtest::UIHarnessTest::TearDown();
    }

    pf::Ref<GXControl> board, left, from, right;
};

TEST_F(KRXRadioViewTransitionTest, TheNewViewTakesTheOldOnesPlaceAndTheCompletionRunsOnceAtTheEnd) {
    auto to = pf::make<GXControl>();
    int completions = 0;
    double start = ui().now();
    KRXRadioTransitionFromViewToView(*from, to, 0.5, [&] { ++completions; });
    EXPECT_FALSE(from->parent());
    ASSERT_EQ(board->subviews().size(), 3u);
    // Index 1 is the old view's slot between its siblings; a view simply added at the end would be
    // at index 2.
    EXPECT_EQ(board->subviews()[1], to);
    EXPECT_EQ(to->frame(), pf::Rect(10, 20, 300, 400));
    auto* fade = dynamic_cast<pf::TransitionAnimation*>(board->layer()->animationForKey("transition"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->type(), "fade");
    // Counts from the start and takes off the time already spent: 0.45 falls just before the end
    // of the 0.5 second fade, 0.6 just after it.
    ui().advance(start + 0.45 - ui().now());
    EXPECT_EQ(completions, 0);
    ui().advance(start + 0.6 - ui().now());
    EXPECT_EQ(completions, 1);
    ui().advance(2);
    EXPECT_EQ(completions, 1);
}

TEST_F(KRXRadioViewTransitionTest, AFadeTakenOffEarlyStillCompletesOnceAndALoneViewCompletesAtOnce) {
    auto to = pf::make<GXControl>();
    int completions = 0;
    KRXRadioTransitionFromViewToView(*from, to, 0.5, [&] { ++completions; });
    // Ends the fade long before its 0.5 seconds; the completion must be neither lost nor run a
    // second time.
    board->layer()->removeAllAnimations();
    ui().advance(1);
    EXPECT_EQ(completions, 1);

    auto alone = pf::make<GXControl>();
    KRXRadioTransitionFromViewToView(*alone, pf::make<GXControl>(), 0.5, [&] { ++completions; });
    // A view without a parent has nothing to fade in, so the count rises from 1 to 2 with no time
    // passing.
    EXPECT_EQ(completions, 2);
}

}  // namespace
