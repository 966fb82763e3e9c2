#include "settings/network/KRXHXNetworkMenuController.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/HostReachability.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXHarbexNetworksProvider.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/KRXAsyncNetworkTest.h"
#include "settings/network/KRXHXDirectedScanController.h"
#include "settings/network/KRXHXNameEntryController.h"
#include "settings/network/KRXHXNetworkScreensInterface.h"
#include "settings/network/KRXHXWEPPasswordMenuController.h"
#include "settings/network/KRXSetupTextController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using settingstest::SettingsScreenTest;

class SelectionRecorder final : public pf::Object, public KRXHXNetworkSelectionDelegate {
public:
    void networkWasSelected(GXHarbexNetwork* network, bool passed) override {
        selected.emplace_back(network ? network->name().value_or("") : "(none)", passed);
    }
    std::vector<std::pair<std::string, bool>> selected;
};

class AdvancedScreens final : public KRXHXNetworkScreensInterface {
public:
    pf::Ref<GXController> advancedViewControllerForWireless(bool wireless) override {
        asked.push_back(wireless);
        return screen;
    }
    std::vector<bool> asked;
    pf::Ref<GXController> screen = pf::make<GXController>();
};

enum Security { kOpen, kWEP, kWPA2, kEnterprise };

pf::WiFiNetwork accessPoint(const std::string& ssid, Security security = kOpen) {
    pf::WiFiNetwork network;
    network.ssid = ssid;
    network.bssid = "02:00:00:00:00:01";
    network.channel = 6;
    if (security == kWEP) network.isWEP = true;
    if (security == kWPA2) network.rsnSelectors = std::vector<int>{pf::kWiFiAKMPSK};
    if (security == kEnterprise) network.rsnSelectors = std::vector<int>{pf::kWiFiAKM8021X};
    return network;
}

// The chooser over the fake Wi-Fi service (device "wlan0") and configuration store.
class KRXHXNetworkMenuControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        GXHarbexManager::resetForTesting();
        SettingsScreenTest::SetUp();
        ui().captureLog({kKRXSystemLog}, 5);
        pf::HostReachability::setFlagsForTesting(pf::HostReachability::kReachable);
        pf::AggregateDictionary::shared().clearScalarKey(kGXNetworkChangedUsageKey);
    }
    void TearDown() override {
        KRXHXNetworkScreensInterface::setShared(nullptr);
        pf::HostReachability::setFlagsForTesting(std::nullopt);
        SettingsScreenTest::TearDown();
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        GXHarbexManager::resetForTesting();
    }

    pf::Ref<KRXHXNetworkMenuController> openChooser(bool forOOB = false) {
        auto chooser = KRXHXNetworkMenuController::initWithNotifying(
            pf::IWeak<KRXHXNetworkSelectionDelegate>(recorder), forOOB);
        open(chooser);
        return chooser;
    }
    // The box on `ssid` by Wi-Fi.
    void onWireless(const std::string& ssid) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless, {"wlan0", true, "192.0.2.20", "255.255.255.0",
                                                                    "192.0.2.1", {}, "aa:00:00:00:00:02", ssid});
    }
    static std::vector<std::string> rowNames(KRXHXNetworkMenuController& chooser) {
        std::vector<std::string> names;
        GXHarbexNetworksProvider& rows = *chooser.networksProvider();
        for (int32_t i = 0; i < rows.dataCount(); ++i) {
            pf::Value datum = rows.dataAtIndex(i);
            if (auto item = datum.objectValueAs<GXMenuItem>())
                names.push_back("[" + item->identifier() + "] " + item->text());
            else
                names.push_back(datum["name"].stringValue());
        }
        return names;
    }
    int64_t rowNamed(KRXHXNetworkMenuController& chooser, const std::string& name) {
        auto names = rowNames(chooser);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name || names[i].find("] " + name) != std::string::npos) return int64_t(i);
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    void choose(KRXHXNetworkMenuController& chooser, int64_t row) {
        chooser.itemSelected(row);
        ui().settle();
    }
    void typeName(KRXHXNetworkMenuController& chooser, const std::string& name) {
        auto* entry = dynamic_cast<KRXHXNameEntryController*>(top());
        ASSERT_NE(entry, nullptr);
        entry->textField()->setString(name);
        chooser.textDidEndEditing(*entry->textField());
    }
    std::string logText() {
        std::string text;
        for (const auto& line : ui().logLines()) text += line.message + "\n";
        return text;
    }
    // A scan's answer as the Wi-Fi manager posts it.
    void postScanAnswer(std::vector<pf::WiFiNetwork> found, std::optional<std::string> directedName) {
        pf::Value networks = pf::Value::array();
        for (auto& record : found) {
            auto network = GXHarbexNetwork::networkWithWiFiNetwork(record);
            network->setDirected(record.isDirected);
            networks.append(pf::Value(network));
        }
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            GXHarbexNetworkScanResultsAvailable,
            pf::make<GXHarbexNotificationObject>(std::move(networks), std::move(directedName)).get());
        ui().runUntilIdle();
    }
    GXAlertController* alert() { return dynamic_cast<GXAlertController*>(top()); }
    static std::string framework(const char* key, int64_t code) { return pf::format(GXLocalizedString(key), code); }
    bool called(const std::string& line) {
        const auto& calls = net.wifi.calls();
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    // Runs the clock past the connection test's first check until `done`.
    void finishTest(const std::function<bool()>& done) {
        if (done()) return;
        ui().advance(KRXAsyncNetworkTest::kFirstCheck);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return done();
        })) << logText();
    }

    vtest::FakeNetworkServices net;
    pf::Ref<SelectionRecorder> recorder = pf::make<SelectionRecorder>();
};

