/*
 * Shows a title, a prompt and a passcode editor, and reports the outcome to a weakly held
 * delegate. An editable code is reported with its text when editing ends, while a code that is
 * merely displayed is confirmed by pressing Select. The initial code is kept beside the editor so
 * that a failed attempt can restore it and the accessibility label can speak it.
 */
#include "apps/settings/SettingsPINEntryView.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/base/Format.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

// The default is a four-digit code that is displayed rather than typed, with its digits visible.
SettingsPINEntryView::SettingsPINEntryView()
    : SettingsPINEntryView(4, false, false, SettingsLocalizedString("WQUPairWithTapdeckInstructions")) {}

SettingsPINEntryView::SettingsPINEntryView(uint32_t numDigits, bool userEditable, bool hideDigits, const std::string& prompt)
    : _header(pf::make<GXHeaderControl>()),
      _editor(pf::make<GXPasscodeEntryControl>(numDigits, userEditable, hideDigits)),
      _userEditable(userEditable),
      _prompt(GXTextControl::textControl()) {
    addSubview(_header);
    addSubview(_prompt);
    addSubview(_editor);
    setPrompt(prompt);
    _editor->setDelegate(this);
    setDefaultFocus(_editor.get());
    setAcceptsFocus(true);
}

// The editor can outlive this view if something else holds it, so its link back is cut here.
SettingsPINEntryView::~SettingsPINEntryView() { _editor->setDelegate(nullptr); }

std::string SettingsPINEntryView::title() const { return _header->title(); }

void SettingsPINEntryView::setTitle(const std::string& title) {
    _header->setTitle(title);
    setNeedsLayout();
}

void SettingsPINEntryView::setPrompt(const std::string& prompt) {
    // Kept as plain text because accessibilityLabel() reads it from here.
    _promptText = prompt;
    _prompt->setTextWithAttributes(prompt, GXThemeInfo::sharedTheme()->promptTextAttributes());
    // The prompt is centred by its measured width, so new text needs a new layout.
    setNeedsLayout();
}

void SettingsPINEntryView::setInitialPINCode(const std::string& code) {
    _initialPINCode = code;
    _editor->setInitialPasscode(code);
}

void SettingsPINEntryView::pinFailedTryAgainWithTitlePrompt(const std::string& title, const std::string& prompt) {
    setTitle(title);
    setPrompt(prompt);
    // Puts back the code last given to setInitialPINCode, discarding what was typed; without such
    // a call it is empty.
    _editor->setInitialPasscode(_initialPINCode);
    _editor->shake();
}

void SettingsPINEntryView::textDidEndEditing(GXPasscodeEntryControl& control) {
    // The delegate may release this view while handling the result, so a reference is held until
    // the call returns.
    pf::Ref<SettingsPINEntryView> protectedThis(this);
    if (auto delegate = _delegate.strongRef()) delegate->pinEntryComplete(control.stringValue());
}

bool SettingsPINEntryView::gxEventAction(GXEvent& event) {
    // The base class still handles the event after the delegate has run, so the view must survive
    // that call.
    pf::Ref<SettingsPINEntryView> protectedThis(this);
    // A code shown to the user is confirmed with Select; the press still goes on as usual.
    if (event.remoteAction() == kGXRemotePlayPauseSelectButton && event.value() == kGXEventValueButtonDown &&
        !_userEditable) {
        // Reached on button down only, so the release of the same press does not confirm again.
        if (auto delegate = _delegate.strongRef()) delegate->pinVerifiedByUser();
    }
    return GXControl::gxEventAction(event);
}

void SettingsPINEntryView::layoutSubcontrols() {
    GXControl::layoutSubcontrols();
    const pf::Size bounds = this->bounds().size;
    const double w = bounds.width, h = bounds.height;
    // Positions are fractions of the view: at 1000 by 500 the header starts at 100, 410 and is 800
    // wide, the prompt sits at 360 and the editor at 200.
    _header->setFrame(pf::Rect((w - 0.8 * w) / 2, 0.82 * h, 0.8 * w, GXThemeInfo::sharedTheme()->listIconHeight()).integral());
    pf::Size prompt = _prompt->renderedSizeWithMaxSize({0.8 * w, h});
    _prompt->setFrame(pf::Rect((w - prompt.width) / 2, 0.72 * h, prompt.width, prompt.height).integral());
    pf::Size editor = _editor->preferredSizeFromScreenSize(bounds);
    _editor->setEntryFrame(
        pf::Rect((w - _editor->widthOfDigitsFromScreenSize(bounds)) / 2, 0.4 * h, editor.width, editor.height).integral());
}

std::string SettingsPINEntryView::accessibilityLabel() const {
    // Speaks the initial code, not digits entered since.
    std::string code = pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey("PinCodeString"),
                                  SettingsSpelledOut(_initialPINCode));
    return GXAXJoinLabels(title(), _promptText, code);
}
