#include "accounts/KRXOAuth2DPAuthenticationController.h"

#include "accounts/KRXOAuth2DPAuthenticator.h"
#include "platform/base/Format.h"
#include "platform/foundation/Timer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"

namespace {

constexpr double kStartDelay = 0.01;
constexpr double kPromptDelay = 2.0;
constexpr double kSlowDownFactor = 1.5;
constexpr int32_t kAlertType = 3;

}  // namespace

KRXOAuth2DPAuthenticationController::KRXOAuth2DPAuthenticationController(
    pf::Ref<KRXOAuth2DPAuthenticator> authenticator, pf::IRef<GXAuthenticationResources> resources)
    : GXAuthenticationController(pf::IRef<GXAuthenticatorInterface>(pf::Ref<GXAuthenticator>(authenticator))),
      _deviceAuthenticator(std::move(authenticator)),
      _resources(std::move(resources)) {
    setShowsHeader(false);
    _alertControl = GXAlertControl::alertOfType(kAlertType);
    _waitPrompt = pf::make<GXWaitPromptControl>();
    for (GXControl* control : {static_cast<GXControl*>(_alertControl.get()), static_cast<GXControl*>(_waitPrompt.get())}) {
        control->setHidden(true);
        control->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
        addSubview(pf::Ref<GXControl>(control));
    }
}

KRXOAuth2DPAuthenticationController::~KRXOAuth2DPAuthenticationController() {
    for (const auto& timer : {_promptTimer, _retryTimer, _startTimer})
        if (timer) timer->invalidate();
}

void KRXOAuth2DPAuthenticationController::layoutSubcontrols() {
    GXAuthenticationController::layoutSubcontrols();
    _alertControl->setFrame(bounds());
    _waitPrompt->setFrame(bounds());
}

std::string KRXOAuth2DPAuthenticationController::resourceText(const std::string& key, const std::string& defaultKey) const {
    std::optional<pf::Value> value = _resources ? _resources->valueForKey(key) : std::nullopt;
    return GXLocalizedString(value && value->isString() ? value->stringValue() : defaultKey);
}

pf::Ref<pf::Timer> KRXOAuth2DPAuthenticationController::after(double seconds,
                                                             void (KRXOAuth2DPAuthenticationController::*step)()) {
    pf::Weak<KRXOAuth2DPAuthenticationController> weakThis(this);
    return pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis, step](pf::Timer*) {
        if (pf::Ref<KRXOAuth2DPAuthenticationController> self = weakThis.strongRef()) (self.get()->*step)();
    });
}

void KRXOAuth2DPAuthenticationController::stopPromptTimer() {
    if (_promptTimer) _promptTimer->invalidate();
    _promptTimer = nullptr;
}

void KRXOAuth2DPAuthenticationController::stopRetryTimer() {
    if (_retryTimer) _retryTimer->invalidate();
    _retryTimer = nullptr;
}

void KRXOAuth2DPAuthenticationController::startRetryTimer() {
    stopRetryTimer();
    _retryTimer = after(_retryInterval, &KRXOAuth2DPAuthenticationController::_retryTimerHandler);
}

// MARK: Screen life

void KRXOAuth2DPAuthenticationController::wasPushed() {
    GXAuthenticationController::wasPushed();
    if (shouldPopWhenPushed()) return;
    _startTimer = after(kStartDelay, &KRXOAuth2DPAuthenticationController::_authenticate);
}

void KRXOAuth2DPAuthenticationController::wasPopped() {
    pf::Ref<KRXOAuth2DPAuthenticationController> protectedThis(this);
    if (_startTimer) _startTimer->invalidate();
    _startTimer = nullptr;
    stopPromptTimer();
    stopRetryTimer();
    GXAuthenticationController::wasPopped();
}

// MARK: The flow

void KRXOAuth2DPAuthenticationController::_authenticate() {
    _startTimer = nullptr;
    if (!stack()) return;
    if (_deviceAuthenticator->requiresCode())
        _deviceAuthenticator->generateCode();
    else
        _deviceAuthenticator->authenticate();
    stopPromptTimer();
    _promptTimer = after(kPromptDelay, &KRXOAuth2DPAuthenticationController::_showPrompt);
}

