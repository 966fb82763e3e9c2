#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"

#include <functional>

// The delegate of one main-menu animation: its handler hears whether the animation ran to its
// end.
class KRXMainMenuAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit KRXMainMenuAnimationDelegate(std::function<void(bool finished)> handler) : _handler(std::move(handler)) {}
    void animationDidStopFinished(pf::Animation&, bool finished) override {
        if (_handler) _handler(finished);
    }

private:
    ~KRXMainMenuAnimationDelegate() override = default;
    std::function<void(bool)> _handler;
};
