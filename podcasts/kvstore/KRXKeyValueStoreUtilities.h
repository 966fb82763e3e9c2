#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <optional>
#include <vector>

class KRXKeyValueStore;
class QVAccount;

inline constexpr const char* kKeyValueStoreAccountDidSignInNotification = "KeyValueStoreAccountDidSignIn";
inline constexpr const char* kKeyValueStoreAccountDidSignOutNotification = "KeyValueStoreAccountDidSignOut";

// Follows the active store account for every monitored store: a store's cached values belong to
// the account they were read under, so a change of account empties it and tells its owners. Also
// starts each monitored store's weekly clean-up.
class KRXKeyValueStoreUtilities final : public pf::Object {
public:
    static pf::Ref<KRXKeyValueStoreUtilities> sharedInstance();
    static const char* ActiveStoreAccountBinding() { return "ActiveStoreAccountBinding"; }

    void startMonitoringStore(const pf::Ref<KRXKeyValueStore>& store);
    bool isKeyValueStoreAvailable() const;
    // Any thread: schedules one evaluation on the main thread, however often it is called first.
    void updateBoundActiveStoreAccount();

    KRXKeyValueStoreUtilities() = default;

private:
    ~KRXKeyValueStoreUtilities() override;
    void _startPeriodicCleanupTaskOnKeyValueStore(const pf::Ref<KRXKeyValueStore>& store);
    void _updateKeyValueStoreState();

    mutable std::mutex _lock;
    std::vector<pf::Ref<KRXKeyValueStore>> _keyValueStores;
    // nullopt before the first evaluation; a null account when nobody was signed in.
    std::optional<pf::Ref<QVAccount>> _activeStoreAccountOrNull;
    bool _needsUpdateKeyValueStoreState = false;
    pf::Ref<pf::Object> _accountObserver;
};
