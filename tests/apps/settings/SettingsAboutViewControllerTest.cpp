/*
 * Checks the About screen's rows against a fake network, a device property list and a chosen
 * clock. Each test sets the services first and then opens the screen, which builds its rows from
 * them: five about the box, then two for Ethernet or four for Wi-Fi, and a network-time row when
 * the clock is wrong. Up and Select change the rows in place. Tests read them as parallel lists of
 * label keys and values, and pop the screen before opening another in the same test.
 */
#include "apps/settings/SettingsAboutViewController.h"

#include "apps/settings/SettingsMetadataView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/store/KRXSettingsFacade.h"
#include "shell/services/KRXMelviraManagerInterface.h"
#include "tests/apps/settings/SettingsNetworkFixtures.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;

// Reference-date seconds of a day in 2026: the clock is right.
constexpr double kRightClock = 820000000;

// Registers itself as the shared speaker manager for as long as it lives, so only one should exist
// at a time. The fixed identifier is what the tests look for in the extra row and in the spoken
// text.
class Speakers final : public KRXMelviraManagerInterface {
public:
    Speakers() { setShared(this); }
    ~Speakers() override { setShared(nullptr); }
    void start() override {}
    std::string lintroDeviceID() override { return "LX-42"; }
};

// Keeps what the screen hands the screen reader.
class HeardReader final : public GXSayline {
public:
    std::vector<std::string> heard;

protected:
    // Texts are kept in the order spoken, so the last entry is the reaction to the latest key
    // press.
    void speak(const std::string& text) override { heard.push_back(text); }
};

class SettingsAboutTest : public SettingsScreenTest {
protected:
    // The manager is shared, so it is reset on both sides of a test. Members are built before this
    // body runs and destroyed after the destructor's body, so the fake network exists during both
    // resets.
    SettingsAboutTest() { GXHarbexManager::resetForTesting(); }
    ~SettingsAboutTest() override { GXHarbexManager::resetForTesting(); }
    void SetUp() override {
        // The time server's reachability is the test's to say: no look-up leaves the machine.
        pf::HostReachability::setFlagsForTesting(0);
        // The part number and region are separate entries here; the screen joins them, so "MD199"
        // and "LL/A" show as "MD199LL/A".
        std::filesystem::create_directories(root().pathFor("etc/vimmera"));
        ASSERT_TRUE(pf::writePropertyListToFile(
            pf::Value::dictionary({{"ModelNumber", "V1469"}, {"MarketingPartNumber", "MD199"}, {"RegionInfo", "LL/A"},
                                   {"SerialNumber", "C07X"}}),
            root().pathFor("etc/vimmera/device.plist"), pf::PropertyListFormat::XML));
        // Must come before the base SetUp, which starts the test's interface. A derived fixture
        // can still choose another start, since constructors run before SetUp.
        useClockStart(clockStart);
        SettingsScreenTest::SetUp();
    }
    void TearDown() override {
        SettingsScreenTest::TearDown();
        // Lifts the override, so later tests do not inherit a fixed reachability.
        pf::HostReachability::setFlagsForTesting(std::nullopt);
    }
    pf::Ref<SettingsAboutViewController> openAbout() {
        auto screen = SettingsAboutViewController::init();
        open(screen);
        return screen;
    }
    static std::vector<std::string> after(const std::vector<std::string>& labels, size_t first) {
        return std::vector<std::string>(labels.begin() + long(first), labels.end());
    }
    // Returns the first row with that label. The marker for a missing row differs from an empty
    // text, so a failure tells a row that is absent from one that is blank.
    static std::string value(const SettingsAboutViewController& screen, const std::string& label) {
        for (size_t i = 0; i < screen.rowLabels().size(); ++i)
            if (screen.rowLabels()[i] == label) return screen.rowValues()[i].stringValue();
        return "<absent>";
    }

    vtest::FakeNetworkServices net;
    Speakers speakers;
    double clockStart = kRightClock;
};

