#include "ui/controls/GXWaitSpinnerControl.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using GXWaitSpinnerScreen = vtest::UIHarnessTest;

pf::Ref<GXViewController> screenWith(pf::Ref<GXControl> control) {
    auto view = GXControl::control();
    view->addSubview(std::move(control));
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    return screen;
}

}  // namespace

TEST_F(GXWaitSpinnerScreen, ASpinningActiveSpinnerTurnsInTwelveSteps) {
    auto spinner = pf::make<GXWaitSpinnerControl>();
    spinner->setFrame({10, 10, 86, 86});
    spinner->setSpins(true);
    EXPECT_EQ(spinner->animationForKey(GXWaitSpinnerControl::kAnimationKey), nullptr);
    ui().pushController(screenWith(spinner));
    ui().advance(0.1);

    auto* group = dynamic_cast<pf::AnimationGroup*>(spinner->animationForKey(GXWaitSpinnerControl::kAnimationKey));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->duration(), 1e100);
    ASSERT_EQ(group->animations().size(), 2u);
    auto* flicker = dynamic_cast<PFBasicAnimation*>(group->animations()[0].get());
    auto* turn = dynamic_cast<pf::KeyframeAnimation*>(group->animations()[1].get());
    ASSERT_TRUE(flicker && turn);
    EXPECT_EQ(flicker->keyPath(), "opacity");
    EXPECT_EQ(flicker->fromValue().doubleValue(), 1.0);
    EXPECT_EQ(flicker->toValue().doubleValue(), 11.0 / 12.0);
    EXPECT_EQ(flicker->duration(), 1.0 / 12.0);
    EXPECT_TRUE(flicker->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    EXPECT_TRUE(std::isinf(flicker->repeatCount()));
    EXPECT_EQ(turn->keyPath(), "transform.rotation.z");
    EXPECT_EQ(turn->calculationMode(), pf::KeyframeAnimation::kCalculationDiscrete);
    EXPECT_EQ(turn->duration(), 1.0);
    EXPECT_TRUE(std::isinf(turn->repeatCount()));
    ASSERT_EQ(turn->values().count(), 12u);
    EXPECT_DOUBLE_EQ(turn->values()[0].doubleValue(), 360 * 0.0174532925);
    EXPECT_DOUBLE_EQ(turn->values()[11].doubleValue(), 30 * 0.0174532925);
    EXPECT_EQ(spinner->layer()->contents(), spinner->spinnerImage());

    spinner->setSpins(false);
    EXPECT_EQ(spinner->animationForKey(GXWaitSpinnerControl::kAnimationKey), nullptr);
    EXPECT_EQ(spinner->layer()->contents(), nullptr);
    spinner->setSpins(true);
    ASSERT_NE(spinner->animationForKey(GXWaitSpinnerControl::kAnimationKey), nullptr);
    spinner->removeFromSuperview();
    EXPECT_EQ(spinner->animationForKey(GXWaitSpinnerControl::kAnimationKey), nullptr);
    EXPECT_EQ(spinner->layer()->contents(), nullptr);
    EXPECT_EQ(spinner->accessibilityLabel(), "loading");
}

TEST_F(GXWaitSpinnerScreen, TheSpokePictureFollowsTheScreenHeight) {
    (void)ui();  // the 720-line screen of this test, not whichever screen an earlier test left
    EXPECT_EQ(pf::make<GXWaitSpinnerControl>()->spinnerImage()->width(), 156);
}

TEST_F(GXWaitSpinnerScreen, TheSpokePictureAt1080Lines) {
    useSize(1920, 1080);
    (void)ui();
    auto spinner = pf::make<GXWaitSpinnerControl>();  // held: the picture is the control's
    auto image = spinner->spinnerImage();
    EXPECT_EQ(image->width(), 237);
    EXPECT_EQ(image->height(), 237);
}

TEST_F(GXWaitSpinnerScreen, ThePromptPutsTheSpinnerUnderItsText) {
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setFrame({0, 0, 400, 300});
    ui().pushController(screenWith(prompt));
    prompt->layoutIfNeeded();
    EXPECT_EQ(prompt->spinner()->frame(), pf::Rect(157, 107, 86, 86));
    EXPECT_EQ(prompt->accessibilityLabel(), "loading");
    EXPECT_NE(prompt->spinner()->animationForKey(GXWaitSpinnerControl::kAnimationKey), nullptr);

    prompt->setPromptText("Loading your library");
    prompt->layoutIfNeeded();
    pf::Rect text = prompt->promptControl()->frame();
    EXPECT_GT(text.size.height, 0);
    EXPECT_EQ(text.origin.y, 154);
    EXPECT_EQ(prompt->spinner()->frame().origin.y, std::floor(text.origin.y - 1.75 * text.size.height));
    EXPECT_EQ(prompt->accessibilityLabel(), "Loading your library");

    prompt->setPromptText("");
    prompt->layoutIfNeeded();
    // The empty prompt's frame, rounded outward, is (200, 154, 0, 1).
    EXPECT_EQ(prompt->promptControl()->frame(), pf::Rect(200, 154, 0, 1));
    EXPECT_EQ(prompt->spinner()->frame().origin.y, std::floor(154 - 1.75));
    EXPECT_EQ(prompt->accessibilityLabel(), "");
}
