#include "accounts/GXUserPasswordAccount.h"

namespace {
constexpr const char* kPasswordKey = "com.zelto.dorvane.account.password";
}

GXUserPasswordAccount::~GXUserPasswordAccount() = default;

std::optional<std::string> GXUserPasswordAccount::password() const { return _ownPassword(); }

std::optional<std::string> GXUserPasswordAccount::_ownPassword() const {
    std::lock_guard lock(accountLock());
    return _password;
}

void GXUserPasswordAccount::setPassword(std::optional<std::string> password) {
    std::lock_guard lock(accountLock());
    _password = std::move(password);
}

void GXUserPasswordAccount::_writeProtectedInfo(pf::Value& info) const {
    std::lock_guard lock(accountLock());
    if (auto stored = _encryptPassword(_password)) info.setObjectForKey(*stored, kPasswordKey);
}

void GXUserPasswordAccount::_readProtectedInfo(const pf::Value& info) {
    std::lock_guard lock(accountLock());
    const pf::Value& stored = info[kPasswordKey];
    _password = _decryptPassword(stored.isString() ? std::optional<std::string>(stored.stringValue())
                                                   : std::nullopt);
}
