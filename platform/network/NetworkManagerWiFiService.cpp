/*
 * Lets Wi-Fi devices scan, join and leave networks through NetworkManager, and manages its saved
 * wireless connections. Lookups and changes to saved networks are blocking calls, while scan and
 * associate put an entry with an outcome in _scans or _associations and return. Signals settle
 * those entries: a changed LastScan leads to finishScan, a device's StateChanged to
 * deviceStateChanged. A time-out, a refused request or loss of the manager also ends them. Callers
 * name devices by interface; devicePath turns that into the object path the calls and entries use.
 */
#include "platform/network/NetworkManagerWiFiService.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <algorithm>

namespace pf {
namespace {

using namespace NetworkManagerAPI;
constexpr const char* kNM = kService;
constexpr const char* kNMPath = NetworkManagerAPI::kPath;

constexpr uint32_t kDeviceTypeWiFi = 2;
constexpr uint32_t kDeviceStateDisconnected = 30;
constexpr uint32_t kDeviceStateActivated = 100;
constexpr uint32_t kDeviceStateFailed = 120;
constexpr uint32_t kReasonNewActivation = 60;
constexpr uint32_t kPrivacyFlag = 0x1;
// NetworkManager's "wep-key-type": a key of hexadecimal digits or ASCII characters, used as given.
constexpr uint32_t kWEPKeyTypeKey = 1;
// Bits of an access point's WpaFlags and RsnFlags; one network may set several.
constexpr uint32_t kKeyManagementPSK = 0x100, kKeyManagement8021X = 0x200, kKeyManagementSAE = 0x400;

// 2.4 GHz channels 1 … 14 and 5 GHz ones from the centre frequency in MHz.
int channelForFrequency(uint32_t megahertz) {
    // Channels lie 5 MHz apart, counted from 2407: 2437 gives 30 / 5 = 6. Channel 14 is off that
    // grid, since 77 / 5 would give 15, and is therefore tested first. In the 5 GHz band 5180
    // gives 180 / 5 = 36. Any other frequency gives 0.
    if (megahertz == 2484) return 14;
    if (megahertz >= 2412 && megahertz < 2484) return static_cast<int>((megahertz - 2407) / 5);
    if (megahertz >= 5000 && megahertz < 5900) return static_cast<int>((megahertz - 5000) / 5);
    return 0;
}

std::string ssidOf(GVariant* value) {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE_BYTESTRING)) return {};
    gsize length = 0;
    // An SSID is raw bytes that may include zeros, so the length comes from the array and not from
    // a terminator. The bytes belong to the value and are copied here.
    auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(value, &length, 1));
    return std::string(bytes, length);
}

GVariant* ssidBytes(const std::string& ssid) {
    // The result is a floating reference, which the container it is put into takes over.
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, ssid.data(), ssid.size(), 1);
}

// Releases a reference on leaving scope. Owned must be given a reference the holder may drop, as
// the replies and properties here are, not a floating or borrowed value.
struct Unref {
    void operator()(GVariant* value) const {
        if (value) g_variant_unref(value);
    }
};
using Owned = std::unique_ptr<GVariant, Unref>;

}  // namespace

int NetworkManagerWiFiService::associationResultForReason(uint32_t reason) {
    switch (reason) {
    case 7:  // no secrets
    case 8:  // the supplicant disconnected: a wrong key
        return kWiFiErrorInvalidPMK;
    case 11:  // the supplicant timed out
        return kWiFiErrorTimeout;
    default:
        return kWiFiErrorUnknown;
    }
}

// Tests each bit by itself: 0x500 gives PSK and SAE. No known bit gives nullopt instead of an
// empty list, which accessPoint relies on to tell WEP from WPA.
std::optional<std::vector<int>> NetworkManagerWiFiService::selectorsForFlags(uint32_t flags) {
    std::vector<int> selectors;
    if (flags & kKeyManagement8021X) selectors.push_back(kWiFiAKM8021X);
    if (flags & kKeyManagementPSK) selectors.push_back(kWiFiAKMPSK);
    if (flags & kKeyManagementSAE) selectors.push_back(kWiFiAKMSAE);
    if (selectors.empty()) return std::nullopt;
    return selectors;
}

