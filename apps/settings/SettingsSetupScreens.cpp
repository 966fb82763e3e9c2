#include "apps/settings/SettingsSetupScreens.h"

#include "apps/settings/SettingsScreens.h"
#include "settings/setup/KRXLanguageChooserController.h"
#include "settings/setup/KRXLocaleChooserController.h"

namespace SettingsSetupScreens {

void registerAll() {
    // General's language and country rows; the time-zone row has a screen of its own.
    SettingsScreens::registerScreen("KRXLanguageChooserController", []() -> pf::Ref<GXController> {
        return KRXLanguageChooserController::init();
    });
    SettingsScreens::registerScreen("KRXLocaleChooserController", []() -> pf::Ref<GXController> {
        return KRXLocaleChooserController::init();
    });
    // The Bluetooth pairing screens' parts follow here.
}

}  // namespace SettingsSetupScreens
