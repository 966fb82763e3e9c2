/*
 * Tests the screen for manual IPv4 and DNS settings, wired and wireless, on top of faked network
 * services. Choosing a row opens an entry or a flow, and an ended entry hands its text to the
 * screen, which checks it, saves once the values make up a network and then shows progress.
 * Progress ends when the interface change is announced, or after a fallback time if no change is
 * to be expected. The tests watch the calls recorded by the fake store, the top of the controller
 * stack and the last sound. GXHarbexManager and GXNetworkMonitor are shared instances, so the
 * fixture resets them.
 */
#include "apps/settings/SettingsNetworkAdvancedViewController.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "apps/settings/SettingsNetworkViewController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/KRXIPv4AddressEntryControl.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

namespace {

using settingstest::SettingsScreenTest;

constexpr int kWired = pf::kNetworkInterfaceWired;
constexpr int kWireless = pf::kNetworkInterfaceWireless;

// Describes an interface that is up, with a fixed mask, router and DNS server. Only the name, the
// address and the network name vary.
pf::NetworkInterfaceState up(const char* name, std::string address, std::string ssid = "") {
    return {name, true, std::move(address), "255.255.255.0", "192.0.2.1", {"192.0.2.53"}, "aa:00:00:00:00:01",
            std::move(ssid)};
}

// Starts with the wired interface up and the wireless one present but down. Tests that need Wi-Fi
// bring it up themselves.
class SettingsNetworkAdvancedViewControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        // Comes before the base set-up, so nothing created there sees networks from an earlier
        // test.
        GXHarbexManager::resetForTesting();
        SettingsScreenTest::SetUp();
        ui().captureLog({kKRXSystemLog}, 5);
        net.store.setInterfaceState(kWired, up("eth0", "192.0.2.10"));
        net.store.setInterfaceState(kWireless, {"wlan0", false, "", "", "", {}, "aa:00:00:00:00:02", ""});
        ui().settle();
    }
    void TearDown() override {
        SettingsScreenTest::TearDown();
        // The shared objects are reset only after the base tear-down has run.
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        GXHarbexManager::resetForTesting();
    }
    // The interface set up by hand (10.0.0.5/24 through 10.0.0.1 unless told).
    void manual(int interface, pf::NetworkSetup setup = {true, "10.0.0.5", "255.255.255.0", "10.0.0.1", {}}) {
        // The stored setup and the live state of an interface are written separately, so both are
        // set here to tell the same story.
        ASSERT_TRUE(net.store.saveSetup(interface, setup, nullptr));
        auto state = net.store.interfaceState(interface);
        state.address = setup.address;
        state.mask = setup.mask;
        state.router = setup.router;
        net.store.setInterfaceState(interface, state);
        ui().settle();
        // The mark is taken after this helper's own save, which newSaves() therefore leaves out.
        saves = net.store.calls().size();
    }
    // Opens the network screen first and the tested one above it, because several tests expect to
    // fall back to that screen when the interface or the network goes away.
    pf::Ref<SettingsNetworkAdvancedViewController> openScreen(bool wireless) {
        network = SettingsNetworkViewController::control();
        open(network);
        auto screen = SettingsNetworkAdvancedViewController::initForWireless(wireless);
        open(screen);
        return screen;
    }
    // Finds only rows that are visible at the moment; the result is null for others and for rows
    // that are not menu items.
    GXMenuItem* item(SettingsNetworkAdvancedViewController& screen, int32_t section, int32_t row) {
        return dynamic_cast<GXMenuItem*>(
            screen.mediaMenuView()->list()->visibleRowAtIndexPath(*pf::IndexPath::make(section, row)));
    }
    // Settling runs a spinner's screen for the whole limit: where a timer counts, settle briefly.
    void select(SettingsNetworkAdvancedViewController& screen, int32_t section, int32_t row, double settle = 5) {
        // Calls the list's callback directly, so even a row that does not accept the focus can be
        // chosen. The DHCP test depends on that.
        screen.listDidSelectItemAtIndexPath(*screen.mediaMenuView()->list(), pf::IndexPath::make(section, row).get());
        ui().settle(settle);
    }
    // Null unless an address entry is on top, which is how tests tell that one has opened or has
    // stayed open.
    KRXDottedQuadEntryController* entry() { return dynamic_cast<KRXDottedQuadEntryController*>(top()); }
    // Ends the entry on top with the text typed in (none: as it stands).
    void enter(const std::optional<std::string>& typed, double settle = 5) {
        KRXDottedQuadEntryController* on = entry();
        ASSERT_NE(on, nullptr);
        if (typed) on->editor()->setString(*typed);
        on->textDidEndEditing(*on->editor());
        ui().settle(settle);
    }
    // Off the wire (so that the Wi-Fi manager keeps the network it joins), on "Home".
    void joinHome() {
        // The order counts: the wire goes down, the network becomes known, the join is made, and
        // only then does the wireless interface come up with its network name.
        net.store.setInterfaceState(kWired, {"eth0", false, "", "", "", {}, "aa:00:00:00:00:01", ""});
        GXHarbexManager::waitForManagedNetworksForTesting();
        ui().settle();
        pf::WiFiNetwork home;
        home.ssid = "Home";
        net.wifi.setAccessPoints({home});
        ASSERT_TRUE(net.wifi.addKnownNetwork(home));
        bool joined = false;
        net.wifi.associate("wlan0", home, [&](int, std::optional<pf::WiFiNetwork>) { joined = true; });
        ui().settle();
        // Fails here if the join never reported back, before tests build on a network that is not
        // there.
        ASSERT_TRUE(joined);
        net.store.setInterfaceState(kWireless, up("wlan0", "192.0.2.20", "Home"));
        ui().settle();
    }
    // The store's calls from the mark onward. The mark must not exceed the number of calls, which
    // holds because it starts at 0 and is otherwise taken from that number.
    std::vector<std::string> newSaves() const {
        return std::vector<std::string>(net.store.calls().begin() + long(saves), net.store.calls().end());
    }
    bool progressShown() {
        return top() && top()->identifier() == kSettingsNetworkWillChangeIdentifier;
    }
    // Tells observers by hand that the physical state changed. Callers set the store's state
    // first, so a screen that reads it in response finds the new one.
    void physicalChange() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
        ui().settle();
    }
    // 0 stands for no sound recorded, so a check for a refusal also fails on silence.
    int32_t lastSound() {
        auto sounds = ui().soundsPlayed();
        return sounds.empty() ? 0 : sounds.back();
    }

    vtest::FakeNetworkServices net;
    pf::Ref<SettingsNetworkViewController> network;
    // Position in the store's list of calls at which newSaves() begins.
    size_t saves = 0;
};

