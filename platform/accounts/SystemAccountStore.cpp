#include "platform/accounts/SystemAccountStore.h"

#include "platform/accounts/SystemAccount.h"
#include "platform/prefs/Keychain.h"

namespace pf {

Ref<SystemAccountStore> SystemAccountStore::sharedInstance() {
    static SystemAccountStore* store = make<SystemAccountStore>().leakRef();
    return Ref<SystemAccountStore>(store);
}

Ref<SystemAccount> SystemAccountStore::accountForPersonID(const std::string& personID) const {
    std::lock_guard lock(_mutex);
    auto found = _accounts.find(personID);
    return found == _accounts.end() ? nullptr : found->second;
}

Ref<SystemAccount> SystemAccountStore::addAccountForTesting(const std::string& personID, const std::string& firstName,
                                                           const std::string& lastName,
                                                           const std::string& primaryEmail,
                                                           const Value& dataclassProperties,
                                                           const std::optional<std::string>& authenticationToken) {
    auto account = make<SystemAccount>(personID, firstName, lastName, primaryEmail, dataclassProperties);
    if (Ref<Keychain> keychain = Keychain::sharedInstance()) {
        KeychainQuery query;
        query.service = kTokenService;
        query.account = personID;
        (void)keychain->deleteItems(query);
        if (authenticationToken) {
            KeychainItem item;
            item.service = kTokenService;
            item.account = personID;
            item.secret.assign(authenticationToken->begin(), authenticationToken->end());
            (void)keychain->addItem(item);
        }
    }
    std::lock_guard lock(_mutex);
    _accounts[personID] = account;
    return account;
}

void SystemAccountStore::removeAllAccountsForTesting() {
    std::lock_guard lock(_mutex);
    _accounts.clear();
}

}  // namespace pf
