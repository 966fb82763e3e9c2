/*
 * Checks the readers of the kernel's text tables, on scripted copies of the /proc and /sys files
 * and, in the last test, on the machine's own loopback counters. SystemFilesFixture supplies the
 * files, and the tests rewrite or remove them between two calls on one object, which shows that a
 * later call reads the file again. NetworkStatistics covers protocol, interface and route tables,
 * and InterfaceCounters picks an interface for a network type by name patterns. Missing data comes
 * back as an empty optional or an empty list.
 */
#include "platform/network/InterfaceCounters.h"
#include "platform/network/NetworkStatistics.h"
#include "tests/support/net/SystemFilesFixture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Each protocol has a line of names and a line of values, matched by position: InSegs is the tenth
// Tcp name and 9001 the tenth value. The -1 under MaxConn shows that a column may be negative, and
// InReceives is too large for 32 bits.
constexpr const char* kSnmp =
    "Ip: Forwarding DefaultTTL InReceives InHdrErrors OutRequests\n"
    "Ip: 1 64 5000000000 0 4200\n"
    "Icmp: InMsgs InErrors\n"
    "Icmp: 7 0\n"
    "Tcp: RtoAlgorithm RtoMin RtoMax MaxConn ActiveOpens PassiveOpens AttemptFails EstabResets CurrEstab InSegs "
    "OutSegs RetransSegs InErrs OutRsts InCsumErrors\n"
    "Tcp: 1 200 120000 -1 31 2 0 1 3 9001 8002 17 0 5 0\n";

constexpr const char* kNetstat =
    "TcpExt: SyncookiesSent DelayedACKs TCPPureAcks TCPOFOQueue\n"
    "TcpExt: 0 44 55 66\n";

// After the name come sixteen numbers, eight for receive and eight for transmit, so bytes sent is
// the ninth and output errors the eleventh. The eth0 count 4294967396 is 2^32 + 100, which a
// 32-bit counter would cut down to 100.
constexpr const char* kDev =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo:    1000      10    0    0    0     0          0         0     1000      10    0    0    0     0       0          0\n"
    "  eth0: 4294967396  300    2    1    0     0          0         0   777     40    3    0    0     0       0          0\n"
    "wlan0:      500       5    0    0    0     0          0         0      600       6    0    0    0     0       0          0\n";

TEST(NetStatistics, KernelCounterFilesGiveTheirCountersWhole) {
    vtest::SystemFilesFixture files;
    files.write("/proc/net/snmp", kSnmp);
    files.write("/proc/net/netstat", kNetstat);
    files.write("/proc/net/dev", kDev);
    pf::NetworkStatistics statistics;

    auto tcp = statistics.tcpStatistics();
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->totalPacketsReceived, 9001u);
    EXPECT_EQ(tcp->totalPacketsSent, 8002u);
    EXPECT_EQ(tcp->retransmittedPacketsSent, 17u);
    EXPECT_EQ(tcp->connectionAttempts, 31u);
    // One result draws on two files: the segment counts come from snmp, while delayed acks and
    // out-of-order packets come from netstat, where the latter is TCPOFOQueue.
    EXPECT_EQ(tcp->delayedAcksSent, 44u);
    EXPECT_EQ(tcp->outOfOrderPacketsReceived, 66u);
    EXPECT_EQ(tcp->dataBytesSent, 0u) << "no Linux source: 0";

    auto ip = statistics.ipStatistics();
    ASSERT_TRUE(ip);
    EXPECT_EQ(ip->packetsReceived, 5000000000u) << "a counter above 2^32 stays whole";
    EXPECT_EQ(ip->packetsGeneratedHere, 4200u);

    auto interfaces = statistics.interfaces();
    ASSERT_EQ(interfaces.size(), 3u);
    EXPECT_EQ(interfaces[1].name, "eth0");
    EXPECT_EQ(interfaces[1].bytesReceived, 4294967396u);
    EXPECT_EQ(interfaces[1].packetsReceived, 300u);
    EXPECT_EQ(interfaces[1].inputErrors, 2u);
    EXPECT_EQ(interfaces[1].packetsDropped, 1u);
    EXPECT_EQ(interfaces[1].bytesSent, 777u);
    EXPECT_EQ(interfaces[1].outputErrors, 3u);
    EXPECT_EQ(interfaces[2].name, "wlan0");

    // The same object is asked again, so a result kept from the first call would show up here.
    // Without snmp there is no TCP result at all, although netstat is still present.
    files.remove("/proc/net/snmp");
    EXPECT_FALSE(statistics.tcpStatistics());
}

