#pragma once

#include "ui/core/controls/GXControl.h"

// The dark, rounded, outlined plate behind pop-up content, kept an inset (a normalised size)
// inside the control on each side.
class GXBackdropGradientControl final : public GXControl {
public:
    GXBackdropGradientControl();
    static pf::Ref<GXBackdropGradientControl> control();

    pf::Size insetSize() const { return _insetSize; }
    void setInsetSize(pf::Size size);

    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;

private:
    ~GXBackdropGradientControl() override = default;

    pf::Size _insetSize{0, 0};
};
