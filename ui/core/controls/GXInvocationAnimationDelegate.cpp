/*
 * Runs the stored start and end functions when an animation reports its start and stop, skipping
 * one that is empty. The stop also ends the delegate's hold on its target.
 */
#include "ui/core/controls/GXInvocationAnimationDelegate.h"

GXInvocationAnimationDelegate::GXInvocationAnimationDelegate(StartInvocation start,
                                                             EndInvocation end,
                                                             pf::Ref<pf::Object> endTarget)
    : _startInvocation(std::move(start)),
      _endInvocation(std::move(end)),
      _endTarget(std::move(endTarget)) {}

GXInvocationAnimationDelegate::~GXInvocationAnimationDelegate() = default;

pf::Ref<GXInvocationAnimationDelegate>
GXInvocationAnimationDelegate::delegateWithStartInvocationEndInvocation(StartInvocation start,
                                                                        EndInvocation end) {
    return pf::make<GXInvocationAnimationDelegate>(std::move(start), std::move(end), nullptr);
}

void GXInvocationAnimationDelegate::animationDidStart(pf::Animation& animation) {
    if (_startInvocation) _startInvocation(animation);
}

void GXInvocationAnimationDelegate::animationDidStopFinished(pf::Animation& animation,
                                                             bool finished) {
    // The end function, or the release of the target, may drop the last outside reference to this
    // delegate; this one keeps the members valid until the method returns.
    pf::Ref<GXInvocationAnimationDelegate> protectedThis(this);
    if (_endInvocation) _endInvocation(animation, finished);
    // Released after the end function has run, because that function may reach the target through
    // a weak reference, which fails once the target is gone.
    _endTarget = nullptr;
}
