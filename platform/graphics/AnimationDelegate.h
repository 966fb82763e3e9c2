#pragma once

namespace pf {

class Animation;

// Told when an animation starts and stops; `finished` is false when it was removed early.
class AnimationDelegate {
public:
    virtual void animationDidStart(Animation& animation) {}
    virtual void animationDidStopFinished(Animation& animation, bool finished) {}

protected:
    ~AnimationDelegate() = default;
};

}  // namespace pf
