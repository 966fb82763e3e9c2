#include "accounts/KRXOAuth2Account.h"

KRXOAuth2Account::~KRXOAuth2Account() = default;

std::optional<std::string> KRXOAuth2Account::refreshToken() const {
    std::lock_guard lock(accountLock());
    return _refreshToken;
}

void KRXOAuth2Account::setRefreshToken(std::optional<std::string> token) {
    std::lock_guard lock(accountLock());
    _refreshToken = std::move(token);
}

std::optional<std::string> KRXOAuth2Account::accessToken() const {
    pf::Value token = sessionValueForKey(kKRXOAuth2AccessTokenKey);
    return token.isString() ? std::optional<std::string>(token.stringValue()) : std::nullopt;
}

void KRXOAuth2Account::setAccessToken(std::optional<std::string> token) {
    setSessionValueForKey(token ? pf::Value(*token) : pf::Value(), kKRXOAuth2AccessTokenKey);
}

bool KRXOAuth2Account::isAuthenticated() const { return accountOptionsSet() && accessToken().has_value(); }

void KRXOAuth2Account::_writeProtectedInfo(pf::Value& info) const {
    std::lock_guard lock(accountLock());
    if (auto stored = _encryptPassword(_refreshToken)) info.setObjectForKey(*stored, kKRXOAuth2RefreshTokenKey);
}

void KRXOAuth2Account::_readProtectedInfo(const pf::Value& info) {
    std::lock_guard lock(accountLock());
    const pf::Value& stored = info[kKRXOAuth2RefreshTokenKey];
    _refreshToken = _decryptPassword(stored.isString() ? std::optional<std::string>(stored.stringValue()) : std::nullopt);
}
