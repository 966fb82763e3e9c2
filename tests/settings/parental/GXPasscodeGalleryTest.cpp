/*
 * Puts three passcode entry screens and one result screen into different states, lays them out as
 * the quarters of one view and writes that view to a PNG, once for each screen height. The screens
 * share one parental control manager, so the order of the entries decides what each shows: the
 * wrong entry ends first, more failures then go straight to the manager, and the last screen
 * submits after them. The shared manager, the bundle path and the theme cache are process-wide and
 * are reset at the end.
 */
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeChangedController.h"
#include "settings/parental/GXParentalControlsPasscodeController.h"
#include "settings/parental/KRXParentalPasscodeStore.h"

#include "platform/foundation/Bundle.h"
#include "tests/support/ui/QuarterScreens.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>

namespace {

// What a person looks at before merging: the passcode screen as it asks, after a wrong entry,
// while checks are locked out, and the result of setting a passcode, one quarter each, at both
// screen sizes.
class GXPasscodeGallery : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

TEST_P(GXPasscodeGallery, TheStepsOfThePasscodeScreen) {
    const int lines = GetParam();
    if (lines == 1080) useSize(1920, 1080);
    ui();
    pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    // Purged after the bundle path changes, so that nothing the theme cached under the earlier
    // path is drawn here.
    GXThemeInfo::sharedTheme()->purgeCache();
    // Scale against the 720-line layout: 1.0 at 720 lines and 1.5 at 1080.
    const double k = lines / 720.0;
    // The shared slot is given a plain pointer, so this reference must live until the slot is
    // cleared at the end.
    auto manager = pf::make<GXParentalControlManager>(GXParentalControlManager::IndependentInstance{});
    GXParentalControlManagerInterface::setShared(manager.get());
    ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::string("1234")));

    auto enter = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, true);
    auto wrong = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, true);
    auto locked = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, false);
    auto result = pf::make<GXParentalControlsPasscodeChangedController>(
        true, nullptr, GXParentalControlsPasscodeController::Flow{});
    result->setTitle(GXLocalizedString("GXParentalControlsPasscodeConfirmedTitle"));
    result->setPrimaryInfoText(GXLocalizedString("GXParentalControlsPasscodeConfirmedPrompt"));

    auto view = vtest::quarterScreens({enter.get(), wrong.get(), locked.get(), result.get()}, k);
    enter->editor()->setString("1200");
    wrong->editor()->setString("0000");
    wrong->textDidEndEditing(*wrong->editor());
    // These four follow the failure from the wrong screen, so the right passcode submitted below
    // meets the lockout and gets a different prompt from an ordinary wrong entry.
    for (int i = 0; i < 4; ++i) (void)manager->verifyPasscode("9999");
    locked->editor()->setString("1234");
    locked->textDidEndEditing(*locked->editor());
    EXPECT_EQ(wrong->header()->title(), GXLocalizedString("GXParentalControlsPasscodeWrongTitle"));
    EXPECT_NE(locked->prompt()->text(), wrong->prompt()->text());

    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui().pushController(screen);
    ui().settle();

    std::error_code error;
    // With an error code this overload does not throw. A folder that could not be made shows up as
    // a failed screenshot instead.
    std::filesystem::create_directories("test-artifacts", error);
    std::string path = "test-artifacts/passcode-" + std::to_string(lines) + ".png";
    EXPECT_TRUE(ui().writeScreenshot(path));
    GXParentalControlManagerInterface::setShared(nullptr);
    pf::Bundle::setMainBundlePath("");
    GXThemeInfo::sharedTheme()->purgeCache();
}

INSTANTIATE_TEST_SUITE_P(Passcode, GXPasscodeGallery, testing::Values(720, 1080));

}  // namespace
