/*
 * Lays out a text-entry screen and steers the focus between its keyboard editor and the submit
 * button, with an optional second button below that. The view owns the text field and lends it to
 * the editor, so the field outlives a change of editor. Events go to the editor first, then to the
 * view's own moves between editor and buttons, then to the base class. The submit button accepts
 * the focus only after _switchFocusToSubmitButton, which runs on a right press at the editor's
 * edge, a chosen history item, an initial text or typing on a hardware keyboard.
 */
#include "ui/widgets/KRXTextEntryView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/textentry/GXKeyboardHistory.h"
#include "ui/textentry/GXKeyboardLayoutData.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldBackgroundLayer.h"
#include "ui/textentry/GXTextFieldControl.h"
#include "ui/widgets/KRXResourceImageProxy.h"
#include "ui/widgets/KRXTextEntryTextControl.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kSoundSelectionChange = 12;

bool isPress(const GXEvent& event) { return event.value() == kGXEventValueButtonDown; }

}  // namespace

KRXTextEntryView::KRXTextEntryView(int32_t textEntryStyle)
    : _maxFootnoteTextHeight(float(KRXNormFromHeight(72, kKRXReferenceResolution720))) {
    setAcceptsFocus(true);

    // The field has to exist before setEditor runs, which hands it to the editor.
    _textFieldControl = pf::make<GXTextFieldControl>();
    GXAXSetInitialText(_textFieldControl.get(), "");
    _textFieldControl->setShowCursor(true);
    _textFieldControl->setTextAttributes(GXThemeInfo::sharedTheme()->textEntryInputFieldAttributes());
    addSubview(_textFieldControl);
    setKeyEventTargetControl(_textFieldControl.get());

    auto editor = GXTextEntryControl::initWithTextEntryStyle(textEntryStyle);
    editor->setCanWrapHorizontally(false);
    // The view shows and dismisses the remote keyboard itself as it gains and loses the focus.
    editor->setManagesRemoteKeyboard(false);
    setEditor(editor);

    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXTextEntryView::_historyItemSelected, kGXKeyboardHistoryItemSelectedNotification, nullptr);

    _dividerImage = GXImageControl::imageControl();
    _dividerImage->setImageProxy(pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("VerticalDivider", "png")));
    _dividerImage->setAlpha(0.5);
    insertBelowEditor(_dividerImage);

    _textFieldBackgroundLayer = pf::make<GXTextFieldBackgroundLayer>();
    const auto& children = subviews();
    auto field = std::find(children.begin(), children.end(), pf::Ref<GXControl>(_textFieldControl));
    // Inserted at the field's own index, the background comes before the field among the children
    // and is drawn behind its text.
    insertSubviewAtIndex(_textFieldBackgroundLayer, size_t(field - children.begin()));

    _submitButtonControl = pf::make<KRXTextEntryTextControl>();
    _submitButtonControl->setTextWithAttributes(GXLocalizedString("Submit"), GXTextAttributesForFontStyle(38, 1, nullptr, 2, 3));
    // Refusing the focus until _switchFocusToSubmitButton keeps ordinary focus moves from landing
    // here without the cursor.
    _submitButtonControl->setAcceptsFocus(false);
    // The view owns the button and the button its handler; a strong reference here would close a
    // circle and keep all three alive.
    pf::Weak<KRXTextEntryView> weakThis(this);
    _submitButtonControl->setSelectionHandler(
        pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation([weakThis](GXControl&) {
            if (auto view = weakThis.strongRef()) view->_submitButtonClick();
            return true;
        })));
    insertBelowEditor(_submitButtonControl);
}

// Undoes the constructor's registration, so that a chosen history item is not reported to a
// destroyed view.
KRXTextEntryView::~KRXTextEntryView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<KRXTextEntryView> KRXTextEntryView::initWithTextEntryStyle(int32_t textEntryStyle) {
    return pf::make<KRXTextEntryView>(textEntryStyle);
}

