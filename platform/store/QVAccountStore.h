#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <string>
#include <vector>

class QVAccount;
namespace pf {
class PreferenceDomain;
}

// Posted (object: the store) on any change of its accounts or of the active account.
inline constexpr const char* QVAccountStoreChangedNotification = "QVAccountStoreChangedNotification";

// The store accounts known to the box and the one signed in. A store with a file keeps there
// every account's record and which one is active, read at first use and written again after each
// change of either (a new file renamed into place); passwords stay in the keychain, and a strong
// token lasts one run. A file that cannot be used is set aside with a log line, and the store
// starts empty.
class QVAccountStore final : public pf::Object {
public:
    // Kept in defaultStorePath() of the box root in force when it writes or first reads.
    static pf::Ref<QVAccountStore> defaultStore();
    static std::string defaultStorePath();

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
    // Forgets the account and deletes its password from the keychain.
    void removeAccount(const pf::Ref<QVAccount>& account);

    // Empties the store and removes its file.
    void resetForTesting();
    // Drops what memory holds, so that the next use reads the file again, as a new run does.
    void reloadForTesting();

    // The accounts in the property list at `path`; with none, in memory only.
    explicit QVAccountStore(std::string path = {});

private:
    ~QVAccountStore() override;
    void changed();
    // The file's path now ("" for a store in memory only).
    std::string currentPath() const;
    void loadLocked() const;
    void adoptLocked(const pf::Ref<QVAccount>& account) const;
    void save();

    mutable std::mutex _mutex;
    mutable std::vector<pf::Ref<QVAccount>> _accounts;
    mutable pf::Ref<QVAccount> _active;
    mutable bool _loaded = false;
    mutable pf::Ref<pf::PreferenceDomain> _domain;
    std::string _path;
    bool _followsBoxRoot = false;
    std::mutex _saveMutex;  // one write at a time, so the last change is the one on disk
};