// A box whose clock was never set.
class SettingsAboutWrongClockTest : public SettingsAboutTest {
protected:
    // The base has already set the member to the right clock; this body then overwrites it, in
    // time for SetUp to read it.
    SettingsAboutWrongClockTest() { clockStart = 0; }
};

// Order counts: the Select test addresses the model number as row 1 and the version as row 3.
const std::vector<std::string> kBoxRows = {"WQUSettingAboutName", "WQUSettingAboutModelNumber", "WQUSettingAboutSerialNumber",
                                           "WQUSettingAboutVersion", "WQUSettingAboutTVResolution"};

// A working wire wins even with Wi-Fi up. Once the wire is down the Wi-Fi rows are shown, also
// when Wi-Fi is down too; the name and address then fall back to placeholder texts.
TEST_F(SettingsAboutTest, TheRowsDescribeTheBoxAndTheNetworkInUse) {
    struct Case {
        const char* what;
        std::vector<pf::NetworkServiceRecord> services;
        std::vector<std::string> networkRows;
        std::vector<std::pair<std::string, std::string>> values;
    } cases[] = {
        {"wired", {wired("192.0.2.10"), wireless()}, {"WQUSettingNetworkEthernetIP", "WQUSettingNetworkEthernetMAC"},
         {{"WQUSettingNetworkEthernetIP", "(DHCP) 192.0.2.10"}, {"WQUSettingNetworkEthernetMAC", "aa:bb:cc:dd:ee:01"}}},
        {"wireless",
         {down(wired()), wireless("192.0.2.20", false)},
         {"WQUSettingWirelessNetwork", "WQUSettingNetworkWirelessIP", "WQUSettingNetworkWirelessMAC",
          "WQUSettingNetworkSignalStrength"},
         {{"WQUSettingWirelessNetwork", "Home"}, {"WQUSettingNetworkWirelessIP", "(Manual) 192.0.2.20"}}},
        {"neither",
         {down(wired()), down(wireless())},
         {"WQUSettingWirelessNetwork", "WQUSettingNetworkWirelessIP", "WQUSettingNetworkWirelessMAC",
          "WQUSettingNetworkSignalStrength"},
         {{"WQUSettingWirelessNetwork", "Untitled Network"}, {"WQUSettingNetworkWirelessIP", "n/a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net.store.setServices(c.services);
        // Only the wireless case gets a name. In the case with no network the missing name is what
        // leads to "Untitled Network".
        net.store.setWirelessNetworkName("wlan0", std::string(c.what) == "wireless" ? pf::Value("Home") : pf::Value());
        auto screen = openAbout();
        std::vector<std::string> expected = kBoxRows;
        expected.insert(expected.end(), c.networkRows.begin(), c.networkRows.end());
        EXPECT_EQ(screen->rowLabels(), expected) << "no network-time row while the clock is right";
        EXPECT_EQ(value(*screen, "WQUSettingAboutName"), "Vimmera");
        EXPECT_EQ(value(*screen, "WQUSettingAboutModelNumber"), "V1469");
        EXPECT_EQ(value(*screen, "WQUSettingAboutSerialNumber"), "C07X");
        EXPECT_NE(value(*screen, "WQUSettingAboutTVResolution"), "");
        for (const auto& [label, text] : c.values) EXPECT_EQ(value(*screen, label), text) << label;
        // Four network rows mean the Wi-Fi set, whose last row is the signal strength. It is a
        // picture even with no network in use.
        if (c.networkRows.size() == 4) {
            EXPECT_TRUE(screen->rowValues().back().objectValueAs<KRXImage>()) << "the bars are a picture";
        }
        // Each row takes two subviews, one for the label and one for the value: 7 rows give 14 on
        // the wire, 9 give 18 on Wi-Fi.
        EXPECT_EQ(screen->infoView()->subviews().size(), 2 * expected.size());
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(SettingsAboutTest, UpCyclesTheExtraDetailByTheNetworkInUse) {
    const std::vector<std::string> wifiCycle = {"WQUSettingAboutWiFiDetailsBSSID", "WQUSettingAboutWiFiDetailsChannel",
                                                "WQUSettingAboutLintroDeviceID", ""};
    const std::vector<std::string> wiredCycle = {"WQUSettingAboutLintroDeviceID", ""};
    for (bool onWire : {false, true}) {
        SCOPED_TRACE(onWire ? "wired" : "wireless");
        // Wi-Fi stays up in both passes, so only the state of the wire decides which cycle
        // applies.
        net.store.setServices({onWire ? wired() : down(wired()), wireless()});
        auto screen = openAbout();
        // The row count before any press. The extra detail is appended at the end, so a longer
        // list means the last label is the extra one, and an empty string records a press that
        // leaves none.
        const size_t plain = screen->rowLabels().size();
        std::vector<std::string> seen;
        // One press for each entry of the cycle: four on Wi-Fi, two on the wire. The last one
        // returns to the plain rows.
        for (size_t press = 0; press < (onWire ? wiredCycle : wifiCycle).size(); ++press) {
            ui().press(kGXRemoteUpButton);
            seen.push_back(screen->rowLabels().size() > plain ? screen->rowLabels().back() : "");
        }
        EXPECT_EQ(seen, onWire ? wiredCycle : wifiCycle) << "no advertising identifier without an account";
        // One press past a full cycle must show the first detail again.
        ui().press(kGXRemoteUpButton);
        if (onWire) {
            EXPECT_EQ(value(*screen, "WQUSettingAboutLintroDeviceID"), "LX-42");
        } else {
            EXPECT_EQ(value(*screen, "WQUSettingAboutWiFiDetailsBSSID"), "n/a") << "no current network";
        }
        ui().stack().removeController(screen);
        ui().settle();
    }
}

TEST_F(SettingsAboutTest, TheScreenReaderHearsTheRowsThatChanged) {
    net.store.setServices({wired()});
    auto reader = pf::make<HeardReader>();
    reader->setEnabled(true);
    GXSayline::setShared(reader);
    auto screen = openAbout();
    // Drops what was spoken while the screen opened, so the checks below hear only the reactions
    // to the keys.
    reader->heard.clear();
    ui().press(kGXRemoteUpButton);
    ASSERT_FALSE(reader->heard.empty());
    EXPECT_NE(reader->heard.back().find("LX-42"), std::string::npos) << reader->heard.back();
    ui().press(kGXRemoteSelectButton);
    EXPECT_NE(reader->heard.back().find("MD199LL/A"), std::string::npos) << reader->heard.back();
    // The reader must speak the label as text() gives it for the key, along with the value.
    EXPECT_NE(reader->heard.back().find(text("WQUSettingAboutOSVersion")), std::string::npos);
    GXSayline::setShared(nullptr);
}

TEST_F(SettingsAboutTest, SelectSwapsProductAndVersionAndSelectAgainRestoresThem) {
    net.store.setServices({wired()});
    auto screen = openAbout();
    ui().press(kGXRemoteSelectButton);
    // Rows 1 and 3 change in place: the model number gives way to the part number, the version to
    // the system version.
    EXPECT_EQ(screen->rowLabels()[1], "WQUSettingAboutMarketingPartNumber");
    EXPECT_EQ(screen->rowValues()[1].stringValue(), "MD199LL/A");
    EXPECT_EQ(screen->rowLabels()[3], "WQUSettingAboutOSVersion");
    // Without this flag the loop would pass even if no report had been logged, because every line
    // would simply be skipped.
    bool reported = false;
    for (const auto& line : ui().logLines()) {
        if (line.message.find("model Box4,1") == std::string::npos) continue;
        reported = true;
        EXPECT_EQ(line.message.find("C07X"), std::string::npos) << "the serial stays on the screen";
    }
    EXPECT_TRUE(reported) << "the configuration report is logged";
    ui().press(kGXRemoteSelectButton);
    // The whole list is compared, so the second Select must restore both swapped rows and leave
    // the others alone.
    std::vector<std::string> expected = kBoxRows;
    expected.insert(expected.end(), {"WQUSettingNetworkEthernetIP", "WQUSettingNetworkEthernetMAC"});
    EXPECT_EQ(screen->rowLabels(), expected);
}

TEST_F(SettingsAboutWrongClockTest, TheNetworkTimeRowTellsTheClockAndTheServer) {
    net.store.setServices({wired()});
    auto facade = KRXSettingsFacade::sharedInstance();
    struct Case {
        bool dismissed;
        bool reachable;
        std::string text;
    } cases[] = {{false, true, "Not Set, server reachable"}, {true, false, "Skipped, server unreachable"}};
    for (const Case& c : cases) {
        // Both dialog flags move together: shown and dismissed reads "Skipped", neither reads "Not
        // Set". The second half of the text comes from the reachability set below.
        facade->setShowedNetworkTimeDialog(c.dismissed);
        facade->setUserDismissedNetworkTimeDialog(c.dismissed);
        pf::HostReachability::setFlagsForTesting(c.reachable ? pf::HostReachability::kReachable : 0);
        auto screen = openAbout();
        // The row comes after the network rows, so it is the last one.
        EXPECT_EQ(screen->rowLabels().back(), "WQUSettingNetworkTimeLabel");
        EXPECT_EQ(screen->rowValues().back().stringValue(), c.text);
        ui().stack().removeController(screen);
        ui().settle();
    }
    // The facade is a shared instance; clearing the flags keeps this test's choices from later
    // ones.
    facade->setShowedNetworkTimeDialog(false);
    facade->setUserDismissedNetworkTimeDialog(false);
}

TEST_F(SettingsAboutTest, TheNetworkRowsRefreshOnlyWhileOnTopOnWiFiAlone) {
    net.store.setServices({down(wired()), wireless("192.0.2.20")});
    auto screen = openAbout();
    EXPECT_TRUE(screen->refreshing());
    net.store.setServices({down(wired()), wireless("192.0.2.21")});
    // One second short of the interval the old address must still show, although the services have
    // already changed. The next step ends half a second past the interval, when the refresh has
    // run.
    ui().advance(SettingsAboutViewController::kNetworkRefreshSeconds - 1);
    EXPECT_EQ(value(*screen, "WQUSettingNetworkWirelessIP"), "(DHCP) 192.0.2.20");
    ui().advance(1.5);
    EXPECT_EQ(value(*screen, "WQUSettingNetworkWirelessIP"), "(DHCP) 192.0.2.21");

    auto cover = pf::make<GXViewController>();
    // A bare controller needs a view of its own before it can be put on the stack.
    cover->setView(GXControl::control());
    open(cover);
    EXPECT_FALSE(screen->refreshing()) << "buried";
    ui().stack().removeController(cover);
    ui().settle();
    EXPECT_TRUE(screen->refreshing()) << "on top again";

    net.store.setServices({wired(), wireless()});
    // Posted by hand, and the checks follow without advancing the clock, so the screen must react
    // to the notification itself and not wait for its timer.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    EXPECT_FALSE(screen->refreshing()) << "the wire came back";
    EXPECT_EQ(value(*screen, "WQUSettingNetworkEthernetIP"), "(DHCP) 192.0.2.10");
    net.store.setServices({down(wired()), wireless()});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    EXPECT_TRUE(screen->refreshing());
    ui().stack().removeController(screen);
    ui().settle();
    // The test's own reference keeps the popped screen alive, so it can still be asked whether its
    // timer stopped.
    EXPECT_FALSE(screen->refreshing()) << "popped";
}

}  // namespace
