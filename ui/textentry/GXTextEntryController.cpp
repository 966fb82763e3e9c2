/*
 * Runs a screen that collects one text, joining a keyboard editor on the left to a text field and
 * a Submit button on the right. Editor and controller share the same field: keys chosen on the
 * editor change it directly, while events the editor leaves unhandled come back to the controller,
 * which moves the focus between keyboard and Submit or passes them to its base class. Submit ends
 * the entry through the editor; a Menu press the editor leaves, or an allowed autoDismiss(),
 * empties the field. The editor is added first because the other controls are inserted relative to
 * it. Frames are laid out with y growing upward.
 */
#include "ui/textentry/GXTextEntryController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXTextControlWithWiderFocusFrame.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Does nothing while there is no shared application interface.
void setWantsSpaceCharacters(bool wants) {
    if (GXApplicationInterface* app = GXApplicationInterface::shared()) app->setWantsSpaceCharacters(wants);
}

}  // namespace

// The order of steps matters: the editor must be a child before insertBelowEditor() looks for it,
// and the field must exist before it is handed to the editor and its background is placed. Label,
// footnote and cursor stay null until they are first needed.
GXTextEntryController::GXTextEntryController(int32_t textEntryStyle)
    : _maxFootnoteTextHeight(float(KRXNormFromHeight(72, kKRXReferenceResolution720))) {
    setUseCenteredLayout(true);
    // The inherited list must not take the focus, which belongs to the editor or to Submit.
    if (GXControl* rows = static_cast<GXControl*>(list())) rows->setAcceptsFocus(false);

    _editor = GXTextEntryControl::initWithTextEntryStyle(textEntryStyle);
    // With wrapping off, a right press at the keyboard's right edge can stay unhandled, and
    // gxEventAction() then turns it into the step to Submit.
    _editor->setCanWrapHorizontally(false);
    _editor->setAcceptsFocus(true);
    // The controller shows and dismisses the remote keyboard itself, in controlWasFocused() and
    // controlWasUnfocused(), so it stays up while the focus moves between editor and Submit.
    _editor->setManagesRemoteKeyboard(false);
    addSubview(_editor);
    setDefaultFocus(_editor.get());

    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GXTextEntryController::historyItemSelected, kGXKeyboardHistoryItemSelectedNotification, nullptr);

    // The divider is optional: with no path or no loadable image the control stays null, and
    // layoutSubcontrols() checks for that.
    const std::string dividerPath = pathForImageOfType(*primaryResourceBundle(), "VerticalDivider", "png");
    if (pf::Ref<KRXImage> divider = dividerPath.empty() ? nullptr : KRXImage::imageWithPath(dividerPath)) {
        _verticalDividerImage = GXImageControl::imageControl();
        _verticalDividerImage->setImage(divider);
        _verticalDividerImage->setAlpha(0.5);
        insertBelowEditor(_verticalDividerImage);
    }

    _textField = pf::make<GXTextFieldControl>();
    _textField->setShowCursor(true);
    _textField->setTextAttributes(GXThemeInfo::sharedTheme()->textEntryInputFieldAttributes());
    insertBelowEditor(_textField);
    // Replaces the editor's own field, so that its edits land in the one shown on the right.
    _editor->setTextField(_textField);
    setKeyEventTargetControl(_textField.get());
    _textFieldBackground = pf::make<GXTextFieldBackgroundLayer>();
    // Taking the field's own index puts the background just before it among the children, so the
    // field is drawn on top.
    const auto& children = subviews();
    auto field = std::find(children.begin(), children.end(), pf::Ref<GXControl>(_textField));
    insertSubviewAtIndex(_textFieldBackground, size_t(field - children.begin()));

    _submitButton = pf::make<GXTextControlWithWiderFocusFrame>();
    _submitButton->setTextWithAttributes(GXLocalizedString("Submit"), GXTextAttributesForFontStyle(38, 0, nullptr, 2, 3));
    // Submit refuses the focus until _switchFocusToSubmitButton() opens it, which keeps ordinary
    // focus movement from landing there without the cursor.
    _submitButton->setAcceptsFocus(false);
    // The controller owns the button and the button its handler, so a strong reference here would
    // form a cycle and keep all three alive. Once the controller is gone, a click just counts as
    // handled.
    pf::Weak<GXTextEntryController> weakThis(this);
    _submitButton->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weakThis](GXControl& button) {
        if (auto controller = weakThis.strongRef()) return controller->_submitButtonClick(button);
        return true;
    })));
    insertBelowEditor(_submitButton);
}

