#include "settings/store/KRXSettingsFacade.h"

#include "settings/network/GXIPConfiguration.h"
#include "tests/settings/network/NetworkTestSupport.h"

namespace {

// The box has both interfaces, each on DHCP with an address from it.
class KRXSettingsFacadeNetworkTest : public vtest::NetworkTest {
protected:
    KRXSettingsFacadeNetworkTest() : facade(pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{})) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.20", "255.255.255.0", "192.0.2.1",
                                                                 {"192.0.2.99"}, "aa:00:00:00:00:01", ""});
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless, {"wlan0", true, "198.51.100.7", "255.255.255.0",
                                                                    "198.51.100.1", {"198.51.100.53"}, "bb:00:00:00:00:01", "Home"});
        turnMainLoop();
        posted.clear();
    }
    static pf::Ref<GXIPConfiguration> manualWired(const std::string& address, const std::string& router,
                                                  std::vector<std::string> dns) {
        auto desired = pf::make<GXIPConfiguration>();
        desired->setAddressSubnetMaskRouterForInterface(address, "255.255.255.0", router, 0);
        if (!dns.empty()) {
            desired->setDNSAddressesForInterface(std::move(dns), 0);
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
    EXPECT_EQ(wired->dnsServers, (std::vector<std::string>{"192.0.2.53", "192.0.2.54"})) << "the whole list";
    EXPECT_FALSE(net.store.setup(pf::kNetworkInterfaceWireless)) << "the wireless interface is left alone";
    ASSERT_EQ(willChange().size(), 1u);
    EXPECT_EQ(willChange()[0].userInfo[GXNetWillChangeNeedsTimer], pf::Value(false));
    EXPECT_EQ(willChange()[0].userInfo[GXNetWillChangeInterfaceKey], pf::Value(0));
    EXPECT_EQ(willChange()[0].savesBefore, 0u) << "announced before the commit";
    EXPECT_EQ(net.store.calls().size(), 1u);
}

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
        ASSERT_TRUE(net.store.saveSetup(pf::kNetworkInterfaceWired, before, nullptr));
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.20", "255.255.255.0",
                                                                 "192.0.2.1", {}, "aa:00:00:00:00:01", ""});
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

TEST_F(KRXSettingsFacadeNetworkTest, ASaveThatWritesNothingAnswersNo) {
    net.store.setSaveFailure(5);
    EXPECT_FALSE(facade->saveConfiguration(*manualWired("192.0.2.40", "192.0.2.1", {})));
    EXPECT_TRUE(logged("NET: failed to commit network configuration changes.")) << allLines();
    net.store.setSaveFailure(0);

    EXPECT_FALSE(facade->saveConfiguration(*pf::make<GXIPConfiguration>())) << "nothing filled in";

    posted.clear();
    net.store.setInterfaceState(pf::kNetworkInterfaceWireless, {});
    auto wireless = pf::make<GXIPConfiguration>();
    wireless->setUseDHCPForInterface(1);
    EXPECT_FALSE(facade->saveConfiguration(*wireless));
    EXPECT_TRUE(logged("NET: Failed to get network service for interface 1. Could not save settings.")) << allLines();
    EXPECT_TRUE(willChange().empty());

    for (auto desired : {manualWired("192.0.2.300", "192.0.2.1", {}), manualWired("192.0.2.40", "192.0.2.1", {"dns; rm"})}) {
        size_t saves = net.store.calls().size();
        EXPECT_FALSE(facade->saveConfiguration(*desired));
        EXPECT_EQ(net.store.calls().size(), saves) << "bad input is never written";
    }
    EXPECT_TRUE(logged("NET: failed to set manual TCPIP settings for interface 0."));
    EXPECT_TRUE(logged("NET: failed to set DNS address."));
    EXPECT_TRUE(willChange().empty());
}

}  // namespace
