#pragma once

#include "ui/core/controls/GXControl.h"

// A control that flows or fills its children. Only what the framework's overlay panel builds on
// is here so far; the control library grows it.
class GXPanelControl : public GXControl {
public:
    GXPanelControl() = default;

protected:
    ~GXPanelControl() override = default;
};
