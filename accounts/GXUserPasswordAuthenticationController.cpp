#include "accounts/GXUserPasswordAuthenticationController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/UPACTextEntryDelegate.h"
#include "platform/base/Format.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXTransitionAnimations.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXTextEntryTextControl.h"
#include "ui/widgets/KRXTextEntryView.h"

#include <climits>

// The flow runs as a chain of steps on the main thread. Each step that waits for the user (an
// entry, a dialog) continues from its completion; every continuation first checks that the screen
// is still on a stack, so a screen the user left never asks again.

namespace {

constexpr double kStartDelay = 0.01;
constexpr double kPromptDelay = 2.0;
constexpr double kDefaultTimeout = 300.0;
constexpr int32_t kLogInStyle = 4;
constexpr int32_t kDigitsStyle = 3;
constexpr int64_t kNoIndex = INT32_MAX;
// The codes with which a service refuses a code but lets the user type another.
constexpr int64_t kCodeRejected = -21669;
constexpr int64_t kCodeExpired = -21670;

std::string descriptionOf(const pf::Error* error) {
    if (!error) return std::string();
    return error->localizedDescription();
}

}  // namespace

int64_t GXUserPasswordAuthenticationController::runDialog(const DialogSpec& spec) {
    auto dialog = pf::make<GXModalOptionDialog>(true);
    dialog->setTitle(spec.title);
    dialog->setPrimaryInfoText(spec.primary);
    dialog->setSecondaryInfoText(spec.secondary);
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    for (size_t i = 0; i < spec.options.size(); ++i)
        dialog->addOptionTextIsDefault(spec.options[i], int64_t(i) == spec.defaultIndex);
    dialog->setCancelIndex(spec.cancelIndex);
    dialog->setAllowAutoDismissWithResult(spec.autoDismiss, spec.autoDismissIndex);
    return dialog->runModal();
}

GXUserPasswordAuthenticationController::GXUserPasswordAuthenticationController(
    pf::Ref<GXUserPasswordAuthenticator> authenticator, pf::IRef<GXAuthenticationResources> resources)
    : GXAuthenticationController(pf::IRef<GXAuthenticatorInterface>(pf::Ref<GXAuthenticator>(authenticator))),
      _userPassword(std::move(authenticator)),
      _resources(std::move(resources)) {
    setShowsHeader(false);
    _waitPrompt = pf::make<GXWaitPromptControl>();
    _waitPrompt->setHidden(true);
    _contentWrapper = pf::make<GXBoxControl>();
    _contentWrapper->setAcceptsFocus(true);
    pf::Value actions = _contentWrapper->actions();
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(0.2);
    actions.setObjectForKey(pf::Value(pf::Ref<pf::Object>(fade)), "sublayers");
    _contentWrapper->setActions(std::move(actions));
    addSubview(_contentWrapper);
    addSubview(_waitPrompt);
    if (_userPassword) _userPassword->setUserEnteredPassword(false);
}

GXUserPasswordAuthenticationController::~GXUserPasswordAuthenticationController() {
    if (_authTimeoutTimer) _authTimeoutTimer->invalidate();
    if (_promptTimer) _promptTimer->invalidate();
    if (_startTimer) _startTimer->invalidate();
}

void GXUserPasswordAuthenticationController::layoutSubcontrols() {
    GXAuthenticationController::layoutSubcontrols();
    _contentWrapper->setFrame(bounds());
    _waitPrompt->setFrame(bounds());
}

std::string GXUserPasswordAuthenticationController::text(const std::string& key) const {
    if (!_resources) return std::string();
    std::optional<pf::Value> value = _resources->valueForKey(key);
    return value && value->isString() ? value->stringValue() : std::string();
}

double GXUserPasswordAuthenticationController::authenticationTimeout() const {
    std::optional<pf::Value> value = _resources ? _resources->valueForKey("authenticationTimeout") : std::nullopt;
    return value && value->isNumber() ? value->doubleValue() : kDefaultTimeout;
}

pf::Ref<GXAccountType> GXUserPasswordAuthenticationController::accountType() const {
    pf::Ref<GXAuthenticationManager> owner = _userPassword ? _userPassword->manager() : nullptr;
    if (owner) return owner->accountType();
    pf::Ref<GXAccount> own = _userPassword ? _userPassword->account() : nullptr;
    return own ? own->type() : nullptr;
}

