/*
 * Opens the general settings menu in the UI harness and checks that its language, region and time
 * zone rows each bring up the matching chooser. The fixture installs a test zone table and
 * registers the screens before a test opens the menu. For each row the test selects it, presses
 * select, checks the controller on top of the stack and takes it off again, so the next row starts
 * from the menu.
 */
#include "apps/settings/SettingsSetupScreens.h"
#include "apps/settings/SettingsSystemScreens.h"
#include "apps/settings/SettingsTimeZoneController.h"

#include "apps/settings/SettingsGeneralViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "settings/setup/KRXLanguageChooserController.h"
#include "settings/setup/KRXLocaleChooserController.h"
#include "settings/setup/KRXTimeZoneChooserController.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuView.h"

#include <gtest/gtest.h>

namespace {

class SettingsSetupScreensTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        // Left at its default, the scope reports Europe/Paris as the current zone, which is where
        // the row text Paris in the test comes from.
        zone = std::make_unique<setuptest::ZoneScope>(root().pathFor("zoneinfo"));
        SettingsSetupScreens::registerAll();
        SettingsSystemScreens::registerAll();
    }
    void TearDown() override {
        // The screens are registered through static calls and not held by the fixture, so
        // destroying it would not undo them; each name is set to null instead.
        for (const char* name : {"KRXLanguageChooserController", "KRXLocaleChooserController", "SettingsTimeZoneController",
                                 "SettingsResetController"})
            SettingsScreens::registerScreen(name, nullptr);
        zone.reset();
        settingstest::SettingsScreenTest::TearDown();
    }

    std::unique_ptr<setuptest::ZoneScope> zone;
};

TEST_F(SettingsSetupScreensTest, GeneralsRowsOpenTheChoosersAndTheZoneRowNamesTheCity) {
    auto general = SettingsGeneralViewController::init();
    open(general);
    GXListView& list = *general->menuView()->list();
    auto zoneRow = pf::dynamicCast<GXMenuItem>(
        *general->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, SettingsGeneralViewController::kTimeZoneRow)));
    ASSERT_TRUE(zoneRow);
    EXPECT_EQ(zoneRow->rightJustifiedText(), "Paris");

    struct Case {
        int32_t row;
        std::function<bool(GXController*)> opened;
    } cases[] = {
        {SettingsGeneralViewController::kLanguageRow, [](GXController* c) { return dynamic_cast<KRXLanguageChooserController*>(c); }},
        {SettingsGeneralViewController::kRegionRow, [](GXController* c) { return dynamic_cast<KRXLocaleChooserController*>(c); }},
        {SettingsGeneralViewController::kTimeZoneRow, [](GXController* c) { return dynamic_cast<SettingsTimeZoneController*>(c); }},
    };
    for (const Case& c : cases) {
        list.selectRowAtIndexPath(*pf::IndexPath::make(0, c.row));
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_TRUE(c.opened(top())) << "row " << c.row;
        // If a row opened nothing, the menu itself is still on top and has to stay, or the
        // remaining rows would have no list to act on.
        if (top() != general.get()) ui().stack().removeController(pf::Ref<GXController>(top()));
        ui().settle();
    }
}

}  // namespace
