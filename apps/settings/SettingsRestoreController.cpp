#include "apps/settings/SettingsRestoreController.h"

#include "apps/settings/SettingsStrings.h"
#include "platform/base/Error.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"

namespace {

constexpr const char* kObliterateOnLaunchKey = "ObliterateOnLaunch";

}  // namespace

SettingsRestoreController::SettingsRestoreController()
    : KRXSWUDownloadController(SettingsLocalizedString("SettingsRestore"),
                               SettingsLocalizedString("SettingsRestoreCancelText"),
                               SettingsLocalizedString("SettingsRestoreCancelMenuItemContinue"),
                               SettingsLocalizedString("SettingsRestoreCancelMenuItemCancel")) {}

void SettingsRestoreController::startOperation() { KRXSWUpdateDirector::sharedInstance()->startRestore(); }

void SettingsRestoreController::cancelOperation() { KRXSWUpdateDirector::sharedInstance()->cancelUpdates(); }

void SettingsRestoreController::stopOperation() {
    stopObservingUpdates();
    KRXSWULog(false, "RESTORE: Clearing obliterate flag (popped).");
    auto preferences = sharedDorvanePreferences();
    // A restore left behind would otherwise erase the box at its next start.
    preferences->setObjectForKey(pf::Value(), kObliterateOnLaunchKey);
    pf::Ref<pf::Error> error;
    if (!KRXPreferences::synchronizeAllDomains(&error))
        _KRXLog(3, "settings", "RESTORE: Cannot write the preferences: %@", error);
    KRXSWULog(false, "RESTORE: Checking obliterate flag: %d",
              preferences->boolForKeyDefaultValue(kObliterateOnLaunchKey, false) ? 1 : 0);
}