pf::Ref<GXAccountManager> GXUserPasswordAuthenticationController::accountStore() const {
    pf::Ref<GXAuthenticationManager> owner = _userPassword ? _userPassword->manager() : nullptr;
    return owner ? owner->accountStore() : GXAccountManager::sharedInstance();
}

std::vector<pf::Ref<GXAccount>> GXUserPasswordAuthenticationController::storedAccounts() const {
    pf::Ref<GXAccountType> type = accountType();
    return type ? accountStore()->accountsOfType(type.get()) : std::vector<pf::Ref<GXAccount>>();
}

bool GXUserPasswordAuthenticationController::onTop() const {
    GXControllerStack* owner = stack();
    return owner && owner->peekController() == this;
}

void GXUserPasswordAuthenticationController::later(double seconds, std::function<void()> then) {
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    if (_startTimer) _startTimer->invalidate();
    _startTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        seconds, false, [weakThis, then = std::move(then)](pf::Timer*) {
            pf::Ref<GXUserPasswordAuthenticationController> self = weakThis.strongRef();
            if (!self || !self->stack()) return;
            self->_startTimer = nullptr;
            then();
        });
}

// MARK: Screen life

void GXUserPasswordAuthenticationController::wasPushed() {
    GXAuthenticationController::wasPushed();
    if (shouldPopWhenPushed()) return;
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    later(kStartDelay, [weakThis] {
        if (auto self = weakThis.strongRef()) self->_authenticate();
    });
}

void GXUserPasswordAuthenticationController::wasPopped() {
    pf::Ref<GXUserPasswordAuthenticationController> protectedThis(this);
    stopTimers();
    if (_startTimer) _startTimer->invalidate();
    _startTimer = nullptr;
    hidePrompt();
    _entryDelegate = nullptr;
    _zvaCodeControl = nullptr;
    _contentWrapper->setContent(nullptr);
    GXAuthenticationController::wasPopped();
}

void GXUserPasswordAuthenticationController::wasExhumed() {
    GXAuthenticationController::wasExhumed();
    // A time-out that came while another screen covered this one is told now.
    if (_hasTimedOut && !_timeOutShown) {
        pf::Ref<GXUserPasswordAuthenticationController> self(this);
        pf::RunLoop::main()->perform([self] {
            if (self->stack() && !self->_timeOutShown && self->onTop()) self->endAfterTimeOut();
        });
    }
}

// MARK: Content, timers and the prompt

void GXUserPasswordAuthenticationController::_setContent(pf::Ref<GXControl> content) {
    if (content)
        content->layer()->addAnimationForKey(gxtransition::opacityKeyframes({0, 0, 1}, 0.4, nullptr, false, {}),
                                             "StackTransitionIn");
    _contentWrapper->setContent(std::move(content));
    if (_contentWrapper->content()) _contentWrapper->content()->setFrame(_contentWrapper->bounds());
}

void GXUserPasswordAuthenticationController::setZvaCodeControl(pf::Ref<KRXTextEntryView> control) {
    _zvaCodeControl = std::move(control);
}

void GXUserPasswordAuthenticationController::startTimers() {
    stopTimers();
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    _authTimeoutTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        authenticationTimeout(), false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_authenticationTimedOut();
        });
    _promptTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kPromptDelay, false, [weakThis](pf::Timer*) {
            if (auto self = weakThis.strongRef()) self->_showPrompt();
        });
}

void GXUserPasswordAuthenticationController::stopTimers() {
    if (_authTimeoutTimer) _authTimeoutTimer->invalidate();
    if (_promptTimer) _promptTimer->invalidate();
    _authTimeoutTimer = nullptr;
    _promptTimer = nullptr;
}

void GXUserPasswordAuthenticationController::hidePrompt() { _waitPrompt->setHidden(true); }

void GXUserPasswordAuthenticationController::_showPrompt() {
    _promptTimer = nullptr;
    if (!onTop()) return;
    _waitPrompt->setPromptText(text("connectionString"));
    _waitPrompt->setHidden(false);
    GXAXPostFocusContextChange(this);
}