// Ends the registration made in the constructor, so that no history notification is delivered to a
// destroyed controller.
GXTextEntryController::~GXTextEntryController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<GXTextEntryController> GXTextEntryController::initWithTextEntryStyle(int32_t textEntryStyle) {
    return pf::make<GXTextEntryController>(textEntryStyle);
}

// Inserting at the editor's index pushes the editor one place up, so it stays in front of the new
// control. Successive calls stack in call order: A, then B, gives A, B, editor. If the editor is
// not among the children, the control goes to the very back.
void GXTextEntryController::insertBelowEditor(pf::Ref<GXControl> control) {
    const auto& children = subviews();
    auto editor = std::find(children.begin(), children.end(), pf::Ref<GXControl>(_editor));
    insertSubviewAtIndex(std::move(control), editor == children.end() ? 0 : size_t(editor - children.begin()));
}

// MARK: What the editor is told

void GXTextEntryController::setTextEntryStyle(int32_t style) {
    _editor->setTextEntryStyle(style);
    // Stated again after the change of style, because the step from the keyboard's right edge to
    // Submit depends on it.
    _editor->setCanWrapHorizontally(false);
}

void GXTextEntryController::setDisplayTextEntryHistory(bool display) { _editor->setDisplayTextEntryHistory(display); }

void GXTextEntryController::displayTextEntryHistoryForClientsTextEntryBehaviors(const std::vector<std::string>& clients,
                                                                               const std::vector<std::string>& behaviors) {
    _editor->displayTextEntryHistoryForClientsTextEntryBehaviors(clients, behaviors);
}

void GXTextEntryController::setTextEntryHistoryClientTextEntryBehavior(const std::optional<std::string>& client,
                                                                       const std::optional<std::string>& behavior) {
    _editor->setTextEntryHistoryClientTextEntryBehavior(client, behavior);
}

void GXTextEntryController::setShowUserEnteredText(bool show) { _editor->setShowUserEnteredText(show); }
void GXTextEntryController::reset() { _editor->reset(); }

// A prefilled text puts the focus on Submit, ready to be accepted as it is. An empty one leaves
// the focus where it was.
void GXTextEntryController::setInitialTextEntryText(const std::string& text) {
    _editor->setInitialText(text);
    if (!text.empty()) _switchFocusToSubmitButton();
}

bool GXTextEntryController::setFocusToGlyphNamed(const std::string& name) {
    // "Done" stands for the Submit button, which the editor does not own; other names are looked
    // up on the keyboard.
    if (name == "Done") {
        _switchFocusToSubmitButton();
        return true;
    }
    return _editor->setFocusToGlyphNamed(name);
}

void GXTextEntryController::setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate> delegate) {
    _textField->setDelegate(std::move(delegate));
}

// No value removes the label, while an empty string keeps it with empty text. The control is
// reused for later labels, and a new layout is needed each time because its frame follows the size
// of the text.
void GXTextEntryController::setTextEntryTextFieldLabel(const std::optional<std::string>& label) {
    if (!label) {
        if (_textFieldLabel) _textFieldLabel->removeFromSuperview();
        _textFieldLabel = nullptr;
        setNeedsLayout();
        return;
    }
    if (!_textFieldLabel) {
        _textFieldLabel = GXTextControl::textControl();
        insertBelowEditor(_textFieldLabel);
    }
    _textFieldLabel->setTextWithAttributes(*label, GXThemeInfo::sharedTheme()->textEntryPromptTextAttributesDuJour());
    setNeedsLayout();
}