// Wireless has one section more, the row for forgetting the network, which pushes the address and
// DNS sections down by one. The row counts are therefore 1, 4, 2 against 4, 2.
TEST_F(SettingsNetworkAdvancedViewControllerTest, TheSectionsFollowTheInterface) {
    struct Case {
        bool wireless;
        std::vector<int32_t> rows;
        std::vector<const char*> titles;  // the address section's, then the DNS section's
    } cases[] = {
        {true, {1, 4, 2},
         {"WQUSettingNetworkAdvancedConfigureIPv4", "WQUSettingNetworkWirelessIP", "WQUSettingNetworkWirelessSubnetMask",
          "WQUSettingNetworkWirelessRouter", "WQUSettingNetworkAdvancedConfigureDNS", "WQUSettingNetworkWirelessDNS"}},
        {false, {4, 2},
         {"WQUSettingNetworkAdvancedConfigureIPv4", "WQUSettingNetworkEthernetIP", "WQUSettingNetworkEthernetSubnetMask",
          "WQUSettingNetworkEthernetRouter", "WQUSettingNetworkAdvancedConfigureDNS", "WQUSettingNetworkEthernetDNS"}},
    };
    net.store.setInterfaceState(kWireless, up("wlan0", "192.0.2.20", "Home"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wireless ? "wireless" : "wired");
        auto screen = openScreen(c.wireless);
        GXListView& list = *screen->mediaMenuView()->list();
        EXPECT_EQ(screen->mediaMenuView()->title(),
                  text(c.wireless ? "WQUSettingNetworkChangeWireless" : "WQUSettingNetworkChangeWired"));
        ASSERT_EQ(screen->numberOfSectionsInList(list), int32_t(c.rows.size()));
        for (int32_t s = 0; s < int32_t(c.rows.size()); ++s) {
            EXPECT_EQ(screen->listNumberOfRowsInSection(list, s), c.rows[size_t(s)]);
            auto header = screen->listSectionHeaderForSection(list, s);
            ASSERT_TRUE(header);
            // The optional must hold an answer for every section; for the first one the control
            // inside it is null.
            EXPECT_EQ(bool(*header), s > 0) << "a divider above every section but the first";
        }
        // Index of the address section, with the DNS section right after it: 1 and 2 for wireless,
        // 0 and 1 for wired.
        const int32_t first = c.wireless ? 1 : 0;
        if (c.wireless) {
            auto forget = pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, 0)));
            EXPECT_EQ(forget->text(), text("WQUSettingNetworkForgetMenuText"));
        }
        for (int32_t r = 0; r < 2; ++r) {
            auto row = pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(first + 1, r)));
            // The first four titles belong to the address section, so r = 1 reads titles[5], the
            // DNS server row.
            EXPECT_EQ(row->text(), text(c.titles[size_t(4 + r)]));
        }
        for (int32_t r = 0; r < 4; ++r) {
            auto row = pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(first, r)));
            EXPECT_EQ(row->text(), text(c.titles[size_t(r)]));
            EXPECT_TRUE(row->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
        }
        // Goes back to where the pass began, so the wired screens are not stacked on the wireless
        // ones.
        ui().stack().popToController(opener);
        ui().settle();
    }
}

