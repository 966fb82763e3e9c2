#include "apps/settings/SettingsNetworkViewController.h"

#include "apps/settings/SettingsMetadataView.h"
#include "apps/settings/SettingsNetworkAdvancedViewController.h"
#include "apps/settings/SettingsNetworkSetupScreens.h"
#include "apps/settings/SettingsScreens.h"
#include "media/player/GXDownloadManager.h"
#include "media/player/GXDownloadTestManagerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/KRXHXNetworkScreensInterface.h"
#include "settings/network/KRXTCPIPConfigController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

namespace {

using settingstest::SettingsScreenTest;

// The speed test's manager as far as the network screen asks it.
class DiagnosticsManager final : public GXDownloadManager, public GXDownloadTestManagerInterface {
public:
    bool networkDiagnosticsAvailable() const override { return available; }
    bool networkTestInProgress() const override { return false; }
    void startNetworkSpeedTestWithUserInput(const pf::Value&) override {}
    void cancelNetworkSpeedTest() override {}
    bool available = true;
};

// A screen standing for one another feature registers, known by its name.
class Stand final : public GXController {
public:
    explicit Stand(std::string name) : name(std::move(name)) {}
    std::string name;
};

const pf::NetworkInterfaceState kWiredUp{"eth0", true, "192.0.2.10", "255.255.255.0", "192.0.2.1",
                                         {"192.0.2.53"}, "aa:00:00:00:00:01", ""};
const pf::NetworkInterfaceState kWiredDown{"eth0", false, "", "", "", {}, "aa:00:00:00:00:01", ""};
const pf::NetworkInterfaceState kWirelessDown{"wlan0", false, "", "", "", {}, "aa:00:00:00:00:02", ""};
pf::NetworkInterfaceState wirelessUp(std::string ssid = "Home", std::string address = "192.0.2.20") {
    return {"wlan0", true, std::move(address), "255.255.255.0", "192.0.2.1", {}, "aa:00:00:00:00:02", std::move(ssid)};
}

pf::Ref<GXHarbexNetwork> named(const std::string& ssid) {
    pf::WiFiNetwork record;
    record.ssid = ssid;
    return GXHarbexNetwork::networkWithWiFiNetwork(record);
}

class SettingsNetworkViewControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        GXHarbexManager::resetForTesting();
        GXDownloadManager::_resetRegistryForTesting();
        SettingsScreenTest::SetUp();
        on(kWiredDown, kWirelessDown);
    }
    void TearDown() override {
        SettingsScreenTest::TearDown();
        for (const char* name : {"SettingsNetworkSpeedTestViewController", "SettingsTroubleshootingController",
                                 "SettingsNetworkViewController"})
            SettingsScreens::registerScreen(name, {});
        KRXHXNetworkScreensInterface::setShared(nullptr);
        GXDownloadManager::_resetRegistryForTesting();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        GXHarbexManager::resetForTesting();
    }
    void on(const pf::NetworkInterfaceState& wired, const pf::NetworkInterfaceState& wireless) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, wired);
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless, wireless);
        ui().settle();
    }
    pf::Ref<SettingsNetworkViewController> openScreen() {
        auto screen = SettingsNetworkViewController::control();
        open(screen);
        return screen;
    }
    GXMenuItem* row(SettingsNetworkViewController& screen, int32_t index) {
        GXMenuView* menu = screen.resultMenuView() ? screen.resultMenuView() : screen.mediaMenuView();
        return dynamic_cast<GXMenuItem*>(menu->list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, index)));
    }
    void select(SettingsNetworkViewController& screen, int32_t index) {
        GXMenuView* menu = screen.resultMenuView() ? screen.resultMenuView() : screen.mediaMenuView();
        screen.listDidSelectItemAtIndexPath(*menu->list(), pf::IndexPath::make(0, index).get());
        ui().settle();
    }
    void registerStands() {
        for (const char* name : {"SettingsNetworkSpeedTestViewController", "SettingsTroubleshootingController"})
            SettingsScreens::registerScreen(name, [name] { return pf::Ref<GXController>(pf::make<Stand>(name)); });
    }
    std::string topName() {
        if (auto* stand = dynamic_cast<Stand*>(top())) return stand->name;
        if (dynamic_cast<KRXHXNetworkMenuController*>(top())) return "chooser";
        if (dynamic_cast<KRXTCPIPConfigController*>(top())) return "tcpip";
        if (dynamic_cast<SettingsNetworkAdvancedViewController*>(top())) return "advanced";
        if (dynamic_cast<SettingsNetworkViewController*>(top())) return "network";
        return top() == opener.get() ? "opener" : "other";
    }
    static std::string value(const SettingsNetworkViewController& screen, const std::string& label) {
        for (size_t i = 0; i < screen.summaryLabels().size(); ++i)
            if (screen.summaryLabels()[i] == label) return screen.summaryValues()[i].stringValue();
        return "<absent>";
    }
    void changed() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
        ui().settle();
    }

    vtest::FakeNetworkServices net;
};

