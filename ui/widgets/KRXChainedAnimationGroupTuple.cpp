/*
 * Binds a control and a key to a private copy of an animation, so that each tuple can be installed
 * without sharing the caller's object.
 */
#include "ui/widgets/KRXChainedAnimationGroupTuple.h"

#include "platform/graphics/Animation.h"
#include "ui/core/controls/GXControl.h"

KRXChainedAnimationGroupTuple::KRXChainedAnimationGroupTuple(pf::Ref<GXControl> view,
                                                             const pf::Animation& animation,
                                                             std::string key)
    : _view(std::move(view)), _animation(animation.copy()), _key(std::move(key)) {}

KRXChainedAnimationGroupTuple::~KRXChainedAnimationGroupTuple() = default;

void KRXChainedAnimationGroupTuple::setAnimation(const pf::Animation& animation) {
    // Copied as in the constructor; later changes to the argument don't reach the tuple.
    _animation = animation.copy();
}