void GXTextEntryController::tellRemoteKeyboardTitles() {
    if (GXTextControl* secondary = secondaryInfoTextControl()) {
        // The reference keeps the control alive between leaving its parent and being inserted
        // again just behind the editor.
        pf::Ref<GXControl> moved(secondary);
        moved->removeFromSuperview();
        insertBelowEditor(moved);
    }
    // Without a header the title is sent as no value instead of an empty string, and likewise the
    // sub-text without a secondary control.
    const std::optional<std::string> heading = header() ? std::optional<std::string>(title()) : std::nullopt;
    const std::optional<std::string> subText =
        secondaryInfoTextControl() ? std::optional<std::string>(secondaryInfoTextControl()->text()) : std::nullopt;
    _editor->setDeviceKeyboardTitleSubText(heading, subText);
}

void GXTextEntryController::setSecondaryInfoTextWithAttributes(const std::optional<std::string>& text, const pf::Value& attributes) {
    // The base class must go first: tellRemoteKeyboardTitles() reads the text back from the
    // control that the base class maintains.
    GXMenuController::setSecondaryInfoTextWithAttributes(text, attributes);
    tellRemoteKeyboardTitles();
}

void GXTextEntryController::setSupplementaryText(const std::optional<std::string>& text) {
    GXMenuController::setSecondaryInfoText(text);
    tellRemoteKeyboardTitles();
}

void GXTextEntryController::setFootnoteTextWithAttributes(const std::string& text, const pf::Value& attributes) {
    if (!_footnoteText) {
        _footnoteText = pf::make<GXAlignmentAdjustingTextControl>();
        insertBelowEditor(_footnoteText);
    }
    pf::Value shown = attributes.isDictionary() ? attributes : GXTextAttributesForFontStyle(20, 0, GXColorGray50(), 0, 1);
    // The alignment is set last, so it overrides one given by the caller; layoutSubcontrols()
    // centres the footnote by its frame instead.
    shown.setObjectForKey(pf::Value(GXTextAlignmentToPFText(0)), GXTextAlignmentKey);
    _footnoteText->setTextWithAttributes(text, shown);
    setNeedsLayout();
}

std::string GXTextEntryController::accessibilityScreenContent() const {
    return _footnoteText ? _footnoteText->accessibilityLabel() : std::string();
}

// MARK: Submit and the focus

bool GXTextEntryController::_submitButtonClick(GXControl&) {
    // Ending the entry may drop the last outside reference to this screen; this one keeps it alive
    // until the method returns.
    pf::Ref<GXTextEntryController> protectedThis(this);
    _editor->completeTextEntry();
    return true;
}

// Closes any popup keyboard first, so none stays open over a keyboard that has lost the focus.
// Submit has to accept the focus before it is given it. Calling this again while Submit is focused
// is harmless, since the cursor is inserted just when it is not yet a child.
void GXTextEntryController::_switchFocusToSubmitButton() {
    _editor->dismissPopupKeyboard();
    if (!_cursor) {
        _cursor = pf::make<GXCursorControl>();
        _cursor->setCursorStyle(GXCursorControl::kTextEntryStyle);
    }
    // Index 0 keeps the cursor behind the button it highlights.
    if (_cursor->superview() != this) insertSubviewAtIndex(_cursor, 0);
    _submitButton->setAcceptsFocus(true);
    setFocusedControl(_submitButton.get());
    setWantsSpaceCharacters(true);
}

// Reverses the step to Submit. The focus goes to the editor before the button stops accepting it,
// so it does not rest on a control that refuses it. The cursor is dropped and made afresh next
// time.
void GXTextEntryController::_removeFocusFromSubmitButton() {
    if (_cursor) _cursor->removeFromSuperview();
    _cursor = nullptr;
    setFocusedControl(_editor.get());
    // Without an earlier right press out of the keyboard, as after "Done" or a history choice,
    // there is no key to return to, so "Clear" is chosen.
    if (!_cursorNavigatedFromEditor) _editor->setFocusToGlyphNamed("Clear");
    _submitButton->setAcceptsFocus(false);
}

bool GXTextEntryController::_isSubmitButtonFocused() { return focusedControl() == _submitButton.get(); }