void GXUserPasswordAuthenticationController::_authenticationTimedOut() {
    _authTimeoutTimer = nullptr;
    if (_hasTimedOut) return;
    _hasTimedOut = true;
    // The attempt ends here: a result the service sends later belongs to nobody.
    pf::Ref<GXUserPasswordAuthenticationController> protectedThis(this);
    if (_userPassword) {
        _userPassword->_cancelAuthenticationRequest();
        _userPassword->_handleAuthenticationCancelledWithError(
            pf::make<pf::Error>(kGXAuthenticationErrorDomain, kGXAuthenticationErrorTimedOut));
    }
    if (onTop()) endAfterTimeOut();
}

void GXUserPasswordAuthenticationController::endAfterTimeOut() {
    pf::Ref<GXUserPasswordAuthenticationController> protectedThis(this);
    _timeOutShown = true;
    if (_promptTimer) _promptTimer->invalidate();
    _promptTimer = nullptr;
    hidePrompt();
    const std::string title = text("authenticationFailureTitle");
    const std::string message = text("authenticationTimeoutMessage");
    DialogSpec spec;
    spec.title = title;
    spec.primary = message;
    spec.options = {GXLocalizedString("OK")};
    runDialog(spec);
    auto error = pf::make<pf::Error>(kGXAuthenticationErrorDomain, kGXAuthenticationErrorTimedOut,
                                     pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, title},
                                                            {PFLocalizedRecoverySuggestionErrorKey, message}}));
    GXAuthenticationController::authenticationCancelled(error);
}

// MARK: The flow

void GXUserPasswordAuthenticationController::_authenticate() {
    if (!_userPassword || !stack()) return;
    _promptUserWhichAccountToUse();
}

void GXUserPasswordAuthenticationController::_promptUserWhichAccountToUse() {
    pf::Ref<GXAccount> own = _userPassword->account();
    pf::Ref<GXAccountType> type = accountType();
    pf::Ref<GXAccountManager> accounts = accountStore();
    std::vector<pf::Ref<GXAccount>> stored = storedAccounts();
    bool ownIsStored = false;
    for (const auto& account : stored) ownIsStored = ownIsStored || account == own;
    const bool hasPreferred = type && accounts->preferredAccountForType(type.get());
    if (hasPreferred || ownIsStored || stored.empty() || !_shouldPromptUserForExistingAccount ||
        !_userPassword->promptsForExistingAccount()) {
        _authenticateWithAccount(own.get());
        return;
    }
    DialogSpec spec;
    spec.title = GXLocalizedString("NewOrExistingAccountTitle");
    spec.primary = GXLocalizedString("NewOrExistingAccountInstructions");
    spec.options.push_back(GXLocalizedString("CreateNewAccount"));
    for (const auto& account : stored) spec.options.push_back(account->accountName());
    spec.autoDismiss = false;
    pf::Ref<GXUserPasswordAuthenticationController> protectedThis(this);
    _selectAccount(runDialog(spec));
}

void GXUserPasswordAuthenticationController::_selectAccount(int64_t choice) {
    if (!stack()) return;
    if (choice < 0) {
        cancelFlow();
        return;
    }
    if (choice > 0) {
        std::vector<pf::Ref<GXAccount>> stored = storedAccounts();
        if (size_t(choice) > stored.size()) {
            cancelFlow();
            return;
        }
        _userPassword->setAccount(stored[size_t(choice - 1)]);
    }
    _authenticateWithAccount(_userPassword->account().get());
}

void GXUserPasswordAuthenticationController::cancelFlow() {
    // Leaving before a result: the popped callback tells the authenticator it was cancelled.
    _removeSelf();
}

void GXUserPasswordAuthenticationController::_authenticateWithAccount(GXAccount* account) {
    (void)account;
    if (!configurePreUserPasswordOptions()) {
        cancelFlow();
        return;
    }
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    auto askPassword = [weakThis] {
        auto self = weakThis.strongRef();
        if (!self || !self->stack()) return;
        GXUserPasswordAuthenticator& authenticator = *self->_userPassword;
        auto finish = [weakThis] {
            auto self = weakThis.strongRef();
            if (!self || !self->stack()) return;
            if (!self->configurePostUserPasswordOptionsWithUser(self->_userName())) {
                self->cancelFlow();
                return;
            }
            self->_userPassword->authenticate();
            self->startTimers();
        };
        std::optional<std::string> stored;
        if (!authenticator.requiresPassword(&stored)) {
            // The stored password (and any code decorating it) is sent as it is.
            authenticator.setUserEnteredPassword(false);
            finish();
            return;
        }
        self->_askUserForPassword(self->_userName(), [weakThis, finish](const std::string& typed) {
            auto self = weakThis.strongRef();
            if (!self || !self->stack()) return;
            if (typed.empty()) {
                self->cancelFlow();
                return;
            }
            self->_userPassword->setPassword(typed);
            self->_userPassword->setUserEnteredPassword(true);
            finish();
        });
    };

    pf::Ref<GXAccount> current = _userPassword->account();
    std::string name;
    const bool signedInBefore = current && current->metadataValueForKey(GXAccountHasEverAuthenticated).boolValue();
    if (signedInBefore || !_userPassword->requiresUser(&name)) {
        askPassword();
        return;
    }
    _askUserForUserName(name, [weakThis, askPassword](const std::string& typed) {
        auto self = weakThis.strongRef();
        if (!self || !self->stack()) return;
        if (typed.empty()) {
            self->cancelFlow();
            return;
        }
        self->_setUserName(typed);
        askPassword();
    });
}

