// The facade's saving of a desired IPv4 configuration into the system configuration store.
#include "settings/store/KRXSettingsFacade.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "settings/network/GXIPConfiguration.h"

#include <arpa/inet.h>

namespace {

bool isDottedQuad(const std::string& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.c_str(), &address) == 1;
}

// The caller filled this interface in.
bool isFilledIn(const GXIPConfiguration& desired, int64_t interface) {
    return desired.useDHCPForInterface(interface) || !desired.IPaddressForInterface(interface).empty() ||
           desired.useManualDNSForInterface(interface);
}

}  // namespace

bool KRXSettingsFacade::saveConfiguration(const GXIPConfiguration& desired) {
    std::vector<std::pair<int, pf::NetworkSetup>> pending;
    for (int64_t interface : {0, 1}) {
        // An interface the caller left empty keeps its values, its DNS servers among them.
        if (!isFilledIn(desired, interface)) continue;
        (void)_saveConfigurationForInterfaceWithPrefs(desired, interface, pending);
    }
    if (pending.empty()) return false;

    bool saved = true;
    for (const auto& [interface, setup] : pending) {
        pf::Ref<pf::Error> error;
        if (!pf::NetworkConfigurationStore::shared().saveSetup(interface, setup, &error)) {
            _KRXLog(3, kKRXSystemLog, "NET: failed to commit network configuration changes.");
            saved = false;
        }
    }
    if (!KRXPreferences::synchronizeAllDomains()) _KRXLog(3, kKRXSystemLog, "NET: preferences not written to disk");
    return saved;
}

std::optional<pf::NetworkServiceRecord> KRXSettingsFacade::_copyNetworkServiceForInterfaceWithPrefs(int64_t interface) {
    pf::NetworkServiceType wanted =
        GXIPConfiguration::isWirelessInterface(interface) ? pf::NetworkServiceType::WiFi : pf::NetworkServiceType::Ethernet;
    for (auto& service : pf::NetworkConfigurationStore::shared().services()) {
        if (!service.systemName.empty() && service.hasIPv4 && service.type == wanted) return service;
    }
    return std::nullopt;
}

bool KRXSettingsFacade::_saveConfigurationForInterfaceWithPrefs(const GXIPConfiguration& desired, int64_t interface,
                                                               std::vector<std::pair<int, pf::NetworkSetup>>& pending) {
    auto current = GXIPConfiguration::currentConfiguration();
    int number = int(interface);
    std::optional<pf::NetworkServiceRecord> service = _copyNetworkServiceForInterfaceWithPrefs(interface);
    if (!service) {
        _KRXLog(3, kKRXSystemLog, "NET: Failed to get network service for interface %d. Could not save settings.", number);
        return false;
    }
    int storeInterface = GXIPConfiguration::isWirelessInterface(interface) ? pf::kNetworkInterfaceWireless
                                                                          : pf::kNetworkInterfaceWired;
    pf::NetworkSetup setup;
    if (std::optional<pf::NetworkSetup> kept = pf::NetworkConfigurationStore::shared().setup(storeInterface)) {
        setup = *kept;
    } else if (!current->useDHCPForInterface(interface)) {
        setup = {true, current->IPaddressForInterface(interface), current->subnetMaskForInterface(interface),
                 current->routerForInterface(interface), {}};
    }

    const std::string& address = desired.IPaddressForInterface(interface);
    const std::string& mask = desired.subnetMaskForInterface(interface);
    const std::string& router = desired.routerForInterface(interface);
    bool desiredDHCP = desired.useDHCPForInterface(interface);
    bool currentDHCP = current->useDHCPForInterface(interface);
    bool needsTimer = true;
    if (desiredDHCP && !currentDHCP) {
        setup.manual = false;
        setup.address.clear();
        setup.mask.clear();
        setup.router.clear();
        needsTimer = false;
    } else if (address.empty()) {
        // Only DNS may change.
    } else if ((desiredDHCP || !currentDHCP) && address == current->IPaddressForInterface(interface) &&
               mask == current->subnetMaskForInterface(interface) && router == current->routerForInterface(interface)) {
        // The values in force already.
    } else if (!isDottedQuad(address) || !isDottedQuad(mask) || (!router.empty() && !isDottedQuad(router))) {
        _KRXLog(3, kKRXSystemLog, "NET: failed to set manual TCPIP settings for interface %d.", number);
        return false;
    } else {
        setup.manual = true;
        setup.address = address;
        setup.mask = mask;
        setup.router = router;
        needsTimer = false;
    }

    bool result = true;
    if (desired.useManualDNSForInterface(interface))
        result = _setDNSWithAddressesForService(desired.dnsAddressesForInterface(interface), setup);
    else
        (void)_setDNSWithAddressesForService(std::nullopt, setup);
    if (!result) return false;

    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXNetWillChange, this,
        pf::Value::dictionary({{GXNetWillChangeNeedsTimer, needsTimer}, {GXNetWillChangeInterfaceKey, number}}));
    pending.emplace_back(storeInterface, std::move(setup));
    return true;
}

bool KRXSettingsFacade::_setDNSWithAddressesForService(const std::optional<std::vector<std::string>>& addresses,
                                                       pf::NetworkSetup& service) {
    service.dnsServers.clear();
    if (!addresses || addresses->empty()) return true;
    // The screens offer one server; a longer list still sets only its first.
    const std::string& first = addresses->front();
    if (!isDottedQuad(first)) {
        _KRXLog(3, kKRXSystemLog, "NET: failed to set DNS address.");
        return false;
    }
    service.dnsServers = {first};
    return true;
}