// Under DHCP the address, mask and router can be read but not edited, and the same holds for the
// server row under automatic DNS. The first row of the address section stays open, since it leads
// to the choice between DHCP and manual.
TEST_F(SettingsNetworkAdvancedViewControllerTest, DHCPAndAutomaticDNSDimTheirRowsAndRefuseThem) {
    auto screen = openScreen(false);
    EXPECT_TRUE(screen->usesDHCP());
    EXPECT_EQ(item(*screen, 0, 0)->rightJustifiedText(), text("WQUSettingNetworkAdvancedDHCP"));
    for (int32_t r = 1; r <= 3; ++r) {
        SCOPED_TRACE(r);
        GXMenuItem* row = item(*screen, 0, r);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->isDimmed());
        EXPECT_FALSE(row->acceptsFocus());
        // Drops earlier sounds, so the one found below belongs to this choice.
        ui().clearRecords();
        select(*screen, 0, r);
        EXPECT_EQ(lastSound(), 17);
        EXPECT_EQ(top(), screen.get());
    }
    EXPECT_EQ(item(*screen, 0, 1)->rightJustifiedText(), "192.0.2.10");
    EXPECT_FALSE(item(*screen, 0, 0)->isDimmed());

    // DNS: the store's servers came from DHCP, so DNS is automatic.
    EXPECT_FALSE(screen->usesManualDNS());
    EXPECT_EQ(item(*screen, 1, 0)->rightJustifiedText(), text("WQUSettingNetworkAdvancedDNSAuto"));
    EXPECT_TRUE(item(*screen, 1, 1)->isDimmed());
    ui().clearRecords();
    select(*screen, 1, 1);
    EXPECT_EQ(lastSound(), 17);
    EXPECT_EQ(top(), screen.get());

    select(*screen, 0, 0);
    auto* flow = dynamic_cast<KRXTCPIPConfigController*>(top());
    ASSERT_NE(flow, nullptr);
    // The address section's flow covers the whole setup and is not cut down to DNS.
    EXPECT_FALSE(flow->showOnlyDNS());
}

