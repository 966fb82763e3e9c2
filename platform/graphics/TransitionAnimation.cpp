/*
 * Turns a time into a transition's progress by dividing the base class's local time by the
 * effective duration.
 */
#include "platform/graphics/TransitionAnimation.h"

namespace pf {

Ref<TransitionAnimation> TransitionAnimation::animation() { return make<TransitionAnimation>(); }

Ref<Animation> TransitionAnimation::copy() const { return make<TransitionAnimation>(*this); }

std::optional<double> TransitionAnimation::progressAt(double t) const {
    auto local = localTimeAt(t);
    if (!local) return std::nullopt;
    double d = effectiveDuration();
    // A zero duration counts as complete, which avoids dividing by zero.
    return d > 0 ? *local / d : 1;
}

}  // namespace pf
