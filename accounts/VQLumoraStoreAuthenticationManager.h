#pragma once

#include "accounts/GXDefaultAuthenticationManager.h"

#include <mutex>

class VQLumoraStoreAccount;

// The store's sign-in. Which store account is current is the platform's decision: the manager
// wraps the platform's active record, and makes a new store account only when that record changes.
class VQLumoraStoreAuthenticationManager final : public GXDefaultAuthenticationManager {
public:
    VQLumoraStoreAuthenticationManager();

protected:
    ~VQLumoraStoreAuthenticationManager() override;

    pf::Ref<GXAccount> _currentAccount() override;
    // Left empty on the box: which store account is current is the platform's decision.
    void _setCurrentAccount(GXAccount* account) override { (void)account; }
    pf::Ref<GXAccount> _basicAccount() override;
    // Left empty on the box: the platform's store keeps its accounts; none is removed from here.
    void _accountRemoved(GXAccount* account) override { (void)account; }

private:
    std::mutex _currentLock;
    pf::Ref<VQLumoraStoreAccount> _current;
};