NetworkManagerWiFiService::NetworkManagerWiFiService() {
    std::string reason;
    _bus = DBusClient::connectToSystemBus(&reason);
    if (!_bus) {
        _KRXLog(3, kKRXSystemLog, "Wi-Fi: no system bus (%@)", reason);
        return;
    }
    _bus->subscribe(kNM, kNM, "DeviceAdded", kNMPath, [this](const std::string&, const std::string&, GVariant* parameters) {
        const gchar* path = nullptr;
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(o)"))) return;
        g_variant_get(parameters, "(&o)", &path);
        Owned type(_bus->property(kNM, path, kDevice, "DeviceType"));
        if (DBusValues::integer(type.get()) != kDeviceTypeWiFi || !_deviceAttached) return;
        Owned name(_bus->property(kNM, path, kDevice, "Interface"));
        _deviceAttached(DBusValues::string(name.get()));
    });
    _bus->subscribe(kNM, kDevice, "StateChanged", "", [this](const std::string& path, const std::string&, GVariant* parameters) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uuu)"))) return;
        guint32 state = 0, old = 0, reason = 0;
        g_variant_get(parameters, "(uuu)", &state, &old, &reason);
        deviceStateChanged(path, state, reason);
    });
    _bus->subscribe(kNM, "org.freedesktop.DBus.Properties", "PropertiesChanged", "",
                    [this](const std::string& path, const std::string&, GVariant* parameters) {
                        const gchar* interface = nullptr;
                        GVariant* changed = nullptr;
                        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
                        // The name is borrowed, the dictionary is a new reference that Owned
                        // releases, and the null skips the list of invalidated properties.
                        g_variant_get(parameters, "(&s@a{sv}@as)", &interface, &changed, nullptr);
                        Owned owned(changed);
                        std::string name = interface;
                        if (name == kWireless && g_variant_lookup_value(changed, "LastScan", nullptr)) finishScan(path);
                        if (name == kAccessPoint && _linkEvent) {
                            // A strength of 0 is valid, so -1 marks a change that does not include
                            // Strength.
                            int64_t strength = DBusValues::integer(changed, "Strength", -1);
                            if (strength < 0) return;
                            // The signal names only the access point, so each Wi-Fi device is
                            // asked whether it is using that one. A strength of 70 is passed on as
                            // 0.7.
                            for (const auto& device : devices()) {
                                std::string current = devicePath(device);
                                Owned active(_bus->property(kNM, current, kWireless, "ActiveAccessPoint"));
                                if (DBusValues::string(active.get()) == path) _linkEvent(device, true, strength / 100.0);
                            }
                        }
                    });
    _bus->subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
                    [this](const std::string&, const std::string&, GVariant* parameters) {
                        const gchar *name = nullptr, *old = nullptr, *now = nullptr;
                        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
                        g_variant_get(parameters, "(&s&s&s)", &name, &old, &now);
                        // A non-empty old owner means a running manager has gone or been replaced;
                        // its first appearance has none and is ignored.
                        if (std::string(name) == kNM && *old) serviceRestarted();
                    });
}

NetworkManagerWiFiService::~NetworkManagerWiFiService() {
    // No reply or signal reaches the service once its bus is gone, so what is still open ends
    // here: cancelled, from the main loop (a completion may call the service it came from, which
    // must not be this one half destroyed). A time-out already due still comes first, once.
    _bus.reset();
    for (auto& scan : _scans) scan.outcome.finishLater({}, kWiFiErrorCancelled);
    for (auto& association : _associations) association.outcome.finishLater(kWiFiErrorCancelled, std::nullopt);
}

// A bus alone is not enough: the manager's name must have an owner.
bool NetworkManagerWiFiService::isAvailable() { return _bus && !_bus->ownerOf(kNM).empty(); }

void NetworkManagerWiFiService::setDeviceAttachedHandler(std::function<void(const std::string&)> handler) {
    _deviceAttached = std::move(handler);
}

