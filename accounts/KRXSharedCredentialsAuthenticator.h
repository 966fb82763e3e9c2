#pragma once

#include "accounts/GXUserPasswordAuthenticator.h"

#include <atomic>
#include <mutex>
#include <string>

// A user-password authenticator that can sign in with the name and password of another
// ("shared") account, typically the store's, and hand its own on to that account's sign-in.
// Services derive from it and send the request.
class KRXSharedCredentialsAuthenticator : public GXUserPasswordAuthenticator {
public:
    KRXSharedCredentialsAuthenticator(pf::Ref<GXAccount> account, pf::Ref<GXUserPasswordAuthenticator> sharedAuthenticator);

    // True when the other account is set up and this one is not; `otherName` gets the other's name.
    bool canUseSharedCredentials(std::string* otherName);
    // This attempt signs in with the other account's name and password.
    void useSharedCredentials();
    // True when handing the credentials on is enabled, the other account is not set up, and this
    // account does not verify by code.
    bool canSetSharedCredentials();
    // Gives the other authenticator this one's name and password and starts its sign-in.
    virtual void setSharedCredentials();

    bool requiresUser(std::string* user) override;
    bool requiresPassword(std::optional<std::string>* password) override;

    pf::Ref<GXUserPasswordAuthenticator> sharedAuthenticator() const;
    void setSharedAuthenticator(pf::Ref<GXUserPasswordAuthenticator> authenticator);
    bool usingSharedCredentials() const { return _usingSharedCredentials.load(); }
    void setUsingSharedCredentials(bool using_) { _usingSharedCredentials.store(using_); }
    bool setSharedCredentialsIsEnabled() const { return _setSharedCredentialsIsEnabled.load(); }
    void setSetSharedCredentialsIsEnabled(bool enabled) { _setSharedCredentialsIsEnabled.store(enabled); }

protected:
    ~KRXSharedCredentialsAuthenticator() override;

    void _processAuthenticationSucceeded() override;
    void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) override;
    void _processAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) override;
    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override;

private:
    // Whether the other account lets its password be used without asking it again.
    bool sharedAccountSkipsPassword() const;

    std::atomic<bool> _usingSharedCredentials{false};
    std::atomic<bool> _setSharedCredentialsIsEnabled{false};
    mutable std::mutex _sharedLock;
    pf::Ref<GXUserPasswordAuthenticator> _sharedAuthenticator;
};