// The interface has an address but neither mask nor router. The raw values stay empty, the row
// paints a text for a missing value, and only the entry fills in a proposal: a mask of three full
// bytes, and the address itself for the router.
TEST_F(SettingsNetworkAdvancedViewControllerTest, EntriesStartFromTheValuesOrTheirDefaults) {
    manual(kWired, {true, "10.0.0.5", "", "", {}});
    auto screen = openScreen(false);
    EXPECT_EQ(screen->subnetMask(), "") << "held raw";
    EXPECT_EQ(item(*screen, 0, 2)->rightJustifiedText(), text("WQUSettingNotApplicable")) << "painted only";
    EXPECT_FALSE(item(*screen, 0, 2)->isDimmed());
    struct Case {
        int32_t row;
        const char* title;
        const char* initial;
    } cases[] = {{1, "NetworkSetupIPConfigTitle", "10.0.0.5"},
                 {2, "NetworkSetupSubnetConfigTitle", "255.255.255.0"},
                 {3, "NetworkSetupRouterConfigTitle", "10.0.0.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        select(*screen, 0, c.row);
        ASSERT_NE(entry(), nullptr);
        EXPECT_EQ(entry()->editor()->stringValue(), c.initial);
        // Popping takes the entry away without ending the edit, so its proposal must not be saved.
        // The last check of the test relies on this.
        ui().stack().popToController(screen);
        ui().settle();
    }
    EXPECT_TRUE(newSaves().empty());
}

// The steps build on one another. A well-formed value is kept by the screen even if the three
// together do not yet make a network, and the save happens only at the step that completes one.
TEST_F(SettingsNetworkAdvancedViewControllerTest, TypedValuesAreTakenOnlyAsIPv4AndSavedOnlyWhenTheyMakeANetwork) {
    manual(kWired, {true, "192.0.2.10", "255.255.255.0", "192.0.2.1", {}});
    auto screen = openScreen(false);
    struct Step {
        int32_t row;
        const char* typed;
        bool taken;
        // Filled in the last step only. The new address leaves the old router outside its network,
        // the same mask again does not change that, and the first router typed differs in the
        // third byte. The last router shares the first three bytes with the address, so the set is
        // complete.
        std::vector<std::string> saves;  // made by this step
    } steps[] = {
        {1, "10.0.0.256", false, {}},
        {1, "10.0.0.5", true, {}},  // the router stands outside 10.0.0.5/24
        {2, "255.0.255.0", false, {}},
        {2, "0.0.0.0", false, {}},
        {2, "255.255.255.0", true, {}},
        {3, "10.0.1.1", true, {}},
        {3, "10.0.0.1", true, {"save 0 manual 10.0.0.5"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.typed);
        // Copies, taken before the entry ends, so a refusal can be shown to have left all three
        // values alone.
        const std::string address = screen->address(), mask = screen->subnetMask(), router = screen->router();
        // A refused entry is still open from the step before and has to go before the next row is
        // chosen.
        ui().stack().popToController(screen);
        ui().settle();
        select(*screen, 0, s.row);
        // Marked just before the entry ends, so newSaves() holds what this step alone caused.
        saves = net.store.calls().size();
        ui().clearRecords();
        enter(std::string(s.typed));
        if (!s.taken) {
            EXPECT_EQ(lastSound(), 17);
            ASSERT_NE(entry(), nullptr) << "the entry stays open";
            EXPECT_EQ(entry()->editor()->stringValue(), s.typed);
            EXPECT_EQ(std::make_tuple(screen->address(), screen->subnetMask(), screen->router()),
                      std::make_tuple(address, mask, router));
        } else {
            const std::string& field = s.row == 1 ? screen->address() : s.row == 2 ? screen->subnetMask() : screen->router();
            EXPECT_EQ(field, s.typed);
            // A value that is taken but not saved answers twice: the row shows it, and the limit
            // sound says that the network is incomplete.
            if (s.saves.empty()) {
                EXPECT_EQ(lastSound(), 17) << "not a network yet";
                EXPECT_EQ(top(), screen.get());
                EXPECT_EQ(item(*screen, 0, s.row)->rightJustifiedText(), s.typed) << "the screen shows the values";
            }
        }
        EXPECT_EQ(newSaves(), s.saves);
    }
    auto saved = net.store.setup(kWired);
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::make_tuple(saved->manual, saved->address, saved->mask, saved->router),
              std::make_tuple(true, std::string("10.0.0.5"), std::string("255.255.255.0"), std::string("10.0.0.1")));
    // The interface has a DNS server in force, but none was set by hand. Saving an address must
    // not turn the one in force into a manual setting.
    EXPECT_TRUE(saved->dnsServers.empty());
    EXPECT_TRUE(progressShown());
}

TEST_F(SettingsNetworkAdvancedViewControllerTest, AnUnchangedEntrySavesNothing) {
    manual(kWired);
    auto screen = openScreen(false);
    select(*screen, 0, 1);
    // Ends the edit with the text untouched. The same address as before is not a change, so
    // neither a save nor the progress screen may follow.
    enter(std::nullopt);
    EXPECT_EQ(top(), screen.get());
    EXPECT_TRUE(newSaves().empty());
    EXPECT_EQ(screen->ipController(), nullptr) << "dropped once it ended";
}

// Covers both ways out of the progress screen: a changed address waits for the interface, while a
// change of DNS alone runs on the fallback timer.
TEST_F(SettingsNetworkAdvancedViewControllerTest, ASaveShowsProgressUntilTheInterfaceChangesOrTheFallback) {
    manual(kWired);
    auto screen = openScreen(false);
    select(*screen, 0, 1);
    enter(std::string("10.0.0.6"));
    EXPECT_EQ(newSaves(), std::vector<std::string>{"save 0 manual 10.0.0.6"});
    ASSERT_TRUE(progressShown());
    EXPECT_FALSE(screen->fallbackScheduled()) << "the address changed: the interface will say so";
    // No fallback is scheduled, so the passing of time must not close the screen.
    ui().advance(5);
    EXPECT_TRUE(progressShown());
    // The state is changed before the notice, so the screen reads the new address on its return.
    net.store.setInterfaceState(kWired, up("eth0", "10.0.0.6"));
    physicalChange();
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(screen->address(), "10.0.0.6");

    // Only DNS: the facade says no interface change will follow.
    select(*screen, 1, 0);
    auto* flow = dynamic_cast<KRXTCPIPConfigController*>(top());
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->shouldDisableAuto()) << "a manual address takes manual DNS";
    ui().clearRecords();
    // Item 0 is refused because the flow has automatic DNS disabled; item 1 goes on to the address
    // entry.
    flow->itemSelected(0);
    ui().settle();
    EXPECT_EQ(lastSound(), 17);
    flow->itemSelected(1);
    ui().settle();
    // Read just before the entry ends, as the starting point for the waits below.
    const double saved = ui().now();
    enter(std::string("10.0.0.53"), 0.3);
    ASSERT_TRUE(progressShown());
    EXPECT_TRUE(screen->fallbackScheduled());
    // Moves to 0.1 seconds before the fallback, counted from the save. The time already spent
    // settling is subtracted: a fallback of 10 with 0.3 gone would leave 9.6. The next step of 0.2
    // then crosses the limit.
    ui().advance(saved + SettingsNetworkAdvancedViewController::kFallbackSeconds - 0.1 - ui().now());
    EXPECT_TRUE(progressShown());
    ui().advance(0.2);
    EXPECT_EQ(top(), screen.get());
    EXPECT_TRUE(screen->usesManualDNS());
    EXPECT_EQ(screen->dns(), "10.0.0.53");
    EXPECT_EQ(item(*screen, 1, 1)->rightJustifiedText(), "10.0.0.53");
}