std::string GXUserPasswordAuthenticationController::_userName() const {
    return _userPassword ? _userPassword->user() : std::string();
}

void GXUserPasswordAuthenticationController::_setUserName(const std::string& name) {
    pf::Ref<GXAccount> own = _userPassword->account();
    pf::Ref<GXAccountType> type = accountType();
    // A name that is already stored signs that account in rather than a second one of the name.
    pf::Ref<GXAccount> existing = type ? accountStore()->accountWithNameOfType(name, type.get()) : nullptr;
    if (existing && existing != own) {
        _userPassword->setAccount(existing);
        return;
    }
    _userPassword->setUser(name);
}

// MARK: Entry steps

pf::Ref<KRXTextEntryView> GXUserPasswordAuthenticationController::makeEntryView(int32_t style,
                                                                                const std::string& title,
                                                                                bool withIcon) {
    auto view = KRXTextEntryView::initWithTextEntryStyle(style);
    view->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    auto header = pf::make<GXHeaderControl>();
    pf::Ref<KRXImage> icon;
    if (withIcon && _resources) {
        std::optional<pf::Value> image = _resources->valueForKey("titleImage");
        if (image && image->isObject())
            if (auto picture = pf::dynamicCast<pf::Image>(image->objectValue()))
                icon = KRXImage::imageWithCGImageRefPreserveAlpha(picture, true);
    }
    pf::Ref<GXThemeInfo> theme = GXThemeInfo::sharedTheme();
    if (icon && !title.empty()) {
        header->setIconHorizontalOffsetKerningFactor(icon, theme->lumoraAccountSetupHorizontalOffset(),
                                                     theme->lumoraAccountSetupKerningFactor());
        header->setIconScaleFactor(theme->lumoraAccountSetupScaleFactor());
        header->setTitle(title);
    } else if (icon) {
        header->setIconPositionEdgeSpace(icon, 3, 0);
    } else {
        header->setTitle(title);
    }
    view->setHeaderControl(header);
    return view;
}

void GXUserPasswordAuthenticationController::showEntry(pf::Ref<KRXTextEntryView> view, bool allowEmpty,
                                                      TextHandler completion) {
    auto delegate = pf::make<UPACTextEntryDelegate>();
    delegate->setAllowEmptyInput(allowEmpty);
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    delegate->setCompletionHandler([weakThis, completion = std::move(completion)](UPACTextEntryDelegate& ended) {
        auto self = weakThis.strongRef();
        if (!self || !self->stack()) return;
        std::string typed = ended.text();
        self->_setContent(nullptr);
        completion(typed);
    });
    view->editor()->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(pf::IRef<GXTextFieldDelegate>(delegate)));
    _entryDelegate = delegate;
    _setContent(view);
}

