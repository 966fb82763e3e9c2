/*
 * Feeds the network statistics monitor with sample kernel files and scripted routes and checks the
 * numbers it derives from them. The counter tests write files under a fixture root, call
 * gatherStats and read the totals back. The route tests install a ScriptedStatistics as the shared
 * source, start monitoring, wait for the first routes, and then change the script between updates
 * to see deltas and removals. The last test covers the address texts and the descriptions of
 * single routes.
 */
#include "settings/network/KRXNetworkStatisticsMonitor.h"

#include "settings/network/KRXRoute.h"
#include "tests/support/net/SystemFilesFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>

namespace {

// Each group is a line of names followed by a line of values, matched by column. The values the
// test reads differ from one another, so a shifted column shows up, and InReceives is above
// 4294967295, so a 32-bit counter would too.
constexpr const char* kSnmp =
    "Ip: Forwarding DefaultTTL InReceives InHdrErrors OutRequests\n"
    "Ip: 1 64 5000000000 0 4200\n"
    "Tcp: RtoAlgorithm RtoMin RtoMax MaxConn ActiveOpens PassiveOpens AttemptFails EstabResets CurrEstab InSegs "
    "OutSegs RetransSegs InErrs OutRsts InCsumErrors\n"
    "Tcp: 1 200 120000 -1 31 2 0 1 3 9001 8002 17 0 5 0\n";

constexpr const char* kNetstat =
    "TcpExt: SyncookiesSent DelayedACKs TCPPureAcks TCPOFOQueue\n"
    "TcpExt: 0 44 55 66\n";

// The counted interfaces are eth0 and wlan0: 5000000000 + 1000 bytes and 300 + 5 packets received,
// 777 + 600 bytes sent. lo and wlan0 both received 1000 bytes, so it is the packets and the sent
// bytes that tell which of them was added.
constexpr const char* kDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo:    1000      10    0    0    0     0          0         0     1000      10    0    0    0     0       0          0\n"
    "  eth0: 5000000000  300    2    1    0     0          0         0   777     40    3    0    0     0       0          0\n"
    " wlan0:    1000       5    0    0    0     0          0         0      600       6    0    0    0     0       0          0\n"
    "  tap9:    9999       9    0    0    0     0          0         0     9999       9    0    0    0     0       0          0\n";

// Draws on both files: NetTCPDelayedAcksSent comes from netstat, the other nonzero TCP values from
// snmp.
TEST(KRXNetworkStatisticsMonitor, KernelCountersFillTheTCPAndIPKeys) {
    vtest::SystemFilesFixture files;
    files.write("/proc/net/snmp", kSnmp);
    files.write("/proc/net/netstat", kNetstat);
    auto monitor = pf::make<KRXNetworkStatisticsMonitor>();
    monitor->setShouldIncludeIPStats(true);
    monitor->gatherStats();
    pf::Value tcp = monitor->tcpStatistics();
    // The dictionary has its full set of keys even where the kernel offers no counter.
    // NetTCPControlPacketsSent, for instance, matches no column name in the samples and is
    // expected as 0.
    EXPECT_EQ(tcp.count(), 25u);
    struct {
        const char* key;
        int64_t value;
    } mapped[] = {{"NetTCPTotalPacketsSent", 8002},    {"NetTCPTotalPacketsReceived", 9001},
                  {"NetTCPRetransmittedPacketsSent", 17}, {"NetTCPConnectionAttempts", 31},
                  {"NetTCPDelayedAcksSent", 44},       {"NetTCPControlPacketsSent", 0}};
    for (const auto& entry : mapped) EXPECT_EQ(tcp[entry.key], pf::Value(entry.value)) << entry.key;
    EXPECT_EQ(monitor->ipStatistics()["NetIPPacketsReceived"], pf::Value(int64_t(5000000000)));
    EXPECT_EQ(monitor->ipStatistics()["NetIPPacketsGeneratedHere"], pf::Value(4200));

    // netstat is still readable, so losing one of the two files is enough to keep the whole
    // earlier dictionary instead of mixing new values with zeros.
    files.remove("/proc/net/snmp");
    monitor->gatherStats();
    EXPECT_EQ(monitor->tcpStatistics(), tcp) << "a failed read keeps the last statistics";
}

TEST(KRXNetworkStatisticsMonitor, InterfaceCountersAreTheTotalsOfTheNonLoopbackInterfacesNow) {
    vtest::SystemFilesFixture files;
    files.write("/proc/net/dev", kDev);
    // Bit 0x8 is the loopback flag, so 0x9 takes tap9 out of the totals although its name says
    // nothing of the kind; 0x1003 lacks that bit and eth0 counts. The test writes no flags for
    // wlan0, which is counted all the same.
    files.write("/sys/class/net/tap9/flags", "0x9\n");  // up and loopback
    files.write("/sys/class/net/eth0/flags", "0x1003\n");
    auto monitor = pf::make<KRXNetworkStatisticsMonitor>();
    monitor->setShouldIncludeInterfaceStats(true);
    // The second round reads the same file. A monitor that added each reading to the last would
    // report 10000002000 bytes then.
    for (int gathering = 0; gathering < 2; ++gathering) {
        monitor->gatherStats();
        EXPECT_EQ(monitor->bytesReceived(), 5000001000u) << "gathering " << gathering;
        EXPECT_EQ(monitor->packetsReceived(), 305u);
        EXPECT_EQ(monitor->bytesSent(), 1377u);
        EXPECT_EQ(monitor->inputErrors(), 2u);
        EXPECT_EQ(monitor->outputErrors(), 3u);
        EXPECT_EQ(monitor->packetsDropped(), 1u);
    }
    monitor->resetStats();
    EXPECT_EQ(monitor->bytesReceived(), 0u);
}

// Routes the test scripts; a route left out of the next answer is gone.
class ScriptedStatistics final : public pf::NetworkStatistics {
public:
    // Makes itself the shared source for as long as it lives, so it has to exist before monitoring
    // starts.
    ScriptedStatistics() { pf::NetworkStatistics::setShared(this); }
    ~ScriptedStatistics() override { pf::NetworkStatistics::setShared(nullptr); }
    std::vector<pf::RouteRecord> routes() override {
        std::vector<pf::RouteRecord> now;
        {
            // The lock covers just the copy, so a test can change the script while another thread
            // asks for routes. It is released before the removals are reported, since std::mutex
            // is not recursive and a handler that came back here would deadlock.
            std::lock_guard lock(mutex);
            now = scripted;
        }
        reportRemovedRoutes(now);
        // Returns the same copy the removals were worked out from, so the two agree even if set()
        // ran in between.
        return now;
    }
    void set(std::vector<pf::RouteRecord> routes) {
        std::lock_guard lock(mutex);
        scripted = std::move(routes);
    }
    std::mutex mutex;
    std::vector<pf::RouteRecord> scripted;
};

pf::RouteRecord route(uint64_t id, std::string interface, std::string destination, std::string gateway, uint64_t received = 0) {
    pf::RouteRecord record;
    record.routeID = id;
    record.interfaceName = std::move(interface);
    record.destination = std::move(destination);
    record.mask = record.destination == "0.0.0.0" ? "0.0.0.0" : "255.255.255.0";
    record.gateway = std::move(gateway);
    record.counts.bytesReceived = received;
    return record;
}

TEST(KRXNetworkStatisticsMonitor, RoutesWithAGatewayAreOutboundAndThoseToEverywhereDefault) {
    // Declared before the monitor so that it is destroyed after the monitor's reference has gone.
    ScriptedStatistics statistics;
    // One route of each kind: 1 has a gateway and leads everywhere, 2 has no gateway, and 3 has a
    // gateway but is on loopback. The default list should hold 1 and the outbound list 1 and 3, in
    // this order.
    statistics.set({route(1, "eth0", "0.0.0.0", "192.0.2.1", 1000), route(2, "eth0", "192.0.2.0", "0.0.0.0"),
                    route(3, "lo", "127.0.0.0", "127.0.0.1")});
    auto monitor = pf::make<KRXNetworkStatisticsMonitor>();
    EXPECT_FALSE(monitor->cumulativeDefaultRouteStatistics()) << "before monitoring";
    monitor->startRouteMonitoring();
    // The first routes have to be in before the lists are read; until then there is nothing to
    // compare.
    monitor->waitForRoutesForTesting();
    pf::Value defaults = *monitor->cumulativeDefaultRouteStatistics();
    ASSERT_EQ(defaults["stats"].count(), 1u);
    EXPECT_EQ(defaults["stats"][0]["gateway"], pf::Value("192.0.2.1"));
    EXPECT_EQ(defaults["stats"][0]["destination"], pf::Value("0.0.0.0"));
    EXPECT_EQ(defaults["stats"][0]["bytesReceived"], pf::Value(1000));
    pf::Value outbound = *monitor->cumulativeRouteStatistics();
    ASSERT_EQ(outbound["stats"].count(), 2u) << "the route without a gateway is neither";
    pf::Value loopback = outbound["stats"][1];
    EXPECT_EQ(loopback["interface"], pf::Value("lo"));
    EXPECT_TRUE(loopback["destination"].isNull()) << "the description changes nothing on loopback";

    // Route 1 rises from 1000 to 1500 bytes, so the active figure is the difference of 500, while
    // the cumulative one is the counter itself. Route 2 disappears in the same step.
    statistics.set({route(1, "eth0", "0.0.0.0", "192.0.2.1", 1500), route(3, "lo", "127.0.0.0", "127.0.0.1")});
    monitor->updateRouteCountsForDefaultRoute();
    EXPECT_EQ((*monitor->activeDefaultRouteStatistics())["stats"][0]["bytesReceived"], pf::Value(500));
    // The counters have not moved since the last update, so the delta is now 1500 - 1500 = 0.
    monitor->updateRouteCounts();
    EXPECT_EQ((*monitor->activeDefaultRouteStatistics())["stats"][0]["bytesReceived"], pf::Value(0))
        << "counting again moves the base of the delta";
    statistics.set({route(3, "lo", "127.0.0.0", "127.0.0.1")});
    monitor->updateRouteCounts();
    EXPECT_EQ((*monitor->cumulativeDefaultRouteStatistics())["stats"].count(), 0u) << "the gone route is dropped";
    monitor->stopRouteMonitoring();
    // Stopping does not clear what was gathered; the loopback route is the one still listed.
    EXPECT_EQ((*monitor->cumulativeRouteStatistics())["stats"].count(), 1u) << "the list stays";
}

// Monitoring without routes gives an empty "stats" array, which callers can tell from the missing
// value returned before monitoring starts.
TEST(KRXNetworkStatisticsMonitor, WithNoRouteYetTheListIsEmpty) {
    ScriptedStatistics statistics;
    auto monitor = pf::make<KRXNetworkStatisticsMonitor>();
    monitor->startRouteMonitoring();
    monitor->waitForRoutesForTesting();
    EXPECT_EQ(*monitor->cumulativeDefaultRouteStatistics(), pf::Value::dictionary({{"stats", pf::Value::array()}}));
}

TEST(KRXRoute, AddressTextsKeepEveryGroup) {
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    ASSERT_EQ(inet_pton(AF_INET6, "fe80::1", &v6.sin6_addr), 1);
    // All eight groups are written out with four capital hex digits, so fe80::1 is not shortened
    // with a double colon.
    EXPECT_EQ(KRXRouteAddressString(reinterpret_cast<sockaddr*>(&v6)), "FE80:0000:0000:0000:0000:0000:0000:0001");
    EXPECT_EQ(KRXRouteAddressStringForText("192.0.2.1"), "192.0.2.1");
    // A family other than IPv4 or IPv6 gives no text, just as unparsable text does in the check
    // after it.
    sockaddr other{};
    other.sa_family = AF_UNIX;
    EXPECT_FALSE(KRXRouteAddressString(&other));
    EXPECT_FALSE(KRXRouteAddressStringForText("not an address"));

    // The record has a single machine's address as its destination but no host flag. The flag
    // decides, not the look of the address, as the next record with the same address shows.
    auto host = KRXRoute::initWithStatSource(route(9, "eth0", "192.0.2.7", "192.0.2.1"));
    EXPECT_FALSE(host->destinationIPAddress()) << "only a host route names its destination at first";
    pf::RouteRecord hostRecord = route(10, "eth0", "192.0.2.7", "192.0.2.1");
    hostRecord.flags = KRXRoute::kHostRouteFlag;
    EXPECT_EQ(KRXRoute::initWithStatSource(hostRecord)->destinationIPAddress(), "192.0.2.7");
    EXPECT_NE(host->description().find(":: rxbytes: 0"), std::string::npos) << host->description();
}

}  // namespace
