#pragma once

#include "accounts/GXAuthenticator.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class GXUserPasswordAccount;

// What a service answers about two-step verification: the offered devices or the outcome of a
// code sent or checked. `status` 0 is success; any other is the service's refusal, told in
// `title` and `message`.
struct GXZVAAnswer {
    pf::Value information;  // "title", "subtitle", "instructions", "sendNewCode"
    pf::Value devices;      // dictionaries with a "label" each
    bool success = false;
    int64_t status = 0;
    std::string title;
    std::string message;
    pf::Value extra;
    pf::Ref<pf::Error> error;
};

// An authenticator whose service takes a user name and a password. Both live in the account; the
// request may read them from any thread.
class GXUserPasswordAuthenticator : public GXAuthenticator {
public:
    using GXAuthenticator::GXAuthenticator;

    void setUser(std::string user);
    std::string user() const;
    virtual void setPassword(std::optional<std::string> password);
    // The account's password with passwordDecoration appended when one is set.
    virtual std::optional<std::string> password() const;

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

    // The steps a service may ask of the sign-in screen. By default a service offers none of
    // them: each answers an error the screen reports as the attempt's failure.
    using TOCHandler = std::function<void(const std::string& title, const std::string& text, pf::Value handBack,
                                          const pf::Ref<pf::Error>& error)>;
    using ZVAHandler = std::function<void(const GXZVAAnswer& answer)>;
    virtual void _loadTOCWithCompletionHandler(TOCHandler handler);
    virtual void _handleTOCAgreed(const pf::Value& handBack) { (void)handBack; }
    // False when the service has no answer to a refusal (the attempt is then cancelled).
    virtual bool _handleTOCDisagreed(const pf::Value& handBack) {
        (void)handBack;
        return false;
    }
    virtual void _loadZVADevicesWithCompletionHandler(ZVAHandler handler);
    virtual void _sendZVACodeToDeviceWithCompletionHandler(const pf::Value& device, ZVAHandler handler);
    // The handler is called only when the code was not accepted.
    virtual void _verifyZVACodeFromDeviceWithCompletionHandler(const std::string& code, const pf::Value& device,
                                                              ZVAHandler handler);
    static pf::Ref<pf::Error> notSupportedError();

protected:
    ~GXUserPasswordAuthenticator() override;

    void _resetPassword();
    void _processAuthenticationSucceeded() override;
    void _processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) override;
    void _processAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) override;
    // The user-name and password screen over the authenticator's resources (or the defaults).
    pf::Ref<GXAuthenticationController> _makeAuthenticationController() override;

private:
    std::atomic<bool> _userEnteredPassword{false};
    mutable std::mutex _decorationLock;
    std::optional<std::string> _passwordDecoration;
};
