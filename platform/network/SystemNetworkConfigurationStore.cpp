/*
 * Reads the state of the wired and wireless interfaces from the kernel and reports when it
 * changes. Each state query is built afresh from getifaddrs, the route table and the resolver
 * file; _last holds only the snapshots that changes are measured against. A netlink message serves
 * as a hint that something moved: it queues one check on the main run loop, which compares fresh
 * state with the snapshots and announces a difference. Saved set-ups are apart from this, in a map
 * guarded by _lock.
 */
#include "platform/network/SystemNetworkConfigurationStore.h"

#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoop.h"
#include "platform/network/InterfaceCounters.h"
#include "platform/network/NetworkStatistics.h"
#include "platform/network/SystemFiles.h"
#include "platform/services/KRXLog.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace pf {
namespace {

std::string addressText(const sockaddr* address) {
    // Null is expected here: an entry may come without a netmask, and the text is then empty.
    if (!address || address->sa_family != AF_INET) return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return text;
}

std::string hardwareText(const sockaddr* address) {
    auto* link = reinterpret_cast<const sockaddr_ll*>(address);
    // sll_addr has room for 8 bytes, so a longer length, as some link types report, gives no text
    // instead of a read past the array.
    if (link->sll_halen == 0 || link->sll_halen > 8) return {};
    std::string text;
    bool allZero = true;
    for (int i = 0; i < link->sll_halen; ++i) {
        // Four chars hold the longest part: a colon, two hex digits and the terminator.
        char part[4];
        snprintf(part, sizeof part, i ? ":%02x" : "%02x", link->sll_addr[i]);
        text += part;
        allZero = allZero && link->sll_addr[i] == 0;
    }
    // An address made only of zeros, as loopback has, counts as none.
    return allZero ? std::string() : text;
}

std::vector<std::string> resolverServers() {
    std::vector<std::string> servers;
    auto text = SystemFiles::read("/etc/resolv.conf", 64 * 1024);
    if (!text) return servers;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword, server;
        // A line counts only when it has a second word and its first is exactly "nameserver", so
        // comments, options and a bare keyword add nothing.
        if (words >> keyword >> server && keyword == "nameserver") servers.push_back(server);
    }
    return servers;
}

}  // namespace

SystemNetworkConfigurationStore::SystemNetworkConfigurationStore(SetupWriter writer) : _writer(std::move(writer)) {
    // Non-blocking because readNetlink reads until the queue is empty; with a blocking socket its
    // last recv would stall the main run loop.
    _socket = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (_socket >= 0) {
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
        if (bind(_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(_socket);
            _socket = -1;
        }
    }
    if (_socket < 0) {
        _KRXLog(3, kKRXSystemLog, "Network configuration: no rtnetlink socket; changes go unnoticed");
    } else {
        _source = make<FileDescriptorSource>(_socket, [this](int fd) { readNetlink(fd); });
        RunLoop::main()->addFileDescriptorSource(_source.get(), kRunLoopCommonModes);
    }
    // Taken after the socket is bound, so a change during start-up still arrives as a message. The
    // snapshots keep the first message from being announced when nothing differs from the start.
    // The interface constants index the two-element _last directly.
    for (int interface : {kNetworkInterfaceWired, kNetworkInterfaceWireless}) _last[interface] = interfaceState(interface);
}

// Clearing the flag turns a check still queued on the run loop into a no-op, since that closure
// holds a bare this. The source is invalidated before its descriptor is closed, so it does not go
// on watching a number the system may reuse.
SystemNetworkConfigurationStore::~SystemNetworkConfigurationStore() {
    *_alive = false;
    if (_source) _source->invalidate();
    if (_socket >= 0) close(_socket);
}

NetworkInterfaceState SystemNetworkConfigurationStore::interfaceState(int interface) {
    NetworkInterfaceState state;
    if (interface != kNetworkInterfaceWired && interface != kNetworkInterfaceWireless) return state;
    auto patterns = InterfaceCounters::shared().patternsForType(interface == kNetworkInterfaceWired ? "wired" : "wifi");
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return state;
    // The first matching interface in the kernel's order is the box's; an interface with an
    // address wins over one without.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || !InterfaceCounters::nameMatches(entry->ifa_name, patterns)) continue;
        if (state.interfaceName.empty()) state.interfaceName = entry->ifa_name;
        // getifaddrs lists an interface once per address. The first match fixes the name, and
        // later entries of that name add their part: the packet entry the hardware address, the
        // first IPv4 entry the address and mask.
        if (state.interfaceName != entry->ifa_name) continue;
        state.linkUp = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        if (!entry->ifa_addr) continue;
        if (entry->ifa_addr->sa_family == AF_INET && state.address.empty()) {
            state.address = addressText(entry->ifa_addr);
            state.mask = addressText(entry->ifa_netmask);
        } else if (entry->ifa_addr->sa_family == AF_PACKET) {
            state.hardwareAddress = hardwareText(entry->ifa_addr);
        }
    }
    freeifaddrs(list);
    if (state.interfaceName.empty()) return state;
    if (auto routes = SystemFiles::read("/proc/net/route")) {
        for (const auto& route : NetworkStatistics::parseRouteTable(*routes)) {
            // The first default route of this interface gives the router; a default route through
            // another interface is passed over, and with none the router stays empty.
            if (route.isDefault() && route.interfaceName == state.interfaceName) {
                state.router = route.gateway;
                break;
            }
        }
    }
    if (!state.address.empty()) state.dnsServers = resolverServers();
    return state;
}