void KRXTextEntryView::insertBelowEditor(pf::Ref<GXControl> control) {
    const auto& children = subviews();
    auto editor = std::find(children.begin(), children.end(), pf::Ref<GXControl>(_editor));
    // Taking the editor's index pushes the editor up by one: with the editor at 1, the control
    // goes to 1 and the editor to 2. Without an editor in the view the control goes to the very
    // back.
    insertSubviewAtIndex(std::move(control), editor == children.end() ? 0 : size_t(editor - children.begin()));
}

// MARK: Parts

void KRXTextEntryView::setEditor(pf::Ref<GXTextEntryControl> editor) {
    // Setting the same editor again would otherwise take it out of the view and put it back at the
    // bottom of the stack.
    if (editor == _editor) return;
    if (_editor) _editor->removeFromSuperview();
    _editor = std::move(editor);
    // The view can stand without an editor: events then go straight to the base class and layout
    // passes over it.
    if (!_editor) return;
    _editor->setTextField(_textFieldControl);
    _editor->setAcceptsFocus(true);
    // The secure setting belongs to the view, so a new editor takes it over here.
    _editor->setShowUserEnteredText(!_secureTextEntry);
    insertSubviewAtIndex(_editor, 0);
    setDefaultFocus(_editor.get());
    setNeedsLayout();
}

void KRXTextEntryView::setHeaderControl(pf::Ref<GXHeaderControl> header) {
    if (_headerControl) _headerControl->removeFromSuperview();
    _headerControl = std::move(header);
    if (_headerControl) insertBelowEditor(_headerControl);
    setNeedsLayout();
}

void KRXTextEntryView::setSecondButton(pf::Ref<KRXTextEntryTextControl> button) {
    if (_secondButton) _secondButton->removeFromSuperview();
    // The button is only kept here; the next layout adds it to the view once its frame is known.
    _secondButton = std::move(button);
    setNeedsLayout();
}

void KRXTextEntryView::setLabel(const std::string& label) {
    // Made on first use and reused afterwards, so that a new label replaces the old text instead
    // of lying over it.
    if (!_labelControl) {
        _labelControl = GXTextControl::textControl();
        insertBelowEditor(_labelControl);
    }
    _labelControl->setTextWithAttributes(label, GXThemeInfo::sharedTheme()->textEntryPromptTextAttributesDuJour());
    setNeedsLayout();
}

void KRXTextEntryView::setSupplementaryText(const std::string& text) {
    if (!_supplementaryTextControl) {
        _supplementaryTextControl = GXTextControl::textControl();
        insertBelowEditor(_supplementaryTextControl);
    }
    _supplementaryTextControl->setTextWithAttributes(text, GXTextAttributesForFontStyle(19, 1, GXColorWhite(), 0, 1));
    setNeedsLayout();
}

void KRXTextEntryView::setFootnoteTextWithAttributes(const std::string& text, const pf::Value& attributes) {
    if (!_footnoteTextControl) {
        _footnoteTextControl = pf::make<GXAlignmentAdjustingTextControl>();
        insertBelowEditor(_footnoteTextControl);
    }
    // Anything but a dictionary, null included, selects the default footnote style. The alignment
    // is set in either case and overrides one given by the caller.
    pf::Value shown = attributes.isDictionary() ? attributes : GXTextAttributesForFontStyle(20, 0, GXColorGray50(), 0, 1);
    shown.setObjectForKey(pf::Value(GXTextAlignmentToPFText(0)), GXTextAlignmentKey);
    _footnoteTextControl->setTextWithAttributes(text, shown);
    setNeedsLayout();
}

void KRXTextEntryView::setSecureTextEntry(bool secure) {
    _secureTextEntry = secure;
    if (_editor) _editor->setShowUserEnteredText(!secure);
}