void NetworkManagerWiFiService::serviceRestarted() {
    _KRXLog(3, kKRXSystemLog, "Wi-Fi: the network manager went away; pending requests fail");
    // Taken out of the members first, so a completion that starts a new request does not alter the
    // lists being walked. _restarted runs last, after the old requests have ended.
    auto scans = std::move(_scans);
    auto associations = std::move(_associations);
    for (auto& scan : scans) scan.outcome.finish({}, kWiFiErrorUnknown);
    for (auto& association : associations) association.outcome.finish(kWiFiErrorUnknown, std::nullopt);
    if (_restarted) _restarted();
}

void NetworkManagerWiFiService::setAutoJoinEnabled(bool enabled) {
    // Kept even when there is no bus to send it over. Only devices present now are changed, and
    // one refusal does not stop the others.
    _autoJoin = enabled;
    if (!_bus) return;
    for (const auto& device : devices()) {
        std::string error;
        Owned reply(_bus->callAndWait(kNM, devicePath(device), "org.freedesktop.DBus.Properties", "Set",
                                      g_variant_new("(ssv)", kDevice, "Autoconnect", g_variant_new_boolean(enabled)),
                                      &error));
        if (!reply) _KRXLog(3, kKRXSystemLog, "Wi-Fi: auto-join of %@ not changed (%@)", device, error);
    }
}

std::optional<int64_t> NetworkManagerWiFiService::property(const std::string& name) {
    auto found = _properties.find(name);
    return found == _properties.end() ? std::nullopt : std::optional(found->second);
}

// Asks the manager afresh on each call: once for the list, once for each device's type and once
// for each Wi-Fi device's name.
std::vector<std::string> NetworkManagerWiFiService::devices() {
    std::vector<std::string> names;
    if (!_bus) return names;
    for (const auto& path : objectPaths(*_bus, kNMPath, kNM, "GetDevices")) {
        Owned type(_bus->property(kNM, path, kDevice, "DeviceType"));
        if (DBusValues::integer(type.get()) != kDeviceTypeWiFi) continue;
        Owned name(_bus->property(kNM, path, kDevice, "Interface"));
        names.push_back(DBusValues::string(name.get()));
    }
    return names;
}

// Empty stands for no bus, no such device or a failed call.
std::string NetworkManagerWiFiService::devicePath(const std::string& interfaceName) {
    if (!_bus) return {};
    std::string error;
    Owned reply(_bus->callAndWait(kNM, kNMPath, kNM, "GetDeviceByIpIface", g_variant_new("(s)", interfaceName.c_str()), &error));
    if (!reply) return {};
    const gchar* path = nullptr;
    g_variant_get(reply.get(), "(&o)", &path);
    return path ? path : "";
}

std::vector<std::string> NetworkManagerWiFiService::accessPointPaths(const std::string& device) {
    return objectPaths(*_bus, device, kWireless, "GetAllAccessPoints");
}

std::optional<WiFiNetwork> NetworkManagerWiFiService::accessPoint(const std::string& path) {
    // D-Bus has no null path, so "/" stands for no object.
    if (path.empty() || path == "/") return std::nullopt;
    std::string error;
    // One GetAll instead of a call per property; the reply wraps the dictionary in a tuple, hence
    // child 0.
    Owned reply(_bus->callAndWait(kNM, path, "org.freedesktop.DBus.Properties", "GetAll",
                                  g_variant_new("(s)", kAccessPoint), &error));
    if (!reply) return std::nullopt;
    Owned all(g_variant_get_child_value(reply.get(), 0));
    WiFiNetwork network;
    Owned ssid(g_variant_lookup_value(all.get(), "Ssid", G_VARIANT_TYPE_BYTESTRING));
    network.ssid = ssidOf(ssid.get());
    network.scaledRSSI = std::clamp(DBusValues::integer(all.get(), "Strength") / 100.0, 0.0, 1.0);
    network.bssid = DBusValues::string(all.get(), "HwAddress");
    network.channel = channelForFrequency(static_cast<uint32_t>(DBusValues::integer(all.get(), "Frequency")));
    network.wpaSelectors = selectorsForFlags(static_cast<uint32_t>(DBusValues::integer(all.get(), "WpaFlags")));
    network.rsnSelectors = selectorsForFlags(static_cast<uint32_t>(DBusValues::integer(all.get(), "RsnFlags")));
    // WEP has no flags of its own: it is inferred when privacy is on but neither WPA nor RSN names
    // a key management. Flags 1 with RsnFlags 0x100 is therefore not WEP.
    network.isWEP = (DBusValues::integer(all.get(), "Flags") & kPrivacyFlag) && !network.wpaSelectors && !network.rsnSelectors;
    return network;
}

