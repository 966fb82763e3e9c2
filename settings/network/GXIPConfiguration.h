#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pf {
struct NetworkServiceRecord;
}

// Object: the settings facade; posted once per interface a save writes, before the commit.
inline constexpr const char* GXNetWillChange = "GXNetWillChange";
// Boolean: the interface's IPv4 values were left as they were (only DNS may have changed).
inline constexpr const char* GXNetWillChangeNeedsTimer = "GXNetWillChangeNeedsTimer";
// Integer: 0 wired, 1 wireless.
inline constexpr const char* GXNetWillChangeInterfaceKey = "GXNetWillChangeInterfaceKey";
// No object; posted on the main thread once a network change is complete.
inline constexpr const char* GXNetChanged = "GXNetChanged";

inline constexpr const char* kGXNetworkChangedUsageKey = "com.zelto.vimmera.settings.network.wifi.networkchanged";
// The shell's preference naming the wired interface that wins over the others ("en0" unless
// set; compared without regard to case).
inline constexpr const char* kGXPreferredWiredInterfaceKey = "PreferredWiredInterface";
inline constexpr const char* kGXDefaultPreferredWiredInterface = "en0";
// Interfaces whose name starts so are peer-to-peer links, never the box's own network.
inline constexpr const char* kGXPeerToPeerInterfacePrefix = "p2p-";

// The IPv4 configuration of the box's two interfaces (0 wired, any other wireless), read from
// the system configuration store, or a desired configuration that a screen fills in for the
// settings facade to save. A read instance never changes. Any thread; monitoring starts on the
// main thread.
class GXIPConfiguration : public pf::Object {
public:
    // A plain configuration: everything empty, every flag off.
    GXIPConfiguration();
    static pf::Ref<GXIPConfiguration> currentConfiguration();
    // Reads both interfaces now.
    static pf::Ref<GXIPConfiguration> initFromCurrentConfiguration();

    static bool usingWireless();
    static bool internetServerReachable(const std::string& hostName);
    // Blocks while the name is looked up; none when it cannot be.
    static std::optional<std::vector<std::string>> ipAddressesForHostName(const std::string& hostName);
    static void startMonitoringNetworkChanges();
    // Read once, kept for the life of the process.
    static pf::Value proxiesDictionaryRef();
    static void _pushWirelessUsageValues();
    // Whether an interface number means the wireless interface.
    static bool isWirelessInterface(int64_t interface) { return interface == 1; }

    void setUseDHCPForInterface(int64_t interface);
    void setUseManualDNSForInterface(int64_t interface);
    void setAddressSubnetMaskRouterForInterface(const std::string& address, const std::string& mask,
                                                const std::string& router, int64_t interface);
    void setDNSAddressesForInterface(std::vector<std::string> addresses, int64_t interface);

    bool isActiveForInterface(int64_t interface) const { return part(interface).active; }
    bool useDHCPForInterface(int64_t interface) const { return part(interface).useDHCP; }
    bool useManualDNSForInterface(int64_t interface) const { return part(interface).useManualDNS; }
    const std::string& MACaddressForInterface(int64_t interface) const { return part(interface).mac; }
    const std::string& IPaddressForInterface(int64_t interface) const { return part(interface).address; }
    const std::string& subnetMaskForInterface(int64_t interface) const { return part(interface).mask; }
    const std::string& routerForInterface(int64_t interface) const { return part(interface).router; }
    const std::vector<std::string>& dnsAddressesForInterface(int64_t interface) const { return part(interface).dns; }
    const std::string& MACAddressForActiveInterface() const;
    const std::string& wirelessNetwork() const { return _wirelessNetwork; }
    int64_t wirelessSignalQuality() const;

    std::string description() const override;

protected:
    ~GXIPConfiguration() override = default;

private:
    struct Interface {
        std::string mac, address, mask, router;
        std::vector<std::string> dns;
        bool useDHCP = false;
        bool useManualDNS = false;
        bool active = false;
    };
    const Interface& part(int64_t interface) const { return isWirelessInterface(interface) ? _wireless : _wired; }
    Interface& part(int64_t interface) { return isWirelessInterface(interface) ? _wireless : _wired; }

    void _examineService(const pf::NetworkServiceRecord& service, const std::string& preferredWired);
    void _getWirelessNetworkState();

    Interface _wired, _wireless;
    std::string _wirelessNetwork;
};
