#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

class GXImageControl;
class GXTextControl;
class PFColor;

// The small pop-up that shows the platform's current thermal level, coloured by how hot the box
// is.
class HNThermalIndicatorControl final : public GXControl {
public:
    HNThermalIndicatorControl();

    void layoutSubcontrols() override;

    // Green up to 3, yellow 4 to 7, orange 8 to 11, red otherwise (also below -3).
    static pf::Ref<PFColor> textColorForLevel(int level);
    GXTextControl* levelControl() const { return _level.get(); }

private:
    pf::Value _textAttrs;
    pf::Ref<GXImageControl> _background;
    pf::Ref<GXTextControl> _level;
};
