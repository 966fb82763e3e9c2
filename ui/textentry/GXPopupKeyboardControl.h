#pragma once

#include "ui/textentry/GXKeyboardControl.h"

// The visible popup keyboard: one row of a key's variants behind a delete key. Left from the first
// variant deletes (and keeps deleting while held); opened from a hardware keyboard, it passes that
// keyboard's typing on to the text field.
class GXPopupKeyboardControl final : public GXKeyboardControl {
public:
    GXPopupKeyboardControl(pf::Ref<GXControl> row, pf::Ref<GXControl> actionKeysContainer);

    pf::Size sizeThatFits(pf::Size proposed) const override;
    GXControl* defaultKeyControl() const override;
    GXControl* focusedKeyControl() const override;
    void setFocusedKeyControl(GXControl* key) override;
    pf::Point focusedPoint() const override;
    bool setFocusedPoint(pf::Point point) override;
    void setTargetTextField(GXTextFieldControl* field) override;
    void setTargetTextEntryControl(GXTextEntryControl* control) override;
    bool gxEventAction(GXEvent& event) override;

private:
    ~GXPopupKeyboardControl() override;
    GXControl* row() const { return mainKeysContainer(); }
    int32_t focusedKeyIndex() const;

    pf::Weak<GXTextFieldControl> _targetTextField;
    pf::Weak<GXTextEntryControl> _targetTextEntryControl;
};
