/*
 * Samples the system's network counters on a timer and follows the routing table, giving out
 * dictionaries of both. Each tick replaces the figures held with the totals of that moment. Routes
 * run apart from the timer: _startRouteMonitoring sets up the list and a serial queue,
 * reportRoutes adds the routes not yet known on that queue, and routeRemoved takes one off. The
 * statistics methods filter that list by gateway and destination. Dictionaries and routes have a
 * lock each, and an absent route list, unlike an empty one, means that there is nothing to report
 * on.
 */
#include "settings/network/KRXNetworkStatisticsMonitor.h"

#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/network/SystemFiles.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <net/if.h>

namespace {

pf::Value number(uint64_t value) { return pf::Value(int64_t(value)); }

}  // namespace

KRXNetworkStatisticsMonitor::KRXNetworkStatisticsMonitor() { resetStats(); }

KRXNetworkStatisticsMonitor::~KRXNetworkStatisticsMonitor() {
    _stopRouteMonitoring();
    if (_monitorTimer) _monitorTimer->invalidate();
}

// Drops the route list altogether instead of emptying it. Work still waiting on the route queue
// sees that and stops, and the route statistics give nothing until _startRouteMonitoring makes a
// new list.
void KRXNetworkStatisticsMonitor::resetStats() {
    {
        std::lock_guard lock(_statisticsLock);
        _tcpStatistics = pf::Value::dictionary();
        _ipStatistics = pf::Value::dictionary();
    }
    {
        std::lock_guard lock(_routesLock);
        _addedRoutes.reset();
    }
    for (auto* counter : {&_packetsReceived, &_inputErrors, &_packetsSent, &_outputErrors, &_bytesReceived, &_bytesSent,
                          &_packetsDropped})
        counter->store(0);
}

void KRXNetworkStatisticsMonitor::startMonitoring() {
    if (_monitorTimer) _monitorTimer->invalidate();
    // Held weakly, so that the repeating timer does not keep the monitor alive; the destructor can
    // then run and invalidate it.
    pf::Weak<KRXNetworkStatisticsMonitor> weakThis(this);
    _monitorTimer = pf::Timer::monotonicTimerWithTimeIntervalRepeatsBlock(kMonitorInterval, true, [weakThis](pf::Timer*) {
        if (auto monitor = weakThis.strongRef()) monitor->_gatherNetStatistics();
    });
}

void KRXNetworkStatisticsMonitor::stopMonitoring() {
    if (_monitorTimer) _monitorTimer->invalidate();
    _monitorTimer = nullptr;
}

pf::Value KRXNetworkStatisticsMonitor::tcpStatistics() const {
    std::lock_guard lock(_statisticsLock);
    return _tcpStatistics;
}

pf::Value KRXNetworkStatisticsMonitor::ipStatistics() const {
    std::lock_guard lock(_statisticsLock);
    return _ipStatistics;
}

void KRXNetworkStatisticsMonitor::_gatherNetStatistics() {
    _gatherTCPStatistics();
    if (_includeIP) _gatherIPStatistics();
    if (_includeInterfaces) _gatherInterfaceStatistics();
}

void KRXNetworkStatisticsMonitor::_gatherTCPStatistics() {
    std::optional<pf::TCPStatistics> tcp = pf::NetworkStatistics::shared().tcpStatistics();
    // A failed reading leaves the figures of the last good one in place.
    if (!tcp) {
        _KRXLog(4, kKRXSystemLog, "Unable to get sysctl for net.inet.tcp.stats.");
        return;
    }
    // The kernel here counts segments only; what it does not count reads 0.
    const std::pair<const char*, uint64_t> counters[] = {
        {"NetTCPTotalPacketsSent", tcp->totalPacketsSent},
        {"NetTCPDataPacketsSent", 0},
        {"NetTCPDataBytesSent", 0},
        {"NetTCPRetransmittedPacketsSent", tcp->retransmittedPacketsSent},
        {"NetTCPRetransmittedBytesSent", 0},
        {"NetTCPAcksSent", 0},
        {"NetTCPDelayedAcksSent", tcp->delayedAcksSent},
        {"NetTCPWindowUpdatePacketsSent", 0},
        {"NetTCPControlPacketsSent", 0},
        {"NetTCPTotalPacketsReceived", tcp->totalPacketsReceived},
        {"NetTCPAcksReceived", 0},
        {"NetTCPAckBytesReceived", 0},
        {"NetTCPDuplicateAcksReceived", 0},
        {"NetTCPPacketsReceived", 0},
        {"NetTCPBytesReceived", 0},
        {"NetTCPDuplicatePacketsReceived", 0},
        {"NetTCPDuplicateBytesReceived", 0},
        {"NetTCPPartialDuplicatePacketsReceived", 0},
        {"NetTCPPartialDuplicateBytesReceived", 0},
        {"NetTCPOutOfOrderPacketsReceived", 0},
        {"NetTCPOutOfOrderBytesReceived", 0},
        {"NetTCPWindowProbesReceived", 0},
        {"NetTCPWindowUpdatePacketsReceived", 0},
        {"NetTCPPacketsReceivedAfterClose", 0},
        {"NetTCPConnectionAttempts", tcp->connectionAttempts},
    };
    // Locked only after the system has been read, so callers of tcpStatistics do not wait for that
    // reading.
    std::lock_guard lock(_statisticsLock);
    pf::Value statistics = _tcpStatistics;
    for (const auto& [key, value] : counters) statistics.setObjectForKey(number(value), key);
    _tcpStatistics = statistics;
}

