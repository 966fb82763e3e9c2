#pragma once

#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXAuthenticationResources.h"
#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class GXAccount;

inline constexpr const char* GXAccountAuthenticationSucceededNotification = "GXAccountAuthenticationSucceededNotification";
inline constexpr const char* GXAccountAuthenticationFailedNotification = "GXAccountAuthenticationFailedNotification";
inline constexpr const char* GXAccountAuthenticationCancelledNotification = "GXAccountAuthenticationCancelledNotification";
inline constexpr const char* kGXAuthenticationErrorDomain = "com.zelto.vimmera.authentication";
// Codes of that domain: no physical network, the sign-in took too long, a step the service of the
// authenticator does not offer.
inline constexpr int32_t kGXAuthenticationErrorNoNetwork = 0;
inline constexpr int32_t kGXAuthenticationErrorTimedOut = 1;
inline constexpr int32_t kGXAuthenticationErrorNotSupported = 2;
// A failure's user-info key, true when the service refused the credentials themselves (not the
// network, a time-out or the server): only such a failure resets the password.
inline constexpr const char* GXAuthenticationCredentialsRejected = "GXAuthenticationCredentialsRejected";

// Signs one account in, one attempt at a time, and tells the outcome to its manager, to the
// process (notifications) and to the screen that drives it. A subclass starts the service's
// request (_sendAuthenticationRequest) and ends it, on any thread, in exactly one _handle….
class GXAuthenticator : public pf::Object, public GXAuthenticatorInterface {
public:
    // initWithAccount:
    explicit GXAuthenticator(pf::Ref<GXAccount> account);

    // GXAuthenticatorInterface
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override;
    void authenticate() override;
    void setAuthenticationController(GXAuthenticationController* controller) override;

    void setManager(GXAuthenticationManager* manager);
    pf::Ref<GXAuthenticationManager> manager() const;
    // The default when there are no resources or they do not know the key.
    pf::Value resourceForKeyDefaultValue(const std::string& key, pf::Value defaultValue) const;
    virtual bool requiresAuthentication();
    void logout();
    virtual bool promptsForExistingAccount() { return false; }

    bool isAuthenticating() const;
    bool failedOnce() const;
    int32_t accountChangedState() const;
    pf::Ref<GXAccount> account() const;
    void setAccount(pf::Ref<GXAccount> account);
    pf::Ref<GXAuthenticationController> authenticationController() const;
    pf::IRef<GXAuthenticationResources> resources() const;
    void setResources(pf::IRef<GXAuthenticationResources> resources);

    // Delivery, on the main thread.
    void _sendAuthenticationSucceeded(bool accountOptionsPreviouslySet);
    void _sendAuthenticationFailedWithErrorBadAccount(const pf::Ref<pf::Error>& error, bool badAccount);
    void _sendAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error);
    void _finalizeAuthentication();

    // The ends of a request, from any thread. Only the first end of an attempt counts: later ones,
    // and ends after the attempt was cancelled, do nothing. The first goes on to the matching
    // _process…, which subclasses extend (calling the base).
    void _handleAuthenticationSucceeded();
    void _handleAuthenticationFailedWithError(const pf::Ref<pf::Error>& error);
    void _handleAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error);

    // Whether a failure says the service refused the credentials themselves.
    static bool errorRejectsCredentials(const pf::Error* error);

    // Shows the screen that lets the user resolve a refused account when no sign-in screen was
    // there to show the failure. Installed by the screens; without one nothing is shown.
    using ErrorResolutionPresenter =
        std::function<void(GXAccount& account, const std::string& title, const std::string& instructions)>;
    static void setErrorResolutionPresenter(ErrorResolutionPresenter presenter);

    // Sends the request of the attempt under way again (with what the user has added since,
    // such as a code); nothing when no attempt is under way.
    void _resendAuthenticationRequest();
    // Asks the service to drop the request under way (the attempt is ended by the caller).
    virtual void _cancelAuthenticationRequest() {}
    virtual bool _isAuthorizing() { return false; }
    virtual void _cleanupAuthentication() {}
    void _setAccountChangedState(int32_t state);

protected:
    ~GXAuthenticator() override;

    virtual pf::Ref<GXAuthenticationController> _makeAuthenticationController() = 0;
    virtual void _sendAuthenticationRequest() = 0;
    virtual void _processAuthenticationSucceeded();
    virtual void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error);
    virtual void _processAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error);

private:
    enum class AttemptState { Idle, Requesting, Ending };

    void runAttempt();
    // Moves Requesting to Ending: whether this caller ended the attempt.
    bool closeAttempt();
    // The tail of every ended request, on the main thread.
    void endAttemptOnMainThread();
    void screenWasPopped(GXAuthenticationController& controller);

    mutable std::mutex _lock;
    AttemptState _attemptState = AttemptState::Idle;
    bool _isAuthenticating = false;
    int32_t _accountChangedState = 0;
    bool _failedOnce = false;
    pf::Weak<GXAuthenticationManager> _manager;
    pf::Ref<GXAccount> _account;
    pf::Weak<GXAuthenticationController> _authenticationController;
    pf::IRef<GXAuthenticationResources> _resources;
};
