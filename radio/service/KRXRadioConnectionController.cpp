/*
 * Takes the user from an unknown account state to a connected radio client, through terms check,
 * agreement, opt-in and connecting, all on one screen. A factory function adds its caller to the
 * running instance or to a new one, and being pushed on the stack starts the work. Each request
 * sets its state, begins a time-out and brings its answer to the main thread, where the next step
 * is chosen. Late answers are told apart by a generation number. Success and failure meet in two
 * functions that answer the callers and then remove, replace or keep the screen.
 */
#include "radio/service/KRXRadioConnectionController.h"

#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/base/Check.h"
#include "accounts/GXAccountType.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/radio/RadioRequests.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXScrollingTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>

// States and their transitions (each entered through setState(), checked by checkState()):
//
//   0 initial ──push──▶ 1 no account ─┐ (sign-in first, then)
//        │                2 needs terms ─┴──▶ 7 checking terms ──accepted, connection needed──▶ 9 opting in
//        │                                      │    │ accepted, terms only ─────────────────────▶ 5 done
//        │                                      │    └ not accepted ──▶ 3 terms shown ──Agree──▶ 8 sending agreement
//        │                                      │                          └ Disagree: removed    │ accepted ─▶ 9 or 5
//        │                                      └ left the stack ──▶ 2 (checked again at the next push)
//        ├──opted in, not connected──▶ 4 connecting ──connected──▶ 5 done
//        └──opted in and connected──▶ 5 done                      9 ──opted in──▶ 4
//   any request failure, time-out or refused agreement ──▶ 6 failed
//
// States 7, 8 and 9 make the instance the running one, which later callers join.

namespace {

constexpr const char* kLog = kKRXRadioLogComponent;
constexpr int32_t kAlertType = 2;
constexpr int32_t kAgreeButton = 0;

// A weak reference, so being the running instance does not keep a controller alive. The slot
// itself is allocated once and not destroyed, so it can still be used while the process exits.
pf::Weak<KRXRadioConnectionController>& runningSlot() {
    static auto* slot = new pf::Weak<KRXRadioConnectionController>;
    return *slot;
}

pf::Ref<KRXRadioDataClient> radioClient() { return KRXRadioDataClient::radioDataClient(); }

}  // namespace

pf::Ref<KRXRadioConnectionController> KRXRadioConnectionController::runningInstance() { return runningSlot().strongRef(); }

// An instance is joined only while it is the running one, in states 7 to 9. Two callers that ask
// before either screen is pushed get two instances. `_type` stays that of the caller the instance
// was made for; decisions go by the list of callers instead.
pf::Ref<KRXRadioConnectionController> KRXRadioConnectionController::_instanceForCaller(int32_t type, TermsCompletion completion) {
    pf::Ref<KRXRadioConnectionController> controller = runningInstance();
    if (!controller) {
        controller = pf::make<KRXRadioConnectionController>();
        controller->_type = type;
    }
    // A caller that joins keeps its own kind and handler: the earlier callers still hear.
    controller->_callers.push_back(Caller{type, std::move(completion)});
    return controller;
}

pf::Ref<KRXRadioConnectionController> KRXRadioConnectionController::rootConnectionController() {
    return _instanceForCaller(kTypeRoot, nullptr);
}

pf::Ref<KRXRadioConnectionController> KRXRadioConnectionController::connectionControllerWithCompletionHandler(
    TermsCompletion completion) {
    return _instanceForCaller(kTypeConnect, std::move(completion));
}

pf::Ref<KRXRadioConnectionController> KRXRadioConnectionController::termsCheckConnectionControllerWithCompletionHandler(
    TermsCompletion completion) {
    return _instanceForCaller(kTypeTermsOnly, std::move(completion));
}

KRXRadioConnectionController::KRXRadioConnectionController() = default;

// The observer is registered by a plain pointer to this object and must be gone before the object
// is. The timers' blocks hold weak references, but a timer left running would still fire for
// nothing.
KRXRadioConnectionController::~KRXRadioConnectionController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_requestTimer) _requestTimer->invalidate();
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
}

pf::Ref<pf::Timer> KRXRadioConnectionController::spinnerTimer() const { return _spinnerTimer.strongRef(); }

