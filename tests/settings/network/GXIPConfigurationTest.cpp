/*
 * Checks how a configuration is put together from the services and interface states in the network
 * store, and when the monitor announces that the network changed. The configuration tests fill the
 * store and then read a fresh configuration, in which interface 0 is the wired one and 1 the
 * wireless one. The monitor tests change availability and store together, turn the main loop to
 * deliver the change, and move a manual clock to run out the delay before a drop is announced.
 */
#include "settings/network/GXIPConfiguration.h"

#include "platform/services/HostReachability.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

using vtest::NetworkTest;

pf::NetworkServiceRecord service(pf::NetworkServiceType type, std::string name, std::string mac) {
    return vtest::networkService(type, std::move(name), std::move(mac));
}

pf::NetworkServiceRecord ethernet(std::string name, std::string mac) {
    return service(pf::NetworkServiceType::Ethernet, std::move(name), std::move(mac));
}

pf::NetworkServiceRecord wifi(std::string name, std::string mac) {
    return service(pf::NetworkServiceType::WiFi, std::move(name), std::move(mac));
}

using GXIPConfigurationTest = NetworkTest;

TEST_F(GXIPConfigurationTest, ReadingPicksTheServicesOfEachInterface) {
    auto first = ethernet("en1", "aa:00:00:00:00:01");
    // Listed second and in capitals on purpose: taking the first service or comparing case would
    // both give a different address.
    auto preferred = ethernet("EN0", "aa:00:00:00:00:02");
    auto third = ethernet("eth2", "aa:00:00:00:00:03");
    auto earlyWiFi = wifi("wlan1", "bb:00:00:00:00:01");
    auto lastWiFi = wifi("wlan0", "bb:00:00:00:00:02");
    // Placed after wlan0, so that picking the last Wi-Fi service without skipping the p2p- name
    // would give the wrong address.
    auto peer = wifi("p2p-wlan0-0", "cc:00:00:00:00:01");
    auto other = service(pf::NetworkServiceType::Other, "tun0", "dd:00:00:00:00:01");
    net.store.setServices({first, preferred, third, earlyWiFi, lastWiFi, peer, other});
    auto configuration = GXIPConfiguration::currentConfiguration();
    EXPECT_EQ(configuration->MACaddressForInterface(0), "aa:00:00:00:00:02") << "\"en0\" without regard to case wins";
    EXPECT_EQ(configuration->MACaddressForInterface(1), "bb:00:00:00:00:02") << "the last Wi-Fi service, never p2p-";
    EXPECT_EQ(configuration->MACAddressForActiveInterface(), "aa:00:00:00:00:02");

    net.store.setServices({first, third});
    EXPECT_EQ(GXIPConfiguration::currentConfiguration()->MACaddressForInterface(0), "aa:00:00:00:00:01")
        << "otherwise the first listed";
    // The preference also matches without regard to case, and it beats the order of the list: eth2
    // is chosen although en1 comes first.
    sharedDorvanePreferences()->setObjectForKey("ETH2", kGXPreferredWiredInterfaceKey);
    EXPECT_EQ(GXIPConfiguration::currentConfiguration()->MACaddressForInterface(0), "aa:00:00:00:00:03");
    // Setting a null value takes the preference away again, so the reads below do not depend on
    // it.
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), kGXPreferredWiredInterfaceKey);

    net.store.setServices({});
    auto empty = GXIPConfiguration::currentConfiguration();
    EXPECT_TRUE(empty->useDHCPForInterface(0) && empty->useDHCPForInterface(1)) << "no service reads as DHCP";
    EXPECT_FALSE(empty->isActiveForInterface(0));
}