void GXUserPasswordAuthenticationController::_askUserForUserName(const std::string& name, TextHandler completion) {
    auto view = makeEntryView(kLogInStyle, text("accountNameTitle"), true);
    const std::string footnote = text("accountNameFootnote");
    if (!footnote.empty()) view->setFootnoteTextWithAttributes(footnote, pf::Value());
    view->setSupplementaryText(text("accountNameInstructions"));
    view->setLabel(text("accountNameLabel"));
    std::string initial = name;
    if (initial.empty()) initial = text("defaultUserName");
    if (!initial.empty()) view->setInitialText(initial);
    GXTextEntryControl* editor = view->editor();
    const std::string client = text("clientIdentifierForTextHistoryStorage");
    const std::string behavior = text("behaviorIdentifierForTextHistoryStorage");
    editor->setTextEntryHistoryClientTextEntryBehavior(client.empty() ? std::nullopt : std::optional(client),
                                                      behavior.empty() ? std::nullopt : std::optional(behavior));
    std::vector<std::string> clients, behaviors;
    if (_resources) {
        std::optional<pf::Value> c = _resources->valueForKey("clientsForTextHistoryDisplay");
        std::optional<pf::Value> b = _resources->valueForKey("behaviorsForTextHistoryDisplay");
        if (c && c->isArray())
            for (size_t i = 0; i < c->count(); ++i) clients.push_back((*c)[i].stringValue());
        if (b && b->isArray())
            for (size_t i = 0; i < b->count(); ++i) behaviors.push_back((*b)[i].stringValue());
    }
    if (!clients.empty() || !behaviors.empty()) editor->displayTextEntryHistoryForClientsTextEntryBehaviors(clients, behaviors);
    showEntry(view, false, std::move(completion));
}

void GXUserPasswordAuthenticationController::_askUserForPassword(const std::string& userName, TextHandler completion) {
    auto view = makeEntryView(kLogInStyle, text("accountPasswordTitle"), true);
    // Secure before anything is shown: no initial text, history, remote echo or reader text.
    view->setSecureTextEntry(true);
    view->editor()->setTextEntryHistoryClientTextEntryBehavior(std::nullopt, std::nullopt);
    view->editor()->setDisplayTextEntryHistory(false);
    view->setSupplementaryText(pf::format(text("accountPasswordInstructions"), userName));
    view->setLabel(text("accountPasswordLabel"));
    showEntry(view, false, std::move(completion));
}

// MARK: Results

void GXUserPasswordAuthenticationController::authenticationSucceeded(bool accountOptionsPreviouslySet) {
    if (_hasTimedOut) return;
    stopTimers();
    hidePrompt();
    if (performPostAuthenticationOperationsWithUserAccountOptionsPreviouslySet(_userName(), accountOptionsPreviouslySet))
        _authSucceededComplete(accountOptionsPreviouslySet);
}

void GXUserPasswordAuthenticationController::_authSucceededComplete(bool accountOptionsPreviouslySet) {
    GXAuthenticationController::authenticationSucceeded(accountOptionsPreviouslySet);
}

void GXUserPasswordAuthenticationController::authenticationFailed(const pf::Ref<pf::Error>& error) {
    if (_hasTimedOut) return;
    pf::Ref<GXUserPasswordAuthenticationController> protectedThis(this);
    stopTimers();
    hidePrompt();
    if (_shouldAttemptAuthorizationAgainForUserError(_userName(), error.get())) {
        if (!stack()) return;
        // The attempt that failed ends once this delivery returns; the next starts after it.
        pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
        pf::RunLoop::main()->perform([weakThis] {
            if (auto self = weakThis.strongRef()) self->_authenticate();
        });
        return;
    }
    GXAuthenticationController::authenticationFailed(error);
}

void GXUserPasswordAuthenticationController::authenticationCancelled(const pf::Ref<pf::Error>& error) {
    if (_hasTimedOut) return;
    pf::Ref<GXUserPasswordAuthenticationController> protectedThis(this);
    stopTimers();
    hidePrompt();
    if (!handleDisplayForAuthCancelledError(error.get())) {
        std::string message = descriptionOf(error.get());
        if (!message.empty()) _showCancellationMessage(message);
    }
    GXAuthenticationController::authenticationCancelled(error);
}

bool GXUserPasswordAuthenticationController::_shouldAttemptAuthorizationAgainForUserError(const std::string& user,
                                                                                          const pf::Error* error) {
    bool tryAgain = false;
    if (handleDisplayForAuthFailureErrorUserNameAttemptAuthorizationAgain(error, user, &tryAgain)) return tryAgain;
    DialogSpec spec;
    spec.title = text("authenticationFailureTitle");
    std::string message = descriptionOf(error);
    spec.primary = message.empty() ? pf::format(text("authenticationFailureInstructions"), user) : message;
    spec.options = {GXLocalizedString("OK")};
    spec.autoDismiss = false;
    return runDialog(spec) == 0;
}

void GXUserPasswordAuthenticationController::_showCancellationMessage(const std::string& message) {
    DialogSpec spec;
    spec.title = text("authenticationCancellationTitle");
    spec.primary = message;
    spec.options = {GXLocalizedString("OK")};
    runDialog(spec);
}

