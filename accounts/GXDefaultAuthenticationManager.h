#pragma once

#include "accounts/GXAuthenticationManager.h"

class GXAccountManager;

// A manager whose current account is the account store's preferred account of its type, so a
// type it serves keeps one account.
class GXDefaultAuthenticationManager : public GXAuthenticationManager {
public:
    // The account store is the shared one unless one is given (tests give their own).
    GXDefaultAuthenticationManager(pf::Ref<GXAccountType> accountType, AuthenticatorCreation authenticatorCreation,
                                   pf::Ref<GXAccountManager> accounts = nullptr);

    pf::Ref<GXAccountManager> accountStore() const override { return _accounts; }

protected:
    ~GXDefaultAuthenticationManager() override;

    pf::Ref<GXAccount> _currentAccount() override;
    void _setCurrentAccount(GXAccount* account) override;
    pf::Ref<GXAccount> _basicAccount() override;
    void _accountRemoved(GXAccount* account) override;

private:
    pf::Ref<GXAccountManager> _accounts;
};