TEST_F(KRXHXNetworkMenuControllerTest, TheScanListsNamesInOrderThenOtherWithTheCurrentNetworkOnceFirst) {
    net.wifi.setAccessPoints({accessPoint("b-net"), accessPoint("Alpha"), accessPoint("cafe")});
    auto chooser = KRXHXNetworkMenuController::initWithNotifying(pf::IWeak<KRXHXNetworkSelectionDelegate>(recorder), false);
    EXPECT_TRUE(chooser->isCollectingNetworks());
    auto other = chooser->networksProvider()->dataAtIndex(0).objectValueAs<GXMenuItem>();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->identifier(), kKRXHXNetworkOtherItemIdentifier);
    EXPECT_EQ(other->accessories().count(6), 1u) << "a spinner while the scan runs";
    open(chooser);
    EXPECT_FALSE(chooser->isCollectingNetworks());
    EXPECT_EQ(rowNames(*chooser), (std::vector<std::string>{"Alpha", "b-net", "cafe",
                                                            "[HXNetworkOtherItemIdentifier] " +
                                                                GXLocalizedString("WirelessSelectionOtherText")}));
    other = chooser->networksProvider()->dataAtIndex(3).objectValueAs<GXMenuItem>();
    EXPECT_TRUE(other->accessories().empty());
    EXPECT_EQ(chooser->title(), GXLocalizedString("WirelessSetupTitle"));
    EXPECT_GE(chooser->menuWidthFactor(), GXThemeInfo::sharedTheme()->menuMinimumWidthFactor());

    // On "Home" by Wi-Fi: Home once, first; the set-up's chooser shows no such row.
    onWireless("Home");
    net.wifi.setAccessPoints({accessPoint("cafe"), accessPoint("Home")});
    auto settings = openChooser();
    EXPECT_EQ(rowNames(*settings)[0], "[HXNetworkCurrentItemIdentifier] Home");
    EXPECT_EQ(rowNames(*settings).size(), 3u) << "Home is not listed again";
    auto setup = openChooser(true);
    EXPECT_EQ(rowNames(*setup).size(), 3u);
    EXPECT_EQ(rowNames(*setup)[0], "cafe");
    EXPECT_EQ(rowNames(*setup)[1], "Home");
    ui().press(kGXRemoteTopMenuButton);
    ui().settle();
    EXPECT_EQ(top(), setup.get()) << "Top Menu does nothing during the set-up";
}