std::vector<NetworkManagerAPI::SavedConnection> NetworkManagerWiFiService::wirelessConnections() {
    std::vector<SavedConnection> wireless;
    if (!_bus) return wireless;
    for (auto& connection : savedConnections(*_bus)) {
        // SavedConnection can only be moved, so matches are moved out of the temporary list after
        // their type has been read.
        if (connection.string("connection", "type") == "802-11-wireless") wireless.push_back(std::move(connection));
    }
    return wireless;
}

std::string NetworkManagerWiFiService::connectionForSSID(const std::string& ssid) {
    for (const auto& connection : wirelessConnections()) {
        // Compared byte for byte; with several saved for one SSID the first listed wins.
        if (connection.string("802-11-wireless", "ssid") == ssid) return connection.path;
    }
    return {};
}

std::vector<WiFiNetwork> NetworkManagerWiFiService::knownNetworks() {
    std::vector<WiFiNetwork> known;
    for (const auto& connection : wirelessConnections()) {
        WiFiNetwork network;
        network.ssid = connection.string("802-11-wireless", "ssid");
        // A missing autoconnect counts as true, so such a network is not disabled.
        network.isDisabled = !connection.boolean("connection", "autoconnect", true);
        network.isDirected = connection.boolean("802-11-wireless", "hidden", false);
        int64_t seconds = connection.integer("connection", "timestamp");
        // Without a positive timestamp the date stays unset, which mergeKnownNetwork treats as
        // missing.
        if (seconds > 0) network.associationDate = Date::dateWithTimeIntervalSince1970(static_cast<double>(seconds));
        known.push_back(std::move(network));
    }
    return known;
}

bool NetworkManagerWiFiService::addKnownNetwork(const WiFiNetwork& network) {
    if (!_bus || network.ssid.empty()) return false;
    // A network already saved is a success and is left as it is, so repeated adds make no
    // duplicates.
    if (!connectionForSSID(network.ssid).empty()) return true;
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add_parsed(&all, "{'connection', {'type': <'802-11-wireless'>, 'id': <%s>}}", network.ssid.c_str());
    // "hidden" carries isDirected, the same pairing knownNetworks reads back. No key is saved
    // here; associate sends one.
    g_variant_builder_add(&all, "{s@a{sv}}", "802-11-wireless",
                          g_variant_new_parsed("{'ssid': <%@ay>, 'hidden': <%b>}", ssidBytes(network.ssid),
                                               static_cast<gboolean>(network.isDirected)));
    std::string error;
    Owned reply(_bus->callAndWait(kNM, kSettingsPath, kSettings, "AddConnection", g_variant_new("(a{sa{sv}})", &all), &error));
    if (!reply) _KRXLog(3, kKRXSystemLog, "Wi-Fi: %@ not saved (%@)", network.ssid, error);
    return reply != nullptr;
}

bool NetworkManagerWiFiService::removeKnownNetwork(const std::string& ssid) {
    std::string path = connectionForSSID(ssid);
    if (path.empty()) return false;
    std::string error;
    Owned reply(_bus->callAndWait(kNM, path, kConnection, "Delete", nullptr, &error));
    return reply != nullptr;
}

bool NetworkManagerWiFiService::disableKnownNetwork(const std::string& ssid) {
    std::string path = connectionForSSID(ssid);
    if (path.empty()) return false;
    std::string error;
    Owned reply(_bus->callAndWait(kNM, path, kConnection, "Update",
                                  g_variant_new_parsed("({'connection': {'autoconnect': <false>}},)"), &error));
    return reply != nullptr;
}

