/*
 * Enters five Settings screens into the SettingsScreens registry, each as a name and a factory. No
 * screen is built here; a factory builds a new one when it is run.
 */
#include "apps/settings/SettingsSystemScreens.h"

#include "apps/settings/SettingsComputersController.h"
#include "apps/settings/SettingsProfileInstallationController.h"
#include "apps/settings/SettingsProfileViewController.h"
#include "apps/settings/SettingsResetController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsTimeZoneController.h"
#include "apps/settings/SettingsUtilities.h"

namespace SettingsSystemScreens {

void registerAll() {
    // This screen comes from its own makeGuarded instead of a plain pf::make, so the registry
    // hands out what that function returns.
    SettingsScreens::registerScreen("SettingsResetController", [] { return SettingsResetController::makeGuarded(); });
    // The written return type turns the reference to the concrete screen into one to GXController.
    SettingsScreens::registerScreen("SettingsTimeZoneController", []() -> pf::Ref<GXController> {
        return pf::make<SettingsTimeZoneController>();
    });
    // The root list's Computers entry.
    SettingsScreens::registerScreen("SettingsComputersController", []() -> pf::Ref<GXController> {
        return pf::make<SettingsComputersController>();
    });
    // General's profiles row.
    SettingsScreens::registerScreen("SettingsProfileViewController", []() -> pf::Ref<GXController> {
        return pf::make<SettingsProfileViewController>();
    });
    // The profile list's add confirmation; a profile changes the box, so restrictions guard it.
    SettingsScreens::registerScreen("SettingsProfileInstallationController", [] {
        // The registry gets the result of guardedByPasscode, not the bare screen.
        return SettingsUtilities::guardedByPasscode(pf::make<SettingsProfileInstallationController>());
    });
}

}  // namespace SettingsSystemScreens
