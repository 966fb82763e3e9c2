#include "settings/network/GXIPConfiguration.h"

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/NetworkConfigurationStore.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXNetworkMonitor.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <mutex>
#include <netdb.h>
#include <sys/socket.h>

namespace {

std::mutex& classLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

// The store's changes reach the monitor through the notification the store posts on the main
// thread after each one; the observer lives as long as the process.
bool monitoring = false;

void startMonitoringLocked() {
    if (monitoring) return;
    monitoring = true;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kNetworkConfigurationChangedNotification, nullptr, nullptr,
        [](pf::Notification*) { GXNetworkMonitor::sharedInstance()->handleSysConfigCallbackWithStoreChangedKeysInfo(); });
    (void)token.leakRef();
}

std::string preferredWiredInterface() {
    std::optional<std::string> name = sharedDorvanePreferences()->stringForKey(kGXPreferredWiredInterfaceKey);
    return name && !name->empty() ? *name : kGXDefaultPreferredWiredInterface;
}

// One line, so that a configuration logs as one.
std::string textList(const std::vector<std::string>& texts) { return "(" + pf::join(texts, ", ") + ")"; }

// The `pf::format` argument for a text that may be empty: "(null)" reads better in a log line
// than nothing between two colons.
std::string shown(const std::string& text) { return text.empty() ? "(null)" : text; }

}  // namespace

GXIPConfiguration::GXIPConfiguration() = default;

pf::Ref<GXIPConfiguration> GXIPConfiguration::currentConfiguration() { return initFromCurrentConfiguration(); }

pf::Ref<GXIPConfiguration> GXIPConfiguration::initFromCurrentConfiguration() {
    auto configuration = pf::make<GXIPConfiguration>();
    configuration->_wired.useDHCP = true;
    configuration->_wireless.useDHCP = true;
    {
        std::lock_guard lock(classLock());
        startMonitoringLocked();
    }
    std::string preferredWired = preferredWiredInterface();
    for (const auto& service : pf::NetworkConfigurationStore::shared().services())
        configuration->_examineService(service, preferredWired);
    return configuration;
}

void GXIPConfiguration::_examineService(const pf::NetworkServiceRecord& service, const std::string& preferredWired) {
    if (service.type == pf::NetworkServiceType::Other || !service.hasIPv4) return;
    if (service.systemName.empty() || service.systemName.starts_with(kGXPeerToPeerInterfacePrefix)) return;
    bool wireless = service.type == pf::NetworkServiceType::WiFi;
    if (!wireless && !_wired.mac.empty() && !pf::equalsCaseInsensitive(service.systemName, preferredWired)) return;

    Interface& into = wireless ? _wireless : _wired;
    into.mac = service.hardwareAddress;
    into.useDHCP = service.setupUsesDHCP.value_or(false);
    if (!service.identifier.empty()) {
        // The values in force come first for the address, the configured ones for DNS.
        auto first = [](const std::optional<pf::NetworkServiceIPv4>& ipv4, auto member) -> std::optional<std::string> {
            if (!ipv4 || ((*ipv4).*member).empty()) return std::nullopt;
            return ((*ipv4).*member).front();
        };
        using IPv4 = pf::NetworkServiceIPv4;
        if (auto address = first(service.stateIPv4, &IPv4::addresses)) into.address = *address;
        else if (auto setupAddress = first(service.setupIPv4, &IPv4::addresses)) into.address = *setupAddress;
        if (auto mask = first(service.stateIPv4, &IPv4::masks)) into.mask = *mask;
        else if (auto setupMask = first(service.setupIPv4, &IPv4::masks)) into.mask = *setupMask;
        into.router.clear();
        if (service.stateIPv4 && !service.stateIPv4->router.empty()) into.router = service.stateIPv4->router;
        else if (service.setupIPv4) into.router = service.setupIPv4->router;
        into.active = service.linkActive.value_or(false);
        bool manualDNS = service.setupDNS && !service.setupDNS->empty();
        into.dns = manualDNS ? *service.setupDNS : service.stateDNS.value_or(std::vector<std::string>{});
        into.useManualDNS = manualDNS;
    }
    if (wireless) _getWirelessNetworkState();
}