void GXUserPasswordAuthenticationController::failAttempt(const pf::Ref<pf::Error>& error) {
    if (_userPassword) _userPassword->_handleAuthenticationFailedWithError(error);
}

// MARK: Terms

void GXUserPasswordAuthenticationController::authenticationRequiresTOCAcceptance() {
    if (_hasTimedOut || !_userPassword) return;
    stopTimers();
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    _userPassword->_loadTOCWithCompletionHandler(
        [weakThis](const std::string& title, const std::string& terms, pf::Value handBack, const pf::Ref<pf::Error>& error) {
            auto self = weakThis.strongRef();
            if (!self || !self->stack() || self->_hasTimedOut) return;
            self->hidePrompt();
            if (error) {
                self->failAttempt(error);
                return;
            }
            auto control = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
                title, terms, localizedStoreString("TOCDisagree"), localizedStoreString("TOCAgree"), std::nullopt, 1);
            const auto& buttons = control->buttons();
            if (buttons.size() >= 2) {
                buttons[0]->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
                    [weakThis, handBack](GXControl&) {
                        auto self = weakThis.strongRef();
                        if (!self || !self->stack()) return true;
                        if (!self->_userPassword->_handleTOCDisagreed(handBack))
                            self->_userPassword->_handleAuthenticationCancelledWithError(nullptr);
                        return true;
                    })));
                buttons[1]->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
                    [weakThis, handBack](GXControl&) {
                        auto self = weakThis.strongRef();
                        if (!self || !self->stack()) return true;
                        self->_setContent(nullptr);
                        self->startTimers();
                        self->_userPassword->_handleTOCAgreed(handBack);
                        return true;
                    })));
            }
            self->_setContent(control);
        });
}

// MARK: Two-step verification

void GXUserPasswordAuthenticationController::showCodeEntry(const std::string& title, const std::string& instructions,
                                                          const std::string& sendNewCode, TextHandler completion) {
    auto view = makeEntryView(kDigitsStyle, title, false);
    view->setSupplementaryText(instructions);
    view->editor()->setDisplayPlayPauseMessage(false);
    view->editor()->setTextEntryHistoryClientTextEntryBehavior(std::nullopt, std::nullopt);
    view->editor()->setDisplayTextEntryHistory(false);
    if (!sendNewCode.empty()) {
        auto button = pf::make<KRXTextEntryTextControl>();
        button->setTextWithAttributes(sendNewCode, GXTextAttributesForFontStyle(38, 1, nullptr, 2, 3));
        pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
        button->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithInvocation(
            [weakThis](GXControl&) {
                if (auto self = weakThis.strongRef()) self->_handleSendZVACode();
                return true;
            })));
        view->setSecondButton(button);
    }
    _zvaCodeControl = view;
    showEntry(view, true, std::move(completion));
}

void GXUserPasswordAuthenticationController::authenticationRequiresZVA2Verification() {
    if (_hasTimedOut) return;
    // The time-out keeps running; the "connecting" prompt would cover the step the user types in.
    if (_promptTimer) _promptTimer->invalidate();
    _promptTimer = nullptr;
    hidePrompt();
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    showCodeEntry(GXLocalizedString("ZVA2_CodeEntryTitle"), GXLocalizedString("ZVA2_CodeEntryMessage"), std::string(),
                  [weakThis](const std::string& code) {
                      if (auto self = weakThis.strongRef()) self->_handleZVA2CodeInput(code);
                  });
}

void GXUserPasswordAuthenticationController::_handleZVA2CodeInput(const std::string& code) {
    if (_hasTimedOut || !_userPassword) return;
    _zvaCodeControl = nullptr;
    _setContent(nullptr);
    startTimers();
    // The code travels with the password of this one request, never into the account.
    if (!code.empty()) _userPassword->setPasswordDecoration(code);
    _userPassword->_resendAuthenticationRequest();
}

