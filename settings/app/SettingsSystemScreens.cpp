#include "settings/app/SettingsSystemScreens.h"

#include "settings/app/SettingsComputersController.h"
#include "settings/app/SettingsProfileInstallationController.h"
#include "settings/app/SettingsProfileViewController.h"
#include "settings/app/SettingsResetController.h"
#include "settings/app/SettingsScreens.h"
#include "settings/app/SettingsTimeZoneController.h"
#include "settings/app/SettingsUtilities.h"

namespace SettingsSystemScreens {

void registerAll() {
    SettingsScreens::registerScreen("SettingsResetController", [] { return SettingsResetController::makeGuarded(); });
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
        return SettingsUtilities::guardedByPasscode(pf::make<SettingsProfileInstallationController>());
    });
}

}  // namespace SettingsSystemScreens