void KRXRadioConnectionController::setState(int32_t state) {
    _state = state;
    bool running = state == kStateCheckingTerms || state == kStateSendingAgreement || state == kStateOptingIn;
    // The slot is cleared only by the instance that is in it. Otherwise a second controller
    // reaching state 5 or 6 would hide the first one, whose request is still running.
    if (running)
        runningSlot() = pf::Weak<KRXRadioConnectionController>(this);
    else if (runningSlot().strongRef().get() == this)
        runningSlot() = pf::Weak<KRXRadioConnectionController>();
    checkState();
}

// This sets an order for the callers: enter state 7, 8 or 9 before _beginRequest(), and call
// _endRequest() before leaving them.
void KRXRadioConnectionController::checkState() const {
    PF_DCHECK(_state >= kStateInitial && _state <= kStateOptingIn);
    // Only states 7 to 9 wait for a request, under its time-out.
    PF_DCHECK(!_requestRunning || _state == kStateCheckingTerms || _state == kStateSendingAgreement || _state == kStateOptingIn);
}

bool KRXRadioConnectionController::hasCallerOfType(int32_t type) const {
    return std::any_of(_callers.begin(), _callers.end(), [type](const Caller& caller) { return caller.type == type; });
}

// Callers that asked for the terms alone do not count: for them the flow ends once the terms are
// accepted, without opt-in.
bool KRXRadioConnectionController::needsConnection() const {
    return hasCallerOfType(kTypeRoot) || hasCallerOfType(kTypeConnect);
}

// Each handler is answered once: it leaves the list before it is called.
void KRXRadioConnectionController::answerCallersOfType(int32_t type, bool answer) {
    pf::Ref<KRXRadioConnectionController> protectedThis(this);
    std::vector<Caller> answered;
    // Callers of other types move to the front and keep their order. With connect, terms-only and
    // root in the list, answering terms-only leaves connect and root, and one handler is called.
    auto split = std::stable_partition(_callers.begin(), _callers.end(), [type](const Caller& c) { return c.type != type; });
    answered.assign(std::make_move_iterator(split), std::make_move_iterator(_callers.end()));
    _callers.erase(split, _callers.end());
    for (auto& caller : answered)
        if (caller.handler) caller.handler(answer);
}

// The list is emptied before the first handler runs. A handler may therefore add callers or cause
// another answer without disturbing the loop, and a pop that follows a success finds nobody left
// to tell NO.
void KRXRadioConnectionController::answerAllCallers(bool answer) {
    pf::Ref<KRXRadioConnectionController> protectedThis(this);
    std::vector<Caller> answered = std::move(_callers);
    _callers.clear();
    for (auto& caller : answered)
        if (caller.handler) caller.handler(answer);
}

// ---- Life on the stack --------------------------------------------------------------------------

void KRXRadioConnectionController::_checkInitialState() {
    // Runs from both secureResourceAuthenticator() and wasPushed(), whichever comes first. Later
    // calls keep the state already reached.
    if (_state != kStateInitial) return;
    pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    // The short way is for callers that need the connection. A terms-only caller goes through the
    // check even if the account has opted in, because that flag does not say whether the current
    // terms are accepted.
    if (account && account->hasOptedInToLumoraRadio() && needsConnection()) {
        setState(radioClient()->status() == kKRXDataClientStatusConnected ? kStateDone : kStateConnecting);
        return;
    }
    setState(account ? kStateNeedsTerms : kStateNoAccount);
}

// May be asked before the screen is pushed, so the starting state is worked out here if need be.
// An authenticator is returned only when there is no active account; in the other states the
// screen needs no sign-in first.
pf::IRef<GXAuthenticatorInterface> KRXRadioConnectionController::secureResourceAuthenticator() {
    _checkInitialState();
    if (_state != kStateNoAccount) return nullptr;
    GXAuthenticationManagerInterface* manager =
        GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::lumora().get());
    return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
}

void KRXRadioConnectionController::wasPushed() {
    GXViewController::wasPushed();
    _checkInitialState();
    switch (_state) {
    // State 1 has no way of its own: after the sign-in it goes on with the same check as state 2.
    // State 2 is also where a screen that was left during a check starts again.
    case kStateNoAccount:
    case kStateNeedsTerms: _initiateRadioTermsCheck(); break;
    case kStateConnecting: _connectRadioClient(); break;
    // Already connected: the root at once, and nothing sent.
    case kStateDone: _performCompletion(); break;
    // A running instance pushed again for a caller that joined it.
    default: _showSpinner(); break;
    }
}

