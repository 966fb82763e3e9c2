/*
 * Puts the PIN entry, parental controls and main menu screens in place at start-up by calling each
 * class's own registration step; nothing is kept here.
 */
#include "settings/app/SettingsRestrictionsScreens.h"

#include "settings/app/KRXPINController.h"
#include "settings/app/SettingsMainMenuAppliances.h"
#include "settings/app/SettingsMainMenuViewController.h"
#include "settings/app/SettingsParentalControlsViewController.h"

namespace SettingsRestrictionsScreens {

void registerAll() {
    KRXPINController::installScreenInterface();
    SettingsParentalControlsViewController::registerScreen();
    SettingsMainMenuAppliances::install();
    SettingsMainMenuViewController::registerScreen();
}

}  // namespace SettingsRestrictionsScreens
