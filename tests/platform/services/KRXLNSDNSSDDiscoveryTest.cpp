#include "platform/services/KRXLNSDNSSDDiscovery.h"

#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLNSDataServerConfiguration.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "tests/platform/dnssd/DNSSDTestSupport.h"
#include "tests/platform/services/DataClientTestSupport.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using dnssdtest::txt;

class Listener final : public KRXLNSDiscoveryListener {
public:
    void discoveryFoundService(const pf::Ref<KRXLNSDataServerConfiguration>& configuration) override {
        found[configuration->serverID()->serviceName()] = configuration;
    }
    void discoveryLostService(const std::string& name) override { lost.push_back(name); }
    void discoveryResolvedService(const std::string& name, bool ok) override { resolved[name] = ok; }
    void discoveryNetworkChanged(bool available) override { network.push_back(available); }

    std::map<std::string, pf::Ref<KRXLNSDataServerConfiguration>> found;
    std::vector<std::string> lost;
    std::map<std::string, bool> resolved;
    std::vector<bool> network;
};

vtest::FakeDNSSD::Instance share(const std::string& name, std::vector<uint8_t> record, std::string host = "den.local.",
                                 uint16_t port = 3690) {
    vtest::FakeDNSSD::Instance instance;
    instance.name = name;
    instance.type = "_daap._tcp";
    instance.sightings = {{3, vtest::FakeDNSSD::Family::IPv4}, {4, vtest::FakeDNSSD::Family::IPv4}};
    instance.host = std::move(host);
    instance.port = port;
    instance.txt = std::move(record);
    instance.ipv4 = {127, 0, 0, 1};
    return instance;
}

}  // namespace

TEST(KRXLNSDNSSDDiscovery, ListsTheGroupsLibrariesByTheirRecordsAndResolvesTheirEndpoints) {
    vtest::FakeDNSSD dns;
    dns.addRemote(share("Den", txt({"Machine Name=Den Library", "MID=0x4660", "Database ID=7A", "Version=196618"})));
    dns.addRemote(share("Plain", txt({})));
    dns.addRemote(share("Elsewhere", txt({"hG=G2", "Machine Name=Not Ours"})));
    dns.addRemote(share("Ours", txt({"hG=G", "Version=junk"})));
    dns.addRemote(share("Self", txt({"MID=0x99"})));
    dns.addRemote(share("Self Again", txt({}), "box.local.", 3689));
    dns.addRemote(share("Same Host", txt({}), "box.local.", 3700));

    auto discovery = pf::make<KRXLNSDNSSDDiscovery>([] {
        return KRXLNSDNSSDDiscovery::OwnLibrary{0x99, "box.local.", 3689};
    });
    Listener listener;
    discovery->startBrowsing("G", false, &listener);
    krxtest::runMainLoopUntil([&] { return listener.found.size() >= 4; });
    krxtest::runMainLoopFor(0.1);  // nothing else comes

    struct Expected {
        const char* service;
        uint64_t machine, database;
        uint32_t version;
        const char* name;
    };
    const Expected expected[] = {
        {"Den", 0x4660, 0x7a, 196618, "Den Library"},
        {"Plain", KRXLNSDNSSDDiscovery::machineIDForInstanceName("Plain"), 0, 196620, "Plain"},
        {"Ours", KRXLNSDNSSDDiscovery::machineIDForInstanceName("Ours"), 0, 196620, "Ours"},
        {"Same Host", KRXLNSDNSSDDiscovery::machineIDForInstanceName("Same Host"), 0, 196620, "Same Host"},
    };
    ASSERT_EQ(listener.found.size(), std::size(expected));
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.service);
        ASSERT_TRUE(listener.found.count(e.service));
        const auto& configuration = listener.found[e.service];
        EXPECT_EQ(configuration->serverID()->machineID(), e.machine);
        EXPECT_EQ(configuration->serverID()->databaseID(), e.database);
        EXPECT_EQ(configuration->serverID()->serviceType(), "_daap._tcp.");
        EXPECT_EQ(configuration->sharingVersion(), e.version);
        EXPECT_EQ(configuration->displayName(), e.name);
        EXPECT_EQ(configuration->serverType(), 2u);
    }
    EXPECT_NE(KRXLNSDNSSDDiscovery::machineIDForInstanceName("Plain"), KRXLNSDNSSDDiscovery::machineIDForInstanceName("Ours"));

    discovery->resolveService("Den");
    discovery->resolveService("Elsewhere");
    krxtest::runMainLoopUntil([&] { return listener.resolved.count("Den"); });
    EXPECT_EQ(listener.resolved, (std::map<std::string, bool>{{"Den", true}, {"Elsewhere", false}}));
    auto directory = KRXLNSLibraryDirectory::sharedInstance();
    EXPECT_EQ(directory->endpointHostForMachineID(0x4660), "127.0.0.1");
    EXPECT_EQ(directory->endpointPortForMachineID(0x4660), 3690);

    dns.removeRemoteSighting("Den", "_daap._tcp", {3, vtest::FakeDNSSD::Family::IPv4});
    dns.removeRemote("Den", "_daap._tcp");
    dns.removeRemote("Elsewhere", "_daap._tcp");
    krxtest::runMainLoopUntil([&] { return !listener.lost.empty(); });
    krxtest::runMainLoopFor(0.1);
    EXPECT_EQ(listener.lost, (std::vector<std::string>{"Den"})) << "once, and only what was listed";
    discovery->stopBrowsing();
    directory->setLibraryForMachineID(nullptr, 0x4660);
}

// A machine without a DNS-SD daemon: the box lists no computers, says so once at an
// informational level, and logs no failure.
TEST(KRXLNSDNSSDDiscovery, AMachineWithoutADaemonIsToldOnceAndNotAsAFailure) {
    vtest::FakeDNSSD dns;
    dns.failDaemon();
    LogCapture log({kKRXSystemLog});

    auto discovery = pf::make<KRXLNSDNSSDDiscovery>();
    Listener listener;
    discovery->startBrowsing("G", false, &listener);
    discovery->startBrowsing("G", false, &listener);
    discovery->stopBrowsing();

    EXPECT_EQ(listener.network, (std::vector<bool>{false, false}));
    EXPECT_TRUE(listener.found.empty());
    EXPECT_EQ(log.linesOf(kKRXSystemLog),
              (std::vector<std::string>{"Lanshare browse: no DNS-SD daemon, no computers are listed"}));
    EXPECT_TRUE(log.contains(5, kKRXSystemLog, "Lanshare browse: no DNS-SD daemon, no computers are listed"));
}
