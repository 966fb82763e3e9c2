#pragma once

#include "ui/controls/GXPanelControl.h"

// A panel laid over others: it takes whatever size it is offered.
class GXOverlayPanelControl final : public GXPanelControl {
public:
    GXOverlayPanelControl() = default;
    pf::Size sizeThatFits(pf::Size proposed) const override { return proposed; }

private:
    ~GXOverlayPanelControl() override = default;
};