TEST_F(GXIPConfigurationTest, ValuesInForceComeFirstForAddressesAndConfiguredOnesForDNS) {
    struct Case {
        const char* what;
        // Setup holds the configured values and state the ones in force; each can be missing as a
        // whole, which differs from being present but empty.
        std::optional<pf::NetworkServiceIPv4> setup, state;
        std::optional<std::vector<std::string>> setupDNS, stateDNS;
        std::string address, router;
        std::vector<std::string> dns;
        bool manualDNS;
    } cases[] = {
        {"state only", std::nullopt, pf::NetworkServiceIPv4{{"192.0.2.7"}, {"255.255.255.0"}, "192.0.2.1"},
         std::vector<std::string>{"10.0.0.53"}, std::vector<std::string>{"192.168.1.1"}, "192.0.2.7", "192.0.2.1",
         {"10.0.0.53"}, true},
        {"setup only", pf::NetworkServiceIPv4{{"192.0.2.8"}, {"255.255.0.0"}, "192.0.2.254"}, std::nullopt,
         std::vector<std::string>{}, std::vector<std::string>{"192.168.1.1"}, "192.0.2.8", "192.0.2.254",
         {"192.168.1.1"}, false},
        {"state first", pf::NetworkServiceIPv4{{"192.0.2.8"}, {"255.255.0.0"}, "192.0.2.254"},
         pf::NetworkServiceIPv4{{"192.0.2.9"}, {"255.255.255.0"}, ""}, std::nullopt, std::nullopt, "192.0.2.9",
         "192.0.2.254", {}, false},
    };
    for (const auto& entry : cases) {
        auto wired = ethernet("eth0", "aa:00:00:00:00:01");
        wired.setupIPv4 = entry.setup;
        wired.stateIPv4 = entry.state;
        wired.setupDNS = entry.setupDNS;
        wired.stateDNS = entry.stateDNS;
        net.store.setServices({wired});
        auto configuration = GXIPConfiguration::currentConfiguration();
        EXPECT_EQ(configuration->IPaddressForInterface(0), entry.address) << entry.what;
        EXPECT_EQ(configuration->routerForInterface(0), entry.router) << entry.what;
        EXPECT_EQ(configuration->dnsAddressesForInterface(0), entry.dns) << entry.what;
        EXPECT_EQ(configuration->useManualDNSForInterface(0), entry.manualDNS) << entry.what;
    }
}

TEST_F(GXIPConfigurationTest, TheWirelessNetworkNameTakesEveryForm) {
    // The names below are stored under wlan0, so the test makes sense only if the manager uses
    // that interface.
    ASSERT_EQ(GXHarbexManager::wirelessInterfaceName(), "wlan0");
    net.store.setServices({wifi("wlan0", "bb:00:00:00:00:01")});
    // The stored name need not be text: a number is written out, raw bytes give the localized
    // placeholder, and a missing value gives an empty name instead of the placeholder.
    struct Case {
        pf::Value raw;
        std::string name;
    } cases[] = {
        {pf::Value("Home"), "Home"},
        {pf::Value(42), "42"},
        {pf::Value::data("\x01\x02", 2), GXLocalizedString("UntitledWirelessNetworkName")},
        {pf::Value(), ""},
    };
    for (const auto& entry : cases) {
        net.store.setWirelessNetworkName("wlan0", entry.raw);
        EXPECT_EQ(GXIPConfiguration::currentConfiguration()->wirelessNetwork(), entry.name) << entry.raw.description();
    }
    EXPECT_TRUE(logged("NET: Cannot setup wireless configuration: wireless dynamic store not found."));
}

TEST_F(GXIPConfigurationTest, QuestionsAboutTheNetwork) {
    std::vector<std::string> looked;
    // The stub records each host it is asked for, which lets the test tell a refused name from a
    // failed lookup.
    pf::HostReachability::setResolverForTesting([&](const std::string& host, bool* isLocal) {
        looked.push_back(host);
        *isLocal = true;
        return true;
    });
    EXPECT_FALSE(GXIPConfiguration::internetServerReachable(""));
    EXPECT_TRUE(looked.empty()) << "no lookup for an empty name";
    pf::HostReachability::setFlagsForTesting(pf::HostReachability::kReachable);
    EXPECT_TRUE(GXIPConfiguration::internetServerReachable("www.example.com"));
    // The flags and the resolver are static and would outlive the test, and the resolver holds a
    // reference to the local list, so both are put back here.
    pf::HostReachability::setFlagsForTesting(std::nullopt);
    pf::HostReachability::setResolverForTesting({});

    // An address literal comes back as itself, so the check needs no name server.
    auto addresses = GXIPConfiguration::ipAddressesForHostName("127.0.0.1");
    ASSERT_TRUE(addresses);
    EXPECT_EQ(addresses->front(), "127.0.0.1");

    net.store.setInterfaceState(pf::kNetworkInterfaceWireless,
                                {"wlan0", true, "192.0.2.30", "255.255.255.0", "192.0.2.1", {}, "bb:00:00:00:00:01", "Home"});
    EXPECT_TRUE(GXIPConfiguration::usingWireless());
    EXPECT_EQ(GXIPConfiguration::currentConfiguration()->wirelessNetwork(), "Home");
    std::string text = GXIPConfiguration::currentConfiguration()->description();
    EXPECT_NE(text.find("IP Configuration: wired inactive"), std::string::npos) << text;
    EXPECT_NE(text.find("wireless ACTIVE MAC:bb:00:00:00:00:01 DHCP:1 addr:192.0.2.30"), std::string::npos) << text;
}

