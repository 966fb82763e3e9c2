/*
 * Turns route records from the network statistics service into readable addresses and count
 * snapshots, and reports them as dictionaries or one-line descriptions. The constructor takes what
 * the record holds. configureRoute then runs the stored addresses through descriptionReported and
 * fetches counts through updateCounts, which ends in countsReported. Each later updateCounts
 * shifts the latest snapshot into the previous one, and the delta reports subtract the two. One
 * non-recursive mutex guards the texts, the delegate and both snapshots, so helpers that run under
 * it read the fields directly.
 */
#include "settings/network/KRXRoute.h"

#include "platform/base/Format.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The match is exact, and an absent name equals neither text, so a route without an interface name
// does not count as loopback.
bool isLoopbackName(const std::optional<std::string>& name) { return name == "lo" || name == "lo0"; }

// A gateway the kernel writes as all zeros is no gateway.
std::optional<std::string> gatewayText(const std::string& gateway) {
    if (gateway.empty() || gateway == "0.0.0.0") return std::nullopt;
    return KRXRouteAddressStringForText(gateway);
}

}  // namespace

// The family picks the struct to read, so it must be set before the call. Both branches read the
// address bytes in memory order, which is network order, so no byte swapping is needed.
std::optional<std::string> KRXRouteAddressString(const sockaddr* address) {
    if (!address) return std::nullopt;
    if (address->sa_family == AF_INET) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
        return pf::format("%i.%i.%i.%i", int(bytes[0]), int(bytes[1]), int(bytes[2]), int(bytes[3]));
    }
    if (address->sa_family == AF_INET6) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
        int groups[8];
        // Two bytes make one group, high byte first: 0x20 and 0x01 give 0x2001. With the zero
        // padding of the format, ::1 comes out as seven groups of 0000 and then 0001, so equal
        // addresses give equal text.
        for (int i = 0; i < 8; ++i) groups[i] = (bytes[2 * i] << 8) | bytes[2 * i + 1];
        return pf::format("%04X:%04X:%04X:%04X:%04X:%04X:%04X:%04X", groups[0], groups[1], groups[2], groups[3],
                          groups[4], groups[5], groups[6], groups[7]);
    }
    return std::nullopt;
}

std::optional<std::string> KRXRouteAddressStringForText(const std::string& text) {
    sockaddr_in v4{};
    if (inet_pton(AF_INET, text.c_str(), &v4.sin_addr) == 1) {
        // inet_pton fills in only the address, and KRXRouteAddressString would return none without
        // the family.
        v4.sin_family = AF_INET;
        return KRXRouteAddressString(reinterpret_cast<const sockaddr*>(&v4));
    }
    sockaddr_in6 v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        return KRXRouteAddressString(reinterpret_cast<const sockaddr*>(&v6));
    }
    return std::nullopt;
}

// Runs without the lock because no other thread can hold the new object yet. The gateway and
// destination are also kept as the record wrote them, since configureRoute parses them again
// later.
KRXRoute::KRXRoute(pf::RouteRecord source)
    : _routeID(source.routeID), _flags(source.flags), _sourceGateway(source.gateway),
      _sourceDestination(source.destination) {
    if (!source.interfaceName.empty()) _interfaceName = source.interfaceName;
    // Only a host route gets its destination here: flags 0x5 contain the 0x4 bit and qualify,
    // flags 0x1 do not. For other routes the destination stays none until a description or the
    // setter supplies it.
    if ((_flags & kHostRouteFlag) && !source.destination.empty())
        _destinationIPAddress = KRXRouteAddressStringForText(source.destination);
    _gatewayIPAddress = gatewayText(source.gateway);
}

pf::Ref<KRXRoute> KRXRoute::initWithStatSource(pf::RouteRecord source) { return pf::make<KRXRoute>(std::move(source)); }

// Must be called without the lock held, since both calls at the end take it in turn. The
// description carries no interface name, so the one already known is kept.
void KRXRoute::configureRoute() {
    pf::RouteRecord description;
    description.routeID = _routeID;
    description.destination = _sourceDestination;
    description.gateway = _sourceGateway;
    descriptionReported(description);
    updateCounts();
}

// Searches the service's current list by route ID and stops at the first match. If the route is no
// longer listed, both snapshots stay as they were and the delta reports repeat their last result.
void KRXRoute::updateCounts() {
    for (const auto& route : pf::NetworkStatistics::shared().routes()) {
        if (route.routeID != _routeID) continue;
        countsReported(route.counts);
        return;
    }
}

void KRXRoute::countsReported(const pf::RouteCounts& counts) {
    std::lock_guard lock(_lock);
    // The shift must come before the overwrite. After reports of 100 and then 250 bytes, previous
    // holds 100 and latest 250, a delta of 150. On the first report there is nothing to shift, so
    // previous keeps its initial value.
    if (_statCounts) _previouStatCounts = *_statCounts;
    _statCounts = counts;
}

