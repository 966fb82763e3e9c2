#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <optional>
#include <string>

class GXAlignmentAdjustingTextControl;
class GXCursorControl;
class GXHeaderControl;
class GXImageControl;
class GXTextControl;
class GXTextEntryControl;
class GXTextFieldBackgroundLayer;
class GXTextFieldControl;
class KRXTextEntryTextControl;
namespace pf {
class Notification;
}

// The content of the full-screen entry screens (a user name, a password, a code): the keyboard
// editor at the left and, beyond a divider, a prompt, the field on its background, a Submit
// button with an optional second one under it, an explanation above and a footnote below, with a
// header across the top. The focus moves between the keyboard and the buttons; the focus cursor
// stands behind a focused button. A secure view shows and hands on no typed text.
class KRXTextEntryView : public GXControl {
public:
    explicit KRXTextEntryView(int32_t textEntryStyle);
    static pf::Ref<KRXTextEntryView> initWithTextEntryStyle(int32_t textEntryStyle);

    GXTextEntryControl* editor() const { return _editor.get(); }
    void setEditor(pf::Ref<GXTextEntryControl> editor);
    GXHeaderControl* headerControl() const { return _headerControl.get(); }
    void setHeaderControl(pf::Ref<GXHeaderControl> header);
    KRXTextEntryTextControl* secondButton() const { return _secondButton.get(); }
    void setSecondButton(pf::Ref<KRXTextEntryTextControl> button);
    // Normalised.
    float maxFootnoteTextHeight() const { return _maxFootnoteTextHeight; }
    void setMaxFootnoteTextHeight(float height) { _maxFootnoteTextHeight = height; }

    void setLabel(const std::string& label);
    void setSupplementaryText(const std::string& text);
    // Attributes that are not a dictionary take the grey 20-point default.
    void setFootnoteTextWithAttributes(const std::string& text, const pf::Value& attributes);
    // Refused on a secure view: nothing is ever put into a secret field for the user.
    void setInitialText(const std::string& text);
    // Before any text: the typed characters show as bullets and reach no history and no remote keyboard.
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return _secureTextEntry; }

    GXTextFieldControl* _textField() const { return _textFieldControl.get(); }
    GXImageControl* _verticalDividerImage() const { return _dividerImage.get(); }
    GXTextFieldBackgroundLayer* _textFieldBackground() const { return _textFieldBackgroundLayer.get(); }
    GXTextControl* _label() const { return _labelControl.get(); }
    KRXTextEntryTextControl* _submitButton() const { return _submitButtonControl.get(); }
    GXTextControl* _supplementaryText() const { return _supplementaryTextControl.get(); }
    GXAlignmentAdjustingTextControl* _footnoteText() const { return _footnoteTextControl.get(); }
    GXCursorControl* _cursor() const { return _cursorControl.get(); }

    void controlWasActivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;
    std::string accessibilityScreenContent() const override;

    void _switchFocusToSubmitButton();
    void _submitButtonClick();

protected:
    ~KRXTextEntryView() override;

private:
    void _historyItemSelected(pf::Notification* notification);
    void _addCursor();
    void _removeCursor();
    void insertBelowEditor(pf::Ref<GXControl> control);
    bool handleOwnEvent(GXEvent& event);

    bool _cursorNavigatedFromEditor = false;
    bool _secureTextEntry = false;
    pf::Ref<GXTextEntryControl> _editor;
    float _maxFootnoteTextHeight = 0;
    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXTextFieldControl> _textFieldControl;
    pf::Ref<GXImageControl> _dividerImage;
    pf::Ref<GXTextFieldBackgroundLayer> _textFieldBackgroundLayer;
    pf::Ref<GXTextControl> _labelControl;
    pf::Ref<KRXTextEntryTextControl> _submitButtonControl;
    pf::Ref<GXTextControl> _supplementaryTextControl;
    pf::Ref<GXAlignmentAdjustingTextControl> _footnoteTextControl;
    pf::Ref<GXCursorControl> _cursorControl;
    pf::Ref<KRXTextEntryTextControl> _secondButton;
};