// Copies into network what is saved for its SSID: the disabled flag replaces the old one, the date
// only fills a gap. Returns false and leaves network alone when nothing is saved.
bool NetworkManagerWiFiService::mergeKnownNetwork(WiFiNetwork& network) {
    for (const auto& known : knownNetworks()) {
        if (known.ssid != network.ssid) continue;
        network.isDisabled = known.isDisabled;
        if (!network.associationDate) network.associationDate = known.associationDate;
        return true;
    }
    return false;
}

// The switch belongs to the manager, not to one device, so device is only checked to exist.
// nullopt means not known, as opposed to off.
std::optional<bool> NetworkManagerWiFiService::isPowered(const std::string& device) {
    if (!_bus || devicePath(device).empty()) return std::nullopt;
    Owned enabled(_bus->property(kNM, kNMPath, kNM, "WirelessEnabled"));
    if (!enabled) return std::nullopt;
    return DBusValues::boolean(enabled.get());
}

bool NetworkManagerWiFiService::setPowered(const std::string& device, bool powered) {
    if (!_bus || devicePath(device).empty()) return false;
    std::string error;
    Owned reply(_bus->callAndWait(kNM, kNMPath, "org.freedesktop.DBus.Properties", "Set",
                                  g_variant_new("(ssv)", kNM, "WirelessEnabled", g_variant_new_boolean(powered)), &error));
    if (!reply) _KRXLog(3, kKRXSystemLog, "Wi-Fi: power of %@ not changed (%@)", device, error);
    return reply != nullptr;
}

std::optional<WiFiNetwork> NetworkManagerWiFiService::currentNetwork(const std::string& device) {
    std::string path = devicePath(device);
    if (path.empty()) return std::nullopt;
    Owned active(_bus->property(kNM, path, kWireless, "ActiveAccessPoint"));
    std::string accessPointPath = DBusValues::string(active.get());
    if (accessPointPath.empty() || accessPointPath == "/") {
        // Older managers name the access point only on the active connection.
        Owned connection(_bus->property(kNM, path, kDevice, "ActiveConnection"));
        std::string connectionPath = DBusValues::string(connection.get());
        if (connectionPath.empty() || connectionPath == "/") return std::nullopt;
        Owned specific(_bus->property(kNM, connectionPath, kActive, "SpecificObject"));
        accessPointPath = DBusValues::string(specific.get());
    }
    return accessPoint(accessPointPath);
}

void NetworkManagerWiFiService::scan(const std::string& device, const WiFiScanRequest& request, ScanDone done) {
    // The entry holds the path to match signals against, whether one network was asked for, and
    // the outcome with its time-out, whose result is an empty list and kWiFiErrorTimeout.
    Scan pending{devicePath(device), !request.ssid.empty(), 0,
                 OneOutcome<std::vector<WiFiNetwork>, int>(std::move(done), scanTimeout(), std::vector<WiFiNetwork>{},
                                                           kWiFiErrorTimeout)};
    if (pending.devicePath.empty()) {
        // Finished later, so that done does not run inside scan.
        pending.outcome.finishLater({}, kWiFiErrorUnknown);
        return;
    }
    Owned lastScan(_bus->property(kNM, pending.devicePath, kWireless, "LastScan"));
    // -1 records that LastScan could not be read, and the reply handler then takes the answer
    // itself as the end of the scan.
    pending.lastScan = lastScan ? DBusValues::integer(lastScan.get(), nullptr, -1) : -1;
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    // Naming the SSID makes the manager probe for it, which a hidden network needs before it
    // answers.
    if (!request.ssid.empty()) {
        GVariantBuilder ssids;
        g_variant_builder_init(&ssids, G_VARIANT_TYPE("aay"));
        g_variant_builder_add_value(&ssids, ssidBytes(request.ssid));
        g_variant_builder_add(&options, "{sv}", "ssids", g_variant_builder_end(&ssids));
    }
    // Copied out because pending is moved away next, into the list where signals find it before
    // the request is sent.
    std::string path = pending.devicePath;
    _scans.push_back(std::move(pending));
    _bus->call(kNM, path, kWireless, "RequestScan", g_variant_new("(a{sv})", &options), scanTimeout(),
               [this, path](GVariant*, const std::string& error) {
                   if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Wi-Fi: scan request refused (%@)", error);
                   // A manager without LastScan has its results ready when it answers; one with it
                   // announces them by changing LastScan.
                   for (const auto& scan : _scans) {
                       // A refused request still ends with the access points already known and
                       // result 0. The return is needed because finishScan changes _scans under
                       // this loop.
                       if (scan.devicePath == path && (scan.lastScan < 0 || !error.empty())) return finishScan(path);
                   }
               });
}

