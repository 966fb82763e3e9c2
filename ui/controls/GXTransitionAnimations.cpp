/*
 * Builds the animation objects that callers attach to their controls: a delegate wrapping an end
 * function, and an opacity keyframe animation that can carry such a delegate. Nothing is started
 * here; the caller adds the result to a control.
 */
#include "ui/controls/GXTransitionAnimations.h"

#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"

namespace gxtransition {

pf::IRef<pf::AnimationDelegate> makeEndCallback(std::function<void(pf::Animation&)> end) {
    // The finished flag is dropped, so the end function runs the same way whether the animation
    // completed or was cut short.
    return pf::IRef<pf::AnimationDelegate>(GXInvocationAnimationDelegate::delegateWithEndInvocation(
        [end = std::move(end)](pf::Animation& animation, bool) { end(animation); }));
}

pf::Ref<pf::Animation> opacityKeyframes(const std::vector<double>& values, double duration,
                                        pf::Ref<pf::TimingFunction> timing, bool discrete,
                                        pf::IRef<pf::AnimationDelegate> delegate) {
    auto animation = pf::KeyframeAnimation::animationWithKeyPath("opacity");
    pf::Value list = pf::Value::array();
    for (double v : values) list.append(v);
    animation->setValues(list);
    if (discrete) {
        // One key time more than values: each value is held for an equal share of the time.
        std::vector<double> times;
        // Four values give the key times 0, 0.25, 0.5, 0.75 and 1, so the last value is also held
        // for a quarter of the duration.
        for (size_t i = 0; i <= values.size(); ++i) times.push_back(double(i) / double(values.size()));
        animation->setKeyTimes(std::move(times));
        animation->setCalculationMode(pf::KeyframeAnimation::kCalculationDiscrete);
    }
    animation->setDuration(duration);
    animation->setTimingFunction(std::move(timing));
    animation->setDelegate(std::move(delegate));
    return animation;
}

}  // namespace gxtransition
