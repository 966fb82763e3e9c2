#pragma once

#include "ui/controls/GXTransitionControl.h"

namespace pf {
class Animation;
}

// Takes the screen to black and back in 0.4 s, swapping the content while it is fully black.
class GXFadeThroughBlackTransitionControl final : public GXTransitionControl {
public:
    static pf::Ref<GXFadeThroughBlackTransitionControl> control();

    void setContent(pf::Ref<GXControl> content) override;
    void setTransitionedIn(bool transitionedIn) override;
    void layoutSubcontrols() override;
    GXControl* shroud() const { return _shroud.get(); }

    void _transitionInCompleted(pf::Animation* animation);
    void _transitionOutCompleted(pf::Animation* animation);

private:
    ~GXFadeThroughBlackTransitionControl() override;
    void _updateContentForTransitionState();
    void removeShroud();

    pf::Ref<GXControl> _shroud;
};