void KRXNetworkStatisticsMonitor::_gatherIPStatistics() {
    std::optional<pf::IPStatistics> ip = pf::NetworkStatistics::shared().ipStatistics();
    if (!ip) {
        _KRXLog(4, kKRXSystemLog, "Unable to get sysctl for net.inet.ip.stats.");
        return;
    }
    std::lock_guard lock(_statisticsLock);
    pf::Value statistics = _ipStatistics;
    statistics.setObjectForKey(number(ip->packetsReceived), "NetIPPacketsReceived");
    statistics.setObjectForKey(number(ip->packetsGeneratedHere), "NetIPPacketsGeneratedHere");
    _ipStatistics = statistics;
}

bool KRXNetworkStatisticsMonitor::isLoopbackInterface(const std::string& name) {
    if (name == "lo" || name == "lo0") return true;
    // The name becomes part of a path below, so one that could lead to another directory is
    // refused and counts as no loopback.
    if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return false;
    std::optional<std::string> flags = pf::SystemFiles::read("/sys/class/net/" + name + "/flags", 64);
    if (!flags) return false;
    std::string text = pf::trim(*flags);
    // The flags are hexadecimal text, and base 16 accepts the 0x in front: 0x9 has the loopback
    // bit 0x8 set, 0x1003 has not. An interface whose flags cannot be read was already answered
    // with false, so its traffic is counted.
    uint64_t value = std::strtoull(text.c_str(), nullptr, 16);
    return (value & IFF_LOOPBACK) != 0;
}

void KRXNetworkStatisticsMonitor::_gatherInterfaceStatistics() {
    // Each gathering counts afresh: the totals of this moment, not a sum over gatherings.
    uint64_t received = 0, inputErrors = 0, sent = 0, outputErrors = 0, bytesIn = 0, bytesOut = 0, dropped = 0;
    for (const auto& interface : pf::NetworkStatistics::shared().interfaces()) {
        if (isLoopbackInterface(interface.name)) continue;
        sent += interface.packetsSent;
        received += interface.packetsReceived;
        bytesOut += interface.bytesSent;
        bytesIn += interface.bytesReceived;
        inputErrors += interface.inputErrors;
        outputErrors += interface.outputErrors;
        dropped += interface.packetsDropped;
    }
    // Stored only once the sums are complete, so a reader never sees a total that is still
    // growing.
    _packetsReceived = received;
    _inputErrors = inputErrors;
    _packetsSent = sent;
    _outputErrors = outputErrors;
    _bytesReceived = bytesIn;
    _bytesSent = bytesOut;
    _packetsDropped = dropped;
}

// The list, the queue and the flag are set before the handler is installed and the first report
// asked for, since both give up when they find no list or no monitoring. Starting again begins
// with an empty list and a new queue.
void KRXNetworkStatisticsMonitor::_startRouteMonitoring() {
    {
        std::lock_guard lock(_routesLock);
        _addedRoutes = std::vector<pf::Ref<KRXRoute>>();
        _queue = pf::DispatchQueue::serial(kRouteQueueName);
        _monitoring = true;
    }
    pf::Weak<KRXNetworkStatisticsMonitor> weakThis(this);
    pf::NetworkStatistics::shared().setRouteRemovedHandler([weakThis](const pf::RouteRecord& gone) {
        auto monitor = weakThis.strongRef();
        if (!monitor) return;
        pf::Ref<KRXRoute> route;
        {
            std::lock_guard lock(monitor->_routesLock);
            if (!monitor->_addedRoutes) return;
            for (const auto& known : *monitor->_addedRoutes)
                if (known->routeID() == gone.routeID) route = known;
        }
        // Told after the lock is released, because routeRemoved, which the monitor offers as the
        // route's delegate, takes the same lock. The reference found above keeps the route alive
        // meanwhile.
        if (route) route->removedReported();
    });
    reportRoutes();
}

void KRXNetworkStatisticsMonitor::reportRoutes() {
    pf::Ref<pf::DispatchQueue> queue;
    {
        std::lock_guard lock(_routesLock);
        if (!_monitoring) return;
        queue = _queue;
    }
    pf::Ref<KRXNetworkStatisticsMonitor> protectedThis(this);
    // The strong reference keeps the monitor alive until the work has run. Looking up a route and
    // adding it happen under separate holds of the lock; the serial queue keeps two reports from
    // both finding the same route unknown.
    queue->async([protectedThis] {
        for (auto& source : pf::NetworkStatistics::shared().routes()) {
            bool known = false;
            {
                std::lock_guard lock(protectedThis->_routesLock);
                if (!protectedThis->_addedRoutes) return;
                for (const auto& route : *protectedThis->_addedRoutes) known = known || route->routeID() == source.routeID;
            }
            if (!known) protectedThis->_routeAdded(std::move(source));
        }
    });
}

