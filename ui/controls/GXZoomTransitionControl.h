#pragma once

#include "ui/controls/GXTransitionControl.h"

// Grows the content in and shrinks it away.
class GXZoomTransitionControl final : public GXTransitionControl {
public:
    static pf::Ref<GXZoomTransitionControl> control();

protected:
    double transitionDuration() const override { return 0.35; }

private:
    ~GXZoomTransitionControl() override = default;
};
