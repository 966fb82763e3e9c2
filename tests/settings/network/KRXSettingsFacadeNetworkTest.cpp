/*
 * Saves network configurations through the settings facade and checks what is written, what is
 * announced and what is refused. A test builds a GXIPConfiguration, passes it to
 * saveConfiguration, and then compares the store's setup and its list of calls with the
 * GXNetWillChange notifications. That notification goes out after the input has been checked and
 * before the commit, and it tells whether a timer is needed. Most tests use the fixture's fake
 * store; the last puts a store backed by NetworkManager in its place and reads the calls that
 * reach a mock system bus.
 */
#include "settings/store/KRXSettingsFacade.h"

#include "settings/network/GXIPConfiguration.h"
#include "platform/network/NetworkManagerSetupWriter.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/support/net/SystemBusMock.h"

#include <map>

namespace {

// The box has both interfaces, each on DHCP with an address from it.
class KRXSettingsFacadeNetworkTest : public vtest::NetworkTest {
protected:
    // An instance of its own keeps the facade's state from carrying over between tests.
    KRXSettingsFacadeNetworkTest() : facade(pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{})) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.20", "255.255.255.0", "192.0.2.1",
                                                                 {"192.0.2.99"}, "aa:00:00:00:00:01", ""});
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless, {"wlan0", true, "198.51.100.7", "255.255.255.0",
                                                                    "198.51.100.1", {"198.51.100.53"}, "bb:00:00:00:00:01", "Home"});
        // Lets notices raised by the two state changes arrive and then discards them, so a test
        // sees just what its own saves post.
        turnMainLoop();
        posted.clear();
    }
    // Builds a manual configuration for interface 0, the wired one, with a fixed /24 mask. An
    // empty server list leaves DNS untouched instead of asking for manual DNS with no servers.
    static pf::Ref<GXIPConfiguration> manualWired(const std::string& address, const std::string& router,
                                                  std::vector<std::string> dns) {
        auto desired = pf::make<GXIPConfiguration>();
        desired->setAddressSubnetMaskRouterForInterface(address, "255.255.255.0", router, 0);
        if (!dns.empty()) {
            desired->setDNSAddressesForInterface(std::move(dns), 0);
            // The addresses and the choice to use them are set separately, so both calls are made.
            desired->setUseManualDNSForInterface(0);
        }
        return desired;
    }
    std::vector<Posted> willChange() const { return postedNamed(GXNetWillChange); }

    pf::Ref<KRXSettingsFacade> facade;
};

TEST_F(KRXSettingsFacadeNetworkTest, AManualWiredConfigurationIsWrittenWholeAndAnnouncedBeforeTheCommit) {
    ASSERT_TRUE(facade->saveConfiguration(*manualWired("192.0.2.40", "192.0.2.1", {"192.0.2.53", "192.0.2.54"})));
    std::optional<pf::NetworkSetup> wired = net.store.setup(pf::kNetworkInterfaceWired);
    ASSERT_TRUE(wired);
    EXPECT_TRUE(wired->manual);
    EXPECT_EQ(wired->address, "192.0.2.40");
    EXPECT_EQ(wired->mask, "255.255.255.0");
    EXPECT_EQ(wired->router, "192.0.2.1");
    EXPECT_EQ(wired->dnsServers, (std::vector<std::string>{"192.0.2.53"})) << "one server, the list's first";
    // No setup at all exists for the wireless interface, so it was not even rewritten with its old
    // values.
    EXPECT_FALSE(net.store.setup(pf::kNetworkInterfaceWireless)) << "the wireless interface is left alone";
    ASSERT_EQ(willChange().size(), 1u);
    EXPECT_EQ(willChange()[0].userInfo[GXNetWillChangeNeedsTimer], pf::Value(false));
    EXPECT_EQ(willChange()[0].userInfo[GXNetWillChangeInterfaceKey], pf::Value(0));
    // savesBefore is the number of commits the store had seen when the notice was posted. Zero
    // here and one call in total afterwards prove the order.
    EXPECT_EQ(willChange()[0].savesBefore, 0u) << "announced before the commit";
    EXPECT_EQ(net.store.calls().size(), 1u);
}