void GXIPConfiguration::_getWirelessNetworkState() {
    std::optional<std::string> interfaceName = GXHarbexManager::wirelessInterfaceName();
    if (!interfaceName || interfaceName->empty()) {
        _KRXLog(3, kKRXSystemLog, "NET: Cannot setup wireless configuration: wireless interface name not found.");
        return;
    }
    pf::Value name = pf::NetworkConfigurationStore::shared().wirelessNetworkName(*interfaceName);
    if (name.isNull()) {
        _KRXLog(3, kKRXSystemLog, "NET: Cannot setup wireless configuration: wireless dynamic store not found.");
        return;
    }
    _wirelessNetwork.clear();
    if (name.isString())
        _wirelessNetwork = name.stringValue();
    else if (name.isInteger())
        _wirelessNetwork = std::to_string(name.intValue());
    else
        _wirelessNetwork = GXLocalizedString("UntitledWirelessNetworkName");
}

bool GXIPConfiguration::usingWireless() {
    auto configuration = currentConfiguration();
    return configuration->isActiveForInterface(1) && !configuration->IPaddressForInterface(1).empty() &&
           !configuration->subnetMaskForInterface(1).empty();
}

bool GXIPConfiguration::internetServerReachable(const std::string& hostName) {
    if (hostName.empty()) return false;
    std::optional<uint32_t> flags = pf::HostReachability::flagsForHost(hostName);
    if (!flags) {
        _KRXForceLog(5, "GXLog", "Failed to get host reachability flags.");
        return false;
    }
    return (*flags & pf::HostReachability::kReachable) != 0;
}

std::optional<std::vector<std::string>> GXIPConfiguration::ipAddressesForHostName(const std::string& hostName) {
    if (hostName.empty()) return std::nullopt;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    std::vector<std::string> addresses;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[46] = {};
        if (getnameinfo(entry->ai_addr, entry->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) == 0 && text[0])
            addresses.emplace_back(text);
    }
    freeaddrinfo(found);
    return addresses;
}

void GXIPConfiguration::startMonitoringNetworkChanges() {
    {
        std::lock_guard lock(classLock());
        if (monitoring) return;
        startMonitoringLocked();
    }
    _pushWirelessUsageValues();
}

pf::Value GXIPConfiguration::proxiesDictionaryRef() {
    std::lock_guard lock(classLock());
    static pf::Value* cached = nullptr;
    if (!cached) {
        pf::NetworkProxies proxies = pf::NetworkConfigurationStore::shared().proxies();
        cached = new pf::Value(pf::Value::dictionary({{"HTTPEnable", proxies.httpEnabled},
                                                      {"HTTPProxy", proxies.httpHost},
                                                      {"HTTPPort", proxies.httpPort},
                                                      {"HTTPSEnable", proxies.httpsEnabled},
                                                      {"HTTPSProxy", proxies.httpsHost},
                                                      {"HTTPSPort", proxies.httpsPort},
                                                      {"ProxyAutoConfigURLString", proxies.autoConfigURL}}));
    }
    return *cached;
}

void GXIPConfiguration::_pushWirelessUsageValues() {
    GXUsageReporter::pushValueForDistributionKey(double(GXHarbexManager::currentWirelessChannel()), kGXHarbexChannelUsageKey);
    GXUsageReporter::pushValueForDistributionKey(double(GXHarbexManager::getCurrentRawWirelessSignalStrength()),
                                                 kGXHarbexRSSIUsageKey);
}

void GXIPConfiguration::setUseDHCPForInterface(int64_t interface) { part(interface).useDHCP = true; }

void GXIPConfiguration::setUseManualDNSForInterface(int64_t interface) { part(interface).useManualDNS = true; }

void GXIPConfiguration::setAddressSubnetMaskRouterForInterface(const std::string& address, const std::string& mask,
                                                               const std::string& router, int64_t interface) {
    Interface& into = part(interface);
    into.useDHCP = false;
    into.address = address;
    into.mask = mask;
    into.router = router;
}

void GXIPConfiguration::setDNSAddressesForInterface(std::vector<std::string> addresses, int64_t interface) {
    part(interface).dns = std::move(addresses);
}

const std::string& GXIPConfiguration::MACAddressForActiveInterface() const {
    return _wired.active ? _wired.mac : _wireless.mac;
}

int64_t GXIPConfiguration::wirelessSignalQuality() const { return GXHarbexManager::getCurrentWirelessSignalStrength(); }

std::string GXIPConfiguration::description() const {
    auto describe = [](const char* kind, const Interface& part) {
        return pf::format("%@ %@ MAC:%@ DHCP:%d addr:%@ mask:%@ router:%@ dns:%@", kind,
                          part.active ? "ACTIVE" : "inactive", shown(part.mac), int(part.useDHCP), shown(part.address),
                          shown(part.mask), shown(part.router), textList(part.dns));
    };
    return pf::format("IP Configuration: %@ %@", describe("wired", _wired), describe("wireless", _wireless));
}