// Fills in the interface name only while none is set, but replaces an address whenever the
// description has a usable one. Text that does not parse leaves the stored address alone, so a
// partial description erases nothing.
void KRXRoute::descriptionReported(const pf::RouteRecord& description) {
    std::lock_guard lock(_lock);
    if (!_interfaceName && !description.interfaceName.empty()) _interfaceName = description.interfaceName;
    // Traffic to the box itself says nothing about the network.
    if (isLoopbackName(_interfaceName)) return;
    if (auto destination = KRXRouteAddressStringForText(description.destination)) _destinationIPAddress = destination;
    if (auto gateway = gatewayText(description.gateway)) _gatewayIPAddress = gateway;
}

void KRXRoute::removedReported() {
    // The delegate may drop its reference to this route inside the callback; this one keeps the
    // object alive until the call returns.
    pf::Ref<KRXRoute> protectedThis(this);
    // delegate() copies the weak reference under the lock and releases the lock before the
    // callback, so the delegate can call the route's accessors without deadlock. If the delegate
    // is gone, the removal goes unreported.
    if (auto delegate = this->delegate().strongRef()) delegate->routeRemoved(this);
}

std::optional<std::string> KRXRoute::interfaceName() const {
    std::lock_guard lock(_lock);
    return _interfaceName;
}

// A name set here is kept by later descriptions; setting none lets the next description that has a
// name fill it in.
void KRXRoute::setInterfaceName(std::optional<std::string> name) {
    std::lock_guard lock(_lock);
    _interfaceName = std::move(name);
}

std::optional<std::string> KRXRoute::gatewayIPAddress() const {
    std::lock_guard lock(_lock);
    return _gatewayIPAddress;
}

// The text is stored as given, without the normalising that descriptions get, and a later
// description with a usable gateway replaces it unless the route is on loopback.
void KRXRoute::setGatewayIPAddress(std::optional<std::string> address) {
    std::lock_guard lock(_lock);
    _gatewayIPAddress = std::move(address);
}

std::optional<std::string> KRXRoute::destinationIPAddress() const {
    std::lock_guard lock(_lock);
    return _destinationIPAddress;
}

void KRXRoute::setDestinationIPAddress(std::optional<std::string> address) {
    std::lock_guard lock(_lock);
    _destinationIPAddress = std::move(address);
}

pf::IWeak<KRXRouteDelegate> KRXRoute::delegate() const {
    std::lock_guard lock(_lock);
    return _delegate;
}

void KRXRoute::setDelegate(pf::IWeak<KRXRouteDelegate> delegate) {
    std::lock_guard lock(_lock);
    _delegate = std::move(delegate);
}

// Counts are stored as signed 64-bit values, while the three round trip figures are passed through
// unconverted. cumulativeStatsDictionary copies every key from here into its result, so a key
// added here also appears there.
pf::Value KRXRoute::countsDictionary(const pf::RouteCounts& c) {
    auto n = [](uint64_t value) { return pf::Value(int64_t(value)); };
    return pf::Value::dictionary({
        {"packetsReceived", n(c.packetsReceived)}, {"bytesReceived", n(c.bytesReceived)},
        {"packetsSent", n(c.packetsSent)}, {"bytesSent", n(c.bytesSent)},
        {"duplicateBytesReceived", n(c.duplicateBytesReceived)},
        {"outOfOrderBytesReceived", n(c.outOfOrderBytesReceived)}, {"retransmissions", n(c.retransmissions)},
        {"connectionAttempts", n(c.connectionAttempts)}, {"connectionSuccesses", n(c.connectionSuccesses)},
        {"minimumRoundTrip", c.minimumRoundTrip}, {"averageRoundTrip", c.averageRoundTrip},
        {"roundTripVariance", c.roundTripVariance}, {"cellularBytesReceived", n(c.cellularBytesReceived)},
        {"cellularBytesSent", n(c.cellularBytesSent)}, {"wifiBytesReceived", n(c.wifiBytesReceived)},
        {"wifiBytesSent", n(c.wifiBytesSent)}, {"wiredBytesReceived", n(c.wiredBytesReceived)},
        {"wiredBytesSent", n(c.wiredBytesSent)},
    });
}

