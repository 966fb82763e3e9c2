/*
 * Turns the kernel's text tables under /proc/net into counter, interface and route records. A
 * fetching method reads a whole file through SystemFiles and hands it to a static parser that
 * touches no shared state, so parsing works on plain text alone. Routes take one step more: each
 * read is compared with the snapshot of the read before, kept under the lock, and what has gone is
 * passed to the handler.
 */
#include "platform/network/NetworkStatistics.h"

#include "platform/network/SystemFiles.h"

#include <arpa/inet.h>
#include <atomic>
#include <charconv>

namespace pf {
namespace {

// Null means that shared() falls back to the system instance. It is atomic since shared() may run
// on one thread while setShared() runs on another.
std::atomic<NetworkStatistics*> installed{nullptr};

// Splits at runs of blanks and tabs, so column padding yields no empty words: "a  b " gives "a"
// and "b".
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // Trailing blanks leave end equal to at; without this test they would add an empty word
        // and upset the field counts the parsers check.
        if (end > at) out.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return out;
}

// The lines of a kernel table, without their line ends.
std::vector<std::string_view> lines(std::string_view text) {
    // The views point into the caller's text, which must outlive them. A final line end adds no
    // empty line, while a last line without one is still kept.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t end = text.find('\n');
        out.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// Counters that do not parse (a negative gauge such as Tcp MaxConn, garbage) read 0.
uint64_t number(std::string_view text, int base = 10) {
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be digits of the base: "12x" stops early and reads 0, and so does a
    // value too large for 64 bits.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Looks up with find rather than operator[], so a missing group or name reads 0 and the table
// stays unchanged.
uint64_t counter(const std::map<std::string, std::map<std::string, uint64_t>>& table, const std::string& group,
                 const std::string& name) {
    auto g = table.find(group);
    if (g == table.end()) return 0;
    auto c = g->second.find(name);
    return c == g->second.end() ? 0 : c->second;
}

// /proc/net/route writes addresses as the hex of the 32-bit value in host order.
std::string dottedQuad(const std::string& hex) {
    // The parsed number goes in without a byte swap, because the kernel printed the raw word of
    // this same host. On a little-endian machine "00FFFFFF" is stored as FF FF FF 00 and prints as
    // 255.255.255.0.
    in_addr address{};
    address.s_addr = static_cast<uint32_t>(number(hex, 16));
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

}  // namespace

std::map<std::string, std::map<std::string, uint64_t>> NetworkStatistics::parseCounterTable(const std::string& text) {
    std::map<std::string, std::map<std::string, uint64_t>> table;
    auto all = lines(text);
    // Steps by pairs, names first and values second. "Tcp: InSegs OutSegs" over "Tcp: 12 9" gives
    // table["Tcp"]["InSegs"] = 12 and "OutSegs" = 9. Testing i + 1 leaves out a last line without
    // a partner and copes with empty text.
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
        auto keys = words(all[i]), numbers = words(all[i + 1]);
        // Equal word counts are what make numbers[i] valid for every key below.
        if (keys.empty() || numbers.empty() || keys.front() != numbers.front() || keys.size() != numbers.size()) continue;
        std::string group = keys.front();
        if (group.empty() || group.back() != ':') continue;
        group.pop_back();
        for (size_t i = 1; i < keys.size(); ++i) table[group][keys[i]] = number(numbers[i]);
    }
    return table;
}

std::vector<InterfaceStatistics> NetworkStatistics::parseInterfaceTable(const std::string& text) {
    std::vector<InterfaceStatistics> interfaces;
    for (std::string_view line : lines(text)) {
        // Splitting at the colon rather than at blanks keeps name and first counter apart even
        // when they touch, as in "eth0:123".
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;  // the two header lines
        auto fields = words(line.substr(colon + 1));
        // Eight receive columns come before the eight transmit ones, which is why the sent
        // counters start at index 8.
        if (fields.size() < 16) continue;
        InterfaceStatistics entry;
        entry.name = words(line.substr(0, colon)).empty() ? "" : words(line.substr(0, colon)).front();
        entry.bytesReceived = number(fields[0]);
        entry.packetsReceived = number(fields[1]);
        entry.inputErrors = number(fields[2]);
        entry.packetsDropped = number(fields[3]);
        entry.bytesSent = number(fields[8]);
        entry.packetsSent = number(fields[9]);
        entry.outputErrors = number(fields[10]);
        if (!entry.name.empty()) interfaces.push_back(std::move(entry));
    }
    return interfaces;
}

std::vector<RouteRecord> NetworkStatistics::parseRouteTable(const std::string& text) {
    std::vector<RouteRecord> routes;
    auto all = lines(text);
    for (size_t i = 1; i < all.size(); ++i) {  // after the header
        auto fields = words(all[i]);  // Iface Destination Gateway Flags RefCnt Use Metric Mask …
        if (fields.size() < 8) continue;
        RouteRecord route;
        route.interfaceName = fields[0];
        route.destination = dottedQuad(fields[1]);
        route.gateway = dottedQuad(fields[2]);
        route.flags = static_cast<uint32_t>(number(fields[3], 16));
        route.mask = dottedQuad(fields[7]);
        // The raw hex words are joined with a separator so that neighbouring fields cannot run
        // together. Flags and metric stay out, so a change in either keeps the id. std::hash
        // promises equal results only within one run of the program, so the id must not be stored.
        route.routeID = std::hash<std::string>{}(fields[0] + "|" + fields[1] + "|" + fields[7] + "|" + fields[2]);
        routes.push_back(std::move(route));
    }
    return routes;
}

std::optional<TCPStatistics> NetworkStatistics::tcpStatistics() {
    auto snmp = SystemFiles::read("/proc/net/snmp");
    if (!snmp) return std::nullopt;
    auto table = parseCounterTable(*snmp);
    // The TcpExt group comes from this second file; if it cannot be read, those counters are 0 and
    // the call still succeeds. merge keeps the first table's entry where both have a group.
    if (auto netstat = SystemFiles::read("/proc/net/netstat")) table.merge(parseCounterTable(*netstat));
    TCPStatistics tcp;
    tcp.totalPacketsSent = counter(table, "Tcp", "OutSegs");
    tcp.retransmittedPacketsSent = counter(table, "Tcp", "RetransSegs");
    tcp.controlPacketsSent = counter(table, "Tcp", "OutRsts");
    tcp.delayedAcksSent = counter(table, "TcpExt", "DelayedACKs");
    tcp.totalPacketsReceived = counter(table, "Tcp", "InSegs");
    tcp.acksReceived = counter(table, "TcpExt", "TCPPureAcks");
    tcp.duplicatePacketsReceived = counter(table, "TcpExt", "TCPDSACKRecv");
    tcp.outOfOrderPacketsReceived = counter(table, "TcpExt", "TCPOFOQueue");
    tcp.packetsReceivedAfterClose = counter(table, "TcpExt", "TCPAbortOnClose");
    tcp.connectionAttempts = counter(table, "Tcp", "ActiveOpens");
    return tcp;
}

std::optional<IPStatistics> NetworkStatistics::ipStatistics() {
    auto snmp = SystemFiles::read("/proc/net/snmp");
    if (!snmp) return std::nullopt;
    auto table = parseCounterTable(*snmp);
    return IPStatistics{counter(table, "Ip", "InReceives"), counter(table, "Ip", "OutRequests")};
}

std::vector<InterfaceStatistics> NetworkStatistics::interfaces() {
    auto dev = SystemFiles::read("/proc/net/dev");
    return dev ? parseInterfaceTable(*dev) : std::vector<InterfaceStatistics>{};
}

std::vector<RouteRecord> NetworkStatistics::routes() {
    auto table = SystemFiles::read("/proc/net/route");
    auto now = table ? parseRouteTable(*table) : std::vector<RouteRecord>{};
    reportRemovedRoutes(now);
    return now;
}

void NetworkStatistics::setRouteRemovedHandler(std::function<void(const RouteRecord&)> handler) {
    std::lock_guard lock(_lock);
    _removed = std::move(handler);
}

void NetworkStatistics::reportRemovedRoutes(const std::vector<RouteRecord>& now) {
    std::vector<RouteRecord> gone;
    std::function<void(const RouteRecord&)> removed;
    {
        // Comparing and replacing the snapshot under one lock keeps two threads from reporting the
        // same loss twice. With A and B before and B and C now, A is reported. The first read
        // finds an empty snapshot and reports nothing.
        std::lock_guard lock(_lock);
        for (const auto& before : _lastRoutes) {
            bool still = false;
            for (const auto& route : now) still = still || route.routeID == before.routeID;
            if (!still) gone.push_back(before);
        }
        _lastRoutes = now;
        removed = _removed;
    }
    if (!removed) return;
    // Runs on copies after the lock is released, so the handler may itself call routes() or
    // setRouteRemovedHandler() without a deadlock.
    for (const auto& route : gone) removed(route);
}

NetworkStatistics& NetworkStatistics::shared() {
    // Never deleted, so the reference stays valid even while other statics are destroyed at exit.
    static auto* system = new NetworkStatistics();
    NetworkStatistics* statistics = installed.load();
    return statistics ? *statistics : *system;
}

void NetworkStatistics::setShared(NetworkStatistics* statistics) { installed.store(statistics); }

}  // namespace pf