void KRXTextEntryView::setInitialText(const std::string& text) {
    // A secure entry is never filled in advance: the text is logged as refused, without its
    // contents, and field and focus stay as they are.
    if (_secureTextEntry) {
        _KRXLog(3, kKRXSystemLog, "KRXTextEntryView: refused an initial text for a secure entry");
        return;
    }
    pf::Ref<KRXTextEntryView> protectedThis(this);
    GXAXSetInitialText(_textFieldControl.get(), text);
    _textFieldControl->setString(text);
    // The entry is already filled in, so the user can submit it with one press.
    _switchFocusToSubmitButton();
}

// MARK: Activation and the remote keyboard

void KRXTextEntryView::controlWasActivated() {
    // Header and label are read at this moment, and a missing one is passed as no value. A title
    // or label changed later reaches the device keyboard at the next activation.
    const std::optional<std::string> title = _headerControl ? std::optional<std::string>(_headerControl->title()) : std::nullopt;
    const std::optional<std::string> label = _labelControl ? std::optional<std::string>(_labelControl->text()) : std::nullopt;
    if (_editor) _editor->setDeviceKeyboardTitleSubText(title, label);
    GXControl::controlWasActivated();
}

void KRXTextEntryView::controlWasFocused() {
    GXControl::controlWasFocused();
    // Needed because the constructor told the editor not to manage the remote keyboard;
    // controlWasUnfocused is the counterpart.
    if (_editor) _editor->displayRemoteKeyboard();
}

void KRXTextEntryView::controlWasUnfocused() {
    GXControl::controlWasUnfocused();
    if (_editor) _editor->dismissRemoteKeyboard();
}

std::string KRXTextEntryView::accessibilityLabel() const {
    return _supplementaryTextControl ? _supplementaryTextControl->accessibilityLabel() : GXControl::accessibilityLabel();
}

std::string KRXTextEntryView::accessibilityScreenContent() const {
    return _footnoteTextControl ? _footnoteTextControl->accessibilityLabel() : std::string();
}

// MARK: Focus

void KRXTextEntryView::_historyItemSelected(pf::Notification*) { _switchFocusToSubmitButton(); }

void KRXTextEntryView::_switchFocusToSubmitButton() {
    pf::Ref<KRXTextEntryView> protectedThis(this);
    // The order matters: the pop-up keyboard is closed and the cursor is in the view before the
    // button takes the focus, and the button must accept the focus before it can be given it.
    if (_editor) _editor->dismissPopupKeyboard();
    _addCursor();
    _submitButtonControl->setAcceptsFocus(true);
    setFocusedControl(_submitButtonControl.get());
}

void KRXTextEntryView::_submitButtonClick() {
    // Completing the entry may make the owner let go of this view, so it is held until the call
    // returns.
    pf::Ref<KRXTextEntryView> protectedThis(this);
    if (_editor) _editor->completeTextEntry();
}

void KRXTextEntryView::_addCursor() {
    if (!_cursorControl) {
        _cursorControl = pf::make<GXCursorControl>();
        _cursorControl->setCursorStyle(GXCursorControl::kTextEntryStyle);
    }
    // Index 0 puts the cursor behind the other children, so it does not cover the button's text.
    // The superview check leaves a cursor that is already in place alone.
    if (_cursorControl->superview() != this) insertSubviewAtIndex(_cursorControl, 0);
}

void KRXTextEntryView::_removeCursor() {
    if (_cursorControl) _cursorControl->removeFromSuperview();
}

