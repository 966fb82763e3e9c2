/*
 * Runs the passcode screens, one controller class serving the enter, set and confirm steps. Done
 * in the editor arrives at textDidEndEditing, which picks the step from the mode and from whether
 * a passcode waits to be confirmed. Set and confirm each build the next screen, give it the flow's
 * origin and user info, and replace themselves with it. The flags _succeeded and _handedOver
 * decide whether wasPopped still owes a cancel, so they are set before the stack is touched.
 */
#include "settings/parental/GXParentalControlsPasscodeController.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeChangedController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/controls/GXHeaderControl.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

// Steps of one flow (each arrow a hand-over that posts nothing):
//
//   enter ──Done, accepted──▶ guarded controller (or the screen below)       success
//     └──Done, refused or locked out: wrong texts, shake, 0000; stays
//   set ──Done──▶ confirm ──Done──▶ result ──OK──▶ guarded (or below)         success at confirm
//                                      ├──Try again──▶ set
//                                      └──Cancel──▶ the screen below          cancel
//   Menu on any screen of the flow before its success                          cancel

namespace {

// An installed interface object wins over the shared manager. Passcode checks go through here,
// while confirmStep stores the new passcode through GXParentalControlManager itself.
GXParentalControlManagerInterface& manager() {
    if (auto* installed = GXParentalControlManagerInterface::shared()) return *installed;
    return *GXParentalControlManager::sharedInstance();
}

// Adapter that lets callers knowing only the interface create these screens. It holds no state, so
// one instance can serve them all.
class PasscodeScreens final : public GXParentalControlsPasscodeControllerInterface {
public:
    pf::Ref<GXController> passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarded,
                                                                   bool hideDigits) override {
        return GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(std::move(guarded),
                                                                                            hideDigits);
    }
    pf::Ref<GXController> passcodeControllerWithTitlePromptModeHideDigitsUserInfo(const std::string& title,
                                                                                 const std::string& prompt,
                                                                                 int32_t mode, bool hideDigits,
                                                                                 const pf::Value& userInfo) override {
        // No guarded controller is given, so success in enter mode removes the screen and uncovers
        // the one below.
        auto screen = pf::make<GXParentalControlsPasscodeController>(title, prompt, mode, nullptr, hideDigits);
        screen->setUserInfo(userInfo);
        return screen;
    }
};

}  // namespace

GXParentalControlsPasscodeController::GXParentalControlsPasscodeController(const std::string& title,
                                                                           const std::string& prompt, int32_t mode,
                                                                           pf::Ref<GXController> guarding,
                                                                           bool hideDigits)
    : _guardedController(std::move(guarding)), _mode(mode) {
    _header = pf::make<GXHeaderControl>();
    _header->setTitle(title);
    addSubview(_header);
    _prompt = GXTextControl::textControl();
    addSubview(_prompt);
    // Needs _prompt to exist already, since setPromptText writes straight into it.
    setPromptText(prompt);
    _editor = pf::make<GXPasscodeEntryControl>(4, true, hideDigits);
    _editor->setDelegate(this);
    _editor->setKeyboardTitle(title);
    addSubview(_editor);
    setDefaultFocus(_editor.get());
}

GXParentalControlsPasscodeController::~GXParentalControlsPasscodeController() = default;

pf::Ref<GXParentalControlsPasscodeController> GXParentalControlsPasscodeController::
    passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController> guarding, bool hideDigits) {
    return pf::make<GXParentalControlsPasscodeController>(GXLocalizedString("GXParentalControlsPasscodeEnterTitle"),
                                                          GXLocalizedString("GXParentalControlsPasscodeEnterPrompt"),
                                                          kModeEnter, std::move(guarding), hideDigits);
}

void GXParentalControlsPasscodeController::installMaker() {
    // A function-local static outlives the call, so the pointer handed to setShared stays valid,
    // and calling this again installs the same object.
    static PasscodeScreens screens;
    GXParentalControlsPasscodeControllerInterface::setShared(&screens);
}