TEST_F(KRXHXNetworkMenuControllerTest, TheCurrentNetworkRowOpensTheAdvancedScreenWhenOneIsInstalled) {
    onWireless("Home");
    auto chooser = openChooser();
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(ui().soundsPlayed().back(), 17);
    EXPECT_EQ(top(), chooser.get());

    AdvancedScreens screens;
    KRXHXNetworkScreensInterface::setShared(&screens);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(screens.asked, std::vector<bool>{true});
    EXPECT_EQ(top(), screens.screen.get());
}

TEST_F(KRXHXNetworkMenuControllerTest, TheNetworksSecurityDecidesThePasswordScreen) {
    pf::WiFiNetwork known = accessPoint("Known", kWPA2);
    net.wifi.addKnownNetwork(known);
    net.wifi.setAccessPoints({accessPoint("Open"), accessPoint("Wep", kWEP), accessPoint("Wpa", kWPA2), known,
                              accessPoint("Corp", kEnterprise)});
    struct Case {
        const char* network;
        const char* screen;  // what ends on top
        bool joins;
    };
    const Case cases[] = {{"Wep", "wep", false},   {"Wpa", "password", false}, {"Known", "test", true},
                          {"Corp", "alert", false}, {"Open", "test", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        auto chooser = openChooser();
        const size_t depth = ui().stack().count();
        choose(*chooser, rowNamed(*chooser, c.network));
        EXPECT_EQ(called(std::string("associate ") + c.network), c.joins);
        const std::string screen = c.screen;
        if (screen == "wep") {
            EXPECT_TRUE(dynamic_cast<KRXHXWEPPasswordMenuController*>(top()));
        }
        if (screen == "password") {
            auto* entry = dynamic_cast<KRXHXPasswordEntryController*>(top());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->textField()->stringValue(), "");
        }
        if (screen == "test") {
            ASSERT_EQ(top(), chooser->testController());
            EXPECT_FALSE(chooser->testController()->beginTestOnPush());
        }
        if (screen == "alert") {
            ASSERT_NE(alert(), nullptr);
            EXPECT_EQ(alert()->primaryText(), pf::format(GXLocalizedString("WirelessConnectErrorText"), "Corp"));
            EXPECT_EQ(alert()->secondaryText(), framework("WirelessConnectNoEnterpriseSecuritySubtext", 100));
        }
        if (std::string(c.network) == "Known") {
            EXPECT_TRUE(dynamic_cast<KRXHXPasswordEntryController*>(ui().stack().controllers()[depth].get()))
                << "the password screen below the test screen";
        }
        ui().stack().popToController(opener);
        ui().settle();
    }

    // A wrong password fails the join; the next password screen starts empty again.
    net.wifi.setAssociationResult("Wpa", -3924);
    auto chooser = openChooser();
    choose(*chooser, rowNamed(*chooser, "Wpa"));
    auto* entry = dynamic_cast<KRXHXPasswordEntryController*>(top());
    ASSERT_NE(entry, nullptr);
    entry->textField()->setString("wrong");
    entry->textDidEndEditing(*entry->textField());
    ui().settle();
    ASSERT_NE(alert(), nullptr);
    ui().stack().popToController(opener);
    ui().settle();
    chooser = openChooser();
    choose(*chooser, rowNamed(*chooser, "Wpa"));
    entry = dynamic_cast<KRXHXPasswordEntryController*>(top());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->textField()->stringValue(), "");
}

