#include "accounts/GXDefaultAuthenticationManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"

GXDefaultAuthenticationManager::GXDefaultAuthenticationManager(pf::Ref<GXAccountType> accountType,
                                                               AuthenticatorCreation authenticatorCreation,
                                                               pf::Ref<GXAccountManager> accounts)
    : GXAuthenticationManager(std::move(accountType), std::move(authenticatorCreation)),
      _accounts(accounts ? std::move(accounts) : GXAccountManager::sharedInstance()) {}

GXDefaultAuthenticationManager::~GXDefaultAuthenticationManager() = default;

pf::Ref<GXAccount> GXDefaultAuthenticationManager::_currentAccount() {
    return _accounts->preferredAccountForType(accountType().get());
}

void GXDefaultAuthenticationManager::_setCurrentAccount(GXAccount* account) {
    if (account)
        _accounts->markAsPreferredAccount(account);
    else
        _accounts->clearPreferredAccountForType(accountType().get());
}

pf::Ref<GXAccount> GXDefaultAuthenticationManager::_basicAccount() {
    return _accounts->accountWithNameOfTypeCreate("", accountType().get(), true);
}

void GXDefaultAuthenticationManager::_accountRemoved(GXAccount* account) { _accounts->removeAccount(account); }
