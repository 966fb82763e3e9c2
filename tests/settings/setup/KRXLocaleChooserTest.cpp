/*
 * Checks how a country gets its displayed name and how the country chooser lists, preselects and
 * applies one. The chooser test follows a choice from the selected row through the wait screen to
 * the stored country code and the restart request. The clock is moved by hand, so the state before
 * and after the delay can both be seen. Restarts go to a recording handler for the length of each
 * fixture test.
 */
#include "settings/setup/KRXCountryEntry.h"
#include "settings/setup/KRXLocaleChooserController.h"

#include "platform/base/Strings.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/SystemApplicationService.h"
#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(KRXCountryEntry, ACountryIsNamedInTheSystemLanguageOrByItsCode) {
    // This test has no fixture, so it keeps a test root of its own alive while it changes the
    // system language.
    vtest::TestRoot root;
    struct Case {
        const char* code;
        const char* language;
        const char* shown;
    } cases[] = {{"DE", "en", "Germany"}, {"DE", "fr", "Allemagne"}, {"QQ", "en", "QQ"}};
    // The language is set before the entry is made: DE reads Germany in English and Allemagne in
    // French. QQ has no name to look up, so the code itself is shown.
    for (const Case& c : cases) {
        ASSERT_TRUE(pf::setSystemLanguage(c.language));
        auto entry = KRXCountryEntry::initWithISOCode(c.code);
        EXPECT_EQ(entry->countryCode(), c.code);
        EXPECT_EQ(entry->countryDisplayString(), c.shown) << c.code << " in " << c.language;
    }
}

class KRXLocaleChooserTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        // The lambda captures a copy of the shared pointer, so it does not depend on the fixture
        // object. TearDown empties the slot before the base class is taken down.
        pf::SystemApplicationService::setShutDownHandler([restarts = restarts](bool reboot) { restarts->push_back(reboot); });
    }
    void TearDown() override {
        pf::SystemApplicationService::setShutDownHandler({});
        settingstest::SettingsScreenTest::TearDown();
    }
    // Gives -1 for a code that is not listed, which no selected row should equal.
    static int32_t rowOf(KRXLocaleChooserController& chooser, const std::string& code) {
        const auto& entries = chooser.countryEntries();
        auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry->countryCode() == code; });
        return found == entries.end() ? -1 : int32_t(found - entries.begin());
    }

    std::shared_ptr<std::vector<bool>> restarts = std::make_shared<std::vector<bool>>();
};

TEST_F(KRXLocaleChooserTest, EveryCountryIsListedByNameAndTheCurrentOneIsSelected) {
    // Set before the chooser is made, which is what lets it preselect France.
    ASSERT_TRUE(pf::setSystemCountryCode("FR"));
    auto chooser = KRXLocaleChooserController::init();
    open(chooser);
    const auto& entries = chooser->countryEntries();
    EXPECT_EQ(entries.size(), pf::isoCountryCodes().size());
    // Sorting goes by displayed name, without regard to case and by the rules of the locale, not
    // by country code. Two equal names side by side would still pass.
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return pf::localizedCaseInsensitiveCompare(a->countryDisplayString(), b->countryDisplayString()) < 0;
    }));
    EXPECT_EQ(chooser->menuView()->title(), GXLocalizedString("SettingLocale"));
    EXPECT_EQ(chooser->list()->selectedIndexPath()->row(), rowOf(*chooser, "FR"));
    auto row = pf::dynamicCast<GXMenuItem>(
        *chooser->listMenuItemForRowAtIndexPath(*chooser->list(), *pf::IndexPath::make(0, rowOf(*chooser, "DE"))));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), "Germany");
}

TEST_F(KRXLocaleChooserTest, ChoosingACountrySetsItMarksItAndAlwaysRestarts) {
    auto chooser = KRXLocaleChooserController::init();
    open(chooser);
    chooser->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, rowOf(*chooser, "JP")));
    ui().settle();
    setuptest::pressSelectOn(ui());
    auto* wait = dynamic_cast<GXTextWithSpinnerController*>(top());
    ASSERT_NE(wait, nullptr);
    EXPECT_EQ(wait->title(), GXLocalizedString("LocaleWaitTitle"));
    // US is the country the test starts with. It must survive the press, as the change is made
    // only when the delay runs out.
    EXPECT_EQ(pf::systemCountryCode(), "US") << "not before half a second";
    EXPECT_TRUE(restarts->empty());

    ui().advance(KRXLocaleChooserController::kChoiceDelay);
    ui().runUntilIdle();
    EXPECT_EQ(pf::systemCountryCode(), "JP");
    // The default passed is false, so true can only come from a stored mark that the user has
    // chosen a country.
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue(kKRXLocaleHasBeenSetKey, false));
    EXPECT_EQ(*restarts, std::vector<bool>{true});
}

}  // namespace