TEST_F(KRXHXNetworkMenuControllerTest, AJoinTestsTheInternetAndTellsTheDelegate) {
    net.wifi.setAccessPoints({accessPoint("Open")});
    auto chooser = openChooser();
    EXPECT_FALSE(chooser->forOOB());
    // The join and its result, but not yet the connection test's time.
    chooser->itemSelected(rowNamed(*chooser, "Open"));
    ui().runUntilIdle();
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(kGXNetworkChangedUsageKey), 1);
    EXPECT_EQ(chooser->selectedNetwork()->name(), "Open");
    ASSERT_NE(chooser->testController(), nullptr);
    EXPECT_EQ(top(), chooser->testController());
    EXPECT_FALSE(chooser->testController()->beginTestOnPush());
    EXPECT_TRUE(recorder->selected.empty());

    // The chooser pops nothing: taking it away is the delegate's business.
    finishTest([&] { return !recorder->selected.empty(); });
    EXPECT_EQ(recorder->selected, (std::vector<std::pair<std::string, bool>>{{"Open", true}}));
    EXPECT_EQ(top(), chooser->testController());
}

TEST_F(KRXHXNetworkMenuControllerTest, EachJoinFailureEndsInOneAlertByItsCode) {
    struct Case {
        int code;
        const char* subtext;
        bool footer;
    };
    const Case cases[] = {{-3913, "WirelessConnectAPFullErrorSubtext", false},
                          {-3905, "WirelessConnectTimeoutErrorSubtext", false},
                          {-3924, "WirelessConnectAuthErrorSubtext", true},
                          {-3910, "WirelessConnectAuthErrorSubtext", true},
                          {-1, "WirelessConnectGenericErrorSubtext", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        net.wifi.setAccessPoints({accessPoint("Open")});
        net.wifi.setAssociationResult("Open", c.code);
        auto chooser = openChooser();
        choose(*chooser, rowNamed(*chooser, "Open"));
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(alert()->alertType(), 2);
        EXPECT_FALSE(alert()->title());
        EXPECT_EQ(alert()->primaryText(), pf::format(GXLocalizedString("WirelessConnectErrorText"), "Open"));
        EXPECT_EQ(alert()->secondaryText(), framework(c.subtext, c.code));
        EXPECT_EQ(alert()->footerText(), c.footer ? GXLocalizedString("PressMenuToReturnToPreviousScreenFooterText") : "");
        EXPECT_EQ(chooser->testController(), nullptr) << "the test screen went";
        EXPECT_TRUE(logged("NET: failed to associate with network Open"));
        const size_t depth = ui().stack().count();
        if (c.footer) {
            ui().press(kGXRemoteRightButton);
            ui().settle();
            EXPECT_EQ(ui().stack().count(), depth - 1) << "any button closes it";
            EXPECT_EQ(top(), chooser.get());
        }
        ui().stack().popToController(opener);
        ui().settle();
    }
    EXPECT_EQ(KRXHXNetworkMenuController::failureTextsForCode(0).secondary,
              framework("WirelessConnectGenericErrorSubtext", 0));
}

TEST_F(KRXHXNetworkMenuControllerTest, AHiddenNameTakesOnlyTheAnswerOfItsOwnScan) {
    // The service holds its answers: the list scan is still out when the name is typed.
    net.wifi.setSilent(true);
    auto chooser = openChooser();
    ASSERT_TRUE(chooser->isCollectingNetworks());
    // Turns of the loop only: the clock stays, so the held scans do not time out.
    chooser->itemSelected(rowNamed(*chooser, GXLocalizedString("WirelessSelectionOtherText")));
    ui().runUntilIdle();
    typeName(*chooser, "Nobody");
    ui().runUntilIdle();
    auto* wait = dynamic_cast<KRXHXDirectedScanController*>(top());
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isLabelled(kKRXHXDirectedScanControllerLabel));
    EXPECT_EQ(net.wifi.lastDirectedSSID(), "Nobody");

    // The list's answer meanwhile fills the list and is not taken for the name.
    postScanAnswer({accessPoint("Alpha")}, std::nullopt);
    EXPECT_EQ(top(), wait) << "still waiting for the name";
    EXPECT_EQ(rowNames(*chooser)[0], "Alpha");
    EXPECT_FALSE(called("associate Alpha"));

    // Nobody answers to the name: the service gives up on both scans.
    net.wifi.restartService();
    ui().settle();
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->primaryText(), pf::format(GXLocalizedString("WirelessConnectErrorText"), "Nobody"));
    const std::string reason = GXLocalizedStringManager::gexloLocalizedStringForKeyInFile("506", "GXErrorFailureReasons");
    EXPECT_EQ(alert()->secondaryText(), reason != "506" ? reason : framework("WirelessConnectGenericErrorSubtext", 506));
    EXPECT_EQ(chooser->selectedNetwork(), nullptr);
    EXPECT_TRUE(ui().stack().controllersOfClass(typeid(KRXHXDirectedScanController)).empty());
    ui().stack().popToController(chooser);
    ui().settle();

    // A name that answers goes on as a listed network would: WPA2 asks for the password.
    net.wifi.setSilent(false);
    net.wifi.setAccessPoints({accessPoint("Alpha"), accessPoint("Secret", kWPA2)});
    choose(*chooser, rowNamed(*chooser, GXLocalizedString("WirelessSelectionOtherText")));
    typeName(*chooser, "Secret");
    ui().settle();
    ASSERT_TRUE(dynamic_cast<KRXHXPasswordEntryController*>(top()));
    ASSERT_NE(chooser->selectedNetwork(), nullptr);
    EXPECT_TRUE(chooser->selectedNetwork()->isDirected());
    EXPECT_TRUE(ui().stack().controllersOfClass(typeid(KRXHXDirectedScanController)).empty());
}