// The timer is asked for with DHCP, even when nothing changes, and with the manual address already
// in force; a manual configuration with a new address and no router does without it.
TEST_F(KRXSettingsFacadeNetworkTest, WhatIsSavedDecidesWhetherTheScreenWaitsForTheNetwork) {
    struct Case {
        const char* what;
        pf::Ref<GXIPConfiguration> desired;
        bool needsTimer;
        bool manual;
        std::string router;
        std::vector<std::string> dns;
        bool wasManual;  // the interface's values before: 192.0.2.20 manually, else DHCP
    };
    auto dhcp = pf::make<GXIPConfiguration>();
    dhcp->setUseDHCPForInterface(0);
    Case cases[] = {
        {"DHCP while on DHCP", dhcp, true, false, "", {}, false},
        {"no router", manualWired("192.0.2.41", "", {}), false, true, "", {}, false},
        {"the address in force with a new DNS server", manualWired("192.0.2.20", "192.0.2.1", {"192.0.2.55"}), true,
         true, "192.0.2.1", {"192.0.2.55"}, true},
    };
    for (const auto& entry : cases) {
        pf::NetworkSetup before;
        if (entry.wasManual) before = {true, "192.0.2.20", "255.255.255.0", "192.0.2.1", {"192.0.2.99"}};
        // Goes straight to the store, past the facade, to set up the starting point of the case.
        ASSERT_TRUE(net.store.saveSetup(pf::kNetworkInterfaceWired, before, nullptr));
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.20", "255.255.255.0",
                                                                 "192.0.2.1", {}, "aa:00:00:00:00:01", ""});
        // Cleared after the preparation, so the single notice expected below can come only from
        // the facade's save.
        posted.clear();
        ASSERT_TRUE(facade->saveConfiguration(*entry.desired)) << entry.what;
        ASSERT_EQ(willChange().size(), 1u) << entry.what;
        EXPECT_EQ(willChange()[0].userInfo[GXNetWillChangeNeedsTimer], pf::Value(entry.needsTimer)) << entry.what;
        std::optional<pf::NetworkSetup> wired = net.store.setup(pf::kNetworkInterfaceWired);
        ASSERT_TRUE(wired) << entry.what;
        EXPECT_EQ(wired->manual, entry.manual) << entry.what;
        EXPECT_EQ(wired->router, entry.router) << entry.what;
        EXPECT_EQ(wired->dnsServers, entry.dns) << entry.what;
    }
}

// Goes through the ways a save can fail: the store refuses the commit, the configuration is empty,
// the interface has no service, or an address or DNS server is malformed. All of them return
// false.
TEST_F(KRXSettingsFacadeNetworkTest, ASaveThatWritesNothingAnswersNo) {
    net.store.setSaveFailure(5);
    EXPECT_FALSE(facade->saveConfiguration(*manualWired("192.0.2.40", "192.0.2.1", {})));
    EXPECT_TRUE(logged("NET: failed to commit network configuration changes.")) << allLines();
    // The store accepts saves again, so the refusals from here on come from the facade's own
    // checks.
    net.store.setSaveFailure(0);

    EXPECT_FALSE(facade->saveConfiguration(*pf::make<GXIPConfiguration>())) << "nothing filled in";

    // The failed commit above may have been announced already, because the notice precedes the
    // commit. The checks for no notice count from here.
    posted.clear();
    // Without a state the wireless interface has no service to save to, although a DHCP request
    // for it is otherwise complete.
    net.store.setInterfaceState(pf::kNetworkInterfaceWireless, {});
    auto wireless = pf::make<GXIPConfiguration>();
    wireless->setUseDHCPForInterface(1);
    EXPECT_FALSE(facade->saveConfiguration(*wireless));
    EXPECT_TRUE(logged("NET: Failed to get network service for interface 1. Could not save settings.")) << allLines();
    EXPECT_TRUE(willChange().empty());

    // 300 is out of range for part of an IPv4 address, and the second configuration has valid
    // addresses but a DNS entry that is not one, so the two checks are tested separately.
    for (auto desired : {manualWired("192.0.2.300", "192.0.2.1", {}), manualWired("192.0.2.40", "192.0.2.1", {"dns; rm"})}) {
        size_t saves = net.store.calls().size();
        EXPECT_FALSE(facade->saveConfiguration(*desired));
        EXPECT_EQ(net.store.calls().size(), saves) << "bad input is never written";
    }
    EXPECT_TRUE(logged("NET: failed to set manual TCPIP settings for interface 0."));
    EXPECT_TRUE(logged("NET: failed to set DNS address."));
    // Covers the malformed input as well: it is turned down before anything is announced, so
    // listeners do not wait for a change that will not come.
    EXPECT_TRUE(willChange().empty());
}

