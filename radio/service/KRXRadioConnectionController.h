#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pf {
class Notification;
class Timer;
}  // namespace pf
class GXButtonControl;

// The screen through which the user enters the radio, and the gate other parts pass before they
// talk to the radio service: the store account agrees to the service's current terms (shown for
// agreement when needed), opts in, and the radio data client connects; then the screen swaps
// itself for the radio root or answers its callers. One connection runs at a time: a caller that
// asks while one runs joins it, keeping its own kind and handler. Main thread.
class KRXRadioConnectionController final : public GXViewController, public GXSecureResource {
public:
    // Kinds of caller.
    static constexpr int32_t kTypeRoot = 0;       // the radio's entry: swaps itself for the root
    static constexpr int32_t kTypeConnect = 1;    // a gate before a radio link: answers when connected
    static constexpr int32_t kTypeTermsOnly = 2;  // the terms agreed, nothing more

    // States, drawn in the source file.
    static constexpr int32_t kStateInitial = 0;
    static constexpr int32_t kStateNoAccount = 1;
    static constexpr int32_t kStateNeedsTerms = 2;
    static constexpr int32_t kStateShowingTerms = 3;
    static constexpr int32_t kStateConnecting = 4;
    static constexpr int32_t kStateDone = 5;
    static constexpr int32_t kStateFailed = 6;
    static constexpr int32_t kStateCheckingTerms = 7;
    static constexpr int32_t kStateSendingAgreement = 8;
    static constexpr int32_t kStateOptingIn = 9;

    // The error code of the freeloader alert; every other code shows the radio-unavailable alert.
    static constexpr int64_t kFreeloaderErrorCode = 123;
    static constexpr double kSpinnerDelay = 1.5;
    // A terms, agreement or opt-in request the service leaves unanswered this long fails.
    static constexpr double kRequestTimeout = 60.0;

    using TermsCompletion = std::function<void(bool accepted)>;

    static pf::Ref<KRXRadioConnectionController> rootConnectionController();
    static pf::Ref<KRXRadioConnectionController> connectionControllerWithCompletionHandler(TermsCompletion completion);
    static pf::Ref<KRXRadioConnectionController> termsCheckConnectionControllerWithCompletionHandler(TermsCompletion completion);
    // The instance whose request runs, if any.
    static pf::Ref<KRXRadioConnectionController> runningInstance();

    KRXRadioConnectionController();

    int32_t state() const { return _state; }
    // The kind of the caller that made the screen.
    int32_t type() const { return _type; }
    pf::Ref<pf::Timer> spinnerTimer() const;
    size_t waitingCallerCount() const { return _callers.size(); }

    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override;
    void wasPushed() override;
    void wasPopped() override;

    void _handleTermsResponse(const pf::Value& response);
    void _handleTermsAgreeSelection(GXButtonControl& button);
    void _handleTermsDisagreeSelection();

private:
    struct Caller {
        int32_t type;
        TermsCompletion handler;
    };

    ~KRXRadioConnectionController() override;
    static pf::Ref<KRXRadioConnectionController> _instanceForCaller(int32_t type, TermsCompletion completion);
    void setState(int32_t state);
    void checkState() const;
    bool needsConnection() const;
    bool hasCallerOfType(int32_t type) const;
    void answerCallersOfType(int32_t type, bool answer);
    void answerAllCallers(bool answer);
    void _checkInitialState();
    void _initiateRadioTermsCheck();
    void _startTermsCheckRequest(uint64_t generation, bool mayReauthenticate);
    void _initiateRadioOptIn();
    void _connectRadioClient();
    void _dataClientConnectionHandler(pf::Notification* notification);
    void _performCompletion();
    void _performFailureWithErrorCode(int64_t code);
    void _showTerms(const pf::Value& response);
    void _showSpinnerWithDelay();
    void _showSpinner();
    void _stopSpinnerTimer();
    // A new request generation with its time-out; answers of older generations are ignored.
    uint64_t _beginRequest();
    void _endRequest();
    bool _isCurrent(uint64_t generation) const { return generation == _requestGeneration && _requestRunning; }
    void _removeFromStack();

    int32_t _state = kStateInitial;
    int32_t _type = kTypeRoot;
    std::vector<Caller> _callers;
    pf::Weak<pf::Timer> _spinnerTimer;
    pf::Ref<pf::Timer> _requestTimer;
    uint64_t _requestGeneration = 0;
    bool _requestRunning = false;
    bool _observingClient = false;
};
