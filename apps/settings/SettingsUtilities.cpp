/*
 * Turns a network configuration into display texts, checks typed IPv4 values and decides when the
 * passcode comes first. It keeps no state: answers are worked out on each call from the arguments
 * or, for the passcode, from the shared parental-control objects. networkStringForType() is the
 * way in by number and uses the same helpers as the named functions, so both give the same text.
 */
#include "apps/settings/SettingsUtilities.h"

#include "apps/settings/SettingsStrings.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controllers/GXController.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <arpa/inet.h>

#include <optional>

namespace SettingsUtilities {
namespace {

// The interface numbers GXIPConfiguration takes. They are not ActivePort values, where wired is 1
// and wireless 2, so the two must not be mixed.
constexpr int64_t kWired = 0;
constexpr int64_t kWireless = 1;

std::string notApplicable() { return SettingsLocalizedString("WQUSettingNotApplicable"); }

std::string addressWithMode(const GXIPConfiguration& config, int64_t interface) {
    if (!config.isActiveForInterface(interface)) return notApplicable();
    std::string mode = SettingsLocalizedString(config.useDHCPForInterface(interface) ? "WQUSettingInternetModeDHCP"
                                                                                     : "WQUSettingInternetModeManual");
    const std::string& address = config.IPaddressForInterface(interface);
    return pf::format("%@ %@", mode, address.empty() ? std::string(" ") : address);
}

std::string orNotApplicable(const std::string& value) { return value.empty() ? notApplicable() : value; }

std::string firstDNS(const GXIPConfiguration& config, int64_t interface) {
    const auto& servers = config.dnsAddressesForInterface(interface);
    // front() on an empty list is undefined, so the emptiness test comes first.
    return orNotApplicable(servers.empty() ? std::string() : servers.front());
}

}  // namespace

ActivePort activePortValueForConfig(const GXIPConfiguration& config) {
    if (config.isActiveForInterface(kWired)) return kActivePortWired;
    if (config.isActiveForInterface(kWireless)) return kActivePortWireless;
    return kActivePortNone;
}

std::string activePortForConfig(const GXIPConfiguration& config) {
    switch (activePortValueForConfig(config)) {
        case kActivePortWired: return SettingsLocalizedString("SettingsActivePortWired");
        case kActivePortWireless: return SettingsLocalizedString("SettingsActivePortWireless");
        case kActivePortNone: break;
    }
    return SettingsLocalizedString("SettingsActivePortNone");
}

std::string networkNameForConfig(const GXIPConfiguration& config) {
    switch (activePortValueForConfig(config)) {
        case kActivePortWireless:
            return config.wirelessNetwork();
        case kActivePortWired: return SettingsLocalizedString("WQUSettingBuiltInEthernet");
        case kActivePortNone: break;
    }
    return notApplicable();
}

std::string signalStrengthForConfig(const GXIPConfiguration& config) {
    return pf::format("%ld", long(config.wirelessSignalQuality()));
}

std::string wiredIPConfigStringForConfig(const GXIPConfiguration& config) { return addressWithMode(config, kWired); }

std::string wirelessIPConfigStringForConfig(const GXIPConfiguration& config) {
    return addressWithMode(config, kWireless);
}

std::string networkStringForType(int32_t type, const GXIPConfiguration& config) {
    // Relies on the enum's order: types from kNetworkStringWirelessAddress (14) up count as
    // wireless, so 12 asks for the wired router and 17 for the wireless one. A new wired type must
    // be numbered below 14.
    const int64_t interface = type >= kNetworkStringWirelessAddress ? kWireless : kWired;
    switch (type) {
        case kNetworkStringConnection: return activePortForConfig(config);
        case kNetworkStringNetworkName: return networkNameForConfig(config);
        case kNetworkStringWiredAddress:
        case kNetworkStringWirelessAddress: return addressWithMode(config, interface);
        // Unlike the address, the values from here on are shown even for an inactive interface, as
        // long as the configuration holds one.
        case kNetworkStringWiredMAC:
        case kNetworkStringWirelessMAC: return orNotApplicable(config.MACaddressForInterface(interface));
        case kNetworkStringWiredSubnetMask:
        case kNetworkStringWirelessSubnetMask: return orNotApplicable(config.subnetMaskForInterface(interface));
        case kNetworkStringWiredRouter:
        case kNetworkStringWirelessRouter: return orNotApplicable(config.routerForInterface(interface));
        case kNetworkStringWiredDNS:
        case kNetworkStringWirelessDNS: return firstDNS(config, interface);
        default: return "";
    }
}

pf::Ref<KRXImage> networkTextureForType(int32_t type, const GXIPConfiguration& config) {
    if (type != kNetworkTextureSignal) return nullptr;
    return GXThemeInfo::sharedTheme()->harbexImageForSignalStrength(config.wirelessSignalQuality());
}

namespace {

// inet_pton answers 1 only for four complete decimal parts, so empty or shortened text gives
// nothing. ntohl puts the first part in the top byte, which the mask arithmetic below needs.
std::optional<uint32_t> hostOrderIPv4(const std::string& text) {
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
    return ntohl(parsed.s_addr);
}

}  // namespace

bool isIPv4Address(const std::string& text) { return hostOrderIPv4(text).has_value(); }

bool isSubnetMask(const std::string& text) {
    std::optional<uint32_t> mask = hostOrderIPv4(text);
    // Zero needs its own test: its inverse is all ones, adding 1 wraps to 0, and the check below
    // would pass it.
    if (!mask || *mask == 0) return false;
    // Contiguous: the zero bits, inverted, are one run from the bottom.
    const uint32_t hostBits = ~*mask;
    // Adding 1 to a single run of low ones carries past them and leaves no bit in common.
    // 0xFFFFFF00 gives 0xFF & 0x100 = 0 and passes; 0xFF00FF00 gives 0x00FF00FF & 0x00FF0100 =
    // 0x00FF0000 and fails.
    return (hostBits & (hostBits + 1)) == 0;
}

bool routerIsInSubnet(const std::string& router, const std::string& address, const std::string& mask) {
    std::optional<uint32_t> r = hostOrderIPv4(router), a = hostOrderIPv4(address), m = hostOrderIPv4(mask);
    if (!r || !a || !m || !isSubnetMask(mask)) return false;
    // Only the bits under the mask count: with 0xFFFFFF00 the last part may differ, while a
    // difference in one of the first three fails.
    return (*r & *m) == (*a & *m);
}

bool truncateValueIfTooLong(int32_t type) { return type == 0 || type == kNetworkStringNetworkName; }

std::string localizedStringForPCAccessMode(int32_t mode) {
    switch (mode) {
        case kPCAccessShow: return SettingsLocalizedString("WQUSettingParentalControlsShow");
        case kPCAccessHide: return SettingsLocalizedString("WQUSettingParentalControlsHide");
        case kPCAccessAsk: return SettingsLocalizedString("WQUSettingParentalControlsAsk");
        default: return "";
    }
}

// The steps do not follow the enum's numbers: with restrictions on they run 0, 2, 1, 0, and off 0,
// 1, 0, so adding 1 to the mode would not do.
int32_t nextModeFromPCAccessMode(int32_t mode, bool accessControlled) {
    switch (mode) {
        case kPCAccessShow: return accessControlled ? kPCAccessAsk : kPCAccessHide;
        case kPCAccessAsk: return kPCAccessHide;
        default: return kPCAccessShow;
    }
}

bool passcodeRequired() {
    auto* parental = GXParentalControlManagerInterface::shared();
    return parental && parental->accessControlEnabled();
}

pf::Ref<GXController> guardedByPasscode(pf::Ref<GXController> screen) {
    if (!screen || !passcodeRequired()) return screen;
    // Fails closed: without a passcode screen the guarded screen does not open at all.
    auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
    if (!passcodes) return nullptr;
    // The passcode screen is handed the guarded one, so the caller must open what this returns,
    // not the screen it passed in.
    return passcodes->passcodeEntryControllerGuardingHideDigits(std::move(screen), true);
}

}  // namespace SettingsUtilities