// A history choice supplies a whole text, so the next likely step is Submit.
void GXTextEntryController::historyItemSelected(pf::Notification*) { _switchFocusToSubmitButton(); }

// Offers the event to the editor first and deals here with what it leaves: left from Submit
// returns to the keyboard, right from the keyboard's edge goes to Submit, and the rest goes to the
// base class.
bool GXTextEntryController::gxEventAction(GXEvent& event) {
    pf::Ref<GXTextEntryController> protectedThis(this);
    bool handled = _editor->gxEventAction(event);
    // Measured after the editor has run, so that the comparison below sees just changes made by
    // the later handling. If a typed letter takes the field from 2 bytes to 3 there, the focus
    // moves to Submit; an edit made by the editor itself does not move it.
    const size_t lengthAfterEditor = _textField->stringValue().size();
    if (!handled) {
        const int32_t action = event.remoteAction();
        const bool submitFocused = _isSubmitButtonFocused();
        const bool left = action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft;
        const bool right = action == kGXRemoteRightButton || action == kGXRemoteTouchRight;
        // Acts on the press alone; the matching release falls through to the base class.
        if (left && event.value() == kGXEventValueButtonDown && submitFocused) {
            GXSoundHandler::playSound(12);
            _removeFocusFromSubmitButton();
            handled = true;
        } else if (right && event.value() == kGXEventValueButtonDown && _editor->focusIsAtRightEdge() && !submitFocused) {
            GXSoundHandler::playSound(12);
            _switchFocusToSubmitButton();
            _cursorNavigatedFromEditor = true;
            handled = true;
        } else {
            if (action == kGXRemoteMenuButton) {
                // Leaving with Menu discards the text. The base class still receives the event
                // afterwards, whatever autoDismiss() returned.
                _textField->setString({});
                if (_tagString) (void)autoDismiss();  // Not allowed: Menu still leaves through the stack.
            }
            handled = GXController::gxEventAction(event);
        }
    }
    if (handled && event.originator() == kGXEventOriginatorKeyboard && _textField->stringValue().size() != lengthAfterEditor) {
        _switchFocusToSubmitButton();
        _textField->setShowCursor(true);
    }
    return handled;
}

void GXTextEntryController::controlWasFocused() {
    GXMenuController::controlWasFocused();
    _editor->displayRemoteKeyboard();
}

void GXTextEntryController::controlWasUnfocused() {
    GXMenuController::controlWasUnfocused();
    // Withdraws the request made by _switchFocusToSubmitButton(); going back to the keyboard
    // leaves it standing.
    setWantsSpaceCharacters(false);
    _editor->dismissRemoteKeyboard();
}

// MARK: Auto-dismissal

void GXTextEntryController::setAllowAutoDismissWithResult(bool allow, int64_t result) {
    _allowAutoDismiss = allow;
    _autoDismissIdx = result;
}

// Returns false and changes nothing unless dismissal was allowed. Otherwise the text is emptied
// before the dialog goes, and the result is true even when there is no tag and so no dialog to
// dismiss.
bool GXTextEntryController::autoDismiss() {
    if (!_allowAutoDismiss) return false;
    pf::Ref<GXTextEntryController> protectedThis(this);
    if (GXTextFieldControl* field = _editor->textField()) field->setString({});
    if (_tagString) GXDialog::dismissDialogWithIdentifier(*_tagString);
    return true;
}

// MARK: Layout

