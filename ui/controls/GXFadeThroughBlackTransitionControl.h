#pragma once

#include "ui/controls/GXTransitionControl.h"

// Fades to black and back, the look of most dialogs.
class GXFadeThroughBlackTransitionControl final : public GXTransitionControl {
public:
    static pf::Ref<GXFadeThroughBlackTransitionControl> control();

protected:
    double transitionDuration() const override { return 0.5; }

private:
    ~GXFadeThroughBlackTransitionControl() override = default;
};
