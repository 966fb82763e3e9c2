/*
 * Adapts two std::function objects to the platform's animation callbacks. The plain factories
 * store what the caller passes and hold no target, while the template builds the functions from
 * member pointers over weak references and hands over a strong reference separately. Thanks to
 * that split, the stop callback can let go of the target without touching the functions.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"

#include <functional>

// Turns an animation's start and stop into calls of chosen operations of a target. The end
// target is kept alive until the animation has stopped.
class GXInvocationAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    using StartInvocation = std::function<void(pf::Animation& animation)>;
    using EndInvocation = std::function<void(pf::Animation& animation, bool finished)>;

    GXInvocationAnimationDelegate(StartInvocation start, EndInvocation end,
                                  pf::Ref<pf::Object> endTarget);

    // No target is held here, and the functions are kept until the delegate dies, so whatever they
    // capture strongly lives as long as the delegate.
    static pf::Ref<GXInvocationAnimationDelegate> delegateWithStartInvocationEndInvocation(
        StartInvocation start, EndInvocation end);
    static pf::Ref<GXInvocationAnimationDelegate> delegateWithStartInvocation(StartInvocation start) {
        return delegateWithStartInvocationEndInvocation(std::move(start), nullptr);
    }
    static pf::Ref<GXInvocationAnimationDelegate> delegateWithEndInvocation(EndInvocation end) {
        return delegateWithStartInvocationEndInvocation(nullptr, std::move(end));
    }
    // Null without a target. Either operation may be absent.
    template <typename T>
    static pf::Ref<GXInvocationAnimationDelegate> delegateWithTargetStartSelectorEndSelector(
        T* target, void (T::*startSelector)(pf::Animation&),
        void (T::*endSelector)(pf::Animation&, bool)) {
        if (!target) return nullptr;
        pf::Ref<T> strong(target);
        StartInvocation start;
        // A start selector alone does not keep the target alive: if the target is gone when the
        // animation starts, the call is skipped.
        if (startSelector)
            start = [weak = pf::Weak<T>(target), startSelector](pf::Animation& a) {
                if (auto t = weak.strongRef()) (t.get()->*startSelector)(a);
            };
        EndInvocation end;
        pf::Ref<pf::Object> endTarget;
        // With an end selector the delegate owns the target, so the weak reference below still
        // resolves when the animation stops.
        if (endSelector) {
            endTarget = strong;
            end = [weak = pf::Weak<T>(target), endSelector](pf::Animation& a, bool finished) {
                if (auto t = weak.strongRef()) (t.get()->*endSelector)(a, finished);
            };
        }
        return pf::make<GXInvocationAnimationDelegate>(std::move(start), std::move(end),
                                                       std::move(endTarget));
    }

    bool hasStartInvocation() const { return bool(_startInvocation); }
    bool hasEndInvocation() const { return bool(_endInvocation); }

    void animationDidStart(pf::Animation& animation) override;
    void animationDidStopFinished(pf::Animation& animation, bool finished) override;

private:
    ~GXInvocationAnimationDelegate() override;

    StartInvocation _startInvocation;
    EndInvocation _endInvocation;
    // Null unless an end target was given, and null again after the first stop.
    pf::Ref<pf::Object> _endTarget;
};
