/*
 * Holds network state and settings in memory, and implements the parts of the store that do not
 * depend on where the data comes from. The base class derives service records and the wireless
 * name from interfaceState and setup, while the in-memory store answers those two from maps and
 * lets explicitly set services or names take precedence. A changed interface state is announced to
 * one handler and then through the notification center. Locks are released before derived lookups
 * and announcements, as both can lead back into the store.
 */
#include "platform/network/InMemoryNetworkConfigurationStore.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"

#include <atomic>

namespace pf {
namespace {
// Not owned: whoever installs a store must keep it alive while shared() can return it.
std::atomic<NetworkConfigurationStore*> installed{nullptr};
}  // namespace

NetworkConfigurationStore& NetworkConfigurationStore::shared() {
    // The fallback while no store is installed. It is not deleted, so references to it stay valid
    // until the process ends.
    static auto* empty = new InMemoryNetworkConfigurationStore();
    // Loaded once, so the test and the returned reference concern the same store even if setShared
    // runs in between.
    NetworkConfigurationStore* store = installed.load();
    return store ? *store : *empty;
}

void NetworkConfigurationStore::setShared(NetworkConfigurationStore* store) { installed.store(store); }

bool NetworkConfigurationStore::hasShared() { return installed.load() != nullptr; }

// Returns a copy, so that the handler runs without the lock held and may itself replace the
// handler.
std::function<void()> NetworkConfigurationStore::changeHandler() {
    std::lock_guard lock(_handlerLock);
    return _changed;
}

void NetworkConfigurationStore::announceChange() {
    if (auto handler = changeHandler()) handler();
    NotificationCenter::defaultCenter()->postNotificationNameObject(kNetworkConfigurationChangedNotification, nullptr);
}

std::vector<NetworkServiceRecord> NetworkConfigurationStore::services() {
    std::vector<NetworkServiceRecord> services;
    // Fixes the order of the records: wired first, then wireless. An interface without a name is
    // left out.
    for (int interface : {kNetworkInterfaceWired, kNetworkInterfaceWireless}) {
        NetworkInterfaceState state = interfaceState(interface);
        if (state.interfaceName.empty()) continue;
        std::optional<NetworkSetup> values = setup(interface);
        NetworkServiceRecord service;
        service.type = interface == kNetworkInterfaceWireless ? NetworkServiceType::WiFi : NetworkServiceType::Ethernet;
        service.systemName = state.interfaceName;
        service.hardwareAddress = state.hardwareAddress;
        service.identifier = state.interfaceName;
        // Without a saved setup the service counts as using DHCP; only a manual one makes this
        // false and fills setupIPv4. Saved DNS servers are reported in both cases.
        service.setupUsesDHCP = !(values && values->manual);
        if (values && values->manual)
            service.setupIPv4 = NetworkServiceIPv4{{values->address}, {values->mask}, values->router};
        if (!state.address.empty()) service.stateIPv4 = NetworkServiceIPv4{{state.address}, {state.mask}, state.router};
        if (values && !values->dnsServers.empty()) service.setupDNS = values->dnsServers;
        service.stateDNS = state.dnsServers;
        service.linkActive = state.linkUp;
        services.push_back(std::move(service));
    }
    return services;
}

Value NetworkConfigurationStore::wirelessNetworkName(const std::string& interfaceName) {
    NetworkInterfaceState state = interfaceState(kNetworkInterfaceWireless);
    // The first test keeps an empty argument from matching a state that has no interface name.
    if (interfaceName.empty() || state.interfaceName != interfaceName || state.ssid.empty()) return Value();
    return Value(state.ssid);
}

void InMemoryNetworkConfigurationStore::setServices(std::vector<NetworkServiceRecord> services) {
    std::lock_guard lock(_lock);
    // From now on this list replaces the derived one, even when it is empty. No change is
    // announced.
    _services = std::move(services);
}

void InMemoryNetworkConfigurationStore::setWirelessNetworkName(const std::string& interfaceName, Value name) {
    std::lock_guard lock(_lock);
    // A null name removes the entry, so lookups fall through to the later rules again.
    if (name.isNull())
        _wirelessNames.erase(interfaceName);
    else
        _wirelessNames[interfaceName] = std::move(name);
}

std::vector<NetworkServiceRecord> InMemoryNetworkConfigurationStore::services() {
    {
        // The block ends the lock before the base class runs, because that calls interfaceState
        // and setup, which take `_lock` themselves.
        std::lock_guard lock(_lock);
        if (_services) return *_services;
    }
    return NetworkConfigurationStore::services();
}

Value InMemoryNetworkConfigurationStore::wirelessNetworkName(const std::string& interfaceName) {
    {
        std::lock_guard lock(_lock);
        // A name set for the interface wins. Failing that, an explicit service list means null,
        // and only without one is the name derived from the wireless state.
        auto found = _wirelessNames.find(interfaceName);
        if (found != _wirelessNames.end()) return found->second;
        if (_services) return Value();
    }
    return NetworkConfigurationStore::wirelessNetworkName(interfaceName);
}

void InMemoryNetworkConfigurationStore::setInterfaceState(int interface, NetworkInterfaceState state) {
    {
        std::lock_guard lock(_lock);
        // An unknown interface starts as a default state here, so setting a default state on it
        // announces nothing.
        if (_states[interface] == state) return;
        _states[interface] = std::move(state);
    }
    // Called after the lock is released, so a handler can read the new state through
    // interfaceState.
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
    // For interface 1 this gives "save 1 dhcp", or "save 1 manual " followed by the address.
    std::string line = "save " + std::to_string(interface) + (setup.manual ? " manual " + setup.address : " dhcp");
    _KRXLog(3, kKRXSystemLog, "Network configuration (kept in the program): %@", line);
    std::lock_guard lock(_lock);
    // Recorded before the failure test, so refused saves are listed too.
    _calls.push_back(line);
    // A nonzero value makes the save fail with that number as the error code and leaves the
    // earlier setup in place.
    if (_saveFailure) {
        setError(error, Error::errorWithDomainCodeUserInfo("PFNetworkConfiguration", _saveFailure, Value()));
        return false;
    }
    // Changes only the setup: the interface state stays as it was, and no change is announced.
    _setups[interface] = setup;
    return true;
}

}  // namespace pf
