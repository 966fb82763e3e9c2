/*
 * Checks how an animation requested under a key that is already in use is appended to the running
 * one, first on single controls and then across a group. A query returns how far the running
 * animation has got and hands back the animation itself, and both are passed to the call that
 * builds the chain. The group collects animation, key and control, and evaluate either starts
 * everything at once or, if something is running, defers the chaining. Chained results carry the
 * continuation tag and plain starts do not, which is how the tests tell them apart. Group tests
 * therefore look both right after evaluate and after the loop is idle.
 */
#include "ui/widgets/KRXChainedAnimationGroup.h"

#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/ui/widgets/ScreenBoardTest.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/GXControlChainedAnimations.h"
#include "ui/widgets/KRXArrayQueueAdditions.h"
#include "ui/widgets/KRXChainedAnimationGroupTuple.h"

#include <gtest/gtest.h>

using namespace GXControlChainedAnimations;

namespace {

pf::Ref<PFBasicAnimation> slide(double duration) {
    auto animation = PFBasicAnimation::animationWithKeyPath("position.x");
    animation->setFromValue(0.0);
    animation->setToValue(100.0);
    animation->setDuration(duration);
    return animation;
}

// Both ends are true, so the control stays hidden for the whole filler. No duration is set here: a
// test sets one, or the group sets it to the waiting time.
pf::Ref<PFBasicAnimation> hiddenFiller() {
    auto filler = PFBasicAnimation::animationWithKeyPath("hidden");
    filler->setFromValue(true);
    filler->setToValue(true);
    return filler;
}

// Controls on a shown screen, on the harness's manual clock.
class KRXChainedAnimationTest : public vtest::ScreenBoardTest {
protected:
    pf::Ref<GXControl> addControl() {
        auto control = GXControl::control();
        control->setFrame({0, 0, 100, 100});
        board->addSubview(control);
        return control;
    }
    // The preempted duration of 0 means the slide starts without delay.
    void start(GXControl& control, double duration) {
        _addChainedAnimationPreemptedDurationForKey(control, slide(duration), 0, "k");
    }
};

}  // namespace

TEST_F(KRXChainedAnimationTest, ASlideChainedOntoARunningSlideContinuesItThenRunsLinearly) {
    auto control = addControl();
    start(*control, 1.0);
    ui().advance(0.3);
    pf::Ref<pf::Animation> running;
    // The offset runs 0.002 s ahead of the clock, so 0.3 s of running reads as 0.302. It must be
    // taken right before chaining, because the length of the remaining part is computed from it.
    double t = _timeOffsetForExistingAnimationForKeyPreemptedAnimation(*control, "k", &running);
    ASSERT_TRUE(running);
    EXPECT_NEAR(t, 0.302, 1e-9);

    _addChainedAnimationPreemptedAnimationTimeOffsetForKey(*control, slide(0.5), *running, t, "k");
    auto* group = dynamic_cast<pf::AnimationGroup*>(control->animationForKey("k"));
    ASSERT_TRUE(group);
    // The remaining part lasts 1.0 - 0.302 = 0.698 s, and the new slide adds 0.5 s.
    EXPECT_NEAR(group->duration(), 1.198, 1e-9);
    EXPECT_TRUE(group->userValueForKey(kKRXContinuationAnimationKey).boolValue());
    // The group stays on the control and holds its last value after its end, so the control does
    // not jump back before the animation is removed.
    EXPECT_FALSE(group->isRemovedOnCompletion());
    EXPECT_EQ(group->fillMode(), pf::FillMode::Forwards);
    ASSERT_EQ(group->animations().size(), 2u);
    const auto& rest = group->animations()[0];
    const auto& next = group->animations()[1];
    EXPECT_EQ(rest->beginTime(), 0);
    EXPECT_NEAR(rest->timeOffset(), 0.302, 1e-9);
    // The remaining part stops having an effect at its end, where the next slide takes over at
    // 0.698 s.
    EXPECT_EQ(rest->fillMode(), pf::FillMode::Removed);
    EXPECT_NEAR(next->beginTime(), 0.698, 1e-9);
    EXPECT_EQ(next->duration(), 0.5);
    ASSERT_TRUE(next->timingFunction());
    // A quarter is a telling point for linearity: a symmetric ease-in-out curve also passes
    // through 0, 0.5 and 1, but not through 0.25 at 0.25.
    EXPECT_DOUBLE_EQ(next->timingFunction()->solve(0.25), 0.25);

    // The chained slide is what now counts as running, from the group's own clock.
    ui().advance(0.898);
    t = _timeOffsetForExistingAnimationForKeyPreemptedAnimation(*control, "k", &running);
    ASSERT_TRUE(running);
    // 0.898 s into the group, the second slide has run for 0.898 - 0.698 = 0.2 s, and the 0.002 s
    // lead makes it 0.202.
    EXPECT_NEAR(t, 0.202, 1e-6);
    EXPECT_EQ(running->duration(), 0.5);
}

