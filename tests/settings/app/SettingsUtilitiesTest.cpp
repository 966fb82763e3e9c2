/*
 * Feeds made-up service lists into the shared network store and checks which port
 * SettingsUtilities takes as active and what text it gives for numbered row types. A configuration
 * is read back after the list is in place, and the functions under test see nothing but that
 * configuration.
 */
#include "settings/app/SettingsUtilities.h"

#include "settings/app/SettingsStrings.h"
#include "settings/network/GXIPConfiguration.h"
#include "tests/settings/app/SettingsNetworkFixtures.h"
#include "tests/settings/network/NetworkTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using SettingsUtilities::networkStringForType;

class SettingsUtilitiesTest : public vtest::NetworkTest {
protected:
    // The store must be filled before the configuration is read, since currentConfiguration()
    // takes no argument and finds the services there.
    pf::Ref<GXIPConfiguration> with(std::vector<pf::NetworkServiceRecord> services) {
        net.store.setServices(std::move(services));
        return GXIPConfiguration::currentConfiguration();
    }
    static std::string text(const char* key) { return SettingsLocalizedString(key); }
};

TEST_F(SettingsUtilitiesTest, TheWiredPortWinsThenTheWirelessOne) {
    struct Case {
        const char* what;
        std::vector<pf::NetworkServiceRecord> services;
        SettingsUtilities::ActivePort port;
    } cases[] = {
        {"both up", {wired(), wireless()}, SettingsUtilities::kActivePortWired},
        {"wireless only", {down(wired()), wireless()}, SettingsUtilities::kActivePortWireless},
        {"neither", {down(wired()), down(wireless())}, SettingsUtilities::kActivePortNone},
        {"no services", {}, SettingsUtilities::kActivePortNone},
    };
    // Both ports up still gives the wired one, so the wireless port can win just when the wired
    // one is down.
    for (const Case& c : cases)
        EXPECT_EQ(SettingsUtilities::activePortValueForConfig(*with(c.services)), c.port) << c.what;
}

TEST_F(SettingsUtilitiesTest, AddressesReadWithTheirModeAndInactiveOrEmptyOnesReadNotApplicable) {
    auto both = with({wired("192.0.2.10", true), wireless("192.0.2.20", false)});
    // Types 9 and 14 join a mode label, a space and the address; the flag handed to wired() or
    // wireless() picks the DHCP or the manual label.
    EXPECT_EQ(networkStringForType(9, *both), text("WQUSettingInternetModeDHCP") + " 192.0.2.10");
    EXPECT_EQ(networkStringForType(14, *both), text("WQUSettingInternetModeManual") + " 192.0.2.20");
    EXPECT_EQ(networkStringForType(10, *both), "aa:bb:cc:dd:ee:01");
    EXPECT_EQ(networkStringForType(15, *both), "aa:bb:cc:dd:ee:02");

    // Clearing the address on a port that stays up separates a missing value from an inactive
    // interface.
    auto noMACs = wired();
    noMACs.hardwareAddress.clear();
    auto wiredOnly = with({noMACs, down(wireless())});
    const std::string notApplicable = text("WQUSettingNotApplicable");
    EXPECT_EQ(networkStringForType(14, *wiredOnly), notApplicable) << "the wireless interface is down";
    EXPECT_EQ(networkStringForType(10, *wiredOnly), notApplicable) << "no hardware address";
    EXPECT_EQ(networkStringForType(15, *wiredOnly), "aa:bb:cc:dd:ee:02") << "a down interface keeps its address";
    EXPECT_EQ(networkStringForType(3, *wiredOnly), "") << "a type of the network screens";
}

}  // namespace
