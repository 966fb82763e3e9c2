#include "settings/app/SettingsSetupScreens.h"

#include "settings/app/SettingsScreens.h"
#include "settings/setup/KRXLanguageChooserController.h"
#include "settings/setup/KRXLocaleChooserController.h"
#include "settings/setup/KRXTimeZoneChooserController.h"

namespace SettingsSetupScreens {

void registerAll() {
    // General's language and country rows.
    SettingsScreens::registerScreen("KRXLanguageChooserController", []() -> pf::Ref<GXController> {
        return KRXLanguageChooserController::init();
    });
    SettingsScreens::registerScreen("KRXLocaleChooserController", []() -> pf::Ref<GXController> {
        return KRXLocaleChooserController::init();
    });
    // General's time-zone row opens the city search until a time-zone settings screen of its own
    // takes the name.
    SettingsScreens::registerScreen("SettingsTimeZoneController", []() -> pf::Ref<GXController> {
        return pf::make<KRXTimeZoneChooserController>();
    });

    // The Bluetooth pairing screens' parts follow here.
}

}  // namespace SettingsSetupScreens
