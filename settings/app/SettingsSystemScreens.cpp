/*
 * Registers makers for the reset, time zone, computers and profile screens under their class
 * names; the screens are built later, on request.
 */
#include "settings/app/SettingsSystemScreens.h"

#include "settings/app/SettingsComputersController.h"
#include "settings/app/SettingsProfileViewController.h"
#include "settings/app/SettingsResetController.h"
#include "settings/app/SettingsScreens.h"
#include "settings/app/SettingsTimeZoneController.h"

namespace SettingsSystemScreens {

void registerAll() {
    SettingsScreens::registerScreen("SettingsResetController", [] { return SettingsResetController::makeGuarded(); });
    // SettingsSetupScreens registers the city search under this same name, and the later
    // registration replaces the earlier. This one must therefore run second for the time zone
    // settings screen to be the one that opens.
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
}

}  // namespace SettingsSystemScreens
