#pragma once

#include "accounts/GXAuthenticator.h"

#include <atomic>
#include <optional>
#include <string>

class GXUserPasswordAccount;

// An authenticator whose service takes a user name and a password. Both live in the account; the
// request may read them from any thread.
class GXUserPasswordAuthenticator : public GXAuthenticator {
public:
    using GXAuthenticator::GXAuthenticator;

    void setUser(std::string user);
    std::string user() const;
    void setPassword(std::optional<std::string> password);
    // The account's password with passwordDecoration appended when one is set.
    std::optional<std::string> password() const;

    // Whether the user must type the name; `user` always receives the current name.
    virtual bool requiresUser(std::string* user);
    // Whether the user must type the password; otherwise `password` receives the stored one.
    virtual bool requiresPassword(std::optional<std::string>* password);
    GXUserPasswordAccount* userPasswordAccount() const;
    virtual bool shouldResetPasswordOnAuthenticationError(const pf::Error* error);

    bool userEnteredPassword() const { return _userEnteredPassword.load(); }
    void setUserEnteredPassword(bool entered) { _userEnteredPassword.store(entered); }
    std::optional<std::string> passwordDecoration() const;
    void setPasswordDecoration(std::optional<std::string> decoration);

protected:
    ~GXUserPasswordAuthenticator() override;

    void _resetPassword();
    void _processAuthenticationSucceeded() override;
    void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) override;
    // The sign-in screen lands with the screens; until then there is none.
    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override { return nullptr; }

private:
    std::atomic<bool> _userEnteredPassword{false};
    mutable std::mutex _decorationLock;
    std::optional<std::string> _passwordDecoration;
};
