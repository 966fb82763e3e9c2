/*
 * Exercises the time-zone settings screen by selecting its two rows as a remote would, then
 * checking the row texts, the dimming, the sounds played, the stored preferences and the power
 * state of an in-memory Wi-Fi radio. The fixture puts the zone table and the radio in place before
 * any screen opens. Each test picks the starting mode through openScreen, and selectRow carries
 * out a press and reports the sounds it caused.
 */
#include "apps/settings/SettingsTimeZoneController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/network/InMemoryWiFiService.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/TimeZoneService.h"
#include "apps/settings/SettingsPreviewView.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/setup/KRXTimeZoneChooserController.h"
#include "settings/setup/KRXTimeZoneUtility.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr const char* kWiFiDevice = "wlan0";

// The time-zone screen over the test's zone table (the box in Paris) and a Wi-Fi radio that is off.
class SettingsTimeZoneControllerTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        zone = std::make_unique<setuptest::ZoneScope>(root().pathFor("zoneinfo"));
        wifi.addDevice(kWiFiDevice);
        // The radio starts off, so finding it on later shows that the screen's action powered it.
        ASSERT_TRUE(wifi.setPowered(kWiFiDevice, false));
        // The service is installed before the manager is reset; TearDown resets the manager again
        // while the service is still in place, then uninstalls it.
        pf::WiFiService::setShared(&wifi);
        GXHarbexManager::resetForTesting();
    }
    void TearDown() override {
        // The screen is released before the base class tears down, and the zone scope goes last,
        // after everything that was set up on top of it.
        screen = nullptr;
        settingstest::SettingsScreenTest::TearDown();
        GXHarbexManager::resetForTesting();
        pf::WiFiService::setShared(nullptr);
        zone.reset();
    }

    void openScreen(bool automatic) {
        // Two settings are written, the user's permission and the enabled state, so that both
        // agree before the screen is created and first reads them.
        KRXTimeZoneUtility::setUserAllowedAutomaticTimeZoneSelection(automatic);
        (void)KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(automatic);
        screen = pf::make<SettingsTimeZoneController>();
        open(screen);
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Gives null when the row is not visible or is not a menu item, so callers have to check
    // before dereferencing.
    GXMenuItem* shownRow(int32_t row) { return dynamic_cast<GXMenuItem*>(list().visibleRowAtIndexPath(*pf::IndexPath::make(0, row))); }
    std::vector<int32_t> selectRow(int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
        // Counted after the row is highlighted, so sounds from moving the selection are left out.
        // With 3 sounds before the press and 4 after it, the result holds just the fourth.
        size_t before = ui().soundsPlayed().size();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        auto all = ui().soundsPlayed();
        return std::vector<int32_t>(all.begin() + long(before), all.end());
    }

    std::unique_ptr<setuptest::ZoneScope> zone;
    pf::InMemoryWiFiService wifi;
    pf::Ref<SettingsTimeZoneController> screen;
};

TEST_F(SettingsTimeZoneControllerTest, TheManualRowIsRefusedWhileAutomaticSelectionIsOn) {
    struct Case {
        bool automatic;
        bool dimmed;
        std::vector<int32_t> sounds;
        bool opensChooser;
    };
    // With automatic selection on, the manual row is dimmed and a press plays sound 17 alone
    // without opening anything; with it off, the same press opens the chooser. Sounds are compared
    // just for the refused press.
    const Case cases[] = {{true, true, {17}, false}, {false, false, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.automatic ? "automatic" : "by hand");
        openScreen(c.automatic);
        EXPECT_EQ(screen->menuView()->title(), text("WQUSettingTimeZoneTitle"));
        ASSERT_EQ(screen->listNumberOfRowsInSection(list(), 0), 2);
        // Stops the test here if either row is missing, since the lines below dereference both.
        ASSERT_TRUE(shownRow(0) && shownRow(1));
        EXPECT_EQ(shownRow(0)->rightJustifiedText(), localizedStoreString(c.automatic ? "On" : "Off"));
        EXPECT_EQ(shownRow(1)->text(), text("WQUSettingTimeZoneManualMenuItem"));
        // The city is shown in both modes, even while the row is dimmed.
        EXPECT_EQ(shownRow(1)->rightJustifiedText(), "Paris");
        EXPECT_EQ(shownRow(1)->isDimmed(), c.dimmed);
        std::vector<int32_t> sounds = selectRow(SettingsTimeZoneController::kManualRow);
        if (!c.opensChooser) {
            EXPECT_EQ(sounds, c.sounds);
        }
        // The cast gives null for any other controller on top, so one comparison covers both the
        // refusal and the opening.
        EXPECT_EQ(dynamic_cast<KRXTimeZoneChooserController*>(top()) != nullptr, c.opensChooser);
        // Clears the stack, including a chooser opened by this case, before the next case opens
        // its own screen.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
    }
}

TEST_F(SettingsTimeZoneControllerTest, SwitchingStoresTheChoiceAndSwitchingOnPowersTheRadio) {
    openScreen(false);
    list().selectRowAtIndexPath(*pf::IndexPath::make(0, SettingsTimeZoneController::kAutomaticRow));
    ui().settle();
    // Highlighting the row is enough to show this text; nothing has been pressed yet.
    EXPECT_EQ(screen->previewView()->instructionsLabel()->text(), text("WQUSettingTimeZoneOptInText"));

    EXPECT_EQ(selectRow(SettingsTimeZoneController::kAutomaticRow), std::vector<int32_t>{10});
    EXPECT_TRUE(KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled());
    EXPECT_TRUE(KRXTimeZoneUtility::userAllowedAutomaticTimeZoneSelection());
    // The power state is optional, and an empty one compares unequal to true, so an unknown device
    // would fail too.
    EXPECT_EQ(wifi.isPowered(kWiFiDevice), std::optional<bool>(true)) << "automatic selection needs the radio";
    EXPECT_TRUE(shownRow(1)->isDimmed()) << "the list reloads";

    // The second press on the same row reverses the first, taking the setting from on back to off.
    selectRow(SettingsTimeZoneController::kAutomaticRow);
    EXPECT_FALSE(KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled());
    // Reads the stored value directly, because a missing key and a stored false could look alike
    // through a plain bool. The isBool check requires that a value was really written.
    pf::Value allowed = sharedDorvanePreferences()->objectForKey(KRXTimeZoneUtility::kAllowedAutoTimeZoneKey);
    EXPECT_TRUE(allowed.isBool() && !allowed.boolValue()) << "switching off is stored as the user's wish";
    EXPECT_FALSE(shownRow(1)->isDimmed());
}

TEST_F(SettingsTimeZoneControllerTest, ASignificantTimeChangeShowsTheNewCity) {
    openScreen(false);
    ASSERT_EQ(shownRow(1)->rightJustifiedText(), "Paris");
    // Changes the zone in the table beneath the open screen with a callback that ignores its
    // result; the notification below is what tells the screen about it.
    zone->zones.setTimeZone("Asia/Tokyo", [](const std::string&) {});
    ui().runUntilIdle();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXSignificantTimeChangedNotification,
                                                                               nullptr, pf::Value::dictionary({}));
    ui().settle();
    EXPECT_EQ(shownRow(1)->rightJustifiedText(), "Tokyo");
    // Searches the recorded calls instead of comparing the whole list, so other calls to the zone
    // table do not matter.
    const auto& calls = zone->zones.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "reset"), calls.end()) << "the cached zone is forgotten first";
}

}  // namespace
