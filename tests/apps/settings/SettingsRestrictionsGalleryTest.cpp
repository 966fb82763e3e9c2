/*
 * Puts the shared parental control manager into a restricted state, draws four screens into one
 * view and saves it as a PNG. The test runs once per screen height, and the height scales the
 * quarters and names the file, so the two runs don't overwrite each other. The manager is a shared
 * instance, so the test clears the PIN again at its end.
 */
#include "apps/settings/KRXPINController.h"
#include "apps/settings/SettingsParentalControlsViewController.h"
#include "apps/settings/SettingsParentalFotorillController.h"
#include "apps/settings/SettingsParentalLocaleController.h"

#include "merchants/GXMerchant.h"
#include "settings/parental/GXParentalControlManager.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/settings/parental/ParentalTestSupport.h"
#include "tests/support/ui/QuarterScreens.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// What a person looks at before merging: the Restrictions screen with restrictions on, the region
// chooser, the shared-photo channel's screen and a shown pairing code, one quarter each, at both
// screen sizes.
class SettingsRestrictionsGallery : public vtest::SettingsViewTest, public testing::WithParamInterface<int> {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, so the size is already chosen when
    // set-up starts. A parameter of 720 keeps the inherited size.
    SettingsRestrictionsGallery() {
        if (GetParam() == 1080) screenSize = {1920, 1080};
    }
    vtest::FixtureRatingTables tables;
};

TEST_P(SettingsRestrictionsGallery, TheRestrictionScreens) {
    const int lines = GetParam();
    // Dividing by 720.0 keeps the fraction: 1080 gives 1.5 and 720 gives 1.0, where an integer
    // division would give 1 for both.
    const double k = lines / 720.0;
    auto manager = GXParentalControlManager::sharedInstance();
    manager->installRatingDatabase();
    ASSERT_TRUE(manager->setPin(std::string("1234")));
    manager->setAccessControlEnabled(true);
    manager->setAccessModeForPurchase(2);

    auto restrictions = pf::make<SettingsParentalControlsViewController>();
    auto chooser = pf::make<SettingsParentalLocaleController>();
    auto fotorill = pf::make<SettingsParentalFotorillController>(GXMerchant::initWithIdentifier("fotorill"));
    auto pin = pf::make<KRXPINController>(4, false, "Pair", "Enter this code on the device", std::string("4817"), false);

    // The view gets raw pointers, so the four locals above must stay alive until the screenshot is
    // written.
    auto view = vtest::quarterScreens({restrictions.get(), chooser.get(), fotorill.get(), pin.get()}, k);
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();

    std::error_code error;
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/restrictions-" + std::to_string(lines) + ".png";
    // An EXPECT rather than an ASSERT, so that a failed write still reaches the PIN reset below.
    EXPECT_TRUE(ui().writeScreenshot(path));
    (void)manager->setPin(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Restrictions, SettingsRestrictionsGallery, testing::Values(720, 1080));

}  // namespace
