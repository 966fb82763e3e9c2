#pragma once

#include "accounts/GXAccount.h"

#include <optional>
#include <string>

// The keychain entry of the refresh token, and the session value of the access token.
inline constexpr const char* kKRXOAuth2RefreshTokenKey = "com.zelto.vimmera.authentication.oauth2.refreshToken";
inline constexpr const char* kKRXOAuth2AccessTokenKey = "com.zelto.vimmera.authentication.oauth2.accessToken";

// An account at an outside OAuth 2.0 service. The refresh token lives in the account's keychain
// item; the access token only in memory, for this run, so a restarted box signs in again (with
// the refresh token, without asking the user) before the account counts as authenticated.
class KRXOAuth2Account : public GXAccount {
public:
    static constexpr const char* kArchiveClassName = "KRXOAuth2Account";

    explicit KRXOAuth2Account(std::string accountName) : GXAccount(std::move(accountName)) {}
    explicit KRXOAuth2Account(pf::KeyedUnarchiver& coder) : GXAccount(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }

    std::optional<std::string> refreshToken() const;
    void setRefreshToken(std::optional<std::string> token);
    std::optional<std::string> accessToken() const;
    void setAccessToken(std::optional<std::string> token);

    // Set up, and holding an access token of this run.
    bool isAuthenticated() const override;

protected:
    ~KRXOAuth2Account() override;

    void _writeProtectedInfo(pf::Value& info) const override;
    void _readProtectedInfo(const pf::Value& info) override;

private:
    std::optional<std::string> _refreshToken;
};