// The running request is not ended here. Its answer still arrives, and _handleTermsResponse()
// looks at the stack before it shows anything.
void KRXRadioConnectionController::wasPopped() {
    GXViewController::wasPopped();
    _stopSpinnerTimer();
    // A caller whose screen was left without success always hears.
    answerAllCallers(false);
}

// Does nothing when the controller is on no stack. When it is on one, the pop answers the callers
// that are still waiting.
void KRXRadioConnectionController::_removeFromStack() {
    if (GXControllerStack* holder = stack()) holder->removeController(pf::Ref<GXController>(this));
}

// ---- Requests and their time-out ----------------------------------------------------------------

uint64_t KRXRadioConnectionController::_beginRequest() {
    // Stops the timer of an earlier request, so that it cannot end the new one.
    _endRequest();
    _requestRunning = true;
    uint64_t generation = ++_requestGeneration;
    pf::Weak<KRXRadioConnectionController> weakThis(this);
    _requestTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kRequestTimeout, false, [weakThis, generation](pf::Timer*) {
        auto self = weakThis.strongRef();
        if (!self || !self->_isCurrent(generation)) return;
        _KRXLog(3, kLog, "Radio request unanswered after %@ s.", kRequestTimeout);
        // Ended before the failure sets state 6, since checkState() accepts a running request only
        // in states 7 to 9.
        self->_endRequest();
        self->_performFailureWithErrorCode(0);
    });
    return generation;
}

// Can be called with no request running. The failure path relies on that, as its callers have
// often ended the request already.
void KRXRadioConnectionController::_endRequest() {
    _requestRunning = false;
    if (_requestTimer) _requestTimer->invalidate();
    _requestTimer = nullptr;
}

// ---- Terms --------------------------------------------------------------------------------------

void KRXRadioConnectionController::_initiateRadioTermsCheck() {
    // The state comes first: it makes this the running instance, which other callers can join, and
    // lets _beginRequest() mark a request as running.
    setState(kStateCheckingTerms);
    _showSpinnerWithDelay();
    _KRXLog(5, kLog, "Radio client executing terms check request.");
    _startTermsCheckRequest(_beginRequest(), true);
}

// The retry after a sign-in comes back here with the same generation and `mayReauthenticate`
// false. One time-out therefore covers both tries and the prompt between them, and the user is
// asked at most once per check.
void KRXRadioConnectionController::_startTermsCheckRequest(uint64_t generation, bool mayReauthenticate) {
    auto request = pf::make<RadioTermsCheckRequest>();
    pf::Weak<KRXRadioConnectionController> weakThis(this);
    // The handler holds the request as well, so that its status and error code can still be read
    // once the answer has reached the main thread.
    request->startWithCompletionHandler([weakThis, request, generation, mayReauthenticate](uint64_t version, bool accepted,
                                                                                          const std::string& text) {
        KRXPerformBlockOnMainThread([weakThis, request, generation, mayReauthenticate, version, accepted, text] {
            auto self = weakThis.strongRef();
            if (!self || !self->_isCurrent(generation)) return;
            int64_t status = request->status();
            if (status == kRadioRequestStatusCompleted) {
                _KRXLog(5, kLog, "Terms check completed: terms version %llu %@ been accepted.", (unsigned long long)version,
                        accepted ? "have" : "have not");
                self->_endRequest();
                pf::Value response = pf::Value::dictionary({{"termsAccepted", accepted}});
                // Text and version go into the response together, so a version to agree to is
                // there only along with the terms it belongs to.
                if (!text.empty()) {
                    response.setObjectForKey(text, "terms");
                    response.setObjectForKey(int64_t(version), "termsVersion");
                }
                self->_handleTermsResponse(response);
                return;
            }
            // On the retry this test fails even if the status is the same, and the check then ends
            // as an ordinary failure.
            if (status == kRadioRequestStatusAuthenticationRequired && mayReauthenticate) {
                _KRXLog(5, kLog, "Terms check requires authentication.");
                auto manager = KRXStoreAccountManager::sharedInstance();
                manager->authenticateAccountAllowPromptCompletion(
                    manager->activeAccount(), true, [weakThis, generation](bool success, pf::Ref<pf::Error> error) {
                        KRXPerformBlockOnMainThread([weakThis, generation, success, error] {
                            auto again = weakThis.strongRef();
                            // Checked again, because the time-out goes on while the prompt is open
                            // and may have failed the screen in the meantime.
                            if (!again || !again->_isCurrent(generation)) return;
                            if (!success) {
                                _KRXLog(3, kLog, "Reauthentication failed with error: %@", error);
                                again->_endRequest();
                                again->_performFailureWithErrorCode(0);
                                return;
                            }
                            _KRXLog(5, kLog, "Reauthenticated; retrying terms check request.");
                            again->_startTermsCheckRequest(generation, false);
                        });
                    });
                // The request stays marked as running while the user signs in.
                return;
            }
            _KRXLog(5, kLog, "Terms check failed.");
            self->_endRequest();
            // The code is passed on because _performFailureWithErrorCode() picks another alert
            // text for one of them.
            self->_performFailureWithErrorCode(request->errorCode());
        });
    });
}

