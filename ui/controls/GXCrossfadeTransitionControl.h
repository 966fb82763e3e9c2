#pragma once

#include "ui/controls/GXTransitionControl.h"

namespace pf {
class Animation;
}

// Fades the content in over what lies below and out again, 0.4 s each way.
class GXCrossfadeTransitionControl final : public GXTransitionControl {
public:
    static pf::Ref<GXCrossfadeTransitionControl> control();

    void setTransitionedIn(bool transitionedIn) override;

    void _transitionInCompleted(pf::Animation* animation);
    void _transitionOutCompleted(pf::Animation* animation);

private:
    ~GXCrossfadeTransitionControl() override = default;
    void _updateContentForTransitionState();
};
