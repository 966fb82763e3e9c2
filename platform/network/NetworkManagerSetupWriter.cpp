/*
 * Turns an interface's IPv4 values into a NetworkManager settings dictionary, saves it and
 * activates the connection. write checks the values while it builds the dictionary, so nothing
 * reaches the manager until they have parsed. It then looks for a saved connection bound to the
 * interface, updates that one or adds another, and finally finds the device to activate it on. The
 * calls block, and a failure in write ends in fail, which logs it and fills in the error.
 */
#include "platform/network/NetworkManagerSetupWriter.h"

#include "platform/network/NetworkManagerAPI.h"
#include "platform/services/KRXLog.h"

#include <arpa/inet.h>

namespace pf {
namespace {

using namespace NetworkManagerAPI;
constexpr const char* kNM = kService;
constexpr const char* kNMPath = NetworkManagerAPI::kPath;
constexpr const char* kErrorDomain = "PFNetworkConfiguration";

// Returns false so that write can end with it. Codes 1 and 2 mean no bus and no interface name, 3
// a value that does not parse, 4 a refused save, 5 no device found and 6 a refused activation.
bool fail(Ref<Error>* error, int code, const std::string& why) {
    _KRXLog(3, kKRXSystemLog, "Network configuration: set-up not saved (%@)", why);
    setError(error, Error::errorWithDomainCodeUserInfo(kErrorDomain, code, Value::dictionary({{"reason", why}})));
    return false;
}

// A dotted quad's prefix length; -1 for a mask that is not one.
int prefixOfMask(const std::string& mask) {
    in_addr value{};
    if (inet_pton(AF_INET, mask.c_str(), &value) != 1) return -1;
    uint32_t bits = ntohl(value.s_addr);
    int prefix = __builtin_popcount(bits);
    return bits == (prefix ? ~uint32_t(0) << (32 - prefix) : 0) ? prefix : -1;
}

bool isAddress(const std::string& text) {
    in_addr value{};
    return inet_pton(AF_INET, text.c_str(), &value) == 1;
}

}  // namespace

NetworkManagerSetupWriter::NetworkManagerSetupWriter() {
    std::string reason;
    _bus = DBusClient::connectToSystemBus(&reason);
    if (!_bus) _KRXLog(3, kKRXSystemLog, "Network configuration: no system bus (%@)", reason);
}

NetworkManagerSetupWriter::~NetworkManagerSetupWriter() = default;

// Takes the first match and needs a live bus, which write has checked.
std::string NetworkManagerSetupWriter::connectionForInterface(const std::string& interfaceName) {
    for (const auto& connection : savedConnections(*_bus)) {
        if (connection.string("connection", "interface-name") == interfaceName) return connection.path;
    }
    return {};
}

bool NetworkManagerSetupWriter::write(const std::string& interfaceName, const NetworkSetup& setup, Ref<Error>* error) {
    if (!_bus) return fail(error, 1, "no system bus");
    if (interfaceName.empty()) return fail(error, 2, "no such interface");
    GVariantBuilder ipv4;
    g_variant_builder_init(&ipv4, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&ipv4, "{sv}", "method", g_variant_new_string(setup.manual ? "manual" : "auto"));
    if (setup.manual) {
        int prefix = prefixOfMask(setup.mask);
        // An empty router is allowed and leaves the gateway out.
        if (!isAddress(setup.address) || prefix < 0 || (!setup.router.empty() && !isAddress(setup.router)))
            return fail(error, 3, "not an IPv4 address and mask");
        g_variant_builder_add(&ipv4, "{sv}", "address-data",
                              g_variant_new_parsed("[{'address': <%s>, 'prefix': <%u>}]", setup.address.c_str(),
                                                   static_cast<guint32>(prefix)));
        if (!setup.router.empty()) g_variant_builder_add(&ipv4, "{sv}", "gateway", g_variant_new_string(setup.router.c_str()));
    }
    GVariantBuilder dns;
    g_variant_builder_init(&dns, G_VARIANT_TYPE("au"));
    for (const auto& server : setup.dnsServers) {
        in_addr value{};
        if (inet_pton(AF_INET, server.c_str(), &value) != 1) return fail(error, 3, "not a DNS server address");
        g_variant_builder_add(&dns, "u", value.s_addr);  // network order, as the manager keeps it
    }
    g_variant_builder_add(&ipv4, "{sv}", "dns", g_variant_builder_end(&dns));
    // Listed servers replace those from DHCP; an empty list leaves the automatic ones in use.
    g_variant_builder_add(&ipv4, "{sv}", "ignore-auto-dns", g_variant_new_boolean(!setup.dnsServers.empty()));

    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("a{sa{sv}}"));
    g_variant_builder_add(&all, "{sa{sv}}", "ipv4", &ipv4);
    std::string path = connectionForInterface(interfaceName);
    std::string failure;
    GVariant* reply = nullptr;
    if (path.empty()) {
        g_variant_builder_add_parsed(&all, "{'connection', {'id': <%s>, 'type': <'802-3-ethernet'>, 'interface-name': <%s>}}",
                                     interfaceName.c_str(), interfaceName.c_str());
        reply = _bus->callAndWait(kNM, kSettingsPath, kSettings, "AddConnection", g_variant_new("(a{sa{sv}})", &all), &failure);
        if (reply) {
            const gchar* made = nullptr;
            // The path points into the reply, so it is copied before the reply is released.
            g_variant_get(reply, "(&o)", &made);
            path = made ? made : "";
        }
    } else {
        g_variant_builder_add_parsed(&all, "{'connection', {'interface-name': <%s>}}", interfaceName.c_str());
        reply = _bus->callAndWait(kNM, path, kConnection, "Update", g_variant_new("(a{sa{sv}})", &all), &failure);
    }
    if (!reply) return fail(error, 4, failure);
    g_variant_unref(reply);

    // Applied by activating the connection on its interface again.
    GVariant* device = _bus->callAndWait(kNM, kNMPath, kNM, "GetDeviceByIpIface", g_variant_new("(s)", interfaceName.c_str()), &failure);
    if (!device) return fail(error, 5, failure);
    const gchar* devicePath = nullptr;
    // Borrowed from device, which therefore stays referenced until the activation call has
    // returned.
    g_variant_get(device, "(&o)", &devicePath);
    GVariant* activated = _bus->callAndWait(kNM, kNMPath, kNM, "ActivateConnection",
                                            g_variant_new("(ooo)", path.c_str(), devicePath, "/"), &failure);
    g_variant_unref(device);
    if (!activated) return fail(error, 6, failure);
    g_variant_unref(activated);
    return true;
}

}  // namespace pf