// Expects an editor; gxEventAction, its caller, has already dealt with the case of none. It
// handles the moves that cross between editor and buttons and returns false for the rest, so that
// the base class gets them.
bool KRXTextEntryView::handleOwnEvent(GXEvent& event) {
    const int32_t action = event.remoteAction();
    // Acting on presses alone makes one click move the focus once, not again on release.
    if (!isPress(event)) return false;
    GXControl* focused = focusedControl();
    const bool onSubmit = focused && focused == _submitButtonControl.get();
    const bool onSecond = focused && _secondButton && focused == _secondButton.get();
    if ((action == kGXRemoteUpButton || action == kGXRemoteTouchUp) && onSecond) {
        GXSoundHandler::playSound(kSoundSelectionChange);
        setFocusedControl(_submitButtonControl.get());
        return true;
    }
    if ((action == kGXRemoteDownButton || action == kGXRemoteTouchDown) && onSubmit && _secondButton) {
        GXSoundHandler::playSound(kSoundSelectionChange);
        // Allowed just before the move, as the second button may not have accepted the focus until
        // now.
        _secondButton->setAcceptsFocus(true);
        setFocusedControl(_secondButton.get());
        return true;
    }
    if ((action == kGXRemoteLeftButton || action == kGXRemoteTouchLeft) && (onSubmit || onSecond)) {
        GXSoundHandler::playSound(kSoundSelectionChange);
        _removeCursor();
        setFocusedControl(_editor.get());
        // Until the focus has once crossed over from the editor's right edge, going back puts it
        // on the clear glyph. After that the editor keeps the glyph focus it had.
        if (!_cursorNavigatedFromEditor) (void)_editor->setFocusToGlyphNamed(kGXClearGlyphName);
        // Comes after the focus has moved away, so the focused control is never one that refuses
        // the focus.
        _submitButtonControl->setAcceptsFocus(false);
        return true;
    }
    if ((action == kGXRemoteRightButton || action == kGXRemoteTouchRight) && _editor->focusIsAtRightEdge()) {
        GXSoundHandler::playSound(kSoundSelectionChange);
        _switchFocusToSubmitButton();
        _cursorNavigatedFromEditor = true;
        return true;
    }
    return false;
}

bool KRXTextEntryView::gxEventAction(GXEvent& event) {
    if (!_editor) return GXControl::gxEventAction(event);
    pf::Ref<KRXTextEntryView> protectedThis(this);
    // Measured before any handler runs, since the editor may change the text while handling the
    // event.
    const size_t lengthBefore = _textFieldControl->stringValue().size();
    bool handled = _editor->gxEventAction(event);
    if (!handled) handled = handleOwnEvent(event);
    if (!handled) handled = GXControl::gxEventAction(event);
    if (!handled) return false;
    // Typing on a hardware keyboard takes the focus to the submit button: going from "abc" to
    // "abcd" changes the size from 3 to 4 and triggers it, and so does deleting. The on-screen
    // keys have another originator and leave the focus in the editor.
    if (event.originator() == kGXEventOriginatorKeyboard && _textFieldControl->stringValue().size() != lengthBefore)
        _switchFocusToSubmitButton();
    return true;
}

// MARK: Layout

