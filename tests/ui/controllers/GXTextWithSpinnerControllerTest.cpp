/*
 * Puts a spinner screen on the harness's controller stack and checks its prompt and the moment it
 * stops being hidden. The tests get their screen from push(), which fixes the reveal delay, and
 * the timed ones then move the clock with advance() and read isHidden(). Visibility changes at
 * periodic checks, so a screen appears at the first check past its delay rather than at the delay
 * itself.
 */
#include "ui/controllers/GXTextWithSpinnerController.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"

#include <gtest/gtest.h>

namespace {

class GXTextWithSpinnerControllerTest : public vtest::UIHarnessTest {
protected:
    pf::Ref<GXTextWithSpinnerController> push(double revealAfter, bool networkDependent = false) {
        auto screen = pf::make<GXTextWithSpinnerController>("Ignored", "Loading Movies…", networkDependent, revealAfter);
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }
};

TEST_F(GXTextWithSpinnerControllerTest, TheWaitPromptFillsTheScreenWithTheText) {
    auto screen = push(0, true);
    EXPECT_TRUE(screen->isNetworkDependent());
    EXPECT_FALSE(pf::make<GXTextWithSpinnerController>("", "")->isNetworkDependent());
    ui().settle();
    EXPECT_EQ(screen->prompt()->promptText(), "Loading Movies…");
    EXPECT_EQ(screen->prompt()->frame(), screen->bounds());
    EXPECT_EQ(screen->bounds().size, (pf::Size{1280, 720}));
}

TEST_F(GXTextWithSpinnerControllerTest, AShortWaitShowsNothing) {
    struct Case {
        double revealAfter;
        double storedInterval;
        bool hiddenAtFirst;
    };
    // A delay of 0.1 is stored as 0 and the screen shows at once, while 0.2 is kept and hides it.
    const Case cases[] = {{0, 0, false}, {0.1, 0, false}, {0.2, 0.2, true}, {0.5, 0.5, true}};
    for (const Case& c : cases) {
        auto screen = push(c.revealAfter);
        EXPECT_EQ(screen->revealInterval(), c.storedInterval) << c.revealAfter;
        EXPECT_EQ(screen->isHidden(), c.hiddenAtFirst) << c.revealAfter;
        ui().stack().removeController(screen);
        ui().settle();
    }

    auto screen = push(0.5);
    ui().advance(0.4);
    EXPECT_TRUE(screen->isHidden());
    ui().advance(0.25);  // past the check at 0.6 s, before the next one
    EXPECT_FALSE(screen->isHidden());
}

TEST_F(GXTextWithSpinnerControllerTest, ActivatingAgainStartsTheWaitAgain) {
    auto screen = push(0.5);
    ui().advance(0.3);
    screen->controlWasDeactivated();
    ui().advance(1);  // no check runs while the screen is away
    EXPECT_TRUE(screen->isHidden());
    screen->controlWasActivated();
    // The time before the activation doesn't count: 0.4 s after it is still short of the 0.5 s
    // delay.
    ui().advance(0.4);
    EXPECT_TRUE(screen->isHidden());
    ui().advance(0.25);  // past the third check after the activation
    EXPECT_FALSE(screen->isHidden());
}

}  // namespace
