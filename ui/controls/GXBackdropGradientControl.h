#pragma once

#include "ui/core/controls/GXControl.h"

// The dark gradient behind a pop-up dialog's content, with an inset between its edge and the
// area the content takes.
class GXBackdropGradientControl final : public GXControl {
public:
    GXBackdropGradientControl();
    static pf::Ref<GXBackdropGradientControl> control();

    pf::Size insetSize() const { return _insetSize; }
    void setInsetSize(pf::Size size) { _insetSize = size; }

private:
    ~GXBackdropGradientControl() override = default;

    pf::Size _insetSize{0, 0};
};
