#pragma once

#include "platform/base/Error.h"
#include "platform/base/Value.h"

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

// One network service of the current set as the configuration reads it: its interface, the
// IPv4 and DNS values it is set up with and those in force, and its link. An absent part is
// one the store does not have for the service.
enum class NetworkServiceType { Other, Ethernet, WiFi };

struct NetworkServiceIPv4 {
    std::vector<std::string> addresses;
    std::vector<std::string> masks;
    std::string router;
    bool operator==(const NetworkServiceIPv4&) const = default;
};

struct NetworkServiceRecord {
    NetworkServiceType type = NetworkServiceType::Other;
    std::string systemName;  // "eth0"; empty without one
    std::string hardwareAddress;
    std::string identifier;
    bool hasIPv4 = true;
    std::optional<bool> setupUsesDHCP;  // nullopt: no IPv4 set-up at all
    std::optional<NetworkServiceIPv4> setupIPv4, stateIPv4;
    std::optional<std::vector<std::string>> setupDNS, stateDNS;
    std::optional<bool> linkActive;
    bool operator==(const NetworkServiceRecord&) const = default;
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
    // The services of the current set in the set's order. Unless a store keeps a set of its
    // own, one service for each interface the box has, wired first.
    virtual std::vector<NetworkServiceRecord> services();
    // The wireless network the interface is on as the store has it: its name as a string, else
    // whatever raw form it has (a number, data); null when the interface has none.
    virtual Value wirelessNetworkName(const std::string& interfaceName);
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
