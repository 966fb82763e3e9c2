#pragma once

// Animation helpers the dialog controls share (transitions, context menu, status alerts).

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/graphics/AnimationDelegate.h"

#include <functional>
#include <vector>

namespace pf {
class Animation;
class TimingFunction;
}  // namespace pf

namespace gxtransition {

// An end callback that reaches the owner only while it lives; the owner is not kept alive.
template <typename T>
pf::IRef<pf::AnimationDelegate> endCallback(T* owner, void (T::*end)(pf::Animation*));

pf::IRef<pf::AnimationDelegate> makeEndCallback(std::function<void(pf::Animation&)> end);

// An "opacity" keyframe animation of the values, with evenly spaced key times.
pf::Ref<pf::Animation> opacityKeyframes(const std::vector<double>& values, double duration,
                                        pf::Ref<pf::TimingFunction> timing, bool discrete,
                                        pf::IRef<pf::AnimationDelegate> delegate);

template <typename T>
pf::IRef<pf::AnimationDelegate> endCallback(T* owner, void (T::*end)(pf::Animation*)) {
    pf::Weak<T> weak(owner);
    return makeEndCallback([weak, end](pf::Animation& animation) {
        if (auto strong = weak.strongRef()) (strong.get()->*end)(&animation);
    });
}

}  // namespace gxtransition
