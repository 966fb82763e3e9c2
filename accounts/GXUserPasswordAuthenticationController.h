#pragma once

#include "accounts/GXAuthenticationResources.h"
#include "accounts/GXUserPasswordAuthenticator.h"
#include "ui/controllers/GXAuthenticationController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXAccount;
class GXAccountManager;
class GXAccountType;
class GXBoxControl;
class GXWaitPromptControl;
class KRXTextEntryView;
class UPACTextEntryDelegate;
namespace pf {
class Timer;
}

// The user-name and password sign-in: it picks the account, asks for the name and the password
// on full-screen entry steps, starts the attempt with a time-out and a delayed "connecting"
// prompt, and turns the outcome into a retry, a message or navigation. The service's own steps
// (terms, two-step codes) are shown in the same place. Subclasses hook in before and after the
// questions and after a success.
class GXUserPasswordAuthenticationController : public GXAuthenticationController {
public:
    using TextHandler = std::function<void(const std::string& text)>;

    GXUserPasswordAuthenticationController(pf::Ref<GXUserPasswordAuthenticator> authenticator,
                                           pf::IRef<GXAuthenticationResources> resources);

    const pf::IRef<GXAuthenticationResources>& resources() const { return _resources; }
    GXUserPasswordAuthenticator* _userPasswordAuthenticator() const { return _userPassword.get(); }

    bool shouldPromptUserForExistingAccount() const { return _shouldPromptUserForExistingAccount; }
    void setShouldPromptUserForExistingAccount(bool prompt) { _shouldPromptUserForExistingAccount = prompt; }
    const pf::Value& trustedZVADevices() const { return _trustedZVADevices; }
    void setTrustedZVADevices(pf::Value devices) { _trustedZVADevices = std::move(devices); }
    const pf::Value& selectedZVADevice() const { return _selectedZVADevice; }
    void setSelectedZVADevice(pf::Value device) { _selectedZVADevice = std::move(device); }
    KRXTextEntryView* zvaCodeControl() const { return _zvaCodeControl.get(); }
    void setZvaCodeControl(pf::Ref<KRXTextEntryView> control);

    bool hasTimedOut() const { return _hasTimedOut; }
    GXBoxControl* contentWrapper() const { return _contentWrapper.get(); }
    GXWaitPromptControl* waitPrompt() const { return _waitPrompt.get(); }
    // Seconds an attempt may take before the screen gives up on it.
    virtual double authenticationTimeout() const;

    // Hooks. False from the first two cancels the flow (before, or after, the questions).
    virtual bool configurePreUserPasswordOptions() { return true; }
    virtual bool configurePostUserPasswordOptionsWithUser(const std::string& user) {
        (void)user;
        return true;
    }
    // False: the subclass finishes later with _authSucceededComplete.
    virtual bool performPostAuthenticationOperationsWithUserAccountOptionsPreviouslySet(const std::string& user,
                                                                                        bool previouslySet) {
        (void)user;
        (void)previouslySet;
        return true;
    }
    // True: the subclass showed its own message.
    virtual bool handleDisplayForAuthCancelledError(const pf::Error* error) {
        (void)error;
        return false;
    }
    // True: the subclass showed its own message and decided in `tryAgain`.
    virtual bool handleDisplayForAuthFailureErrorUserNameAttemptAuthorizationAgain(const pf::Error* error,
                                                                                  const std::string& user,
                                                                                  bool* tryAgain) {
        (void)error;
        (void)user;
        (void)tryAgain;
        return false;
    }

    void authenticationSucceeded(bool accountOptionsPreviouslySet) override;
    void authenticationFailed(const pf::Ref<pf::Error>& error) override;
    void authenticationCancelled(const pf::Ref<pf::Error>& error) override;
    void authenticationRequiresTOCAcceptance() override;
    void authenticationRequiresZVAVerification() override;
    void authenticationRequiresZVA2Verification() override;

    void wasPushed() override;
    void wasPopped() override;
    void wasExhumed() override;
    void layoutSubcontrols() override;

    // Steps, for subclasses.
    void _setContent(pf::Ref<GXControl> content);
    void _authSucceededComplete(bool accountOptionsPreviouslySet);
    std::string _userName() const;
    void _setUserName(const std::string& name);
    void _askUserForUserName(const std::string& name, TextHandler completion);
    void _askUserForPassword(const std::string& userName, TextHandler completion);
    bool _shouldAttemptAuthorizationAgainForUserError(const std::string& user, const pf::Error* error);
    void _showCancellationMessage(const std::string& text);
    void _showPrompt();
    void _authenticationTimedOut();
    void _authenticate();
    void _authenticateWithAccount(GXAccount* account);
    void _promptUserWhichAccountToUse();
    // The chosen row (-1 for none, 0 for a new account, n for the n-th stored one).
    void _selectAccount(int64_t choice);
    void _handleZVA2CodeInput(const std::string& code);
    void _handleDeviceSelection(int64_t index);
    void _handleSendZVACode();
    void _handleZVACodeInput(const std::string& code);
    void _ZVABailOutErrorWithTitleAndMessage(const std::string& title, const std::string& message);

protected:
    ~GXUserPasswordAuthenticationController() override;

    // A modal option dialog on black, run to its answer (-1 when left without a choice).
    struct DialogSpec {
        std::string title;
        std::optional<std::string> primary;
        std::optional<std::string> secondary;
        std::vector<std::string> options;
        int64_t defaultIndex = 0;
        int64_t cancelIndex = -1;
        bool autoDismiss = true;
        int64_t autoDismissIndex = -1;
    };
    static int64_t runDialog(const DialogSpec& spec);

    // A text of the resources, "" when they have none.
    std::string text(const std::string& key) const;

private:
    pf::Ref<KRXTextEntryView> makeEntryView(int32_t style, const std::string& title, bool withIcon);
    void showEntry(pf::Ref<KRXTextEntryView> view, bool allowEmpty, TextHandler completion);
    void showCodeEntry(const std::string& title, const std::string& instructions, const std::string& sendNewCode,
                       TextHandler completion);
    void startTimers();
    void stopTimers();
    void hidePrompt();
    void endAfterTimeOut();
    // Runs `then` after the flow's step, unless the screen left the stack meanwhile.
    void later(double seconds, std::function<void()> then);
    void cancelFlow();
    void failAttempt(const pf::Ref<pf::Error>& error);
    bool onTop() const;
    pf::Ref<GXAccountType> accountType() const;
    pf::Ref<GXAccountManager> accountStore() const;
    std::vector<pf::Ref<GXAccount>> storedAccounts() const;

    pf::Ref<GXUserPasswordAuthenticator> _userPassword;
    pf::IRef<GXAuthenticationResources> _resources;
    pf::Ref<pf::Timer> _authTimeoutTimer;
    pf::Ref<pf::Timer> _promptTimer;
    pf::Ref<pf::Timer> _startTimer;
    bool _hasTimedOut = false;
    bool _timeOutShown = false;
    pf::Ref<GXBoxControl> _contentWrapper;
    pf::Ref<GXWaitPromptControl> _waitPrompt;
    bool _shouldPromptUserForExistingAccount = true;
    pf::Value _trustedZVADevices;
    pf::Value _selectedZVADevice;
    pf::Ref<KRXTextEntryView> _zvaCodeControl;
    pf::Ref<UPACTextEntryDelegate> _entryDelegate;
};
