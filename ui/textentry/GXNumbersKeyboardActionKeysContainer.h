#pragma once

#include "ui/core/controls/GXControl.h"

// The numbers keyboard's action row: its three keys stand centred under the three columns of
// the keypad's bottom row, which it reads from the grid it is given.
class GXNumbersKeyboardActionKeysContainer : public GXControl {
public:
    GXNumbersKeyboardActionKeysContainer();
    GXControl* layoutReferenceContainer() const { return _layoutReferenceContainer.get(); }
    void setLayoutReferenceContainer(GXControl* grid) { _layoutReferenceContainer = pf::Ref<GXControl>(grid); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    // A new layout on the next turn of the main run loop, when the keypad has loaded its row.
    void triggerFollowupLayout();

protected:
    ~GXNumbersKeyboardActionKeysContainer() override;

private:
    pf::Ref<GXControl> _layoutReferenceContainer;
};