TEST(NetStatistics, MalformedTablesAreSkippedNotTrusted) {
    // Tcp has two names for one value, Udp is followed by another protocol's line, and Icmp ends
    // the text without its values. None of them leaves an entry.
    auto table = pf::NetworkStatistics::parseCounterTable("Tcp: A B\nTcp: 1\nUdp: X\nIcmp: Y\n");
    EXPECT_TRUE(table.empty());
    // The first row has three numbers where sixteen are needed; the second has all sixteen but no
    // interface name.
    EXPECT_TRUE(pf::NetworkStatistics::parseInterfaceTable("eth0: 1 2 3\n: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n").empty());
    // Header and row end after the second column, so there is no gateway, flag or mask to read.
    EXPECT_TRUE(pf::NetworkStatistics::parseRouteTable("Iface\tDestination\neth0 00000000\n").empty());
}

TEST(NetStatistics, RoutesReadTheMainTableAndAGoneRouteIsReportedOnce) {
    vtest::SystemFilesFixture files;
    const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    files.write("/proc/net/route", header + "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                            "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    pf::NetworkStatistics statistics;
    std::vector<std::string> removed;
    statistics.setRouteRemovedHandler([&](const pf::RouteRecord& route) { removed.push_back(route.destination); });

    auto routes = statistics.routes();
    ASSERT_EQ(routes.size(), 2u);
    EXPECT_TRUE(routes[0].isDefault());
    EXPECT_EQ(routes[0].gateway, "10.0.0.1");
    EXPECT_EQ(routes[1].destination, "10.0.0.0");
    EXPECT_EQ(routes[1].mask, "255.255.255.0");
    // The table has no byte column, so the count stays 0.
    EXPECT_EQ(routes[0].counts.bytesReceived, 0u);

    files.write("/proc/net/route", header + "eth0\t0000000A\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n");
    // Removal is noticed by comparing a read with the one before it. The first call finds the
    // default route missing and reports it; the second compares two equal tables and reports
    // nothing, so the list below holds one entry.
    EXPECT_EQ(statistics.routes().size(), 1u);
    EXPECT_EQ(statistics.routes().size(), 1u);
    EXPECT_EQ(removed, std::vector<std::string>{"0.0.0.0"});
}

TEST(NetInterfaceCounters, EachNetworkTypeTakesTheFirstInterfaceOfItsPatterns) {
    vtest::SystemFilesFixture files;
    files.write("/proc/net/dev", kDev);
    // The file ends in a newline, which must not become part of the address.
    files.write("/sys/class/net/eth0/address", "02:00:00:00:00:01\n");
    files.write("/sys/class/net/lo/address", "00:00:00:00:00:00\n");
    pf::InterfaceCounters counters;

    auto links = counters.links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].hardwareAddress, "") << "loopback has no link-level address";
    EXPECT_EQ(links[1].hardwareAddress, "02:00:00:00:00:01");

    struct Case {
        const char* type;
        // An empty optional means that no interface fits the type, which is different from an
        // interface that has received 0 bytes.
        std::optional<uint64_t> bytes;
    } cases[] = {{"wired", 4294967396u}, {"wifi", 500u}, {"mobile", std::nullopt}, {"other", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(counters.receivedBytesForType(c.type), c.bytes) << c.type;

    // Cuts the table off just before the wlan0 row, leaving lo and eth0.
    files.write("/proc/net/dev", std::string(kDev).substr(0, std::string(kDev).find("wlan0")));
    EXPECT_EQ(counters.receivedBytesForType("wifi"), std::nullopt) << "no wl* interface: none";

    counters.setPatternsForType("wired", {"lo"});
    EXPECT_EQ(counters.receivedBytesForType("wired"), 1000u);
    // An empty list brings back the built-in patterns and does not mean "match nothing": wired is
    // eth0 again.
    counters.setPatternsForType("wired", {});
    EXPECT_EQ(counters.receivedBytesForType("wired"), 4294967396u);
}

TEST(NetInterfaceCounters, LoopbackReceivedBytesGrowByWhatIsSentToIt) {
    // No fixture here: the counters come from the running kernel, since scripted files would not
    // grow with the traffic.
    pf::InterfaceCounters counters;
    counters.setPatternsForType("wired", {"lo"});
    auto before = counters.receivedBytesForType("wired");
    if (!before) GTEST_SKIP() << "no loopback interface in /proc/net/dev";

    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);  // discard: nobody needs to listen, the datagram still crosses lo
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string payload(1000, 'x');
    size_t sent = 0;
    for (int i = 0; i < 20; ++i) {
        ssize_t n = sendto(sock, payload.data(), payload.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        // A failed send returns -1 and adds nothing, so the growth is measured against bytes the
        // kernel really took.
        if (n > 0) sent += static_cast<size_t>(n);
    }
    close(sock);
    ASSERT_GT(sent, 0u);
    auto after = counters.receivedBytesForType("wired");
    ASSERT_TRUE(after);
    // At least, not exactly: the interface also counts the packet headers, and other programs may
    // use loopback between the two reads.
    EXPECT_GE(*after - *before, sent);
}

}  // namespace
