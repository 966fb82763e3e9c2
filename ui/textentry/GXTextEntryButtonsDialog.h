#pragma once

#include "ui/textentry/GXTextEntryButtonsDialogInterface.h"
#include "ui/textentry/GXTextEntryDialog.h"

#include <cstdint>
#include <optional>
#include <string>

class GXTextEntryButtonsDialog;

// Names the buttons of a text-entry dialog with buttons and hears them. Button 0 is Submit, 1 the
// other button under it. Every operation is optional; the defaults answer as a delegate without
// it would be treated.
class GXTextEntryDelegate {
public:
    // The button's title; none keeps Submit's own and leaves the other button out.
    virtual std::optional<std::string> textEntryTitleForButton(GXTextEntryButtonsDialog& dialog, int64_t index) {
        (void)dialog;
        (void)index;
        return std::nullopt;
    }
    virtual void textEntryDidSelectButton(GXTextEntryButtonsDialog& dialog, int64_t index) {
        (void)dialog;
        (void)index;
    }
    // Whether choosing the button ends the entry; none leaves it to the button (Submit ends it,
    // the other button does not).
    virtual std::optional<bool> textEntryShouldDismissOnButton(GXTextEntryButtonsDialog& dialog, int64_t index) {
        (void)dialog;
        (void)index;
        return std::nullopt;
    }

protected:
    ~GXTextEntryDelegate() = default;
};

// The modal text-entry dialog whose delegate names its buttons, hears which one was chosen and
// decides whether the choice closes the dialog; with a second button under Submit for an
// alternative to typing (asking for a new code, say).
class GXTextEntryButtonsDialog : public GXTextEntryDialog {
public:
    explicit GXTextEntryButtonsDialog(int32_t textEntryStyle);
    static pf::Ref<GXTextEntryButtonsDialog> initWithTextEntryStyle(int32_t textEntryStyle);

    pf::IRef<GXTextEntryDelegate> delegate() const { return _textEntryDelegate.strongRef(); }
    void setDelegate(pf::IWeak<GXTextEntryDelegate> delegate);
    GXTextControlWithWiderFocusFrame* otherButton() const { return _otherButton.get(); }

    void layoutSubcontrols() override;

    // Makes the dialog the shared GXTextEntryButtonsDialogInterface, for the program's lifetime.
    static void install();

protected:
    ~GXTextEntryButtonsDialog() override;
    bool _submitButtonClick(GXControl& button) override;
    void _switchFocusToSubmitButton() override;
    void _removeFocusFromSubmitButton() override;
    bool _isSubmitButtonFocused() override;

private:
    bool _otherButtonClick(GXControl& button);
    bool chooseButton(int64_t index, bool dismissUnlessAsked);
    std::string _submitButtonTitle();
    std::optional<std::string> _otherButtonTitle();

    pf::Ref<GXTextControlWithWiderFocusFrame> _otherButton;
    pf::IWeak<GXTextEntryDelegate> _textEntryDelegate;
};
