/*
 * Declares a menu screen that asks for one text and splits the focus between a keyboard editor and
 * a Submit button. Callers set it up through setters, which either forward to the editor or create
 * and update the controls beside it. Events then arrive at gxEventAction(), and the protected
 * virtual methods carry out the focus steps and the final submission, so a subclass can change
 * them. The auto-dismissal methods let outside code close the screen's dialog, provided it was
 * allowed beforehand.
 */
#pragma once

#include "ui/controllers/GXMenuController.h"
#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/textentry/GXTextField.h"

#include <optional>
#include <string>
#include <vector>

class GXAlignmentAdjustingTextControl;
class GXCursorControl;
class GXImageControl;
class GXTextControlWithWiderFocusFrame;
class GXTextEntryControl;
class GXTextFieldBackgroundLayer;
class GXTextFieldControl;
namespace pf {
class Notification;
}

// The full-screen screen that asks for one text: the header with the primary text under it, the
// keyboard editor left of a divider, and right of it an explanation, a label, the field, a Submit
// button and an optional footnote. The remote keyboard follows the focus of the whole screen.
class GXTextEntryController : public GXMenuController, public KRXAutoDismissable {
public:
    explicit GXTextEntryController(int32_t textEntryStyle);
    static pf::Ref<GXTextEntryController> initWithTextEntryStyle(int32_t textEntryStyle);

    // The getters lend pointers that the controller keeps owning. Editor, field, background and
    // Submit exist from construction on. The others can be null: the divider without its image,
    // the label and footnote before a text is set, the cursor before Submit is first focused.
    GXTextEntryControl* editor() const { return _editor.get(); }
    GXTextFieldControl* textField() const { return _textField.get(); }
    GXImageControl* verticalDividerImage() const { return _verticalDividerImage.get(); }
    GXTextFieldBackgroundLayer* textFieldBackground() const { return _textFieldBackground.get(); }
    GXTextControl* textFieldLabel() const { return _textFieldLabel.get(); }
    GXTextControlWithWiderFocusFrame* submitButton() const { return _submitButton.get(); }
    GXAlignmentAdjustingTextControl* footnoteText() const { return _footnoteText.get(); }
    GXCursorControl* cursor() const { return _cursor.get(); }

    void setTextEntryStyle(int32_t style);
    void setDisplayTextEntryHistory(bool display);
    void displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                             const std::vector<std::string>& behaviors);
    void setTextEntryHistoryClientTextEntryBehavior(const std::optional<std::string>& client,
                                                    const std::optional<std::string>& behavior);
    void setShowUserEnteredText(bool show);
    void reset();
    void setInitialTextEntryText(const std::string& text);
    bool setFocusToGlyphNamed(const std::string& name) override;
    // Goes straight to the shared field, not through the editor.
    void setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate> delegate);
    void setTextEntryTextFieldLabel(const std::optional<std::string>& label);
    void setSecondaryInfoTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes);
    void setSupplementaryText(const std::optional<std::string>& text);
    // Attributes that are not a dictionary select the default footnote style.
    void setFootnoteTextWithAttributes(const std::string& text, const pf::Value& attributes);
    // Normalised.
    float maxFootnoteTextHeight() const { return _maxFootnoteTextHeight; }
    // Requests no layout, so a new limit shows at the next layout pass.
    void setMaxFootnoteTextHeight(float height) { _maxFootnoteTextHeight = height; }
    const std::optional<std::string>& tagString() const { return _tagString; }
    // Identifier of the dialog that autoDismiss() dismisses. Without it, Menu does not call
    // autoDismiss().
    void setTagString(const std::optional<std::string>& tag) { _tagString = tag; }

    void setAllowAutoDismissWithResult(bool allow, int64_t result) override;
    bool autoDismiss() override;
    bool allowAutoDismiss() const { return _allowAutoDismiss; }
    int64_t autoDismissIdx() const { return _autoDismissIdx; }

    // A data update does not make this screen invalid, as its content is what the user types.
    bool isValidAfterDataUpdate() override { return true; }
    std::string accessibilityScreenContent() const override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;

protected:
    // Protected, so outside code cannot delete the controller or create one on the stack; it is
    // held through pf::Ref.
    ~GXTextEntryController() override;
    // The Submit button's choice: ends the entry.
    virtual bool _submitButtonClick(GXControl& button);
    // The focus steps between the keyboard and the buttons under the field.
    virtual void _switchFocusToSubmitButton();
    virtual void _removeFocusFromSubmitButton();
    // gxEventAction() asks this to choose between the left and right steps, so an override has to
    // agree with the two methods above.
    virtual bool _isSubmitButtonFocused();

private:
    void historyItemSelected(pf::Notification* notification);
    void insertBelowEditor(pf::Ref<GXControl> control);
    void tellRemoteKeyboardTitles();

    pf::Ref<GXTextEntryControl> _editor;
    // Also given to the editor, which writes into it.
    pf::Ref<GXTextFieldControl> _textField;
    pf::Ref<GXImageControl> _verticalDividerImage;
    pf::Ref<GXTextFieldBackgroundLayer> _textFieldBackground;
    pf::Ref<GXTextControl> _textFieldLabel;
    pf::Ref<GXTextControlWithWiderFocusFrame> _submitButton;
    pf::Ref<GXAlignmentAdjustingTextControl> _footnoteText;
    // Highlights Submit; the editor has a focus cursor of its own.
    pf::Ref<GXCursorControl> _cursor;
    // Set by a right press out of the keyboard. While false, leaving Submit puts the focus on
    // "Clear".
    bool _cursorNavigatedFromEditor = false;
    bool _allowAutoDismiss = false;
    // Stored for autoDismissIdx(); autoDismiss() itself does not use it.
    int64_t _autoDismissIdx = 0;
    float _maxFootnoteTextHeight = 0;
    std::optional<std::string> _tagString;
};