// A server address of all zeros counts as none. The setup is saved with an empty server list and
// the interface's address is unchanged, so the way back is the fallback timer.
TEST_F(SettingsNetworkAdvancedViewControllerTest, ADNSEntryOfNoServerLeavesDNSAutomatic) {
    manual(kWired, {true, "10.0.0.5", "255.255.255.0", "10.0.0.1", {"10.0.0.53"}});
    auto screen = openScreen(false);
    ASSERT_TRUE(screen->usesManualDNS());
    select(*screen, 1, 1);
    EXPECT_EQ(entry()->editor()->stringValue(), "10.0.0.53");
    enter(std::string("0.0.0.0"), 0.3);
    // Empty only until the settings are read again; after the fallback the row's value is the
    // server that DHCP gave.
    EXPECT_EQ(screen->dns(), "");
    EXPECT_EQ(newSaves(), std::vector<std::string>{"save 0 manual 10.0.0.5"});
    auto saved = net.store.setup(kWired);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->dnsServers.empty());
    ui().advance(SettingsNetworkAdvancedViewController::kFallbackSeconds);
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(screen->usesManualDNS()) << "read again: DNS is automatic";
    EXPECT_EQ(screen->dns(), "192.0.2.53") << "the server in force";
}

// Sends three notices, of which only the last names this screen's interface and comes from the
// facade. The first has the wrong interface, the second the wrong sender. The last one shows that
// the earlier two were not ignored merely because nothing was listening.
TEST_F(SettingsNetworkAdvancedViewControllerTest, ANoticeForTheOtherInterfaceChangesNothing) {
    auto screen = openScreen(false);
    auto facade = KRXSettingsFacade::sharedInstance();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXNetWillChange, facade.get(),
        pf::Value::dictionary({{GXNetWillChangeNeedsTimer, true}, {GXNetWillChangeInterfaceKey, 1}}));
    ui().settle();
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(screen->fallbackScheduled());
    // Nor one from anyone but the facade.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXNetWillChange, nullptr,
        pf::Value::dictionary({{GXNetWillChangeNeedsTimer, true}, {GXNetWillChangeInterfaceKey, 0}}));
    ui().settle();
    EXPECT_EQ(top(), screen.get());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXNetWillChange, facade.get(),
        pf::Value::dictionary({{GXNetWillChangeNeedsTimer, false}, {GXNetWillChangeInterfaceKey, 0}}));
    ui().settle();
    EXPECT_TRUE(progressShown());
}