// Both interfaces on DHCP, whose saves go to NetworkManager.
class NetworkManagerBackedStore final : public pf::NetworkConfigurationStore {
public:
    // The answers are fixed and do not follow a save, so the interface stays at its DHCP address
    // throughout.
    pf::NetworkInterfaceState interfaceState(int interface) override {
        if (interface == pf::kNetworkInterfaceWired)
            return {"eth0", true, "192.0.2.20", "255.255.255.0", "192.0.2.1", {}, "aa:00:00:00:00:01", ""};
        return {"wlan0", true, "198.51.100.7", "255.255.255.0", "198.51.100.1", {}, "bb:00:00:00:00:01", "Home"};
    }
    pf::NetworkProxies proxies() override { return {}; }
    // No value means that nothing has been saved for the interface, which differs from a saved
    // DHCP setup.
    std::optional<pf::NetworkSetup> setup(int interface) override {
        auto found = setups.find(interface);
        return found == setups.end() ? std::nullopt : std::optional(found->second);
    }
    bool saveSetup(int interface, const pf::NetworkSetup& setup, pf::Ref<pf::Error>* error) override {
        // Turns the interface number into the device name the writer needs. The setup is
        // remembered only after the write succeeds, so setup() does not report a configuration
        // that was refused.
        if (!writer.write(interfaceState(interface).interfaceName, setup, error)) return false;
        setups[interface] = setup;
        return true;
    }
    pf::NetworkManagerSetupWriter writer;
    std::map<int, pf::NetworkSetup> setups;
};

// Checks the path down to the bus: facade, store, writer, then the calls the mock recorded.
TEST_F(KRXSettingsFacadeNetworkTest, AManualSaveReachesTheNetworkManagerForTheWiredInterfaceOnly) {
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "networkmanager", "org.freedesktop.NetworkManager");
    // eth0 is the name interfaceState gives for the wired interface, so the device on the bus has
    // to carry it too.
    for (const char* device : {"eth0"}) {
        std::string added = mock.gdbusCall("/org/freedesktop/NetworkManager",
                                           "org.freedesktop.DBus.Mock.AddEthernetDevice", {device, device, "100"});
        ASSERT_NE(added.find(device), std::string::npos) << added;
    }
    NetworkManagerBackedStore store;
    pf::NetworkConfigurationStore::setShared(&store);
    bool saved = facade->saveConfiguration(*manualWired("192.0.2.20", "192.0.2.1", {"192.0.2.53", "192.0.2.54"}));
    // The fixture's store goes back before the first check on the result, since a failed ASSERT
    // returns at once and would leave the shared pointer on a local object.
    pf::NetworkConfigurationStore::setShared(&net.store);
    ASSERT_TRUE(saved);
    std::string calls = mock.calls();
    // The spaces around the name match it as a whole word, not as part of a longer method name.
    auto added = calls.find(" AddConnection ");
    ASSERT_NE(added, std::string::npos) << calls;
    // Cut down to the one recorded line, so the checks below cannot be met by text from another
    // call.
    std::string line = calls.substr(added, calls.find('\n', added) - added);
    EXPECT_NE(line.find("\"method\": \"manual\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"address\": \"192.0.2.20\", \"prefix\": 24"), std::string::npos) << line;
    EXPECT_NE(line.find("\"gateway\": \"192.0.2.1\""), std::string::npos) << line;
    // The address travels as a number whose bytes in memory are 192, 0, 2, 53. Read on a
    // little-endian machine that is 53 * 16777216 + 2 * 65536 + 192 = 889323712; with 54 as the
    // last byte it is 906100928.
    EXPECT_NE(line.find("889323712"), std::string::npos) << "192.0.2.53 in network order: " << line;
    EXPECT_EQ(line.find("906100928"), std::string::npos) << "192.0.2.54, the list's second, is not set: " << line;
    EXPECT_EQ(calls.find(" AddConnection ", added + 1), std::string::npos) << "the wireless interface is not written";
    // The search starts at the added connection, so an activation recorded before it would not
    // count.
    EXPECT_NE(calls.find("ActivateConnection", added), std::string::npos) << "applied";
    ASSERT_EQ(willChange().size(), 1u);
    // The address is the one DHCP already gave, yet the flag is false, because no manual setup had
    // been saved before. In the table's third case the same address was already set manually, and
    // the flag is true.
    EXPECT_EQ(willChange()[0].userInfo[GXNetWillChangeNeedsTimer], pf::Value(false));
}

}  // namespace