// Takes the answers of both the terms check (state 7) and the sent agreement (state 8). Accepted
// leads on in either state; not accepted shows the terms in state 7 and is a failure in state 8.
void KRXRadioConnectionController::_handleTermsResponse(const pf::Value& response) {
    // Answering the terms-only callers may release the last outside reference, and members are
    // used after that.
    pf::Ref<KRXRadioConnectionController> protectedThis(this);
    // The user left during the check, and the pop has already answered the callers. Going back to
    // state 2 lets the next push check afresh instead of showing terms on a screen that nobody
    // sees.
    if (!stack() && _state == kStateCheckingTerms) {
        setState(kStateNeedsTerms);
        return;
    }
    if (response["termsAccepted"].boolValue()) {
        // Terms-only callers have what they asked for; the others need the opt-in too.
        answerCallersOfType(kTypeTermsOnly, true);
        // Asked after the terms-only callers have left the list, so it is true only if a root or
        // connect caller remains.
        if (needsConnection())
            _initiateRadioOptIn();
        else
            _performCompletion();
        return;
    }
    // The agreement was sent and still not accepted. Showing the terms once more could go round in
    // a circle, so this ends as a failure.
    if (_state != kStateCheckingTerms) {
        _performFailureWithErrorCode(0);
        return;
    }
    _showTerms(response);
}

void KRXRadioConnectionController::_showTerms(const pf::Value& response) {
    // State 3 is not a running state: a caller that comes while the terms are on screen gets an
    // instance of its own.
    setState(kStateShowingTerms);
    _stopSpinnerTimer();
    auto terms = GXScrollingTextControl::controlWithTitleTextFirstButtonSecondButtonThirdButtonDefaultFocus(
        localizedStoreString("RadioTOCHeader"), response["terms"].stringValue(), localizedStoreString("TOCAgree"),
        localizedStoreString("TOCDisagree"), std::nullopt, kAgreeButton);
    // The buttons belong to a view that this controller holds, so strong references in their
    // blocks would form a cycle.
    pf::Weak<KRXRadioConnectionController> weakThis(this);
    const auto& buttons = terms->buttons();
    if (buttons.size() >= 2) {
        // The version travels on the Agree button, so the agreement names the version of the text
        // the user was shown.
        buttons[0]->setObject(response["termsVersion"]);
        auto agree = pf::make<GXBlockSelectionHandler>();
        agree->setSelectBlock([weakThis](GXControl& control) {
            auto* button = dynamic_cast<GXButtonControl*>(&control);
            if (auto self = weakThis.strongRef(); self && button) self->_handleTermsAgreeSelection(*button);
            return true;
        });
        buttons[0]->setSelectionHandler(pf::IRef<GXSelectionHandler>(agree));
        auto disagree = pf::make<GXBlockSelectionHandler>();
        disagree->setSelectBlock([weakThis](GXControl&) {
            if (auto self = weakThis.strongRef()) self->_handleTermsDisagreeSelection();
            return true;
        });
        buttons[1]->setSelectionHandler(pf::IRef<GXSelectionHandler>(disagree));
    }
    setView(terms);
}

