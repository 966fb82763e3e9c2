#pragma once

#include "ui/core/controls/GXControl.h"

// The row of a popup keyboard: its keys side by side with one gap before, between and after them;
// the variants that are single characters as wide as the held key, the delete key square.
class GXPopupKeyboardVariableWidthKeyRowPlane final : public GXControl {
public:
    explicit GXPopupKeyboardVariableWidthKeyRowPlane(pf::Ref<GXControl> baseKeyControl);

    GXControl* baseKeyControl() const { return _baseKeyControl.get(); }
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

private:
    ~GXPopupKeyboardVariableWidthKeyRowPlane() override;
    // One pass over the keys: measures, and with `place` also sets their frames.
    pf::Size performActionWithSubcontrols(bool place) const;

    pf::Ref<GXControl> _baseKeyControl;
};