void GXParentalControlsPasscodeController::setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset,
                                                                                float kerning) {
    _header->setIconHorizontalOffsetKerningFactor(std::move(icon), offset, kerning);
}

void GXParentalControlsPasscodeController::setIconScaleFactor(float factor) { _header->setIconScaleFactor(factor); }

// Call this before the screen is shown. A screen that has joined no flow counts itself as the
// origin, and its notifications would then carry a different object from the one the flow began
// with.
void GXParentalControlsPasscodeController::joinFlow(Flow flow) {
    _origin = std::move(flow.origin);
    _userInfo = std::move(flow.userInfo);
}

// The first screen has no _origin and names itself; later ones pass on what they were given. With
// set screen A, confirm screen B and result screen C, A hands A to B and B hands A to C, so each
// notification carries A. The strong reference also keeps A alive after it has left the stack.
GXParentalControlsPasscodeController::Flow GXParentalControlsPasscodeController::flowForNext() const {
    return {_origin ? _origin : pf::Ref<pf::Object>(const_cast<GXParentalControlsPasscodeController*>(this)),
            _userInfo};
}

// Layout: heights count upward from the bottom edge.

void GXParentalControlsPasscodeController::setPromptText(const std::string& text) {
    _prompt->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->promptTextAttributes());
    // The prompt's frame is computed from its rendered size, so a new text needs a new layout.
    setNeedsLayout();
}

// Positions are fractions of the screen height. At 1920 x 1080 the header's bottom edge is at
// 885.6, the prompt's at 777.6 and the editor's at 432, and the prompt may be up to 1536 wide.
void GXParentalControlsPasscodeController::layoutSubcontrols() {
    const double w = bounds().size.width, h = bounds().size.height;
    _header->setFrame({0, 0.82 * h, w, GXThemeInfo::sharedTheme()->listIconHeight()});
    pf::Size prompt = _prompt->renderedSizeWithMaxSize({0.8 * w, h});
    _prompt->setFrame({(w - prompt.width) * 0.5, 0.72 * h, prompt.width, prompt.height});
    pf::Size editor = _editor->preferredSizeFromScreenSize({w, h});
    double digits = _editor->widthOfDigitsFromScreenSize({w, h});
    // Centred by the width of the digits, not of the whole editor: digits 400 wide on a 1920
    // screen start at 760, whatever editor.width is.
    _editor->setEntryFrame({(w - digits) * 0.5, 0.4 * h, editor.width, editor.height});
}

// Steps.

void GXParentalControlsPasscodeController::textDidEndEditing(GXPasscodeEntryControl&) {
    // A step may replace this controller on the stack and so drop the last other reference to it;
    // this one keeps it alive until the step returns.
    pf::Ref<GXParentalControlsPasscodeController> protectedThis(this);
    // A further Done after the step is finished is ignored, so a flow cannot succeed twice or open
    // a second next screen. A refused passcode sets neither flag, which leaves the screen ready
    // for another try.
    if (_succeeded || _handedOver) return;
    if (_mode == kModeEnter)
        enterStep();
    else if (_mode == kModeSet && !_passcodeToConfirm)
        setStep();
    else if (_mode == kModeSet)
        confirmStep();
}

void GXParentalControlsPasscodeController::enterStep() {
    GXPasscodeCheck check = manager().verifyPasscode(_editor->stringValue());
    switch (check.result) {
    case GXPasscodeCheck::Result::Accepted:
        // Marked before leaving the stack, so that wasPopped does not add a cancel to the success.
        _succeeded = true;
        leaveStack();
        // Posted after the stack has changed, so observers find the guarded controller, or the
        // screen below, already in place.
        post(GXPasscodeSuccessfullyEnteredNotification);
        return;
    case GXPasscodeCheck::Result::Refused:
        showWrongPasscode("GXParentalControlsPasscodeWrongPrompt", std::nullopt);
        return;
    case GXPasscodeCheck::Result::LockedOut:
        // Rounds up to whole minutes, so a running lock never reads as 0: 1 second gives 60 / 60 =
        // 1, 60 seconds give 119 / 60 = 1, and 61 give 120 / 60 = 2.
        showWrongPasscode("GXParentalControlsPasscodeLockedPrompt", (check.secondsLeft + 59) / 60);
        return;
    }
}