void GXUserPasswordAuthenticationController::authenticationRequiresZVAVerification() {
    if (_hasTimedOut || !_userPassword) return;
    stopTimers();
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    _userPassword->_loadZVADevicesWithCompletionHandler([weakThis](const GXZVAAnswer& answer) {
        auto self = weakThis.strongRef();
        if (!self || !self->stack() || self->_hasTimedOut) return;
        self->stopTimers();
        self->hidePrompt();
        if (answer.error) {
            self->failAttempt(answer.error);
            return;
        }
        if (answer.status != 0) {
            self->_ZVABailOutErrorWithTitleAndMessage(answer.title, answer.message);
            return;
        }
        self->_trustedZVADevices = answer.devices;
        // Only labelled devices are offered; each option keeps the device it was made from.
        std::vector<int64_t> offered;
        DialogSpec spec;
        spec.title = answer.information["title"].stringValue();
        spec.primary = answer.information["subtitle"].stringValue();
        spec.secondary = answer.information["instructions"].stringValue();
        for (size_t i = 0; answer.devices.isArray() && i < answer.devices.count(); ++i) {
            const pf::Value label = answer.devices[i]["label"];
            if (!label.isString() || label.stringValue().empty()) continue;
            offered.push_back(int64_t(i));
            spec.options.push_back(label.stringValue());
        }
        spec.cancelIndex = kNoIndex;
        spec.autoDismissIndex = kNoIndex;
        int64_t chosen = runDialog(spec);
        self->_handleDeviceSelection(chosen >= 0 && size_t(chosen) < offered.size() ? offered[size_t(chosen)] : kNoIndex);
    });
}

void GXUserPasswordAuthenticationController::_handleDeviceSelection(int64_t index) {
    if (!stack() || index == kNoIndex || index < 0 || !_trustedZVADevices.isArray() ||
        size_t(index) >= _trustedZVADevices.count())
        return;
    _selectedZVADevice = _trustedZVADevices[size_t(index)];
    _handleSendZVACode();
}

void GXUserPasswordAuthenticationController::_handleSendZVACode() {
    if (_hasTimedOut || !_userPassword) return;
    _zvaCodeControl = nullptr;
    _setContent(nullptr);
    stopTimers();
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    _promptTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kPromptDelay, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_showPrompt();
    });
    _userPassword->_sendZVACodeToDeviceWithCompletionHandler(_selectedZVADevice, [weakThis](const GXZVAAnswer& answer) {
        auto self = weakThis.strongRef();
        if (!self || !self->stack() || self->_hasTimedOut) return;
        self->stopTimers();
        self->hidePrompt();
        if (answer.error) {
            self->failAttempt(answer.error);
            return;
        }
        if (!answer.success) {
            self->_ZVABailOutErrorWithTitleAndMessage(answer.title, answer.message);
            return;
        }
        self->showCodeEntry(answer.information["title"].stringValue(), answer.information["instructions"].stringValue(),
                            answer.information["sendNewCode"].stringValue(), [weakThis](const std::string& code) {
                                if (auto self = weakThis.strongRef()) self->_handleZVACodeInput(code);
                            });
    });
}

void GXUserPasswordAuthenticationController::_handleZVACodeInput(const std::string& code) {
    if (_hasTimedOut || !_userPassword) return;
    std::string title = _zvaCodeControl && _zvaCodeControl->headerControl() ? _zvaCodeControl->headerControl()->title()
                                                                            : std::string();
    _zvaCodeControl = nullptr;
    _setContent(nullptr);
    startTimers();
    pf::Weak<GXUserPasswordAuthenticationController> weakThis(this);
    _userPassword->_verifyZVACodeFromDeviceWithCompletionHandler(
        code, _selectedZVADevice, [weakThis, title](const GXZVAAnswer& answer) {
            auto self = weakThis.strongRef();
            if (!self || !self->stack() || self->_hasTimedOut) return;
            self->stopTimers();
            self->hidePrompt();
            if (answer.error) {
                self->failAttempt(answer.error);
                return;
            }
            if (answer.status == kCodeRejected || answer.status == kCodeExpired) {
                self->showCodeEntry(title, answer.message, std::string(), [weakThis](const std::string& again) {
                    if (auto self = weakThis.strongRef()) self->_handleZVACodeInput(again);
                });
                return;
            }
            self->_ZVABailOutErrorWithTitleAndMessage(answer.title, answer.message);
        });
}

void GXUserPasswordAuthenticationController::_ZVABailOutErrorWithTitleAndMessage(const std::string& title,
                                                                                 const std::string& message) {
    DialogSpec spec;
    spec.title = title;
    spec.primary = message;
    spec.options = {localizedStoreString("OK")};
    int64_t chosen = runDialog(spec);
    (void)chosen;
    cancelFlow();
}