// The monitor hears the store's changes through the notification the store posts.
class GXNetworkMonitorTest : public NetworkTest {
protected:
    // Starts from a network that is up. The monitor must be listening before the first change, and
    // the loop turn lets it take in that state; clearing afterwards keeps the announcements of the
    // set-up out of the counts.
    GXNetworkMonitorTest() {
        GXIPConfiguration::startMonitoringNetworkChanges();
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        setWireless(true);
        turnMainLoop();
        posted.clear();
    }
    void setWireless(bool up) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless,
                                    {"wlan0", up, up ? "192.0.2.30" : "", "255.255.255.0", "", {}, "bb:00:00:00:00:01", ""});
    }
    // Availability changes before the store does, so it already has its new value when the store's
    // notification reaches the monitor.
    void drop() {
        pf::NetworkUtilities::setAvailabilityForTesting(false, false);
        setWireless(false);
        turnMainLoop();
    }
    void comeBack() {
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        setWireless(true);
        turnMainLoop();
    }
    // Moving the clock only makes a delay due; the loop turn is what lets the deferred work run.
    void wait(double seconds) {
        clock.advance(seconds);
        turnMainLoop();
    }
    size_t changes() const { return postedNamed(GXNetChanged).size(); }

    // As a member it exists before the constructor's body runs, so monitoring starts under the
    // manual clock.
    ManualClockScope clock;
};

// The drop waits out a delay of about ten seconds. A return after 4 seconds is announced at once
// and cancels the wait, so passing the 14-second mark adds nothing.
TEST_F(GXNetworkMonitorTest, AShortDropIsAnnouncedOnlyWhenTheNetworkReturns) {
    drop();
    EXPECT_EQ(changes(), 0u);
    wait(4);
    EXPECT_EQ(changes(), 0u);
    comeBack();
    EXPECT_EQ(changes(), 1u);
    wait(10);
    EXPECT_EQ(changes(), 1u) << "the deferral was cancelled";
}

TEST_F(GXNetworkMonitorTest, ALongDropIsAnnouncedAfterTenSecondsAndAgainAtTheReturn) {
    drop();
    // The two waits close in on the limit: nothing at 9.9 seconds, one announcement by 10.1. The
    // return at 12 seconds is a change of its own and brings the count to 2.
    wait(9.9);
    EXPECT_EQ(changes(), 0u);
    wait(0.2);
    EXPECT_EQ(changes(), 1u);
    wait(1.9);
    comeBack();
    EXPECT_EQ(changes(), 2u);
}

TEST_F(GXNetworkMonitorTest, ALostNetworkIsCountedAndTheWiredLinkSwitchesWiFiOff) {
    drop();
    // The loss is counted at the drop itself, before the delay runs out. A count of 1 also shows
    // that the fixture's set-up added nothing.
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(kGXNetworkChangedUsageKey), 1);
    auto rssi = pf::AggregateDictionary::shared().distributionForKey(kGXHarbexRSSIUsageKey);
    ASSERT_FALSE(rssi.empty());
    // A lost network adds a strength sample of zero, looked for at the end because earlier samples
    // may come before it.
    EXPECT_EQ(rssi.back(), 0.0);
    // Lets the delayed announcement happen, so the later steps start with no drop pending.
    wait(10);
    EXPECT_TRUE(net.wifi.isAutoJoinEnabled()) << "no wired link";

    // Wi-Fi must be on a network before the wire comes up, or there would be nothing to
    // disassociate from.
    pf::WiFiNetwork home;
    home.ssid = "Home";
    net.wifi.setAccessPoints({home});
    bool joined = false;
    net.wifi.associate("wlan0", home, [&](int, std::optional<pf::WiFiNetwork>) { joined = true; });
    turnMainLoop();
    ASSERT_TRUE(joined);
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    net.store.setInterfaceState(pf::kNetworkInterfaceWired,
                                {"eth0", true, "192.0.2.20", "255.255.255.0", "192.0.2.1", {}, "aa:00:00:00:00:01", ""});
    turnMainLoop();
    EXPECT_FALSE(net.wifi.isAutoJoinEnabled());
    EXPECT_NE(std::find(net.wifi.calls().begin(), net.wifi.calls().end(), "disassociate wlan0"), net.wifi.calls().end())
        << "the wired link switches Wi-Fi off";
    // Still 1: the return of the network and the new wired link are changes, but not losses.
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(kGXNetworkChangedUsageKey), 1);
}

}  // namespace