TEST_F(SettingsNetworkViewControllerTest, TheSummaryDescribesTheInterfaceInUse) {
    struct Case {
        const char* what;
        pf::NetworkInterfaceState wired, wireless;
        const char* rowTitle;
        std::optional<std::string> rowValue;
        std::vector<std::string> labels;
        std::vector<std::pair<std::string, std::string>> values;
        const char* instruction;
        bool refreshes;
    } cases[] = {
        {"wired", kWiredUp, wirelessUp(), "WQUSettingNetworkShowEthernet", std::nullopt,
         {"WQUSettingNetworkEthernetIP", "WQUSettingNetworkEthernetSubnetMask", "WQUSettingNetworkEthernetRouter",
          "WQUSettingNetworkEthernetDNS", "WQUSettingNetworkEthernetMAC"},
         {{"WQUSettingNetworkEthernetIP", "(DHCP) 192.0.2.10"},
          {"WQUSettingNetworkEthernetSubnetMask", "255.255.255.0"},
          {"WQUSettingNetworkEthernetDNS", "192.0.2.53"}},
         "WQUSettingNetworkWiredAdvancedSettingsText", false},
        {"wireless", kWiredDown, wirelessUp(), "WQUSettingNetworkShowWireless", "Home",
         {"WQUSettingNetworkName", "WQUSettingNetworkWirelessIP", "WQUSettingNetworkWirelessSubnetMask",
          "WQUSettingNetworkWirelessRouter", "WQUSettingNetworkWirelessDNS", "WQUSettingNetworkWirelessMAC",
          "WQUSettingNetworkSignalStrength"},
         {{"WQUSettingNetworkName", "Home"}, {"WQUSettingNetworkWirelessIP", "(DHCP) 192.0.2.20"},
          {"WQUSettingNetworkWirelessRouter", "192.0.2.1"}, {"WQUSettingNetworkWirelessDNS", "n/a"}},
         "WQUSettingNetworkWirelessAdvancedSettingsText", true},
        {"neither", kWiredDown, kWirelessDown, "WQUSettingNetworkShowWireless", std::nullopt,
         {"WQUSettingNetworkName", "WQUSettingNetworkWirelessIP", "WQUSettingNetworkWirelessSubnetMask",
          "WQUSettingNetworkWirelessRouter", "WQUSettingNetworkWirelessDNS", "WQUSettingNetworkWirelessMAC",
          "WQUSettingNetworkSignalStrength"},
         {{"WQUSettingNetworkName", "Untitled Network"}, {"WQUSettingNetworkWirelessIP", "n/a"}},
         "WQUSettingNetworkWirelessNotConfiguredText", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        on(c.wired, c.wireless);
        auto screen = openScreen();
        EXPECT_TRUE(screen->isLabelled(kSettingsNetworkControllerLabel));
        EXPECT_EQ(screen->mediaMenuView()->title(), text("WQUSettingNetwork"));
        ASSERT_NE(row(*screen, 0), nullptr);
        EXPECT_EQ(row(*screen, 0)->text(), text(c.rowTitle));
        EXPECT_EQ(row(*screen, 0)->rightJustifiedText(), c.rowValue.value_or(""));
        EXPECT_TRUE(row(*screen, 0)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
        EXPECT_EQ(screen->mediaMenuView()->list()->visibleRowAtIndexPath(*pf::IndexPath::make(0, 2)), screen->infoView())
            << "the summary is the last row";
        EXPECT_EQ(screen->summaryLabels(), c.labels);
        for (const auto& [label, shown] : c.values) EXPECT_EQ(value(*screen, label), shown) << label;
        if (c.labels.size() == 7) {
            EXPECT_TRUE(screen->summaryValues().back().objectValueAs<KRXImage>());
        }
        EXPECT_NE(screen->infoView()->accessibilityLabel().find(text(c.labels.front().c_str())), std::string::npos);
        EXPECT_EQ(screen->accessibilityScreenContent(), screen->infoView()->accessibilityLabel());
        EXPECT_EQ(screen->instructionKey(), c.instruction);
        EXPECT_EQ(screen->refreshing(), c.refreshes);

        // The summary shows only while the first row has the focus.
        ui().press(kGXRemoteDownButton);
        ui().settle();
        EXPECT_TRUE(screen->summaryLabels().empty());
        EXPECT_EQ(screen->instructionKey(), "WQUNetworkTroubleshootingText");
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(SettingsNetworkViewControllerTest, TheFirstRowOpensWhatTheInterfaceNeeds) {
    on(kWiredUp, kWirelessDown);
    auto screen = openScreen();
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(topName(), "advanced");
    EXPECT_FALSE(dynamic_cast<SettingsNetworkAdvancedViewController*>(top())->forWireless());
    ui().stack().popToController(screen);
    ui().settle();

    on(kWiredDown, kWirelessDown);
    changed();
    select(*screen, 0);
    EXPECT_EQ(topName(), "chooser");
    EXPECT_FALSE(dynamic_cast<KRXHXNetworkMenuController*>(top())->forOOB());
}

TEST_F(SettingsNetworkViewControllerTest, TheSecondRowOffersTheSpeedTestOnlyWithDiagnosticsAndTheInternet) {
    registerStands();
    auto manager = pf::make<DiagnosticsManager>();
    struct Case {
        bool registered, diagnostics, internet;
        const char* title;
        const char* opens;
    } cases[] = {
        {true, true, true, "WQUSettingNetworkDownloadSpeedTestMenuText", "SettingsNetworkSpeedTestViewController"},
        {true, false, true, "WQUSettingTroubleshooting", "SettingsTroubleshootingController"},
        {true, true, false, "WQUSettingTroubleshooting", "SettingsTroubleshootingController"},
        {false, true, true, "WQUSettingTroubleshooting", "SettingsTroubleshootingController"},
    };
    on(kWiredUp, kWirelessDown);
    auto screen = openScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(c.registered ? "" : " (no manager)"));
        GXDownloadManager::_resetRegistryForTesting();
        if (c.registered) GXDownloadManager::registerDownloadTestManager(manager);
        manager->available = c.diagnostics;
        pf::NetworkUtilities::setAvailabilityForTesting(true, c.internet);
        changed();  // the choice is made again at every refresh
        EXPECT_EQ(row(*screen, 1)->text(), text(c.title));
        select(*screen, 1);
        EXPECT_EQ(topName(), c.opens);
        ui().stack().popToController(screen);
        ui().settle();
    }
    SettingsScreens::registerScreen("SettingsTroubleshootingController", {});
    select(*screen, 1);
    EXPECT_EQ(top(), screen.get()) << "nothing registered: the row does nothing";
}

TEST_F(SettingsNetworkViewControllerTest, OnWiFiAloneTheSummaryRefreshesEveryTenSecondsWhileOnTop) {
    on(kWiredDown, wirelessUp("Home", "192.0.2.20"));
    auto screen = openScreen();
    ASSERT_TRUE(screen->refreshing());
    // Each refresh reads the store again: the address shows when it was read.
    double sinceBeat = 0;
    for (const char* address : {"192.0.2.21", "192.0.2.22", "192.0.2.23"}) {
        SCOPED_TRACE(address);
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless, wirelessUp("Home", address));
        const std::string before = value(*screen, "WQUSettingNetworkWirelessIP");
        ui().advance(SettingsNetworkViewController::kRefreshSeconds - 0.5 - sinceBeat);
        EXPECT_EQ(value(*screen, "WQUSettingNetworkWirelessIP"), before);
        ui().advance(1);
        EXPECT_EQ(value(*screen, "WQUSettingNetworkWirelessIP"), std::string("(DHCP) ") + address);
        sinceBeat = 0.5;
    }

    auto cover = pf::make<GXViewController>();
    cover->setView(GXControl::control());
    open(cover);
    EXPECT_FALSE(screen->refreshing()) << "buried";
    net.store.setInterfaceState(pf::kNetworkInterfaceWireless, wirelessUp("Home", "192.0.2.30"));
    ui().advance(3 * SettingsNetworkViewController::kRefreshSeconds);
    EXPECT_EQ(value(*screen, "WQUSettingNetworkWirelessIP"), "(DHCP) 192.0.2.23") << "no refresh while buried";
    ui().stack().removeController(cover);
    ui().settle();
    EXPECT_EQ(value(*screen, "WQUSettingNetworkWirelessIP"), "(DHCP) 192.0.2.30") << "one at once on return";
    EXPECT_TRUE(screen->refreshing());

    on(kWiredUp, wirelessUp());
    changed();
    EXPECT_FALSE(screen->refreshing()) << "the wire came back";
    on(kWiredDown, wirelessUp());
    changed();
    EXPECT_TRUE(screen->refreshing());
    ui().stack().removeController(screen);
    ui().settle();
    EXPECT_FALSE(screen->refreshing()) << "popped";
}

TEST_F(SettingsNetworkViewControllerTest, ASuccessfulJoinShowsItsNetworkAndDoneReturnsToTheMenu) {
    on(kWiredDown, kWirelessDown);
    auto screen = openScreen();
    select(*screen, 0);
    ASSERT_EQ(topName(), "chooser");
    on(kWiredDown, wirelessUp("Home"));
    auto home = named("Home");
    screen->networkWasSelected(home.get(), true);
    ui().settle();
    EXPECT_EQ(top(), screen.get()) << "the chooser's screens are gone";
    EXPECT_EQ(screen->controllerState(), SettingsNetworkViewController::kStateJoinFinished);
    ASSERT_NE(screen->resultMenuView(), nullptr);
    EXPECT_EQ(screen->view(), screen->resultMenuView());
    EXPECT_NE(screen->resultMenuView()->superview(), nullptr) << "shown";
    EXPECT_EQ(screen->resultMenuView()->title(), text("WQUSettingNetworkWirelessSucceededTitle"));
    EXPECT_NE(screen->resultMenuView()->menuDescription().find("Home"), std::string::npos);
    ASSERT_NE(row(*screen, 0), nullptr);
    EXPECT_EQ(row(*screen, 0)->text(), text("WQUSettingDone"));
    EXPECT_EQ(row(*screen, 1), nullptr);
    select(*screen, 0);
    EXPECT_EQ(screen->controllerState(), SettingsNetworkViewController::kStateNetworkMenu);
    EXPECT_EQ(screen->view(), screen->mediaMenuView());
    EXPECT_NE(screen->mediaMenuView()->superview(), nullptr);

    // Joined, but to no network with a name.
    on(kWiredDown, wirelessUp(""));
    screen->networkWasSelected(nullptr, true);
    ui().settle();
    EXPECT_EQ(screen->resultMenuView()->title(), text("WQUSettingNetworkNoNetworkJoinedTitle"));
    EXPECT_EQ(screen->resultMenuView()->menuDescription(), text("WQUSettingNetworkNoNetworkJoinedText"));
}

TEST_F(SettingsNetworkViewControllerTest, AFailedJoinTellsWhyFromTheConfigurationItLeft) {
    const std::string staticHint = text("WQUSettingNetworkSetupFailureAndStaticIPSetWirelessText");
    struct Case {
        const char* what;
        pf::NetworkInterfaceState wireless;
        bool manual;
        const char* title;
        bool hint;
    } cases[] = {
        {"a DHCP address", wirelessUp("Home"), false, "WQUSettingNetworkWirelessInternetFailedTitle", false},
        {"a manual address", wirelessUp("Home"), true, "WQUSettingNetworkWirelessFailedTitle", true},
        {"no address", kWirelessDown, false, "WQUSettingNetworkWirelessFailedTitle", false},
    };
    auto home = named("Cafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The screen's own snapshot says nothing was up: the reason is read afresh.
        on(kWiredDown, kWirelessDown);
        auto screen = openScreen();
        if (c.manual) {
            ASSERT_TRUE(net.store.saveSetup(pf::kNetworkInterfaceWireless,
                                            {true, "192.0.2.20", "255.255.255.0", "192.0.2.1", {}}, nullptr));
        }
        on(kWiredDown, c.wireless);
        screen->networkWasSelected(home.get(), false);
        ui().settle();
        EXPECT_EQ(screen->controllerState(), SettingsNetworkViewController::kStateJoinFailed);
        EXPECT_EQ(screen->resultMenuView()->title(), text(c.title));
        const std::string description = screen->resultMenuView()->menuDescription();
        EXPECT_NE(description.find("Cafe"), std::string::npos) << description;
        EXPECT_EQ(description.size() >= staticHint.size() &&
                      description.compare(description.size() - staticHint.size(), staticHint.size(), staticHint) == 0,
                  c.hint)
            << description;
        std::vector<std::string> titles;
        for (int32_t i = 0; i < 3; ++i) titles.push_back(row(*screen, i) ? row(*screen, i)->text() : "");
        EXPECT_EQ(titles, (std::vector<std::string>{text("WQUSettingChooseNetwork"), text("WQUSettingConfigureWireless"),
                                                    text("WQUSettingContinueNoInternet")}));
        ui().stack().removeController(screen);
        ui().settle();
        net.store.saveSetup(pf::kNetworkInterfaceWireless, {}, nullptr);
    }
}

TEST_F(SettingsNetworkViewControllerTest, TheFailureRowsChooseAgainConfigureOrLeave) {
    auto cafe = named("Cafe");
    on(kWiredDown, wirelessUp("Cafe"));
    auto screen = openScreen();
    auto fail = [&] {
        screen->networkWasSelected(cafe.get(), false);
        ui().settle();
    };
    fail();
    select(*screen, 0);
    EXPECT_EQ(topName(), "chooser");
    fail();
    EXPECT_EQ(top(), screen.get());

    select(*screen, 1);
    EXPECT_EQ(topName(), "tcpip") << "the advanced screen starts the manual flow";
    auto controllers = ui().stack().controllers();
    ASSERT_GE(controllers.size(), 2u);
    auto* advanced = dynamic_cast<SettingsNetworkAdvancedViewController*>(controllers[controllers.size() - 2].get());
    ASSERT_NE(advanced, nullptr) << "swapped in where the network screen stood";
    EXPECT_TRUE(advanced->forWireless());
    for (const auto& controller : controllers) EXPECT_NE(controller.get(), screen.get());

    ui().stack().popToController(opener);
    ui().settle();
    screen = openScreen();
    fail();
    select(*screen, 2);
    EXPECT_EQ(top(), opener.get()) << "continue without internet leaves the screen";
}

TEST_F(SettingsNetworkViewControllerTest, StartUpRegistersTheNetworkScreens) {
    SettingsNetworkSetupScreens::registerAll();
    EXPECT_TRUE(pf::dynamicCast<SettingsNetworkViewController>(SettingsScreens::makeScreen("SettingsNetworkViewController")));
    ASSERT_NE(KRXHXNetworkScreensInterface::shared(), nullptr);
    auto advanced = pf::dynamicCast<SettingsNetworkAdvancedViewController>(
        KRXHXNetworkScreensInterface::shared()->advancedViewControllerForWireless(true));
    ASSERT_TRUE(advanced);
    EXPECT_TRUE(advanced->forWireless());
}

}  // namespace
