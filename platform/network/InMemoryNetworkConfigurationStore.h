#pragma once

#include "platform/network/NetworkConfigurationStore.h"

#include <map>
#include <string>
#include <vector>

namespace pf {

// A configuration store kept in memory: the one tests script, and the stand-in before the
// system's is installed (no interfaces). Saves are logged and kept. Main thread.
class InMemoryNetworkConfigurationStore final : public NetworkConfigurationStore {
public:
    // Replaces what the interface has now; a difference is announced.
    void setInterfaceState(int interface, NetworkInterfaceState state);
    void setProxies(NetworkProxies proxies) { _proxies = std::move(proxies); }
    // A set of services of its own, answered in this order in place of the per-interface one.
    void setServices(std::vector<NetworkServiceRecord> services);
    // The raw Wi-Fi name entity of an interface (null removes it).
    void setWirelessNetworkName(const std::string& interfaceName, Value name);
    // Saves fail with this error code from now on (0: they succeed).
    void setSaveFailure(int code) { _saveFailure = code; }
    const std::vector<std::string>& calls() const { return _calls; }

    NetworkInterfaceState interfaceState(int interface) override;
    NetworkProxies proxies() override { return _proxies; }
    std::vector<NetworkServiceRecord> services() override;
    Value wirelessNetworkName(const std::string& interfaceName) override;
    std::optional<NetworkSetup> setup(int interface) override;
    bool saveSetup(int interface, const NetworkSetup& setup, Ref<Error>* error) override;

private:
    std::mutex _lock;
    std::map<int, NetworkInterfaceState> _states;
    std::map<int, NetworkSetup> _setups;
    NetworkProxies _proxies;
    std::optional<std::vector<NetworkServiceRecord>> _services;
    std::map<std::string, Value> _wirelessNames;
    int _saveFailure = 0;
    std::vector<std::string> _calls;
};

}  // namespace pf
