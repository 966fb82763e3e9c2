/*
 * Bridges the platform's animation callbacks to two handlers that are used up by the first stop.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"

#include <functional>

// Calls a block when an animation starts and another when it stops, once.
class KRXBlockAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    using BeginHandler = std::function<void(pf::Animation& animation)>;
    using EndHandler = std::function<void(pf::Animation& animation, bool finished)>;

    // Null without an end handler.
    static pf::Ref<KRXBlockAnimationDelegate> initWithEndHandler(EndHandler end);
    // The begin handler may be empty; the end handler may not, or the result is null.
    static pf::Ref<KRXBlockAnimationDelegate> initWithBeginHandlerEndHandler(BeginHandler begin,
                                                                            EndHandler end);
    // Accepts an empty end handler, which the factories refuse.
    KRXBlockAnimationDelegate(BeginHandler begin, EndHandler end);

    void animationDidStart(pf::Animation& animation) override;
    void animationDidStopFinished(pf::Animation& animation, bool finished) override;

private:
    ~KRXBlockAnimationDelegate() override;
    BeginHandler _beginHandler;
    // Empty after the first stop, like the begin handler.
    EndHandler _endHandler;
};