void GXTextEntryController::layoutSubcontrols() {
    // Must come first: the header and primary text frames it leaves are read at the end of this
    // method, and other frames are then replaced.
    GXMenuController::layoutSubcontrols();
    const pf::Size box = bounds().size;
    // Right limit of the field column, at 90% of the screen width: 1152 on a screen 1280 wide.
    const double e = 0.9 * GXScreen::drawingBounds().size.width;

    const pf::Rect divider = GXScaleRectToScreen({571, 74, 1, 492});
    if (_verticalDividerImage) _verticalDividerImage->setFrame(divider);

    const pf::Size editorSize = _editor->sizeThatFits(box);
    // Centres the editor on the divider. At scale 1 an editor 400 high gets 74 + (492 - 400) / 2 =
    // 120.
    const double editorY = std::floor(divider.origin.y + (divider.size.height - editorSize.height) / 2);
    // Leaves 31 units between editor and divider: at scale 1 a width of 500 gives x = 40. A width
    // of 560 would give -20, so x is held at 0 and the gap shrinks.
    const double editorX = std::max(0.0, divider.origin.x - editorSize.width - GXScaleWidthToScreen(31));
    _editor->setFrame({editorX, editorY, editorSize.width, editorSize.height});

    const pf::Rect right = GXScaleRectToScreen({618, 468, 568, 120});
    if (GXTextControl* secondary = secondaryInfoTextControl()) {
        secondary->setFrame(right);
        // Sets the same text again with this screen's attributes, replacing those it had.
        secondary->setTextWithAttributes(secondary->text(), GXTextAttributesForFontStyle(19, 1, GXColorWhite(), 0, 1));
    }
    if (_textFieldLabel) {
        const pf::Size size = _textFieldLabel->sizeThatFits(box);
        _textFieldLabel->setFrame({right.origin.x, GXScaleHeightToScreen(374), size.width, size.height});
    }

    double h = _textField->sizeThatFits(box).height;
    // A height of 0 is measured again with the cursor shown, so that the background keeps room for
    // a line; the cursor's earlier state is then restored.
    if (h == 0) {
        const bool shown = _textField->showCursor();
        _textField->setShowCursor(true);
        h = _textField->sizeThatFits(box).height;
        _textField->setShowCursor(shown);
    }
    const pf::Rect background = {right.origin.x, GXScaleHeightToScreen(320), e - right.origin.x, h + GXScaleHeightToScreen(20)};
    _textFieldBackground->setFrame(background);
    const double insetX = GXScaleWidthToScreen(10), insetY = GXScaleHeightToScreen(9);
    // At scale 1 a text height of 30 gives a background of 50 and, less 9 at top and bottom, a
    // field of 32.
    const pf::Rect field = {background.origin.x + insetX, background.origin.y + insetY, background.size.width - 2 * insetX,
                            background.size.height - 2 * insetY};
    _textField->setFrame(field);

    const pf::Size s = _submitButton->sizeThatFits({0, 0});
    // Centred between the column's left edge and its right limit, with its top 30 units below the
    // background. At scale 1 on a 1280-wide screen, a button of 134 by 40 lands at x = 618 + (534
    // - 134) / 2 = 818, y = 250.
    _submitButton->setFrame({std::round(right.origin.x + (e - right.origin.x - s.width) / 2),
                             std::round(GXScaleHeightToScreen(320) - s.height - GXScaleHeightToScreen(30)), std::round(s.width),
                             std::round(s.height)});

    if (_footnoteText) {
        // The width limit is the field's, so the centring below cannot start left of the field;
        // the height limit is normalised and converted for the current screen.
        const pf::Size size = _footnoteText->renderedSizeWithMaxSize({field.size.width, KRXNormToHeight(_maxFootnoteTextHeight)});
        _footnoteText->setFrame(
            {field.origin.x + std::floor((field.size.width - size.width) / 2), GXScaleHeightToScreen(49), size.width, size.height});
    }

    GXTextControl* primary = primaryInfoTextControl();
    if (header() && primary) {
        const pf::Rect head = header()->frame();
        const double top = editorY + editorSize.height;
        // Space from the editor's top to a fifth of the way into the header. With the editor's top
        // at 520 and a header at 580 that is 100 high, the gap is 80; a text 30 high then starts
        // at 545. The min() makes a text taller than the gap start at the editor's top instead of
        // over the editor.
        const double gap = head.origin.y + 0.2 * head.size.height - top;
        const pf::Rect current = primary->frame();
        const pf::Size size = primary->renderedSizeWithMaxSize({current.size.width, gap});
        primary->setFrame({current.origin.x, std::floor((gap - std::floor(std::min(gap, size.height))) / 2 + top), size.width,
                           size.height});
    }
}
