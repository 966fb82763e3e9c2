#include "settings/app/SettingsRestrictionsScreens.h"

#include "settings/app/KRXPINController.h"
#include "settings/app/SettingsParentalControlsViewController.h"

namespace SettingsRestrictionsScreens {

void registerAll() {
    KRXPINController::installScreenInterface();
    SettingsParentalControlsViewController::registerScreen();
}

}  // namespace SettingsRestrictionsScreens
