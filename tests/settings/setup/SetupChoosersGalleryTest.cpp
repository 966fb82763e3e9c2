/*
 * Renders four chooser screens and writes their screenshots to one gallery sheet per run, at
 * heights 720 and 1080. Each image is added to a shared list as its screen is shown, and the sheet
 * is written once all four are there.
 */
#include "settings/setup/KRXLanguageChooserController.h"
#include "settings/setup/KRXLocaleChooserController.h"
#include "settings/setup/KRXTimeZoneChooserController.h"

#include "tests/settings/setup/SetupChooserTestSupport.h"
#include "tests/support/ui/GallerySheet.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The choosers as they are drawn, on one sheet per screen size, for a person to look at: the
// set-up's language chooser, the Settings one, the countries and a city search.
class KRXLanguageChooserGallery : public settingstest::SettingsScreenTest, public testing::WithParamInterface<int> {
protected:
    KRXLanguageChooserGallery() {
        // GoogleTest runs the constructor before SetUp, so the size is already chosen there; the
        // 720 run keeps the fixture's default.
        if (GetParam() == 1080) screenSize = {1920, 1080};
    }
    void shoot(pf::Ref<GXController> screen) {
        open(screen);
        shots.push_back(ui().screenshot());
        ui().stack().removeController(screen);
        ui().settle();
    }
    std::vector<pf::Ref<pf::Image>> shots;
};

TEST_P(KRXLanguageChooserGallery, FourChoosers) {
    setuptest::ZoneScope zone(root().pathFor("zoneinfo"));
    shoot(KRXLanguageChooserController::controlOOB());
    shoot(KRXLanguageChooserController::init());
    shoot(KRXLocaleChooserController::init());
    auto cities = pf::make<KRXTimeZoneChooserController>();
    open(cities);
    cities->searchWithString("b");
    ui().settle();
    shots.push_back(ui().screenshot());
    vtest::writeGallerySheet(shots, "choosers", GetParam());
    if (GetParam() == 720) {
        std::error_code error;
        // The sheet just written is expected under this relative path. With the error_code
        // overload a missing file becomes a failed expectation and not an exception.
        std::filesystem::copy_file("test-artifacts/choosers-720.png", "test-artifacts/choosers.png",
                                   std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << error.message();
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, KRXLanguageChooserGallery, testing::Values(720, 1080));

}  // namespace
