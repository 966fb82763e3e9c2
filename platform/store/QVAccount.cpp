#include "platform/store/QVAccount.h"

#include "platform/base/Format.h"

#include <functional>

QVAccount::QVAccount(std::string accountName, int64_t uniqueIdentifier)
    : _accountName(std::move(accountName)), _uniqueIdentifier(uniqueIdentifier), _lastAuthentication(pf::Date::distantPast()) {}

pf::Date QVAccount::lastAuthenticationDate() const {
    std::lock_guard lock(_mutex);
    return _lastAuthentication;
}

void QVAccount::setLastAuthenticationDate(pf::Date date) {
    std::lock_guard lock(_mutex);
    _lastAuthentication = date;
}

std::optional<std::string> QVAccount::storeFrontIdentifier() const {
    std::lock_guard lock(_mutex);
    return _storeFrontIdentifier;
}

void QVAccount::setStoreFrontIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(_mutex);
    _storeFrontIdentifier = std::move(identifier);
}

bool QVAccount::isEqual(const pf::Object& other) const {
    auto* account = dynamic_cast<const QVAccount*>(&other);
    return account && account->_accountName == _accountName;
}

size_t QVAccount::hash() const { return std::hash<std::string>()(_accountName); }

std::string QVAccount::description() const {
    return pf::format("<QVAccount %@>", uniqueIdentifier() ? "signed in" : "not signed in");
}
