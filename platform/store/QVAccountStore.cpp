#include "platform/store/QVAccountStore.h"

#include "platform/services/KRXMainThread.h"
#include "platform/store/QVAccount.h"

#include <algorithm>

pf::Ref<QVAccountStore> QVAccountStore::defaultStore() {
    static pf::Ref<QVAccountStore>& store = pf::neverDestroyed(pf::make<QVAccountStore>());
    return store;
}

std::vector<pf::Ref<QVAccount>> QVAccountStore::accounts() const {
    std::lock_guard lock(_mutex);
    return _accounts;
}

pf::Ref<QVAccount> QVAccountStore::activeAccount() const {
    std::lock_guard lock(_mutex);
    return _active;
}

void QVAccountStore::setActiveAccount(const pf::Ref<QVAccount>& account) {
    pf::Ref<QVAccount> previous;
    {
        std::lock_guard lock(_mutex);
        if (_active.get() == account.get()) return;
        if (account && std::none_of(_accounts.begin(), _accounts.end(),
                                    [&](const pf::Ref<QVAccount>& a) { return a->isEqual(*account); }))
            _accounts.push_back(account);
        previous = std::move(_active);
        _active = account;
    }
    if (previous) previous->setStrongTokenValid(false);
    changed();
}

pf::Ref<QVAccount> QVAccountStore::accountWithAccountName(const std::string& accountName) const {
    std::lock_guard lock(_mutex);
    for (const auto& known : _accounts)
        if (known->accountName() == accountName) return known;
    return nullptr;
}

pf::Ref<QVAccount> QVAccountStore::accountWithUniqueIdentifier(int64_t uniqueIdentifier) const {
    if (!uniqueIdentifier) return nullptr;
    std::lock_guard lock(_mutex);
    for (const auto& known : _accounts)
        if (known->uniqueIdentifier() == uniqueIdentifier) return known;
    return nullptr;
}

pf::Ref<QVAccount> QVAccountStore::accountWithName(const std::string& accountName) {
    pf::Ref<QVAccount> account;
    {
        std::lock_guard lock(_mutex);
        for (const auto& known : _accounts)
            if (known->accountName() == accountName) return known;
        account = pf::make<QVAccount>(accountName, 0);
        _accounts.push_back(account);
    }
    changed();
    return account;
}

void QVAccountStore::removeAccount(const pf::Ref<QVAccount>& account) {
    if (!account) return;
    {
        std::lock_guard lock(_mutex);
        std::erase_if(_accounts, [&](const pf::Ref<QVAccount>& a) { return a.get() == account.get(); });
        if (_active.get() == account.get()) _active = nullptr;
    }
    account->setStrongTokenValid(false);
    changed();
}

void QVAccountStore::resetForTesting() {
    std::lock_guard lock(_mutex);
    _accounts.clear();
    _active = nullptr;
}

void QVAccountStore::changed() { KRXPostNotificationOnMainThread(QVAccountStoreChangedNotification, pf::Ref<pf::Object>(this)); }
