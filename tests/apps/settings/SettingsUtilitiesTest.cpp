/*
 * Checks the texts, pictures and small decisions that the settings screens take from a network
 * configuration, and the validation of typed IPv4 values. The network tests put service records
 * into the fixture's store, take the current configuration from it and ask for texts by numeric
 * type. The remaining tests are tables over plain functions and need no fixture.
 */
#include "apps/settings/SettingsUtilities.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/services/KRXImage.h"
#include "settings/network/GXIPConfiguration.h"
#include "tests/apps/settings/SettingsNetworkFixtures.h"
#include "tests/settings/network/NetworkTestSupport.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using SettingsUtilities::networkStringForType;

class SettingsUtilitiesTest : public vtest::NetworkTest {
protected:
    // Replaces the whole service list before asking for the configuration, so interfaces from an
    // earlier call in the same test do not linger. Tests finish reading one configuration before
    // they build the next.
    pf::Ref<GXIPConfiguration> with(std::vector<pf::NetworkServiceRecord> services) {
        net.store.setServices(std::move(services));
        return GXIPConfiguration::currentConfiguration();
    }
    static std::string text(const char* key) { return SettingsLocalizedString(key); }
};

// Wired is preferred when both ports are up. Two interfaces that are down and an empty service
// list both read as no port.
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
    for (const Case& c : cases)
        EXPECT_EQ(SettingsUtilities::activePortValueForConfig(*with(c.services)), c.port) << c.what;
}

TEST_F(SettingsUtilitiesTest, AddressesReadWithTheirModeAndInactiveOrEmptyOnesReadNotApplicable) {
    // The flag given with an address selects DHCP when true and manual when false. Type 9 is then
    // the wired mode, a space and the address, and type 14 the same for wireless.
    auto both = with({wired("192.0.2.10", true), wireless("192.0.2.20", false)});
    EXPECT_EQ(networkStringForType(9, *both), text("WQUSettingInternetModeDHCP") + " 192.0.2.10");
    EXPECT_EQ(networkStringForType(14, *both), text("WQUSettingInternetModeManual") + " 192.0.2.20");
    EXPECT_EQ(networkStringForType(10, *both), "aa:bb:cc:dd:ee:01");
    EXPECT_EQ(networkStringForType(15, *both), "aa:bb:cc:dd:ee:02");

    auto noMACs = wired();
    noMACs.hardwareAddress.clear();
    auto wiredOnly = with({noMACs, down(wireless())});
    const std::string notApplicable = text("WQUSettingNotApplicable");
    EXPECT_EQ(networkStringForType(14, *wiredOnly), notApplicable) << "the wireless interface is down";
    EXPECT_EQ(networkStringForType(10, *wiredOnly), notApplicable) << "no hardware address";
    EXPECT_EQ(networkStringForType(15, *wiredOnly), "aa:bb:cc:dd:ee:02") << "a down interface keeps its address";
    // A type these functions do not serve gives an empty string, which is distinct from the not
    // applicable text of a known type that has no value.
    EXPECT_EQ(networkStringForType(3, *wiredOnly), "") << "a type of the network screens";
}

TEST_F(SettingsUtilitiesTest, EveryPortDependentTextDescribesTheInterfaceInUse) {
    const std::string notApplicable = text("WQUSettingNotApplicable");
    auto plainWired = wired();
    plainWired.stateDNS = std::vector<std::string>{"192.0.2.53", "192.0.2.54"};
    auto both = with({plainWired, wireless()});
    EXPECT_EQ(SettingsUtilities::activePortForConfig(*both), text("SettingsActivePortWired"));
    EXPECT_EQ(networkStringForType(7, *both), text("SettingsActivePortWired"));
    EXPECT_EQ(networkStringForType(8, *both), text("WQUSettingBuiltInEthernet"));
    EXPECT_EQ(networkStringForType(11, *both), "255.255.255.0");
    EXPECT_EQ(networkStringForType(12, *both), "192.0.2.1");
    EXPECT_EQ(networkStringForType(13, *both), "192.0.2.53") << "the first server";
    EXPECT_EQ(networkStringForType(18, *both), notApplicable) << "no wireless DNS servers";

    // The interface stays up with its address, so this separates a missing mask or router from an
    // interface that is down. Both read as not applicable.
    auto noMask = wired();
    noMask.stateIPv4->masks.clear();
    noMask.stateIPv4->router.clear();
    auto bare = with({noMask, down(wireless())});
    EXPECT_EQ(networkStringForType(11, *bare), notApplicable);
    EXPECT_EQ(networkStringForType(12, *bare), notApplicable);
    EXPECT_EQ(networkStringForType(16, *bare), notApplicable);

    // With no IPv4 state at all, the wired text keeps its mode and ends in two spaces. It turns
    // into the not applicable text only when the interface is down, as the next configuration
    // shows.
    auto noAddress = wired("", true);
    noAddress.stateIPv4.reset();
    auto waiting = with({noAddress, down(wireless())});
    EXPECT_EQ(SettingsUtilities::wiredIPConfigStringForConfig(*waiting), text("WQUSettingInternetModeDHCP") + "  ")
        << "an active interface without an address";

    auto off = with({down(wired()), down(wireless())});
    EXPECT_EQ(networkStringForType(7, *off), text("SettingsActivePortNone"));
    EXPECT_EQ(SettingsUtilities::networkNameForConfig(*off), notApplicable);
    EXPECT_EQ(SettingsUtilities::wiredIPConfigStringForConfig(*off), notApplicable);
    EXPECT_EQ(SettingsUtilities::wirelessIPConfigStringForConfig(*off), notApplicable);

    auto wirelessOnly = with({down(wired()), wireless("192.0.2.20", false)});
    EXPECT_EQ(networkStringForType(7, *wirelessOnly), text("SettingsActivePortWireless"));
    EXPECT_EQ(networkStringForType(17, *wirelessOnly), "192.0.2.1");
    EXPECT_EQ(networkStringForType(8, *wirelessOnly), wirelessOnly->wirelessNetwork());
    EXPECT_EQ(SettingsUtilities::signalStrengthForConfig(*wirelessOnly),
              std::to_string(wirelessOnly->wirelessSignalQuality()));

    auto picture = SettingsUtilities::networkTextureForType(19, *wirelessOnly);
    auto expected = GXThemeInfo::sharedTheme()->harbexImageForSignalStrength(wirelessOnly->wirelessSignalQuality());
    // Either side may be null when the theme has no picture for the strength, so presence is
    // compared first and the labels are read only when there is a picture.
    ASSERT_EQ(bool(picture), bool(expected));
    if (picture) {
        EXPECT_EQ(picture->accessibilityLabel(), expected->accessibilityLabel());
    }
    EXPECT_FALSE(SettingsUtilities::networkTextureForType(18, *wirelessOnly));
}

