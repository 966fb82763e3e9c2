#include "apps/settings/SettingsRestrictionsScreens.h"

#include "apps/settings/KRXPINController.h"
#include "apps/settings/SettingsMainMenuAppliances.h"
#include "apps/settings/SettingsMainMenuViewController.h"
#include "apps/settings/SettingsParentalControlsViewController.h"

namespace SettingsRestrictionsScreens {

void registerAll() {
    KRXPINController::installScreenInterface();
    SettingsParentalControlsViewController::registerScreen();
    SettingsMainMenuAppliances::install();
    SettingsMainMenuViewController::registerScreen();
}

}  // namespace SettingsRestrictionsScreens
