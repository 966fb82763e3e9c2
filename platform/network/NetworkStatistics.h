#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

// The kernel's TCP counters, by the role each plays. Linux counts segments, not bytes, for most
// of them; a counter the kernel does not keep reads 0.
struct TCPStatistics {
    uint64_t totalPacketsSent = 0;
    uint64_t dataPacketsSent = 0;
    uint64_t dataBytesSent = 0;
    uint64_t retransmittedPacketsSent = 0;
    uint64_t retransmittedBytesSent = 0;
    uint64_t acksSent = 0;
    uint64_t delayedAcksSent = 0;
    uint64_t windowUpdatePacketsSent = 0;
    uint64_t controlPacketsSent = 0;
    uint64_t totalPacketsReceived = 0;
    uint64_t acksReceived = 0;
    uint64_t ackBytesReceived = 0;
    uint64_t duplicateAcksReceived = 0;
    uint64_t packetsReceived = 0;
    uint64_t bytesReceived = 0;
    uint64_t duplicatePacketsReceived = 0;
    uint64_t duplicateBytesReceived = 0;
    uint64_t partialDuplicatePacketsReceived = 0;
    uint64_t partialDuplicateBytesReceived = 0;
    uint64_t outOfOrderPacketsReceived = 0;
    uint64_t outOfOrderBytesReceived = 0;
    uint64_t windowProbesReceived = 0;
    uint64_t windowUpdatePacketsReceived = 0;
    uint64_t packetsReceivedAfterClose = 0;
    uint64_t connectionAttempts = 0;
};

struct IPStatistics {
    uint64_t packetsReceived = 0;
    uint64_t packetsGeneratedHere = 0;
};

// One interface's counters, 64-bit as the kernel keeps them.
struct InterfaceStatistics {
    std::string name;
    uint64_t packetsReceived = 0;
    uint64_t bytesReceived = 0;
    uint64_t inputErrors = 0;
    uint64_t packetsDropped = 0;
    uint64_t packetsSent = 0;
    uint64_t bytesSent = 0;
    uint64_t outputErrors = 0;
};

// What the kernel counts per route: nothing, on Linux, so every count of a route reads 0 there.
struct RouteCounts {
    uint64_t packetsReceived = 0, bytesReceived = 0, packetsSent = 0, bytesSent = 0;
    uint32_t duplicateBytesReceived = 0, outOfOrderBytesReceived = 0, retransmissions = 0;
    uint32_t connectionAttempts = 0, connectionSuccesses = 0;
    double minimumRoundTrip = 0, averageRoundTrip = 0, roundTripVariance = 0;
    uint64_t cellularBytesReceived = 0, cellularBytesSent = 0, wifiBytesReceived = 0, wifiBytesSent = 0;
    uint64_t wiredBytesReceived = 0, wiredBytesSent = 0;
};

// One IPv4 route of the main table. The id stays the same while the route (interface,
// destination, mask, gateway) does.
struct RouteRecord {
    uint64_t routeID = 0;
    std::string interfaceName;
    std::string destination;  // dotted quad
    std::string mask;
    std::string gateway;      // "0.0.0.0" without one
    uint32_t flags = 0;       // RTF_* as the kernel gives them
    RouteCounts counts;

    bool isDefault() const { return destination == "0.0.0.0" && mask == "0.0.0.0"; }
};

// The network statistics service: the kernel's TCP, IP, interface and route counters, read
// from /proc/net under SystemFiles' root. Any thread; the route-removed handler is called on
// the thread that read the routes.
class NetworkStatistics {
public:
    virtual ~NetworkStatistics() = default;

    // nullopt when the kernel's file cannot be read.
    virtual std::optional<TCPStatistics> tcpStatistics();
    virtual std::optional<IPStatistics> ipStatistics();
    virtual std::vector<InterfaceStatistics> interfaces();
    // The routes now; each route of the last read that is gone is handed to the removed handler.
    virtual std::vector<RouteRecord> routes();
    void setRouteRemovedHandler(std::function<void(const RouteRecord&)> handler);

    // The system one unless a test installed another (null restores it); the caller keeps an
    // installed one alive.
    static NetworkStatistics& shared();
    static void setShared(NetworkStatistics* statistics);  // Left empty on the box: a test's statistics stand in here.

    // "Tcp:" → {"InSegs" → 12, …}: the name and value line pairs of /proc/net/snmp and
    // /proc/net/netstat. Lines that do not pair up are skipped.
    static std::map<std::string, std::map<std::string, uint64_t>> parseCounterTable(const std::string& text);
    static std::vector<InterfaceStatistics> parseInterfaceTable(const std::string& text);
    static std::vector<RouteRecord> parseRouteTable(const std::string& text);

protected:
    void reportRemovedRoutes(const std::vector<RouteRecord>& now);

private:
    std::mutex _lock;
    std::function<void(const RouteRecord&)> _removed;
    std::vector<RouteRecord> _lastRoutes;
};

}  // namespace pf