TEST_F(SettingsNetworkAdvancedViewControllerTest, AFailedSaveIsLoggedAndAlertedAndAnyPressReturns) {
    manual(kWired);
    auto screen = openScreen(false);
    // Set after manual(), whose own save has to succeed.
    net.store.setSaveFailure(1001);
    select(*screen, 0, 1);
    enter(std::string("10.0.0.6"));
    auto* alert = dynamic_cast<GXAlertController*>(top());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->type(), 2);
    EXPECT_EQ(alert->title(),
              pf::format(text("WQUSettingNetworkWirelessFailedText"), text("WQUSettingBuiltInEthernet")));
    EXPECT_EQ(alert->primaryText(), text("WQUSettingNetworkIPConfigLANOKInternetFailedText"));
    EXPECT_TRUE(logged("NET: Failed to save network configuration: "));
    auto controllers = ui().stack().controllers();
    // The alert is last in the list, so the controller one before it has to be the settings
    // screen, with neither entry nor progress left between them.
    EXPECT_EQ(controllers[controllers.size() - 2].get(), screen.get()) << "the entry is gone";
    ui().press(kGXRemoteDownButton);
    ui().settle();
    EXPECT_EQ(top(), screen.get());
}

// Forgetting puts the interface back on DHCP, leaves the Wi-Fi network, shows a spinner on the row
// and, after the fallback time, lands on the network screen.
TEST_F(SettingsNetworkAdvancedViewControllerTest, ForgettingTheNetworkEndsOnTheNetworkScreen) {
    joinHome();
    ASSERT_TRUE(net.wifi.currentNetwork("wlan0"));
    // Comes after joinHome(), because manual() starts from the current interface state and changes
    // only address, mask and router. In the other order the join would overwrite the manual
    // address.
    manual(kWireless, {true, "10.0.0.5", "255.255.255.0", "10.0.0.1", {}});
    auto screen = openScreen(true);
    ui().clearRecords();
    const double forgotten = ui().now();
    // Settles briefly so that the spinner can be seen before the fallback runs out.
    select(*screen, 0, 0, 0.3);
    EXPECT_TRUE(screen->isForgettingNetwork());
    EXPECT_TRUE(item(*screen, 0, 0)->accessories().count(kGXMenuItemAccessorySpinner));
    EXPECT_EQ(newSaves(), std::vector<std::string>{"save 1 dhcp"});
    EXPECT_FALSE(progressShown()) << "no progress screen while forgetting";
    EXPECT_TRUE(screen->fallbackScheduled());
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(net.wifi.currentNetwork("wlan0")) << "left";
    // Ends 0.1 seconds past the fallback, counted from just before the choice.
    ui().advance(forgotten + SettingsNetworkAdvancedViewController::kFallbackSeconds + 0.1 - ui().now());
    EXPECT_EQ(top(), network.get());
}

