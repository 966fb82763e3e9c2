#pragma once

#include "ui/controls/GXTransitionControl.h"

// Fades the new content over the old.
class GXCrossfadeTransitionControl final : public GXTransitionControl {
public:
    static pf::Ref<GXCrossfadeTransitionControl> control();

protected:
    double transitionDuration() const override { return 0.4; }

private:
    ~GXCrossfadeTransitionControl() override = default;
};
