#include "settings/app/SettingsRestrictionsScreens.h"

#include "settings/app/KRXPINController.h"

namespace SettingsRestrictionsScreens {

void registerAll() { KRXPINController::installScreenInterface(); }

}  // namespace SettingsRestrictionsScreens