TEST_F(SettingsNetworkAdvancedViewControllerTest, AManagedNetworkIsNotForgotten) {
    joinHome();
    auto profiles = KRXPreferences::preferencesForDomain(KRXConfigurationProfileService::kKRXConfigurationProfileDomain);
    profiles->setObjectForKey(pf::Value::array({"Home"}), KRXConfigurationProfileService::kKRXConfigurationManagedWiFiNetworksKey);
    // The list in the preferences has to be read again and that reading finished before the screen
    // opens, otherwise the row would not yet know that "Home" is managed.
    GXHarbexManager::updateManagedNetworks();
    GXHarbexManager::waitForManagedNetworksForTesting();
    ASSERT_TRUE(GXHarbexManager::currentNetworkIsManaged());

    auto screen = openScreen(true);
    EXPECT_TRUE(item(*screen, 0, 0)->isDimmed());
    ui().clearRecords();
    select(*screen, 0, 0);
    EXPECT_EQ(lastSound(), 17);
    EXPECT_FALSE(screen->isForgettingNetwork());
    EXPECT_TRUE(newSaves().empty());
    // These preferences are shared and this fixture's TearDown does not touch the key, so the test
    // empties it itself.
    profiles->setObjectForKey(pf::Value(), KRXConfigurationProfileService::kKRXConfigurationManagedWiFiNetworksKey);
}

TEST_F(SettingsNetworkAdvancedViewControllerTest, AnInterfaceThatWentAwayReturnsToTheNetworkScreen) {
    auto screen = openScreen(false);
    // The wired interface goes down while its screen is open, and the notice then has to bring the
    // network screen to the top.
    net.store.setInterfaceState(kWired, {"eth0", false, "", "", "", {}, "aa:00:00:00:00:01", ""});
    physicalChange();
    EXPECT_EQ(top(), network.get());
}

// Opened without the network screen beneath it, so there is none to return to. The screen has to
// remove itself and leave whatever opened it on top.
TEST_F(SettingsNetworkAdvancedViewControllerTest, InTheNetworkScreensPlaceAGoneInterfaceTakesTheScreenAway) {
    auto screen = SettingsNetworkAdvancedViewController::initForWireless(false);
    open(screen);
    net.store.setInterfaceState(kWired, {"eth0", false, "", "", "", {}, "aa:00:00:00:00:01", ""});
    physicalChange();
    EXPECT_EQ(top(), opener.get());
}

TEST_F(SettingsNetworkAdvancedViewControllerTest, TheInstructionFollowsTheFocusedRow) {
    // Brought up with a network name, so that the forget row is there to take the first focus.
    net.store.setInterfaceState(kWireless, up("wlan0", "192.0.2.20", "Home"));
    auto screen = openScreen(true);
    auto* preview = dynamic_cast<SettingsPreviewView*>(screen->mediaMenuView()->preview());
    ASSERT_NE(preview, nullptr);
    GXListView& list = *screen->mediaMenuView()->list();
    // The order goes away from the forget row, back to it and away again, so each step needs a
    // different text from the one before and a stale text would fail.
    struct Case {
        int32_t section, row;
        const char* key;
    } cases[] = {{1, 0, "WQUSettingNetworkAdvancedInfoText"}, {0, 0, "WQUNetworkForgetInfoText"},
                 {2, 0, "WQUSettingNetworkAdvancedInfoText"}};
    EXPECT_EQ(preview->instructionsLabel()->text(), text("WQUNetworkForgetInfoText")) << "the forget row has the focus";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Reports the focus straight to the controller, so what is tested is its answer and not
        // the movement of the focus.
        screen->listDidFocusItemAtIndexPath(list, pf::IndexPath::make(c.section, c.row).get());
        EXPECT_EQ(preview->instructionsLabel()->text(), text(c.key));
    }
}

}  // namespace