void KRXOAuth2DPAuthenticationController::_showPrompt() {
    _promptTimer = nullptr;
    GXControllerStack* owner = stack();
    if (!owner || owner->peekController() != this) return;
    _waitPrompt->setPromptText(resourceText("connectionString", "AccountConnecting"));
    _waitPrompt->setHidden(false);
    GXAXPostFocusContextChange(_waitPrompt.get());
}

void KRXOAuth2DPAuthenticationController::authenticateAtIntervalUserCodeVerificationURL(double seconds,
                                                                                        const std::string& userCode,
                                                                                        const std::string& verificationURL) {
    stopPromptTimer();
    _waitPrompt->setHidden(true);
    _promptUserWithUserCodeVerificationURL(userCode, verificationURL);
    _retryInterval = seconds;
    startRetryTimer();
}

void KRXOAuth2DPAuthenticationController::_promptUserWithUserCodeVerificationURL(const std::string& userCode,
                                                                                const std::string& verificationURL) {
    pf::Ref<GXThemeInfo> theme = GXThemeInfo::sharedTheme();
    _alertControl->setTitle(resourceText("codeTitleOAuth2DP", "AccountCodeTitleOAuth2DP"));
    _alertControl->setPrimaryTextWithAttributes(
        pf::format(resourceText("codeInstructionsFormatOAuth2DP", "AccountCodeInstructionsFormatOAuth2DP"), verificationURL),
        theme->promptCenteredTextAttributes());
    _alertControl->setSecondaryTextWithAttributes(userCode, theme->menuItemTextAttributes());
    _alertControl->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    _alertControl->setHidden(false);
}

void KRXOAuth2DPAuthenticationController::slowDown() { _retryInterval *= kSlowDownFactor; }

void KRXOAuth2DPAuthenticationController::_retryTimerHandler() {
    _retryTimer = nullptr;
    _deviceAuthenticator->authenticate();
}

bool KRXOAuth2DPAuthenticationController::_shouldRetryAuthentication() const {
    return _retryInterval > 0 && !_deviceAuthenticator->requiresCode();
}

bool KRXOAuth2DPAuthenticationController::_shouldAttemptAuthenticationAgainWithErrorMessage(
    const std::optional<std::string>& message) {
    auto dialog = pf::make<GXModalOptionDialog>(true);
    dialog->setTitle(resourceText("failureTitle", "AccountCodeAuthorizationFailureTitle2DP"));
    dialog->setPrimaryInfoText(message ? *message
                                       : resourceText("failureInstructions", "AccountCodeAuthorizationFailureInstructions2DP"));
    dialog->addOptionTextIsDefault(GXLocalizedString("OK"), true);
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    return dialog->runModal() == 0;
}

// MARK: Outcomes

void KRXOAuth2DPAuthenticationController::authenticationSucceeded(bool accountOptionsPreviouslySet) {
    stopPromptTimer();
    GXAuthenticationController::authenticationSucceeded(accountOptionsPreviouslySet);
}

void KRXOAuth2DPAuthenticationController::authenticationCancelled(const pf::Ref<pf::Error>& error) {
    stopPromptTimer();
    GXAuthenticationController::authenticationCancelled(error);
}

void KRXOAuth2DPAuthenticationController::authenticationFailed(const pf::Ref<pf::Error>& error) {
    pf::Ref<KRXOAuth2DPAuthenticationController> protectedThis(this);
    stopPromptTimer();
    _waitPrompt->setHidden(true);
    if (!stack()) return;
    if (_shouldRetryAuthentication()) {
        startRetryTimer();
        return;
    }
    std::optional<std::string> message;
    if (error) message = error->localizedDescription();
    if (_shouldAttemptAuthenticationAgainWithErrorMessage(message)) {
        if (!stack()) return;
        _alertControl->setHidden(true);
        _authenticate();
        return;
    }
    GXAuthenticationController::authenticationFailed(error);
}
