#pragma once

#include "platform/base/Error.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// Posted on the main thread (no object) after each change the change handler hears of.
inline constexpr const char* kNetworkConfigurationChangedNotification = "PFNetworkConfigurationChangedNotification";

// The box's two network interfaces wherever one is passed.
inline constexpr int kNetworkInterfaceWired = 0;
inline constexpr int kNetworkInterfaceWireless = 1;

// What an interface has now.
struct NetworkInterfaceState {
    std::string interfaceName;  // empty when the box has no such interface
    bool linkUp = false;        // up and running (carrier)
    std::string address;        // IPv4, dotted quad; empty without one
    std::string mask;
    std::string router;         // the default route's gateway through this interface
    std::vector<std::string> dnsServers;
    std::string hardwareAddress;
    std::string ssid;           // the wireless network, when the interface is wireless

    // Has an address on a running link.
    bool isActive() const { return linkUp && !address.empty(); }
    bool operator==(const NetworkInterfaceState&) const = default;
};

// The values an interface is set up with.
struct NetworkSetup {
    bool manual = false;  // false: DHCP
    std::string address, mask, router;
    std::vector<std::string> dnsServers;  // empty: the ones DHCP gives
};

struct NetworkProxies {
    bool httpEnabled = false;
    std::string httpHost;
    int httpPort = 0;
    bool httpsEnabled = false;
    std::string httpsHost;
    int httpsPort = 0;
    std::string autoConfigURL;
    bool operator==(const NetworkProxies&) const = default;
};

// The system configuration store: live state of the wired and wireless interfaces with a change
// callback, the set-up values (written, committed and applied together) and proxies. Which
// kernel interfaces count as wired and wireless follows InterfaceCounters' "wired" and "wifi"
// patterns. The change handler runs on the main run loop, once per change of what
// interfaceState() answers. State may be read from any thread.
class NetworkConfigurationStore {
public:
    virtual ~NetworkConfigurationStore() = default;

    virtual NetworkInterfaceState interfaceState(int interface) = 0;
    virtual NetworkProxies proxies() = 0;
    void setChangeHandler(std::function<void()> handler);
    // Calls the change handler and posts kNetworkConfigurationChangedNotification. Main thread.
    void announceChange();

    virtual std::optional<NetworkSetup> setup(int interface) = 0;
    // Writes, commits and applies the values; false with an error when the store refused.
    [[nodiscard]] virtual bool saveSetup(int interface, const NetworkSetup& setup, Ref<Error>* error) = 0;

    // The installed store; until one is installed, one with no interfaces.
    static NetworkConfigurationStore& shared();
    // The caller keeps it alive; null goes back to the empty one.
    static void setShared(NetworkConfigurationStore* store);
    static bool hasShared();

protected:
    std::function<void()> changeHandler();
    std::mutex _handlerLock;
    std::function<void()> _changed;
};

}  // namespace pf
