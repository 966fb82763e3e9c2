/*
 * Stores, replaces and deletes one secret in the keychain, keeping "no item" apart from "could not
 * be read". Only a confirmed missing item makes setSecret add a new one or lets
 * secretMovingLegacyKeys turn to the preferences. Log lines carry the service, the domain or an
 * error code, not the secret.
 */
#include "settings/store/KRXKeychainSecret.h"

#include "platform/base/Error.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"

KRXKeychainSecret::KRXKeychainSecret(std::string service, std::string account)
    : _service(std::move(service)), _account(std::move(account)) {}

std::optional<std::string> KRXKeychainSecret::read(bool* missing) const {
    *missing = false;
    pf::Ref<pf::Error> error;
    auto item = pf::Keychain::sharedInstance()->findItem({_service, _account, pf::Value::dictionary()}, &error);
    if (item) return std::string(item->secret.begin(), item->secret.end());
    if (error && error->code() == pf::kPFKeychainItemNotFoundError) {
        *missing = true;
    } else {
        _KRXLog(3, kKRXSystemLog, "Failed to read the %@ keychain item [%d]", _service,
                error ? int(error->code()) : 0);
    }
    return std::nullopt;
}

std::optional<std::string> KRXKeychainSecret::secret() const {
    bool missing = false;
    return read(&missing);
}

bool KRXKeychainSecret::setSecret(const std::optional<std::string>& secret) const {
    auto keychain = pf::Keychain::sharedInstance();
    pf::KeychainQuery query{_service, _account, pf::Value::dictionary()};
    pf::Ref<pf::Error> error;
    if (!secret || secret->empty()) {
        // An item that is already absent counts as deleted, so clearing a secret twice succeeds
        // both times.
        if (keychain->deleteItems(query, &error) || (error && error->code() == pf::kPFKeychainItemNotFoundError))
            return true;
        _KRXLog(3, kKRXSystemLog, "Failed to remove the %@ keychain item [%d]", _service,
                error ? int(error->code()) : 0);
        return false;
    }
    pf::Bytes data(secret->begin(), secret->end());
    // Updating comes first and adding is the fallback for a missing item; any other error ends the
    // call.
    if (keychain->updateItems(query, data, pf::Value::dictionary(), &error)) return true;
    if (!error || error->code() != pf::kPFKeychainItemNotFoundError) {
        _KRXLog(3, kKRXSystemLog, "Failed to update the %@ keychain item [%d]", _service,
                error ? int(error->code()) : 0);
        return false;
    }
    pf::KeychainItem item;
    item.service = _service;
    item.account = _account;
    item.secret = std::move(data);
    // Clears the update's "not found", so a failed add does not log that old code.
    error = nullptr;
    if (keychain->addItem(item, &error)) return true;
    _KRXLog(3, kKRXSystemLog, "Failed to add the %@ keychain item [%d]", _service, error ? int(error->code()) : 0);
    return false;
}

std::optional<std::string> KRXKeychainSecret::secretMovingLegacyKeys(
    KRXPreferences& preferences, const std::vector<std::string_view>& legacyKeys) const {
    bool missing = false;
    auto stored = read(&missing);
    // Also returns nullopt after a failed read: an item may exist then, and an old string must not
    // replace it.
    if (!missing) return stored;
    std::optional<std::string> legacy;
    // The order of the keys is their precedence: the first string found wins, and the others are
    // removed with it unread.
    for (auto key : legacyKeys)
        if ((legacy = preferences.stringForKey(key))) break;
    if (!legacy) return std::nullopt;
    // The clear copy goes only once the keychain holds the secret, so a failed store loses nothing.
    if (!setSecret(legacy)) return legacy;
    for (auto key : legacyKeys) preferences.setObjectForKey(pf::Value(), key);
    if (!preferences.synchronize())
        _KRXLog(3, kKRXSystemLog, "Failed to write %@ after moving a secret to the keychain", preferences.domain());
    return legacy;
}
