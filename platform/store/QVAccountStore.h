#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <string>
#include <vector>

class QVAccount;

// Posted (object: the store) on any change of its accounts or of the active account.
inline constexpr const char* QVAccountStoreChangedNotification = "QVAccountStoreChangedNotification";

// The store accounts known to the box and the one signed in.
class QVAccountStore final : public pf::Object {
public:
    static pf::Ref<QVAccountStore> defaultStore();

    std::vector<pf::Ref<QVAccount>> accounts() const;
    pf::Ref<QVAccount> activeAccount() const;
    // Adds the account when it is not known yet; null signs everybody out. The account that stops
    // being active loses its strong token.
    void setActiveAccount(const pf::Ref<QVAccount>& account);
    // The known account of that name, else a new one added to the store.
    pf::Ref<QVAccount> accountWithName(const std::string& accountName);
    // The known account of that name; makes none.
    pf::Ref<QVAccount> accountWithAccountName(const std::string& accountName) const;
    // The known account with that unique identifier (never for 0).
    pf::Ref<QVAccount> accountWithUniqueIdentifier(int64_t uniqueIdentifier) const;
    void removeAccount(const pf::Ref<QVAccount>& account);

    void resetForTesting();

    QVAccountStore() = default;

private:
    ~QVAccountStore() override = default;
    void changed();

    mutable std::mutex _mutex;
    std::vector<pf::Ref<QVAccount>> _accounts;
    pf::Ref<QVAccount> _active;
};