TEST_F(KRXHXNetworkMenuControllerTest, SetUpInformationJoinsWithItsPasswordUnderAStatusScreen) {
    net.wifi.setSilent(true);
    auto chooser = KRXHXNetworkMenuController::initWithNotifying(pf::IWeak<KRXHXNetworkSelectionDelegate>(recorder),
                                                                 true, std::string("Home"), std::string("pw"));
    open(chooser);
    EXPECT_EQ(net.wifi.lastDirectedSSID(), "Home");
    auto* status = dynamic_cast<KRXSetupTextController*>(top());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->identifier(), kKRXHXNetworkSettingUpIdentifier);
    EXPECT_TRUE(status->showSpinner());
    EXPECT_FALSE(status->canBePopped());

    net.wifi.setSilent(false);
    pf::WiFiNetwork home = accessPoint("Home", kWPA2);
    home.isDirected = true;
    postScanAnswer({home}, std::string("Home"));
    ui().settle();
    EXPECT_TRUE(called("associate Home"));
    ASSERT_NE(chooser->selectedNetwork(), nullptr);
    EXPECT_EQ(chooser->selectedNetwork()->wiFiNetworkRef()->password, "pw");
    EXPECT_TRUE(ui().stack().controllersOfClass(typeid(KRXHXPasswordEntryController)).empty());
    EXPECT_TRUE(ui().stack().controllersOfClass(typeid(KRXSetupTextController)).empty());
    EXPECT_EQ(top(), chooser->testController());
}

TEST_F(KRXHXNetworkMenuControllerTest, ACableTakesTheChooserAndAllItOpenedAway) {
    net.wifi.setAccessPoints({accessPoint("Wpa", kWPA2)});
    auto chooser = openChooser();
    choose(*chooser, rowNamed(*chooser, "Wpa"));
    ASSERT_TRUE(dynamic_cast<KRXHXPasswordEntryController*>(top()));

    // A change without a cable only rebuilds the rows.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    ui().settle();
    EXPECT_TRUE(dynamic_cast<KRXHXPasswordEntryController*>(top()));

    net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.30", "255.255.255.0", "192.0.2.1",
                                                             {}, "aa:00:00:00:00:01", ""});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    ui().settle();
    EXPECT_EQ(top(), opener.get());
}

}  // namespace
