#pragma once

#include "platform/base/Object.h"
#include "platform/videoservice/YTServiceCall.h"

#include <string>

class YTAuthenticator;

// Posted (object: the authenticator) when the service accepted or refused the credentials; the
// refusal's userInfo holds the failure's description under kWQUYTAccountTokenErrorKey.
inline constexpr const char* YTAccountAuthenticatorDidAuthenticateNotification =
    "YTAccountAuthenticatorDidAuthenticateNotification";
inline constexpr const char* YTAccountAuthenticatorDidFailToAuthenticateNotification =
    "YTAccountAuthenticatorDidFailToAuthenticateNotification";
inline constexpr const char* kWQUYTAccountTokenErrorKey = "kWQUYTAccountTokenErrorKey";

class YTAuthenticatorDelegate {
public:
    virtual ~YTAuthenticatorDelegate() = default;
    // The service needs the account's name and password (no valid token is held).
    virtual void authenticatorNeedsAccountAndPassword(YTAuthenticator* authenticator) = 0;
};

// The service's sign-in: it exchanges a user name and password for a token, keeps the token in
// the keychain and hands it to every request. Main thread.
class YTAuthenticator final : public pf::Object {
public:
    static constexpr const char* kKeychainService = "com.zelto.vimmera.videoservice";
    static constexpr const char* kKeychainAccount = "token";

    static pf::Ref<YTAuthenticator> sharedAuthenticator();

    pf::IWeak<YTAuthenticatorDelegate> delegate() const { return _delegate; }
    void setDelegate(pf::IWeak<YTAuthenticatorDelegate> delegate) { _delegate = std::move(delegate); }

    // Reads the token a former sign-in stored.
    void loadStoredCredentials();
    bool cachedCredentialsValid() const { return !_token.empty(); }
    const std::string& accessToken() const { return _token; }
    // Signs the user in; the outcome is posted.
    void setAccountPassword(const std::string& user, const std::string& password);
    // Forgets the token, also the stored one.
    void clearAccountInfo();
    // Drops a sign-in under way; nothing is posted for it.
    void userCancelledAccountAuthentication();
    // Asks the delegate for credentials when no valid token is held; true when it was asked.
    bool requestCredentialsIfNeeded();

    YTAuthenticator() = default;

private:
    void storeToken(const std::string& token);

    pf::IWeak<YTAuthenticatorDelegate> _delegate;
    std::string _token;
    pf::Ref<YTServiceCall> _call;
};