void KRXTextEntryView::layoutSubcontrols() {
    const pf::Rect box = bounds();
    if (box.isNull()) return;
    const double w = box.size.width, h = box.size.height;
    // Nine tenths of the width, a twentieth being left free at each side: 1152 of 1280.
    const double contentWidth = w - 2 * (w * 0.05);

    const pf::Rect divider = GXScaleRectToScreen({571, 74, 1, 492});
    _dividerImage->setFrame(divider);

    if (_editor) {
        const pf::Size editor = _editor->sizeThatFits(box.size);
        // With one pixel per design unit, an editor 400 by 400 gets x = 571 - 400 - 31 = 140 and y
        // = 74 + 46 = 120. One too wide for the space beside the divider starts at 0.
        _editor->setFrame({std::max(0.0, divider.origin.x - editor.width - GXScaleWidthToScreen(31)),
                           std::floor(divider.origin.y + (divider.size.height - editor.height) * 0.5), editor.width, editor.height});
    }

    // Its left edge is where the label, the field's background and the supplementary text line up,
    // even when there is no supplementary text.
    const pf::Rect supplementary = GXScaleRectToScreen({618, 468, 568, 120});
    if (_supplementaryTextControl) _supplementaryTextControl->setFrame(supplementary);
    if (_labelControl) {
        const pf::Size size = _labelControl->sizeThatFits(box.size);
        _labelControl->setFrame({supplementary.origin.x, GXScaleHeightToScreen(374), size.width, size.height});
    }

    const double fieldY = GXScaleHeightToScreen(320);
    // The right margin is not taken off here: in a view 1280 wide this gives 1152 - 618 = 534, so
    // the field ends at x = 1152.
    const double fieldWidth = contentWidth - supplementary.origin.x;
    double fieldHeight = _textFieldControl->sizeThatFits(box.size).height;
    // A field with neither text nor cursor can measure zero. It is measured again with the cursor
    // on, and the cursor setting is then put back, so that an empty field keeps the height of a
    // line.
    if (fieldHeight == 0) {
        const bool shown = _textFieldControl->showCursor();
        _textFieldControl->setShowCursor(true);
        fieldHeight = _textFieldControl->sizeThatFits(box.size).height;
        _textFieldControl->setShowCursor(shown);
    }
    const pf::Rect background{supplementary.origin.x, fieldY, fieldWidth, fieldHeight + GXScaleHeightToScreen(20)};
    _textFieldBackgroundLayer->setFrame(background);
    const double insetX = GXScaleWidthToScreen(10), insetY = GXScaleHeightToScreen(9);
    // For a text 30 high the background is {618, 320, 534, 50} in design units, and the field
    // inside it {628, 329, 514, 32}.
    const pf::Rect field{background.origin.x + insetX, background.origin.y + insetY, background.size.width - 2 * insetX,
                         background.size.height - 2 * insetY};
    _textFieldControl->setFrame(field);

    const pf::Size submit = _submitButtonControl->sizeThatFits({0, 0});
    // Centred under the field, as y grows upwards: a button 100 by 40 gets x = 618 + 217 = 835 and
    // y = 320 - 40 - 30 = 250.
    const pf::Rect submitFrame{std::floor(supplementary.origin.x + (fieldWidth - submit.width) * 0.5),
                               fieldY - submit.height - GXScaleHeightToScreen(30), submit.width, submit.height};
    _submitButtonControl->setFrame(submitFrame);

    if (_secondButton) {
        const pf::Size second = _secondButton->sizeThatFits({0, 0});
        const double gap = KRXNormToHeight(KRXNormFromHeight(30, kKRXReferenceResolution720));
        // Centred on the submit button and one gap below it, which is why down leads here and up
        // leads back. A button 40 high under a submit button at 250 gets y = 250 - (40 + 30) = 180
        // when the gap comes to 30.
        _secondButton->setFrame({submitFrame.origin.x + std::floor((submit.width - second.width) * 0.5),
                                 submitFrame.origin.y - (second.height + gap), second.width, second.height});
        // Added only once, although layout runs many times.
        if (_secondButton->superview() != this) addSubview(_secondButton);
    }

    if (_footnoteTextControl) {
        // The text may be as wide as the field and as high as the limit stored in the constructor,
        // which is converted back to the screen's height here.
        const pf::Size size = _footnoteTextControl->renderedSizeWithMaxSize({field.size.width, KRXNormToHeight(_maxFootnoteTextHeight)});
        _footnoteTextControl->setFrame(
            {field.origin.x + std::floor((field.size.width - size.width) * 0.5), GXScaleHeightToScreen(49), size.width, size.height});
    }

    if (_headerControl) {
        const double headerWidth = std::floor(w * 0.9);
        const double headerHeight = _headerControl->sizeThatFits({headerWidth, h}).height;
        // The header is centred 67 design units below the top edge: in a view 1280 by 720 the
        // centre is (640, 653), and a header 1152 wide and 40 high starts at (64, 633).
        const pf::Point centre{w * 0.5, h - GXScaleHeightToScreen(67)};
        _headerControl->setFrame(
            pf::Rect(centre.x - headerWidth * 0.5, centre.y - headerHeight * 0.5, headerWidth, headerHeight).integral());
    }
}
