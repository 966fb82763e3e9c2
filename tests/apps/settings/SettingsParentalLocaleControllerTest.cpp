/*
 * Checks how a parental rating country number becomes a string key, and how the chooser screen
 * lists, selects and stores that number. A plain test runs a table of numbers through
 * parentalRatingCountryStringKey. The fixture installs the rating database, sets the stored number
 * to 0 and pushes a plain controller, so that a chooser opened later has something beneath it when
 * it pops. Its tests then hold the provider's rows, the list's selection and the manager's
 * defaultRatingSystemID against one another.
 */
#include "apps/settings/SettingsParentalLocaleController.h"

#include "settings/parental/GXParentalControlManager.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/settings/parental/ParentalTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControl.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// In this table 1 and 140 are the outermost numbers checked against their own country; 0, 141 and
// the wrapped -1 lie outside them and give the same key as 1.
TEST(SettingsParentalCountryKeys, NumbersGiveTheirCountryAndEveryOtherTheUnitedStates) {
    struct Case {
        uint64_t id;
        const char* key;
    } cases[] = {
        {0, "WQUSettingParentalControlsUnitedStates"},   {1, "WQUSettingParentalControlsUnitedStates"},
        {141, "WQUSettingParentalControlsUnitedStates"}, {2, "WQUSettingParentalControlsUnitedKingdom"},
        {58, "WQUSettingParentalControlsHongKong"},      {93, "WQUSettingParentalControlsCongoBrazzaville"},
        {140, "WQUSettingParentalControlsTanzania"},     {uint64_t(-1), "WQUSettingParentalControlsUnitedStates"},
    };
    for (const Case& c : cases) EXPECT_EQ(parentalRatingCountryStringKey(c.id), c.key) << c.id;
}

class SettingsParentalLocaleControllerTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        vtest::SettingsViewTest::SetUp();
        manager()->installRatingDatabase();
        manager()->setDefaultRatingSystemID(0);
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
    }
    static pf::Ref<GXParentalControlManager> manager() { return GXParentalControlManager::sharedInstance(); }
    // The Settings table with extra lines after the shipped ones.
    void addStrings(const std::string& lines) {
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        std::ofstream(bundle + "/en.lproj/Settings.strings", std::ios::app) << "\n" << lines << "\n";
        // The stream above is a temporary, so it is flushed and closed at the end of its
        // statement. Announcing the change any earlier could reload the table without the added
        // lines.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    }
    pf::Ref<SettingsParentalLocaleController> pushChooser() {
        auto chooser = pf::make<SettingsParentalLocaleController>();
        ui().pushController(chooser);
        ui().settle();
        return chooser;
    }
    vtest::FixtureRatingTables tables;
};

TEST_F(SettingsParentalLocaleControllerTest, ListsEveryCountryByNameWithTheCurrentOneSelected) {
    auto chooser = pushChooser();
    auto* provider = chooser->localeProvider();
    ASSERT_EQ(provider->dataCount(), 140);
    // Neighbours are compared with <= because two countries may carry the same name.
    for (int32_t i = 1; i < provider->dataCount(); ++i)
        EXPECT_LE(provider->displayStringForItemWithID(provider->dataAtIndex(i - 1).intValue()),
                  provider->displayStringForItemWithID(provider->dataAtIndex(i).intValue()))
            << i;
    EXPECT_EQ(manager()->defaultRatingSystemID(), 0) << "showing stores nothing";
    EXPECT_EQ(chooser->list()->selection(), provider->indexOfLocaleID(1)) << "none stored reads as the first";
    EXPECT_EQ(chooser->title(), SettingsLocalizedString("WQUSettingsParentalLanguagesSelectorTitleText"));
    EXPECT_GE(chooser->menuWidthFactor(), GXThemeInfo::sharedTheme()->menuMinimumWidthFactor() - 1e-6);
    EXPECT_LE(chooser->menuWidthFactor(), GXThemeInfo::sharedTheme()->menuMaximumWidthFactor() + 1e-6);
    ui().stack().removeController(chooser);
    ui().settle();

    manager()->setDefaultRatingSystemID(58);
    // A second chooser is needed because the check is about the selection a screen opens with, not
    // about one that is already showing.
    auto again = pushChooser();
    EXPECT_EQ(again->list()->selection(), again->localeProvider()->indexOfLocaleID(58));
}

TEST_F(SettingsParentalLocaleControllerTest, ChoosingStoresTheRowsOwnNumberAndPops) {
    // Two regions whose names read alike stay two rows, the smaller number first.
    addStrings("\"WQUSettingParentalControlsIreland\" = \"Zz Same\";\n"
               "\"WQUSettingParentalControlsFrance\" = \"Zz Same\";");
    auto chooser = pushChooser();
    auto* provider = chooser->localeProvider();
    // Sorting by name decides the positions, so they are looked up by number. With equal names the
    // tie falls to the number, which puts 3 directly above 7.
    const int32_t ireland = provider->indexOfLocaleID(3), france = provider->indexOfLocaleID(7);
    ASSERT_EQ(provider->dataCount(), 140);
    EXPECT_EQ(ireland + 1, france);
    // Taken while the first chooser is still on the stack. Each pass pushes one more and must come
    // back to this size, so exactly one controller has left.
    const size_t depth = ui().controllerStack().size();

    // Both rows read the same, so only the stored number shows which was taken; a lookup by name
    // could not tell them apart.
    for (auto [row, id] : {std::pair{ireland, int64_t(3)}, std::pair{france, int64_t(7)}}) {
        auto screen = pushChooser();
        screen->list()->setSelection(row);
        ui().settle();
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(manager()->defaultRatingSystemID(), id);
        EXPECT_EQ(ui().controllerStack().size(), depth) << "the chooser popped";
    }
}

}  // namespace