void NetworkManagerWiFiService::finishScan(const std::string& path) {
    std::vector<Scan> finished;
    // Moves out the scans of this device and, on the way, drops those of others that have already
    // ended.
    std::erase_if(_scans, [&](Scan& scan) {
        if (scan.devicePath != path) return !scan.outcome.isPending();
        finished.push_back(std::move(scan));
        return true;
    });
    // The manager also scans unasked; with nobody waiting the access points are not read.
    if (finished.empty()) return;
    std::vector<WiFiNetwork> networks;
    for (const auto& accessPointPath : accessPointPaths(path)) {
        if (auto network = accessPoint(accessPointPath)) networks.push_back(std::move(*network));
    }
    for (auto& scan : finished) {
        // Each scan gets its own copy of the one list read, as the directed mark differs between
        // them.
        auto found = networks;
        for (auto& network : found) network.isDirected = scan.directed;
        scan.outcome.finish(std::move(found), 0);
    }
}

void NetworkManagerWiFiService::associate(const std::string& device, const WiFiNetwork& network, AssociationDone done) {
    OneOutcome<int, std::optional<WiFiNetwork>> outcome(std::move(done), associationTimeout(), kWiFiErrorTimeout,
                                                        std::optional<WiFiNetwork>{});
    std::string path = devicePath(device);
    std::string accessPointPath;
    // Picks the first access point with the right SSID, and the right BSSID if one is given.
    // Finding none is no failure: "/" is passed below and the choice is left to the manager, as
    // for a hidden network not yet seen.
    for (const auto& candidate : path.empty() ? std::vector<std::string>{} : accessPointPaths(path)) {
        auto seen = accessPoint(candidate);
        if (seen && seen->ssid == network.ssid && (network.bssid.empty() || seen->bssid == network.bssid)) {
            accessPointPath = candidate;
            break;
        }
    }
    if (path.empty()) {
        outcome.finishLater(kWiFiErrorUnknown, std::nullopt);
        return;
    }
    _KRXLog(3, kKRXSystemLog, "Wi-Fi: joining %@", network.ssid);
    // The entry outlives this call and may be handed back as the result, so it is kept without the
    // password.
    WiFiNetwork target = network;
    target.password.clear();
    // Registered before the call: the device's state may change before the answer comes.
    _associations.push_back(Association{path, target, outcome});
    auto answered = [this, path, outcome](GVariant*, const std::string& error) {
        // An accepted request is not yet a join: success is left to deviceStateChanged, and only a
        // refusal is settled here.
        if (error.empty()) return;
        _KRXLog(3, kKRXSystemLog, "Wi-Fi: the join was refused (%@)", error);
        std::erase_if(_associations, [&](const Association& association) { return association.devicePath == path; });
        outcome.finish(kWiFiErrorUnknown, std::nullopt);
    };
    std::string connection = connectionForSSID(network.ssid);
    const char* ap = accessPointPath.empty() ? "/" : accessPointPath.c_str();
    // A saved connection is used again as it is only when no password is given; a password leads
    // to a connection that carries it.
    if (!connection.empty() && network.password.empty()) {
        _bus->call(kNM, kNMPath, kNM, "ActivateConnection", g_variant_new("(ooo)", connection.c_str(), path.c_str(), ap),
                   associationTimeout(), answered);
        return;
    }
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add_parsed(&all, "{'connection', {'type': <'802-11-wireless'>, 'id': <%s>}}", network.ssid.c_str());
    g_variant_builder_add(&all, "{s@a{sv}}", "802-11-wireless",
                          g_variant_new_parsed("{'ssid': <%@ay>, 'hidden': <%b>}", ssidBytes(network.ssid),
                                               static_cast<gboolean>(network.isDirected)));
    if (!network.password.empty()) {
        // "none" is the manager's key management for static WEP, not a sign of an open network
        // here.
        const char* keyManagement = network.isWEP ? "none" : "wpa-psk";
        const char* keyName = network.isWEP ? "wep-key0" : "psk";
        std::string key = network.password;
        // A WEP key comes as "$" before hexadecimal digits or ASCII between double quotes, both
        // keys as they stand; anything else is left for NetworkManager to tell key from phrase.
        bool wepKey = false;
        // The size checks leave a lone "$" or an empty pair of quotes as typed. "abcde" with its
        // quotes has 7 characters; dropping the first and last keeps 5.
        if (network.isWEP && key.size() > 1 && key.front() == '$') {
            key = key.substr(1);
            wepKey = true;
        } else if (network.isWEP && key.size() > 2 && key.front() == '"' && key.back() == '"') {
            key = key.substr(1, key.size() - 2);
            wepKey = true;
        }
        GVariantBuilder security;
        g_variant_builder_init(&security, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&security, "{sv}", "key-mgmt", g_variant_new_string(keyManagement));
        g_variant_builder_add(&security, "{sv}", keyName, g_variant_new_string(key.c_str()));
        if (wepKey) g_variant_builder_add(&security, "{sv}", "wep-key-type", g_variant_new_uint32(kWEPKeyTypeKey));
        g_variant_builder_add(&all, "{sa{sv}}", "802-11-wireless-security", &security);
    }
    _bus->call(kNM, kNMPath, kNM, "AddAndActivateConnection", g_variant_new("(a{sa{sv}}oo)", &all, path.c_str(), ap),
               associationTimeout(), answered);
}

