#pragma once

#include <cstdint>
#include <string>

class GXIPConfiguration;

// What the settings screens show of the network: which interface is in use and the display texts
// of an interface's addresses. Any thread.
namespace SettingsUtilities {

// Which port a configuration uses.
enum ActivePort : int32_t { kActivePortNone = 0, kActivePortWired = 1, kActivePortWireless = 2 };

// Display texts networkStringForType gives.
enum NetworkStringType : int32_t {
    kNetworkStringWiredAddress = 9,
    kNetworkStringWiredMAC = 10,
    kNetworkStringWirelessAddress = 14,
    kNetworkStringWirelessMAC = 15,
};

// Wired when that interface is active (it wins), else wireless when that one is, else none.
ActivePort activePortValueForConfig(const GXIPConfiguration& config);

// An address reads "<mode> <address>" (DHCP or manual), a hardware address as it is; an inactive
// interface's address and an empty hardware address read "not applicable". "" for a type this
// does not know.
std::string networkStringForType(int32_t type, const GXIPConfiguration& config);

}  // namespace SettingsUtilities
