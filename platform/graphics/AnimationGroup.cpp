/*
 * Maps the parent's time to the group's eased local time and hands that to each child as its
 * parent time, in order, onto one shared target.
 */
#include "platform/graphics/AnimationGroup.h"

namespace pf {

Ref<AnimationGroup> AnimationGroup::animation() { return make<AnimationGroup>(); }

// Children are copied too, so changing a child of the copy leaves the source group's child alone.
AnimationGroup::AnimationGroup(const AnimationGroup& other) : Animation(other) {
    for (auto& a : other._animations) _animations.push_back(a->copy());
}

AnimationGroup::~AnimationGroup() = default;

Ref<Animation> AnimationGroup::copy() const { return make<AnimationGroup>(*this); }

void AnimationGroup::applyToState(double t, const LayerState& model, LayerState& target,
                                  double parentDuration) const {
    auto local = localTimeAt(t, parentDuration);
    if (!local) return;
    double d = effectiveDuration(parentDuration);
    for (auto& child : _animations) child->applyToState(*local, model, target, d);
}

}  // namespace pf
