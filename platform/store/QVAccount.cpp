#include "platform/store/QVAccount.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/prefs/Keychain.h"

#include <openssl/crypto.h>

#include <functional>

namespace {

constexpr const char* kPasswordService = "com.zelto.vimmera.store-password";

pf::KeychainQuery passwordQuery(int64_t uniqueIdentifier) {
    pf::KeychainQuery query;
    query.service = kPasswordService;
    query.account = std::to_string(uniqueIdentifier);
    return query;
}

}  // namespace

QVAccount::QVAccount(std::string accountName, int64_t uniqueIdentifier)
    : _accountName(std::move(accountName)), _uniqueIdentifier(uniqueIdentifier), _lastAuthentication(pf::Date::distantPast()) {}

void QVAccount::setChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(_mutex);
    _changeHandler = std::move(handler);
}

void QVAccount::noteChanged() {
    std::function<void()> handler;
    {
        std::lock_guard lock(_mutex);
        handler = _changeHandler;
    }
    if (handler) handler();
}

void QVAccount::setUniqueIdentifier(int64_t identifier) {
    if (_uniqueIdentifier.exchange(identifier) != identifier) noteChanged();
}

void QVAccount::setOneClickEnabled(bool enabled) {
    if (_oneClick.exchange(enabled) != enabled) noteChanged();
}

void QVAccount::setLumoraMatchEnabled(bool enabled) {
    if (_matchEnabled.exchange(enabled) != enabled) noteChanged();
}

void QVAccount::setHasOptedInToLumoraRadio(bool optedIn) {
    if (_radioOptIn.exchange(optedIn) != optedIn) noteChanged();
}

pf::Date QVAccount::lastAuthenticationDate() const {
    std::lock_guard lock(_mutex);
    return _lastAuthentication;
}

void QVAccount::setLastAuthenticationDate(pf::Date date) {
    {
        std::lock_guard lock(_mutex);
        _lastAuthentication = date;
    }
    noteChanged();
}

std::optional<std::string> QVAccount::storeFrontIdentifier() const {
    std::lock_guard lock(_mutex);
    return _storeFrontIdentifier;
}

void QVAccount::setStoreFrontIdentifier(std::optional<std::string> identifier) {
    {
        std::lock_guard lock(_mutex);
        _storeFrontIdentifier = std::move(identifier);
    }
    noteChanged();
}

QVAccount::Profile QVAccount::profile() const {
    std::lock_guard lock(_mutex);
    return _profile;
}

void QVAccount::setProfile(Profile profile) {
    {
        std::lock_guard lock(_mutex);
        _profile = std::move(profile);
    }
    noteChanged();
}

bool QVAccount::isPrivacyAcknowledgedForIdentifier(const std::string& identifier) const {
    std::lock_guard lock(_mutex);
    return _privacyAcknowledged.count(identifier) > 0;
}

void QVAccount::setPrivacyAcknowledgedForIdentifier(bool acknowledged, const std::string& identifier) {
    bool changed;
    {
        std::lock_guard lock(_mutex);
        changed = acknowledged ? _privacyAcknowledged.insert(identifier).second : _privacyAcknowledged.erase(identifier) > 0;
    }
    if (changed) noteChanged();
}

std::set<std::string> QVAccount::privacyAcknowledgedIdentifiers() const {
    std::lock_guard lock(_mutex);
    return _privacyAcknowledged;
}

pf::Value QVAccount::valueForKey(const std::string& key) const {
    if (key == "accountName") return pf::Value(_accountName);
    return pf::KeyValueObserving::valueForKey(key);
}

bool QVAccount::isEqual(const pf::Object& other) const {
    auto* account = dynamic_cast<const QVAccount*>(&other);
    return account && account->_accountName == _accountName;
}

size_t QVAccount::hash() const { return std::hash<std::string>()(_accountName); }

std::string QVAccount::description() const {
    return pf::format("<QVAccount %@>", uniqueIdentifier() ? "signed in" : "not signed in");
}

void QVAccount::setPasswordSet(bool set) {
    const bool changed = _passwordSet.exchange(set) != set;
    if (!set) (void)setPassword(std::nullopt);
    if (changed) noteChanged();
}

std::optional<std::string> QVAccount::password() const {
    int64_t identifier = uniqueIdentifier();
    if (!identifier) return std::nullopt;
    auto item = pf::Keychain::sharedInstance()->findItem(passwordQuery(identifier));
    if (!item || item->secret.empty()) return std::nullopt;
    std::string password(item->secret.begin(), item->secret.end());
    OPENSSL_cleanse(item->secret.data(), item->secret.size());
    return password;
}

bool QVAccount::setPassword(const std::optional<std::string>& password) {
    int64_t identifier = uniqueIdentifier();
    if (!identifier) return false;
    auto keychain = pf::Keychain::sharedInstance();
    const pf::KeychainQuery query = passwordQuery(identifier);
    if (!password || password->empty()) {
        pf::Ref<pf::Error> error;
        if (keychain->deleteItems(query, &error)) return true;
        return error && error->domain() == pf::PFKeychainErrorDomain && error->code() == pf::kPFKeychainItemNotFoundError;
    }
    pf::Bytes secret(password->begin(), password->end());
    bool stored;
    if (keychain->findItem(query)) {
        stored = keychain->updateItems(query, secret, pf::Value::dictionary());
    } else {
        pf::KeychainItem item;
        item.service = *query.service;
        item.account = *query.account;
        item.secret = secret;
        stored = keychain->addItem(item);
    }
    OPENSSL_cleanse(secret.data(), secret.size());
    return stored;
}
