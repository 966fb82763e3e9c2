#pragma once

#include "accounts/GXDefaultAuthenticationManager.h"

class KRXParvelAccountManager;

// The cloud account's sign-in: each authenticator may borrow the store's credentials (the store
// manager's authenticator) and speaks the cloud sign-in texts. Making an account current also
// asks the store for the family's details, which the photo settings show.
class KRXParvelAuthenticationManager final : public GXDefaultAuthenticationManager {
public:
    explicit KRXParvelAuthenticationManager(pf::Ref<GXAccountManager> accounts = nullptr);

    pf::Ref<KRXParvelAccountManager> parvelAccountManager() const;

protected:
    ~KRXParvelAuthenticationManager() override;
    void _setCurrentAccount(GXAccount* account) override;

private:
    pf::Ref<KRXParvelAccountManager> _parvelAccountManager;
};
