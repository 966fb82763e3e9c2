#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::config {

// One service account registered on the device.
struct AccountDetails {
    AccountDetails(std::string key, uint64_t lastUsed) : key(std::move(key)), lastUsed(lastUsed) {}
    // The decimal text of a positive number; the account's per-user entries are filed under it.
    const std::string key;
    // Wall-clock milliseconds when it was last made current; 0 for never.
    const uint64_t lastUsed;
};

// The registry of the device's accounts: hands out their keys, keeps the list with the time each
// was last made current in the configuration ("s/DevAccts"), and switches the current account,
// parking the outgoing account's message-security keys and loading the incoming one's.
//
// Lock order: the system data's authentication lock, the configuration lock, then
// mAccountsMutex.
class DeviceAccounts {
public:
    static constexpr size_t kMaxAccounts = 5;

    static std::shared_ptr<DeviceAccounts> instance();
    static void cleanup();

    ~DeviceAccounts();
    DeviceAccounts(const DeviceAccounts&) = delete;
    DeviceAccounts& operator=(const DeviceAccounts&) = delete;

    void load();
    void store();
    DZErrors createAccount(std::string& key);
    DZErrors deleteAccount(const std::string& key);
    DZErrors getCurrentAccount(std::string& key);
    DZErrors setCurrentAccount(const std::string& key);
    void unsetCurrentAccount();
    bool isValidKey(const std::string& key);
    std::vector<std::shared_ptr<const AccountDetails>> getDeviceAccounts();

private:
    DeviceAccounts();

    DURAdiroz::Mutex mAccountsMutex;
    std::map<std::string, std::shared_ptr<const AccountDetails>> mAccounts;
    uint32_t mLastAccountNumber = 0;
};

}  // namespace duzuraz::config