TEST_F(KRXChainedAnimationTest, EndedAbsentAndFillerAnimationsDoNotCountAsRunning) {
    auto control = addControl();
    pf::Ref<pf::Animation> running;
    EXPECT_EQ(_timeOffsetForExistingAnimationForKeyPreemptedAnimation(*control, "k", &running), 0);
    EXPECT_FALSE(running);

    start(*control, 1.0);
    // With the lead the offset is 0.999, still short of the end, so the slide counts as running.
    ui().advance(0.997);
    EXPECT_GT(_timeOffsetForExistingAnimationForKeyPreemptedAnimation(*control, "k", &running), 0.99);
    EXPECT_TRUE(running);
    ui().advance(0.0015);  // within 0.002 s of its end
    // At 0.9985 s only 0.0015 s remain. The query returns 0 and also clears the reference that the
    // previous call had filled.
    EXPECT_EQ(_timeOffsetForExistingAnimationForKeyPreemptedAnimation(*control, "k", &running), 0);
    EXPECT_FALSE(running);

    auto filler = hiddenFiller();
    filler->setDuration(5);
    // The filler lasts 5 s and is certainly still going, so only this tag can make the query
    // ignore it.
    filler->setUserValueForKey(true, kKRXDummyPreemptedAnimationTag);
    control->addAnimationForKey(filler, "k");
    EXPECT_EQ(_timeOffsetForExistingAnimationForKeyPreemptedAnimation(*control, "k", &running), 0);
    EXPECT_FALSE(running);
}

TEST_F(KRXChainedAnimationTest, DelayedStartBeginsLaterAndHoldsItsEnd) {
    auto control = addControl();
    // The manual clock does not move between this reading and the call, which allows the begin
    // time to be compared so closely.
    double now = pf::graphicsNow();
    _addChainedAnimationPreemptedDurationForKey(*control, slide(0.5), 0.25, "k");
    pf::Animation* added = control->animationForKey("k");
    ASSERT_TRUE(added);
    EXPECT_NEAR(added->beginTime(), now + 0.25, 1e-9);
    EXPECT_FALSE(added->isRemovedOnCompletion());
    EXPECT_EQ(added->fillMode(), pf::FillMode::Forwards);
    ui().advance(2);
    EXPECT_TRUE(control->animationForKey("k"));  // kept after its end until the group lets go
}

TEST_F(KRXChainedAnimationTest, AnIdleGroupStartsEverythingAtOnceAndOnlyOnce) {
    auto a = addControl();
    auto b = addControl();
    auto group = pf::make<KRXChainedAnimationGroup>();
    // Of these five calls only the first and the last leave a tuple. A null animation or a null
    // control is dropped without an error.
    group->addChainedAnimationForKeyInView(slide(0.5).get(), "k", a.get());
    group->addChainedAnimationForKeyInView(nullptr, "k", a.get());
    group->addChainedAnimationForKeyInView(slide(0.5).get(), "", a.get());
    group->addChainedAnimationForKeyInView(slide(0.5).get(), "k", nullptr);
    group->addChainedAnimationForKeyInView(slide(0.5).get(), "k", b.get());
    ASSERT_EQ(group->tuples().size(), 2u);

    group->evaluate();
    EXPECT_TRUE(group->evaluated());
    ASSERT_TRUE(a->animationForKey("k"));
    ASSERT_TRUE(b->animationForKey("k"));
    EXPECT_FALSE(a->animationForKey("k")->userValueForKey(kKRXContinuationAnimationKey).boolValue());

    ui().advance(0.2);
    // Both slides are 0.2 s into their 0.5 s, so a second evaluation would find something to chain
    // onto if it were not ignored.
    group->evaluate();  // already evaluated: nothing is chained onto the running ones
    ui().runUntilIdle();
    EXPECT_FALSE(a->animationForKey("k")->userValueForKey(kKRXContinuationAnimationKey).boolValue());

    // Ended slides are still on their controls at this point, so cleanUp is what takes them off.
    // It also clears the evaluated flag along with the tuples.
    group->cleanUp();
    EXPECT_FALSE(group->evaluated());
    EXPECT_TRUE(group->tuples().empty());
    EXPECT_FALSE(a->animationForKey("k"));
    EXPECT_FALSE(b->animationForKey("k"));
}

