#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "settings/network/KRXRoute.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
class Timer;
}

// The network counters of the speed test's diagnostics: the kernel's TCP and IP statistics,
// the packet and byte counters of the interfaces other than loopback, and the routes with their
// counts. Counters are 64-bit. The client's calls come from its own thread; the routes are
// reported on a serial queue of the monitor's.
class KRXNetworkStatisticsMonitor final : public pf::Object, public KRXRouteDelegate {
public:
    static constexpr double kMonitorInterval = 2.0;
    static constexpr const char* kRouteQueueName = "com.zelto.dorvane.routestatistics";

    KRXNetworkStatisticsMonitor();

    void resetStats();
    void gatherStats() { _gatherNetStatistics(); }
    // A repeating timer, made unscheduled: its owner schedules it.
    void startMonitoring();
    void stopMonitoring();
    pf::Timer* monitorTimer() const { return _monitorTimer.get(); }

    pf::Value tcpStatistics() const;
    pf::Value ipStatistics() const;
    pf::Value interfaceStatistics() const { return pf::Value::dictionary(); }
    uint64_t packetsReceived() const { return _packetsReceived; }
    uint64_t inputErrors() const { return _inputErrors; }
    uint64_t packetsSent() const { return _packetsSent; }
    uint64_t outputErrors() const { return _outputErrors; }
    uint64_t bytesReceived() const { return _bytesReceived; }
    uint64_t bytesSent() const { return _bytesSent; }
    uint64_t packetsDropped() const { return _packetsDropped; }
    bool shouldIncludeIPStats() const { return _includeIP; }
    void setShouldIncludeIPStats(bool include) { _includeIP = include; }
    bool shouldIncludeInterfaceStats() const { return _includeInterfaces; }
    void setShouldIncludeInterfaceStats(bool include) { _includeInterfaces = include; }

    void startRouteMonitoring() { _startRouteMonitoring(); }
    void stopRouteMonitoring() { _stopRouteMonitoring(); }
    void updateRouteCounts();
    void updateRouteCountsForDefaultRoute();
    void updateRouteCountsForRoutes(const std::vector<pf::Ref<KRXRoute>>& routes);
    // None until route monitoring has run; else {"stats": [one dictionary per route]}.
    std::optional<pf::Value> activeRouteStatistics() const;
    std::optional<pf::Value> activeDefaultRouteStatistics() const;
    std::optional<pf::Value> cumulativeRouteStatistics() const;
    std::optional<pf::Value> cumulativeDefaultRouteStatistics() const;
    std::optional<pf::Value> routeStatisticsForHost(const std::string&) const { return std::nullopt; }
    void routeRemoved(KRXRoute* route) override;

    void _gatherNetStatistics();
    void _gatherTCPStatistics();
    void _gatherIPStatistics();
    void _gatherInterfaceStatistics();
    std::vector<pf::Ref<KRXRoute>> _defaultRoutes() const;
    std::vector<pf::Ref<KRXRoute>> _outboundRoutes() const;
    void _startRouteMonitoring();
    void _stopRouteMonitoring();
    void _routeAdded(pf::RouteRecord source);
    // Blocks until the routes reported so far have been added (tests and tools).
    void waitForRoutesForTesting();

    // Loopback: "lo" and "lo0", or an interface the kernel flags as one.
    static bool isLoopbackInterface(const std::string& name);

private:
    ~KRXNetworkStatisticsMonitor() override;
    void reportRoutes();
    std::optional<pf::Value> statistics(const std::vector<pf::Ref<KRXRoute>>& routes, bool delta) const;

    mutable std::mutex _statisticsLock;
    pf::Value _tcpStatistics, _ipStatistics;
    pf::Ref<pf::Timer> _monitorTimer;
    std::atomic<uint64_t> _packetsReceived{0}, _inputErrors{0}, _packetsSent{0}, _outputErrors{0}, _bytesReceived{0},
        _bytesSent{0}, _packetsDropped{0};
    std::atomic<bool> _includeIP{false}, _includeInterfaces{false};

    mutable std::mutex _routesLock;
    std::optional<std::vector<pf::Ref<KRXRoute>>> _addedRoutes;
    pf::Ref<pf::DispatchQueue> _queue;
    bool _monitoring = false;
};
