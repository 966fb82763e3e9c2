/*
 * Checks a message button's minimum width, its accessibility traits and the animations on its left
 * end cap, with the harness started by ui() before a button is made.
 */
#include "ui/controls/GXMessageButton.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"

#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class GXMessageButtonTest : public vtest::UIHarnessTest {};

TEST_F(GXMessageButtonTest, IsNeverNarrowerThanItsDesignWidth) {
    useSize(1920, 1080);
    ui();
    // The design width of 397 is normalised against the 1080 reference and turned back into
    // pixels, so at 1920 x 1080 it must come out as 397 again; the floor drops a fraction left by
    // the round trip.
    const double least = std::floor(KRXNormToWidth(KRXNormFromWidth(397, kKRXReferenceResolution1080)));
    EXPECT_EQ(least, 397);
    for (const char* title : {"", "OK", "A much longer title than any button would want to show"}) {
        auto button = GXMessageButton::control();
        // For the empty case the title is left unset rather than set to an empty string.
        if (*title) button->setTitle(title);
        EXPECT_GE(button->sizeThatFits({2000, 200}).width, least) << "'" << title << "'";
    }
}

TEST_F(GXMessageButtonTest, CrossFadesItsCapsAndReadsAsAButton) {
    ui();
    auto button = GXMessageButton::control();
    button->setTitle("OK");
    EXPECT_TRUE(button->isAccessibilityElement());
    EXPECT_EQ(button->accessibilityTraitsList(), std::vector<std::string>{"Button"});
    EXPECT_FLOAT_EQ(button->animationDuration(), 0.25f);
    pf::Value actions = button->leftEndLayer()->actions();
    auto fade = actions["contents"].objectValueAs<PFBasicAnimation>();
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->keyPath(), "contents");
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
    EXPECT_EQ(fade->fillMode(), pf::FillMode::Backwards);
    EXPECT_TRUE(actions["bounds"].objectValueAs<PFBasicAnimation>());
}

}  // namespace