void GXParentalControlsPasscodeController::showWrongPasscode(const std::string& promptKey,
                                                             std::optional<int64_t> minutes) {
    _header->setTitle(GXLocalizedString("GXParentalControlsPasscodeWrongTitle"));
    std::string prompt = GXLocalizedString(promptKey);
    // The localized text serves as the format here, with the minutes passed as a string; the
    // refused prompt has no number and skips this.
    if (minutes) prompt = pf::format(prompt.c_str(), std::to_string(*minutes));
    setPromptText(prompt);
    _editor->shake();
}

void GXParentalControlsPasscodeController::setStep() {
    auto confirm = pf::make<GXParentalControlsPasscodeController>(
        GXLocalizedString("GXParentalControlsPasscodeConfirmTitle"),
        GXLocalizedString("GXParentalControlsPasscodeConfirmPrompt"), kModeSet, _guardedController, true);
    confirm->setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage>(_header->icon()), _header->iconHorizontalOffset(),
                                                  _header->iconKerningFactor());
    // Both screens run in kModeSet; having a passcode to confirm is what sends the next one to
    // confirmStep instead of setStep.
    confirm->setPasscodeToConfirm(_editor->stringValue());
    confirm->joinFlow(flowForNext());
    handOver(confirm);
}

// The comparison comes first, so setPin is not called when the two entries differ. On a mismatch
// _succeeded stays false and the result screen takes over the duty to report a cancel.
void GXParentalControlsPasscodeController::confirmStep() {
    // Stored means the keychain took it; anything less is reported as a mismatch.
    bool matched = _editor->stringValue() == *_passcodeToConfirm &&
                   GXParentalControlManager::sharedInstance()->setPin(*_passcodeToConfirm);
    if (matched) {
        _succeeded = true;
        // Success is announced as soon as the passcode is stored, without waiting for "OK" on the
        // result screen.
        post(GXPasscodeSuccessfullyEnteredNotification);
    }
    const char* title = matched ? "GXParentalControlsPasscodeConfirmedTitle" : "GXParentalControlsPasscodeMismatchTitle";
    const char* prompt = matched ? "GXParentalControlsPasscodeConfirmedPrompt" : "GXParentalControlsPasscodeMismatchPrompt";
    auto result = pf::make<GXParentalControlsPasscodeChangedController>(matched, _guardedController, flowForNext());
    result->setTitle(GXLocalizedString(title));
    result->setPrimaryInfoText(GXLocalizedString(prompt));
    handOver(result);
}

void GXParentalControlsPasscodeController::handOver(pf::Ref<GXController> next) {
    // Must precede the replacement: it tells wasPopped that the flow continues elsewhere.
    _handedOver = true;
    if (GXControllerStack* stack = this->stack()) stack->replaceController(pf::Ref<GXController>(this), std::move(next));
}

void GXParentalControlsPasscodeController::leaveStack() {
    GXControllerStack* stack = this->stack();
    if (!stack) return;
    if (_guardedController)
        stack->replaceController(pf::Ref<GXController>(this), _guardedController);
    else
        stack->removeController(pf::Ref<GXController>(this));
}

void GXParentalControlsPasscodeController::post(const char* name) {
    // Holds a reference for the whole post, because the centre is given only a raw pointer.
    pf::Ref<pf::Object> object = flowForNext().origin;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, object.get(), _userInfo);
}

void GXParentalControlsPasscodeController::wasPopped() {
    // An observer of the cancel may release this controller, and the base class's wasPopped still
    // has to run on it.
    pf::Ref<GXParentalControlsPasscodeController> protectedThis(this);
    if (!_succeeded && !_handedOver) post(GXPasscodeEntryCanceledNotification);
    GXController::wasPopped();
}

std::string GXParentalControlsPasscodeController::accessibilityLabel() const {
    return GXAXJoinLabels(std::vector<std::string>{_header->accessibilityLabel(), _prompt->accessibilityLabel()});
}
