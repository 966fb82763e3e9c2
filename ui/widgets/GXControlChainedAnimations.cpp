/*
 * Chains one animation onto another that already runs on a control under the same key. A caller
 * first asks for the running animation and its local time, then passes both to the function that
 * builds a group of remainder and successor, or adds the animation on its own after a delay. The
 * two marks on animations carry the state between calls: a later lookup recognises a group built
 * here and looks inside it.
 */
#include "ui/widgets/GXControlChainedAnimations.h"

#include "platform/graphics/Animation.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/core/controls/GXControl.h"

namespace GXControlChainedAnimations {

namespace {

// A mark that was never set is expected to read as false.
bool isMarked(const pf::Animation& animation, const char* mark) {
    return animation.userValueForKey(mark).boolValue();
}

// With begin time 8, speed 2 and offset 1, a parent time of 10 gives (10 - 8) * 2 + 1 = 5.
double localTime(const pf::Animation& animation, double parentTime) {
    return (parentTime - animation.beginTime()) * animation.speed() + animation.timeOffset();
}

}  // namespace

double _timeOffsetForExistingAnimationForKeyPreemptedAnimation(const GXControl& control,
                                                               std::string_view key,
                                                               pf::Ref<pf::Animation>* preempted) {
    // Cleared first, so that the early return below leaves null and not a stale animation.
    if (preempted) *preempted = nullptr;
    pf::Ref<pf::Animation> running(control.animationForKey(key));
    double t = 0;
    if (running) {
        t = localTime(*running, pf::graphicsNow());
        auto* group = dynamic_cast<pf::AnimationGroup*>(running.get());
        if (group && isMarked(*running, kKRXContinuationAnimationKey) &&
            group->animations().size() >= 2) {
            // Index 1 is the successor, as the group is built with the remainder first. Its time
            // is derived from the group's local time and not from the clock: at group time 0.4, a
            // successor beginning at 0.3 is at 0.1.
            running = group->animations()[1];
            t = localTime(*running, t);
        } else if (isMarked(*running, kKRXDummyPreemptedAnimationTag)) {
            running = nullptr;
        }
    }
    // The tolerance is also part of the returned offset.
    t += kEndTolerance;
    if (!running || t >= running->effectiveDuration()) return 0;
    if (preempted) *preempted = std::move(running);
    return t;
}

void _addChainedAnimationPreemptedAnimationTimeOffsetForKey(GXControl& control,
                                                            pf::Ref<pf::Animation> animation,
                                                            const pf::Animation& preempted,
                                                            double timeOffset,
                                                            const std::string& key) {
    if (!animation) return;
    // The timing is changed on a copy, which leaves the caller's animation as it was.
    pf::Ref<pf::Animation> rest = preempted.copy();
    rest->setBeginTime(0);
    rest->setTimeOffset(timeOffset);
    rest->setFillMode(pf::FillMode::Removed);

    animation->setTimingFunction(pf::TimingFunction::linear());
    // The successor begins when the remainder ends: a preempted animation of 0.5 s at offset 0.2
    // leaves 0.3, and a successor of 0.4 s makes the group 0.7 s long.
    animation->setBeginTime(rest->effectiveDuration() - timeOffset);
    animation->setFillMode(pf::FillMode::Forwards);

    auto group = pf::AnimationGroup::animation();
    group->setDuration(animation->beginTime() + animation->effectiveDuration());
    // The group is what the control runs, so it carries the successor's delegate.
    group->setDelegate(animation->delegate());
    group->setAnimations({rest, animation});
    group->setRemovedOnCompletion(false);
    group->setFillMode(pf::FillMode::Forwards);
    group->setUserValueForKey(true, kKRXContinuationAnimationKey);
    control.addAnimationForKey(group, key);
}

void _addChainedAnimationPreemptedDurationForKey(GXControl& control,
                                                 pf::Ref<pf::Animation> animation, double delay,
                                                 const std::string& key) {
    if (!animation) return;
    // Begin times of animations added directly to a control are on the graphics clock, hence the
    // current time plus the delay.
    if (delay > 0) animation->setBeginTime(pf::graphicsNow() + delay);
    animation->setRemovedOnCompletion(false);
    animation->setFillMode(pf::FillMode::Forwards);
    control.addAnimationForKey(animation, key);
}

}  // namespace GXControlChainedAnimations