void NetworkManagerWiFiService::deviceStateChanged(const std::string& path, uint32_t state, uint32_t reason) {
    // Other states are steps on the way and settle nothing.
    if (state != kDeviceStateActivated && state != kDeviceStateFailed && state != kDeviceStateDisconnected) return;
    // Leaving the old network on the way to the new one is no failure.
    if (state == kDeviceStateDisconnected && reason == kReasonNewActivation) return;
    std::vector<Association> ended;
    // As in finishScan, entries leave the list before their completions run, so a completion may
    // start a new join. Entries already ended, by time-out for example, are dropped whatever their
    // device.
    std::erase_if(_associations, [&](Association& association) {
        if (!association.outcome.isPending()) return true;
        if (association.devicePath != path) return false;
        ended.push_back(std::move(association));
        return true;
    });
    for (auto& association : ended) {
        if (state != kDeviceStateActivated) {
            int result = associationResultForReason(reason);
            _KRXLog(3, kKRXSystemLog, "Wi-Fi: joining %@ failed (%d)", association.network.ssid, result);
            association.outcome.finish(result, std::nullopt);
            continue;
        }
        std::optional<WiFiNetwork> joined;
        // currentNetwork takes an interface name and the signal has only a path, so the device is
        // searched for.
        for (const auto& device : devices()) {
            if (devicePath(device) == path) joined = currentNetwork(device);
        }
        // When the access point cannot be read, the requested network stands in. isDirected comes
        // from the request either way, since access points do not tell it.
        if (!joined) joined = association.network;
        joined->isDirected = association.network.isDirected;
        association.outcome.finish(kWiFiAssociationSucceeded, joined);
    }
}

// Ends the device's connection and waits for the answer; false also covers an unknown device.
bool NetworkManagerWiFiService::disassociate(const std::string& device) {
    std::string path = devicePath(device);
    if (path.empty()) return false;
    std::string error;
    Owned reply(_bus->callAndWait(kNM, path, kDevice, "Disconnect", nullptr, &error));
    if (!reply) _KRXLog(3, kKRXSystemLog, "Wi-Fi: %@ stays on its network (%@)", device, error);
    return reply != nullptr;
}

}  // namespace pf
