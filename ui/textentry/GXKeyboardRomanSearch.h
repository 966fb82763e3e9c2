/*
 * Declares the search variant of the log-in keyboard, which adds a prompt label and a spinner to
 * the text field. Layout overrides replace inherited numbers, while the spinner methods all work
 * on one member.
 */
#pragma once

#include "ui/textentry/GXKeyboardRomanLogIn.h"
#include "ui/textentry/GXKeyboardSpinner.h"

// The lower-case letters of search, with a label over its field and a spinner at the field's end.
class GXKeyboardRomanSearch : public GXKeyboardRomanLogIn {
public:
    GXKeyboardRomanSearch();
    std::string name() const override;
    std::string _keyboardDataFileName() const override;
    int32_t _numberOfMainKeyRows() const override;
    float _mainKeysVerticalSpacing() const override;
    float _mainKeysHorizontalSpacing() const override;
    float _verticalGapBetweenMainAndActionKeys() const override;
    float _preferredTextEntryControlWidth() const override;
    pf::Rect keyboardControlFrame() override;
    pf::Rect textFieldBackgroundFrame() override;
    pf::Rect textFieldLabelFrame() override;
    pf::Rect tabControlFrame() override;
    bool requiresTextFieldLabel() const override;
    pf::Value attributesForTextFieldLabel() const override;
    pf::Rect spinnerFrame() override;
    std::vector<pf::Ref<GXControl>> customizedTextEntryFieldControls() override;
    void customizedTextFieldControlsWereRemoved() override;
    void startSpinning() override;
    void stopSpinning() override;
    // Depends on spinnerFrame, so a subclass that overrides the spinner's frame also changes the
    // width left for text.
    pf::Rect textFieldFrame() override;

protected:
    ~GXKeyboardRomanSearch() override;

private:
    // Shared by the methods that hand out, start, stop and release the spinner.
    GXKeyboardSpinner _spinner;
};