// With controls on, presses go 0, 2, 1 and back to 0. With them off, they alternate between 0 and
// 1, and a leftover 2 moves to 1. Modes outside 0 to 2 have no text and return to 0, so one press
// recovers from a bad stored value.
TEST(SettingsUtilitiesAccessModes, TextsAndTheCycleOfOnePress) {
    struct Case {
        int32_t mode;
        const char* key;  // "" for no text
        int32_t controlled, uncontrolled;
    } cases[] = {
        {0, "WQUSettingParentalControlsShow", 2, 1},
        {1, "WQUSettingParentalControlsHide", 0, 0},
        {2, "WQUSettingParentalControlsAsk", 1, 1},
        {3, "", 0, 0},
        {-1, "", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsUtilities::localizedStringForPCAccessMode(c.mode),
                  *c.key ? SettingsLocalizedString(c.key) : std::string())
            << c.mode;
        EXPECT_EQ(SettingsUtilities::nextModeFromPCAccessMode(c.mode, true), c.controlled) << c.mode;
        EXPECT_EQ(SettingsUtilities::nextModeFromPCAccessMode(c.mode, false), c.uncontrolled) << c.mode;
    }
    // Type 8 is the network name, whose length is not fixed by a format. The port name and the
    // address text are among those left whole.
    for (int32_t type : {0, 8}) EXPECT_TRUE(SettingsUtilities::truncateValueIfTooLong(type)) << type;
    for (int32_t type : {7, 9, 19}) EXPECT_FALSE(SettingsUtilities::truncateValueIfTooLong(type)) << type;
}

TEST(SettingsUtilitiesIPv4Test, TypedValuesAreCheckedAsTheSystemReadsThem) {
    struct Case {
        const char* text;
        bool address, mask;
    } cases[] = {
        {"10.0.0.5", true, false},      {"10.0.0.256", false, false}, {"255.255.255.0", true, true},
        {"255.0.255.0", true, false},   {"0.0.0.0", true, false},     {"255.255.255.255", true, true},
        {"128.0.0.0", true, true},      {"10.0.0", false, false},     {"", false, false},
        {" 10.0.0.5", false, false},    {"10.0.0.5x", false, false},  {"0x0a.0.0.5", false, false},
        {"255.255.255.254", true, true}, {"254.255.255.0", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SettingsUtilities::isIPv4Address(c.text), c.address);
        EXPECT_EQ(SettingsUtilities::isSubnetMask(c.text), c.mask);
    }
    struct Router {
        const char *router, *address, *mask;
        bool inside;
    } routers[] = {
        {"10.0.0.1", "10.0.0.5", "255.255.255.0", true},  {"10.0.1.1", "10.0.0.5", "255.255.255.0", false},
        {"10.0.1.1", "10.0.0.5", "255.255.0.0", true},    {"10.0.0.1", "10.0.0.5", "255.0.255.0", false},
        {"", "10.0.0.5", "255.255.255.0", false},         {"10.0.0.1", "", "255.255.255.0", false},
    };
    for (const Router& r : routers) {
        SCOPED_TRACE(std::string(r.router) + " " + r.address + "/" + r.mask);
        EXPECT_EQ(SettingsUtilities::routerIsInSubnet(r.router, r.address, r.mask), r.inside);
    }
}

}  // namespace
