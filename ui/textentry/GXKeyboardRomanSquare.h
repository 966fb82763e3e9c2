#pragma once

#include "ui/textentry/GXKeyboard.h"
#include "ui/textentry/GXKeyboardSpinner.h"

// {"Action": "_inputActionSwitchKeyboard:"} to the keyboard of that name, focused after the switch.
pf::Value GXKeyboardSwitchActionDictionary(const std::string& target);

// The square keyboards of 6 x 6 keys that switch among themselves by keys, with a spinner at
// the end of the field; never offered itself.
class GXKeyboardRomanSquare : public GXKeyboard {
public:
    GXKeyboardRomanSquare();
    std::string _keyboardDataFileName() const override;
    int32_t _numberOfMainKeyRows() const override;
    int32_t _numberOfMainKeyColumns() const override;
    float _mainKeysVerticalSpacing() const override;
    float _preferredGlyphWidth(GXControl&) const override;
    float _preferredGlyphHeight(GXControl&) const override;
    bool canShowLanguageSwitchButton() const override;
    pf::Value attributesForTextFieldLabel() const override;
    pf::Rect spinnerFrame() override;
    std::vector<pf::Ref<GXControl>> customizedTextEntryFieldControls() override;
    void customizedTextFieldControlsWereRemoved() override;
    void startSpinning() override;
    void stopSpinning() override;
    pf::Rect textFieldFrame() override;
    pf::Rect tabControlFrame() override;
    pf::Value actionDictionaryForKeyControl(GXControl& key) override;

protected:
    ~GXKeyboardRomanSquare() override;

private:
    GXKeyboardSpinner _spinner;
};
