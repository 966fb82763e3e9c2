#include "platform/network/InMemoryNetworkConfigurationStore.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"

#include <atomic>

namespace pf {
namespace {
std::atomic<NetworkConfigurationStore*> installed{nullptr};
}  // namespace

NetworkConfigurationStore& NetworkConfigurationStore::shared() {
    static auto* empty = new InMemoryNetworkConfigurationStore();
    NetworkConfigurationStore* store = installed.load();
    return store ? *store : *empty;
}

void NetworkConfigurationStore::setShared(NetworkConfigurationStore* store) { installed.store(store); }

bool NetworkConfigurationStore::hasShared() { return installed.load() != nullptr; }

std::function<void()> NetworkConfigurationStore::changeHandler() {
    std::lock_guard lock(_handlerLock);
    return _changed;
}

void NetworkConfigurationStore::announceChange() {
    if (auto handler = changeHandler()) handler();
    NotificationCenter::defaultCenter()->postNotificationNameObject(kNetworkConfigurationChangedNotification, nullptr);
}

void InMemoryNetworkConfigurationStore::setInterfaceState(int interface, NetworkInterfaceState state) {
    {
        std::lock_guard lock(_lock);
        if (_states[interface] == state) return;
        _states[interface] = std::move(state);
    }
    announceChange();
}

NetworkInterfaceState InMemoryNetworkConfigurationStore::interfaceState(int interface) {
    std::lock_guard lock(_lock);
    auto found = _states.find(interface);
    return found == _states.end() ? NetworkInterfaceState{} : found->second;
}

void NetworkConfigurationStore::setChangeHandler(std::function<void()> handler) {
    std::lock_guard lock(_handlerLock);
    _changed = std::move(handler);
}

std::optional<NetworkSetup> InMemoryNetworkConfigurationStore::setup(int interface) {
    std::lock_guard lock(_lock);
    auto found = _setups.find(interface);
    return found == _setups.end() ? std::nullopt : std::optional(found->second);
}

bool InMemoryNetworkConfigurationStore::saveSetup(int interface, const NetworkSetup& setup, Ref<Error>* error) {
    std::string line = "save " + std::to_string(interface) + (setup.manual ? " manual " + setup.address : " dhcp");
    _KRXLog(3, kKRXSystemLog, "Network configuration (kept in the program): %@", line);
    std::lock_guard lock(_lock);
    _calls.push_back(line);
    if (_saveFailure) {
        setError(error, Error::errorWithDomainCodeUserInfo("PFNetworkConfiguration", _saveFailure, Value()));
        return false;
    }
    _setups[interface] = setup;
    return true;
}

}  // namespace pf