// Sends the version stored on the button, in a request with a generation and time-out of its own.
void KRXRadioConnectionController::_handleTermsAgreeSelection(GXButtonControl& button) {
    setState(kStateSendingAgreement);
    _showSpinnerWithDelay();
    uint64_t generation = _beginRequest();
    auto request = pf::make<RadioTermsCheckRequest>();
    request->setAcceptedTermsVersion(uint64_t(button.object().intValue()));
    pf::Weak<KRXRadioConnectionController> weakThis(this);
    // Only the accepted flag is used. Whatever the reason, an answer without it reaches
    // _handleTermsResponse() in state 8 and fails with code 0.
    request->startWithCompletionHandler([weakThis, generation](uint64_t, bool accepted, const std::string&) {
        KRXPerformBlockOnMainThread([weakThis, generation, accepted] {
            auto self = weakThis.strongRef();
            if (!self || !self->_isCurrent(generation)) return;
            self->_endRequest();
            self->_handleTermsResponse(pf::Value::dictionary({{"termsAccepted", accepted}}));
        });
    });
}

// No caller is answered here: leaving the stack leads to wasPopped(), which tells them NO.
void KRXRadioConnectionController::_handleTermsDisagreeSelection() { _removeFromStack(); }

// ---- Opt-in and connecting ----------------------------------------------------------------------

void KRXRadioConnectionController::_initiateRadioOptIn() {
    setState(kStateOptingIn);
    _showSpinnerWithDelay();
    _KRXLog(5, kLog, "Radio client started executing opt-in request.");
    uint64_t generation = _beginRequest();
    auto request = pf::make<RadioOptInRequest>();
    pf::Weak<KRXRadioConnectionController> weakThis(this);
    // The request is captured so that its error code can be read on failure.
    request->startWithCompletionHandler([weakThis, request, generation](bool success, const pf::Ref<pf::Error>& error) {
        KRXPerformBlockOnMainThread([weakThis, request, generation, success, error] {
            auto self = weakThis.strongRef();
            if (!self || !self->_isCurrent(generation)) return;
            _KRXLog(5, kLog, "Radio client opt-in [%d] Error [%@].", int(success), error);
            self->_endRequest();
            if (!success) {
                self->_performFailureWithErrorCode(request->errorCode());
                return;
            }
            // Remembered on the account, so _checkInitialState() can go straight to connecting the
            // next time a caller needs the connection.
            if (auto account = KRXStoreAccountManager::sharedInstance()->activeAccount()) account->setHasOptedInToLumoraRadio(true);
            // Each successful opt-in turns explicit content off, whatever the setting was before.
            KRXSettingsFacade::sharedInstance()->setExplicitRadioContentAllowed(false);
            // If the client is connected already, this completes at once and may take the screen
            // off the stack; `self` keeps the controller alive until the block ends.
            self->_connectRadioClient();
            radioClient()->metricsController()->reportSignedIn();
        });
    });
}

void KRXRadioConnectionController::_connectRadioClient() {
    auto client = radioClient();
    // Registered before the status is read below, so a change in between is not missed. The flag
    // keeps a second pass through here from adding the observer twice.
    if (!_observingClient) {
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &KRXRadioConnectionController::_dataClientConnectionHandler, kKRXDataClientStatusDidChangeNotification,
            client.get());
        _observingClient = true;
    }
    // Set before the client is asked to connect, because the notification handler ignores changes
    // in other states.
    setState(kStateConnecting);
    _showSpinnerWithDelay();
    // A client that is connected already has no change to announce, so waiting for the
    // notification would not end.
    if (client->status() == kKRXDataClientStatusConnected) {
        _performCompletion();
        return;
    }
    // A connection attempt that is under way is joined rather than started again; its outcome
    // comes through the same notification.
    if (client->status() != kKRXDataClientStatusConnecting) client->connect();
}

