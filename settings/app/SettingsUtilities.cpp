/*
 * Turns an IP configuration into the port in use and the address texts shown on screen. The two
 * helpers take an interface number, and networkStringForType() picks helper and interface from the
 * requested text type. Nothing is stored between calls.
 */
#include "settings/app/SettingsUtilities.h"

#include "platform/base/Format.h"
#include "settings/app/SettingsStrings.h"
#include "settings/network/GXIPConfiguration.h"

namespace SettingsUtilities {
namespace {

// The interface numbers GXIPConfiguration's per-interface calls are given here.
constexpr int64_t kWired = 0;
constexpr int64_t kWireless = 1;

std::string addressWithMode(const GXIPConfiguration& config, int64_t interface) {
    if (!config.isActiveForInterface(interface)) return SettingsLocalizedString("WQUSettingNotApplicable");
    std::string mode = SettingsLocalizedString(config.useDHCPForInterface(interface) ? "WQUSettingInternetModeDHCP"
                                                                                     : "WQUSettingInternetModeManual");
    return pf::format("%@ %@", mode, config.IPaddressForInterface(interface));
}

// Does not ask whether the interface is active, unlike addressWithMode(). With wireless inactive,
// type 14 gives the "not applicable" text while type 15 still gives the hardware address if there
// is one.
std::string hardwareAddress(const GXIPConfiguration& config, int64_t interface) {
    const std::string& mac = config.MACaddressForInterface(interface);
    return mac.empty() ? SettingsLocalizedString("WQUSettingNotApplicable") : mac;
}

}  // namespace

ActivePort activePortValueForConfig(const GXIPConfiguration& config) {
    if (config.isActiveForInterface(kWired)) return kActivePortWired;
    if (config.isActiveForInterface(kWireless)) return kActivePortWireless;
    return kActivePortNone;
}

std::string networkStringForType(int32_t type, const GXIPConfiguration& config) {
    switch (type) {
        case kNetworkStringWiredAddress: return addressWithMode(config, kWired);
        case kNetworkStringWiredMAC: return hardwareAddress(config, kWired);
        case kNetworkStringWirelessAddress: return addressWithMode(config, kWireless);
        case kNetworkStringWirelessMAC: return hardwareAddress(config, kWireless);
        default: return "";
    }
}

}  // namespace SettingsUtilities
