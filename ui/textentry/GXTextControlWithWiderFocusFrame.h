#pragma once

#include "ui/controls/GXTextControl.h"

// A text that acts as a button: the focus cursor stands 25 design pixels beyond it on each side.
class GXTextControlWithWiderFocusFrame : public GXTextControl {
public:
    GXTextControlWithWiderFocusFrame();
    pf::Rect focusCursorFrame() const override;
    std::vector<std::string> accessibilityTraitsList() const override { return {"Button"}; }

protected:
    ~GXTextControlWithWiderFocusFrame() override;
};