// The caller must hold the lock. The fields are read directly because the public accessors would
// lock the same mutex a second time. Unknown texts are left out rather than stored as empty
// values.
pf::Value KRXRoute::identity() const {
    pf::Value entry = pf::Value::dictionary({{"routeID", pf::Value(int64_t(_routeID))},
                                             {"gatewayID", pf::Value(int64_t(_gatewayID))},
                                             {"parentRouteID", pf::Value(int64_t(_parentRouteID))}});
    if (_interfaceName) entry.setObjectForKey(*_interfaceName, "interface");
    if (_destinationIPAddress) entry.setObjectForKey(*_destinationIPAddress, "destination");
    if (_gatewayIPAddress) entry.setObjectForKey(*_gatewayIPAddress, "gateway");
    return entry;
}

pf::Value KRXRoute::cumulativeStatsDictionary() const {
    std::lock_guard lock(_lock);
    pf::Value entry = identity();
    // Before the first report of counts the entry holds the identity alone, so readers must allow
    // for the count keys being absent.
    if (!_statCounts) return entry;
    pf::Value counts = countsDictionary(*_statCounts);
    for (const auto& key : counts.allKeys()) entry.setObjectForKey(counts[key], key);
    return entry;
}

pf::Value KRXRoute::deltaStatsDictionary() const {
    std::lock_guard lock(_lock);
    pf::Value entry = identity();
    if (!_statCounts) return entry;
    const pf::RouteCounts& latest = *_statCounts;
    const pf::RouteCounts& previous = _previouStatCounts;
    // The subtraction is unsigned and the result is then read as signed, so a counter that went
    // from 8 back to 5 gives -3 rather than a huge number.
    auto delta = [](uint64_t now, uint64_t before) { return pf::Value(int64_t(now - before)); };
    // Round trip figures are measurements, not running totals, so the latest values are given as
    // they are.
    entry.setObjectForKey(latest.averageRoundTrip, "averageRoundTrip");
    entry.setObjectForKey(latest.minimumRoundTrip, "minimumRoundTrip");
    entry.setObjectForKey(latest.roundTripVariance, "roundTripVariance");
    entry.setObjectForKey(delta(latest.connectionAttempts, previous.connectionAttempts), "connectionAttempts");
    entry.setObjectForKey(delta(latest.connectionSuccesses, previous.connectionSuccesses), "connectionSuccesses");
    entry.setObjectForKey(delta(latest.bytesReceived, previous.bytesReceived), "bytesReceived");
    entry.setObjectForKey(delta(latest.duplicateBytesReceived, previous.duplicateBytesReceived), "duplicateBytesReceived");
    entry.setObjectForKey(delta(latest.outOfOrderBytesReceived, previous.outOfOrderBytesReceived), "outOfOrderBytesReceived");
    entry.setObjectForKey(delta(latest.retransmissions, previous.retransmissions), "retransmissions");
    return entry;
}

// The caller must hold the lock, as for identity(). The counts are a parameter so that the
// cumulative and delta descriptions share one format. Each cast gives its argument the type its
// format specifier expects, so change the two together.
std::string KRXRoute::describe(const pf::RouteCounts& c) const {
    auto text = [](const std::optional<std::string>& value) { return value.value_or("(null)"); };
    return pf::format("KRXRoute (%p): %@: -> %@ -> %@ :: min rtt: %f, avg rtt: %f, var rtt: %f, conn attempts: %d, "
                      "conn successes: %d :: rxbytes: %llu, rxduplicatebytes: %u, rxooobytes: %u, txretx: %u",
                      static_cast<const void*>(this), text(_interfaceName), text(_gatewayIPAddress),
                      text(_destinationIPAddress), c.minimumRoundTrip, c.averageRoundTrip, c.roundTripVariance,
                      int(c.connectionAttempts), int(c.connectionSuccesses), (unsigned long long)c.bytesReceived,
                      unsigned(c.duplicateBytesReceived), unsigned(c.outOfOrderBytesReceived), unsigned(c.retransmissions));
}

std::string KRXRoute::cumulativeDescription() const {
    std::lock_guard lock(_lock);
    return describe(_statCounts.value_or(pf::RouteCounts{}));
}

std::string KRXRoute::deltaDescription() const {
    std::lock_guard lock(_lock);
    pf::RouteCounts latest = _statCounts.value_or(pf::RouteCounts{});
    // Starting from a copy of the latest counts keeps the round trip figures current; only the
    // counters that describe() prints are reduced to differences.
    pf::RouteCounts shown = latest;
    shown.connectionAttempts -= _previouStatCounts.connectionAttempts;
    shown.connectionSuccesses -= _previouStatCounts.connectionSuccesses;
    shown.bytesReceived -= _previouStatCounts.bytesReceived;
    shown.duplicateBytesReceived -= _previouStatCounts.duplicateBytesReceived;
    shown.outOfOrderBytesReceived -= _previouStatCounts.outOfOrderBytesReceived;
    shown.retransmissions -= _previouStatCounts.retransmissions;
    return describe(shown);
}