NetworkProxies SystemNetworkConfigurationStore::proxies() {
    // The box takes its proxies from the environment it was started in, as curl does.
    NetworkProxies proxies;
    // Strips the value from the outside in. The scheme goes first because its "://" holds slashes
    // that the path cut would otherwise find. For example "u:p@cache:3128/x" loses "/x", then
    // "u:p@", and gives host "cache" and port 3128. An unset or empty variable leaves the outputs
    // as they were.
    auto parse = [](const char* name, bool& enabled, std::string& host, int& port) {
        const char* value = std::getenv(name);
        if (!value || !*value) return;
        std::string text = value;
        if (auto scheme = text.find("://"); scheme != std::string::npos) text = text.substr(scheme + 3);
        if (auto slash = text.find('/'); slash != std::string::npos) text.resize(slash);
        if (auto at = text.rfind('@'); at != std::string::npos) text = text.substr(at + 1);  // never the credentials
        auto colon = text.rfind(':');
        // Without a colon the position is npos, so substr keeps the whole text as the host.
        host = text.substr(0, colon);
        port = colon == std::string::npos ? 80 : std::atoi(text.c_str() + colon + 1);
        enabled = !host.empty();
    };
    parse("http_proxy", proxies.httpEnabled, proxies.httpHost, proxies.httpPort);
    parse("https_proxy", proxies.httpsEnabled, proxies.httpsHost, proxies.httpsPort);
    return proxies;
}

std::optional<NetworkSetup> SystemNetworkConfigurationStore::setup(int interface) {
    std::lock_guard lock(_lock);
    auto found = _setups.find(interface);
    return found == _setups.end() ? std::nullopt : std::optional(found->second);
}

bool SystemNetworkConfigurationStore::saveSetup(int interface, const NetworkSetup& setup, Ref<Error>* error) {
    if (interface != kNetworkInterfaceWired && interface != kNetworkInterfaceWireless) {
        setError(error, Error::errorWithDomainCodeUserInfo("PFNetworkConfiguration", 22, Value()));
        return false;
    }
    // Looked up before _lock is taken. The name is empty when no interface of this type is found.
    std::string name = interfaceState(interface).interfaceName;
    _KRXLog(3, kKRXSystemLog, "Network configuration: %@ set-up for interface %d (%@)",
            std::string(setup.manual ? "manual" : "DHCP"), interface, name);
    // The writer runs first and without the lock: if it refuses, the earlier set-up stays in
    // place, and it may itself call setup() without a deadlock.
    if (_writer && !_writer(name, setup, error)) return false;
    std::lock_guard lock(_lock);
    _setups[interface] = setup;
    return true;
}

void SystemNetworkConfigurationStore::readNetlink(int fd) {
    char buffer[16384];
    bool relevant = false;
    for (;;) {
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) break;  // drained (EAGAIN), or an overrun: the state is read anew below anyway
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, static_cast<size_t>(got));
             header = NLMSG_NEXT(header, got)) {
            switch (header->nlmsg_type) {
            case RTM_NEWLINK: case RTM_DELLINK: case RTM_NEWADDR: case RTM_DELADDR: case RTM_NEWROUTE: case RTM_DELROUTE:
                relevant = true;
                break;
            default:
                break;
            }
        }
    }
    if (!relevant || _checkQueued) return;
    // One look after the batch: an address that goes takes its routes with it in the same burst.
    _checkQueued = true;
    // The closure shares _alive, so it can tell that the store is gone before it touches a member.
    RunLoop::main()->perform([this, alive = _alive] {
        if (!*alive) return;
        // Cleared before the check, so a message that arrives from here on can queue another one.
        _checkQueued = false;
        noticeChange();
    });
}

void SystemNetworkConfigurationStore::noticeChange() {
    bool changed = false;
    for (int interface : {kNetworkInterfaceWired, kNetworkInterfaceWireless}) {
        NetworkInterfaceState now = interfaceState(interface);
        // Both interfaces are brought up to date before the one announcement, so a burst that
        // touches both is announced once and handlers run with the snapshots already current.
        if (now == _last[interface]) continue;
        _last[interface] = now;
        changed = true;
    }
    if (changed) announceChange();
}

}  // namespace pf
