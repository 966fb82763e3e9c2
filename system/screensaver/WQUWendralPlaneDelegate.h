#pragma once

#include "platform/base/Object.h"
#include "platform/graphics/AnimationDelegate.h"

class WQUWendralPlane;

// The delegate of a plane's tile animations. Animations hold their delegate strongly; this one
// holds the plane weakly, so that tiles still rising do not keep a plane alive.
class WQUWendralPlaneDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit WQUWendralPlaneDelegate(WQUWendralPlane* plane);

    void setPlane(WQUWendralPlane* plane);
    // Forwards to the plane while it exists.
    void animationDidStopFinished(pf::Animation& animation, bool finished) override;

private:
    ~WQUWendralPlaneDelegate() override;

    pf::Weak<WQUWendralPlane> _plane;
};