void KRXRadioConnectionController::_dataClientConnectionHandler(pf::Notification*) {
    // The observer stays registered after the outcome, so later changes, such as a connection lost
    // in state 5, arrive here and must not act on the screen.
    if (_state != kStateConnecting) return;
    int32_t status = radioClient()->status();
    // Statuses other than connected and failed leave the screen waiting. No request time-out runs
    // in state 4.
    if (status == kKRXDataClientStatusConnected) _performCompletion();
    if (status == kKRXDataClientStatusFailed) _performFailureWithErrorCode(0);
}

// ---- Outcomes -----------------------------------------------------------------------------------

void KRXRadioConnectionController::_performCompletion() {
    // The handlers and the removal from the stack may both release this controller while the
    // function is still using it.
    pf::Ref<KRXRadioConnectionController> protectedThis(this);
    setState(kStateDone);
    _stopSpinnerTimer();
    // Read before the callers are answered, since that empties the list and the root caller could
    // no longer be found.
    bool showRoot = hasCallerOfType(kTypeRoot);
    answerAllCallers(true);
    // Nobody asked for the radio root, so the screen just goes away. The pop finds the list empty
    // and tells nobody NO after the YES.
    if (!showRoot) {
        _removeFromStack();
        return;
    }
    KRXRadioScreensInterface* screens = KRXRadioScreensInterface::shared();
    pf::Ref<GXController> root = screens ? screens->makeNavigationRoot() : nullptr;
    if (!root) {
        _KRXLog(3, kLog, "radio root: no service");
        _removeFromStack();
        return;
    }
    // The root takes this screen's place instead of going on top, so going back from it does not
    // lead to a finished connection screen.
    if (GXControllerStack* holder = stack()) holder->replaceController(pf::Ref<GXController>(this), root);
}

// What happens depends on the callers. With a root caller the screen stays and shows an alert;
// otherwise it leaves the stack, and the callers decide what to do with the NO.
void KRXRadioConnectionController::_performFailureWithErrorCode(int64_t code) {
    pf::Ref<KRXRadioConnectionController> protectedThis(this);
    setState(kStateFailed);
    _stopSpinnerTimer();
    _endRequest();
    if (!hasCallerOfType(kTypeRoot)) {
        _removeFromStack();  // the pop answers NO
        // A screen on no stack has no pop to come: its callers hear now.
        if (!stack()) answerAllCallers(false);
        return;
    }
    // The entry screen stays with the alert; gate callers that joined it hear NO now.
    answerAllCallers(false);
    // One error code has its own title and body; other codes, including the 0 used for time-outs
    // and refused agreements, share the general text.
    bool freeloader = code == kFreeloaderErrorCode;
    setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
        kAlertType, std::nullopt, localizedStoreString(freeloader ? "RadioFreeloaderAlertTitle" : "RadioLumoraRadioTitle"),
        localizedStoreString(freeloader ? "RadioFreeloaderAlertBody" : "RadioUnavailableDescription")));
}

// ---- The wait prompt ----------------------------------------------------------------------------

void KRXRadioConnectionController::_showSpinnerWithDelay() {
    // If a prompt is showing or about to, it carries on. Going from terms check to opt-in to
    // connecting therefore neither restarts the delay nor makes the prompt flicker.
    if (dynamic_cast<GXWaitPromptControl*>(view()) || _spinnerTimer.strongRef()) return;
    // Takes away what the last step showed, such as the terms, so its buttons cannot be chosen
    // again while the request runs.
    setView(nullptr);
    pf::Weak<KRXRadioConnectionController> weakThis(this);
    // A step that ends before the delay is over stops this timer, so a quick answer shows no
    // prompt at all.
    auto timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_showSpinner();
    });
    _spinnerTimer = pf::Weak<pf::Timer>(timer.get());
}

void KRXRadioConnectionController::_showSpinner() {
    // wasPushed() calls this directly as well. A timer still pending from _showSpinnerWithDelay()
    // would otherwise replace the prompt with a second one.
    _stopSpinnerTimer();
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setPrompt(pf::AttributedString::withString(localizedStoreString("LoadingDataFromZelto"),
                                                       GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    setView(prompt);
}

// Can be called with no timer pending. Clearing the reference lets the next
// _showSpinnerWithDelay() start a new delay.
void KRXRadioConnectionController::_stopSpinnerTimer() {
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    _spinnerTimer = pf::Weak<pf::Timer>();
}