void KRXNetworkStatisticsMonitor::_routeAdded(pf::RouteRecord source) {
    auto route = KRXRoute::initWithStatSource(std::move(source));
    // The order matters: the delegate is set and the route listed before configureRoute, so
    // whatever the route reports from then on finds both in place.
    route->setDelegate(pf::IWeak<KRXRouteDelegate>(pf::Ref<KRXNetworkStatisticsMonitor>(this)));
    {
        std::lock_guard lock(_routesLock);
        // A reset may have come since reportRoutes looked; the new route is then let go without
        // being configured.
        if (!_addedRoutes) return;
        _addedRoutes->push_back(route);
    }
    route->configureRoute();
}

void KRXNetworkStatisticsMonitor::routeRemoved(KRXRoute* route) {
    std::lock_guard lock(_routesLock);
    if (!_addedRoutes) return;
    // Compares the object itself, not the route id, so only the route that reported is taken off.
    std::erase_if(*_addedRoutes, [route](const pf::Ref<KRXRoute>& known) { return known.get() == route; });
}

// Does nothing the second time, so the destructor may call it whether or not monitoring ran. The
// list stays, and the routes gathered so far can still be asked for their statistics.
void KRXNetworkStatisticsMonitor::_stopRouteMonitoring() {
    std::lock_guard lock(_routesLock);
    if (!_monitoring) return;
    _monitoring = false;
    pf::NetworkStatistics::shared().setRouteRemovedHandler({});
}

void KRXNetworkStatisticsMonitor::waitForRoutesForTesting() {
    pf::Ref<pf::DispatchQueue> queue;
    {
        std::lock_guard lock(_routesLock);
        queue = _queue;
    }
    // The queue is serial, so this empty block runs only after the reports queued before it. There
    // is no queue, and nothing to wait for, before the first start.
    if (queue) queue->sync([] {});
}

void KRXNetworkStatisticsMonitor::updateRouteCounts() {
    // Works on a copy of the list, so the routes update their counts without the lock being held
    // and the list may change meanwhile.
    std::vector<pf::Ref<KRXRoute>> routes;
    {
        std::lock_guard lock(_routesLock);
        if (_addedRoutes) routes = *_addedRoutes;
    }
    updateRouteCountsForRoutes(routes);
}

void KRXNetworkStatisticsMonitor::updateRouteCountsForDefaultRoute() { updateRouteCountsForRoutes(_defaultRoutes()); }

void KRXNetworkStatisticsMonitor::updateRouteCountsForRoutes(const std::vector<pf::Ref<KRXRoute>>& routes) {
    for (const auto& route : routes) route->updateCounts();
}

// A route counts as outbound when it has a gateway. No list gives an empty result here; statistics
// tells the two cases apart.
std::vector<pf::Ref<KRXRoute>> KRXNetworkStatisticsMonitor::_outboundRoutes() const {
    std::vector<pf::Ref<KRXRoute>> routes;
    std::lock_guard lock(_routesLock);
    if (!_addedRoutes) return routes;
    for (const auto& route : *_addedRoutes)
        if (route->gatewayIPAddress()) routes.push_back(route);
    return routes;
}

// Narrows the outbound routes to those with the all-zero destination, so a default route without a
// gateway is not among them.
std::vector<pf::Ref<KRXRoute>> KRXNetworkStatisticsMonitor::_defaultRoutes() const {
    std::vector<pf::Ref<KRXRoute>> routes;
    for (auto& route : _outboundRoutes())
        if (route->destinationIPAddress() == "0.0.0.0") routes.push_back(route);
    return routes;
}

// Gives nothing when there is no route list, but a dictionary with an empty "stats" array when
// there is a list and no route matched. The lock covers only that test: the routes passed in are
// references of the caller's own and are read without it.
std::optional<pf::Value> KRXNetworkStatisticsMonitor::statistics(const std::vector<pf::Ref<KRXRoute>>& routes,
                                                                 bool delta) const {
    {
        std::lock_guard lock(_routesLock);
        if (!_addedRoutes) return std::nullopt;
    }
    pf::Value list = pf::Value::array();
    for (const auto& route : routes) list.append(delta ? route->deltaStatsDictionary() : route->cumulativeStatsDictionary());
    return pf::Value::dictionary({{"stats", list}});
}

std::optional<pf::Value> KRXNetworkStatisticsMonitor::activeRouteStatistics() const {
    return statistics(_outboundRoutes(), true);
}

std::optional<pf::Value> KRXNetworkStatisticsMonitor::activeDefaultRouteStatistics() const {
    return statistics(_defaultRoutes(), true);
}

std::optional<pf::Value> KRXNetworkStatisticsMonitor::cumulativeRouteStatistics() const {
    return statistics(_outboundRoutes(), false);
}

std::optional<pf::Value> KRXNetworkStatisticsMonitor::cumulativeDefaultRouteStatistics() const {
    return statistics(_defaultRoutes(), false);
}