TEST_F(KRXChainedAnimationTest, ABusyGroupChainsAndFreeControlsWaitTheAverageRemainingTime) {
    auto busy1 = addControl();
    auto busy2 = addControl();
    auto idle = addControl();
    start(*busy1, 1.0);
    ui().advance(0.4);
    start(*busy2, 1.0);
    ui().advance(0.2);  // busy1 0.6 s in, busy2 0.2 s in: 0.398 and 0.798 s left

    auto group = pf::make<KRXChainedAnimationGroup>();
    // The group gives this filler its duration, which is checked at the end of the test.
    group->setDefaultFillerAnimation(hiddenFiller());
    for (auto* control : {busy1.get(), busy2.get(), idle.get()})
        group->addChainedAnimationForKeyInView(slide(0.5).get(), "k", control);
    group->evaluate();

    // At once the free control holds its place under a filler that does not count as running.
    pf::Animation* filler = idle->animationForKey("k");
    ASSERT_TRUE(filler);
    EXPECT_TRUE(filler->userValueForKey(kKRXDummyPreemptedAnimationTag).boolValue());
    // The busy control still has its untagged slide, because evaluate leaves the chaining to a
    // later turn of the loop.
    EXPECT_FALSE(busy1->animationForKey("k")->userValueForKey(kKRXContinuationAnimationKey).boolValue());

    ui().runUntilIdle();
    for (auto* control : {busy1.get(), busy2.get()})
        EXPECT_TRUE(control->animationForKey("k")->userValueForKey(kKRXContinuationAnimationKey).boolValue());
    // The free control is given the same structure as the busy ones, with the filler in the place
    // of the remaining part.
    auto* waiting = dynamic_cast<pf::AnimationGroup*>(idle->animationForKey("k"));
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->userValueForKey(kKRXContinuationAnimationKey).boolValue());
    ASSERT_EQ(waiting->animations().size(), 2u);
    // The wait is the average of what the busy controls have left: (0.398 + 0.798) / 2 = 0.598 s.
    // The free control's slide starts when that has passed.
    EXPECT_NEAR(waiting->animations()[0]->duration(), 0.598, 1e-9);
    EXPECT_NEAR(waiting->animations()[1]->beginTime(), 0.598, 1e-9);
    EXPECT_NEAR(group->defaultFillerAnimation()->duration(), 0.598, 1e-9);
}

TEST_F(KRXChainedAnimationTest, FreeControlsStartAtOnceWhenNothingRunsAnyMoreAtTheCheck) {
    auto busy = addControl();
    auto idle = addControl();
    start(*busy, 1.0);
    ui().advance(0.5);
    auto group = pf::make<KRXChainedAnimationGroup>();
    group->setDefaultFillerAnimation(hiddenFiller());
    group->addChainedAnimationForKeyInView(slide(0.5).get(), "k", idle.get());
    group->addChainedAnimationForKeyInView(slide(0.5).get(), "k", busy.get());
    group->evaluate();
    // evaluate saw a running slide and deferred its work. Removing that slide before the deferred
    // check leaves no remaining time to average, so both controls get a plain start.
    busy->removeAnimationForKey("k");
    ui().runUntilIdle();
    for (auto* control : {busy.get(), idle.get()}) {
        pf::Animation* animation = control->animationForKey("k");
        ASSERT_TRUE(animation);
        EXPECT_FALSE(animation->userValueForKey(kKRXContinuationAnimationKey).boolValue());
        // The duration identifies the new slide, as the removed one lasted 1.0 s.
        EXPECT_EQ(animation->duration(), 0.5);
    }
}

// An empty list yields a null reference instead of failing. Otherwise the first element is removed
// and returned, so the list itself gets shorter.
TEST(KRXArrayQueueAdditions, PopTakesTheFirstElementOrNothing) {
    std::vector<pf::Ref<pf::Object>> empty;
    EXPECT_EQ(pop(empty), nullptr);
    std::vector<std::string> list = {"a", "b"};
    EXPECT_EQ(pop(list), "a");
    EXPECT_EQ(list, std::vector<std::string>{"b"});
}
