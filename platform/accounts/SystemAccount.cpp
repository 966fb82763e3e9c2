#include "platform/accounts/SystemAccount.h"

#include "platform/accounts/SystemAccountStore.h"
#include "platform/prefs/Keychain.h"

namespace pf {

std::optional<std::string> SystemAccount::authenticationToken() const {
    Ref<Keychain> keychain = Keychain::sharedInstance();
    if (!keychain) return std::nullopt;
    KeychainQuery query;
    query.service = SystemAccountStore::kTokenService;
    query.account = _personID;
    std::optional<KeychainItem> item = keychain->findItem(query);
    if (!item || item->secret.empty()) return std::nullopt;
    return std::string(item->secret.begin(), item->secret.end());
}

Value SystemAccount::propertiesForDataclass(const std::string& dataclass) const {
    if (!_dataclasses.isDictionary()) return {};
    Value properties = _dataclasses[dataclass];
    return properties.isDictionary() ? properties : Value();
}

bool SystemAccount::isProvisionedForDataclass(const std::string& dataclass) const {
    return propertiesForDataclass(dataclass).isDictionary();
}

std::string SystemAccount::urlForDataclass(const std::string& dataclass) const {
    Value url = propertiesForDataclass(dataclass)["url"];
    return url.isString() ? url.stringValue() : std::string();
}

}  // namespace pf
