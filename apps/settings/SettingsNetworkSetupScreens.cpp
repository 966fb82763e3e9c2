/*
 * Ties screen names to the code that builds them. SettingsScreens gets one closure per name, and a
 * screen is built when its closure runs, not at registration. The advanced screen needs the
 * wireless flag as an argument, so it is reached through a shared KRXHXNetworkScreensInterface
 * object instead of a name.
 */
#include "apps/settings/SettingsNetworkSetupScreens.h"

#include "apps/settings/SettingsLegalController.h"
#include "apps/settings/SettingsNetworkAdvancedViewController.h"
#include "apps/settings/SettingsNetworkSpeedTestViewController.h"
#include "apps/settings/SettingsNetworkViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsTroubleshootingController.h"
#include "settings/network/KRXHXNetworkScreensInterface.h"

namespace {

class AdvancedScreens final : public KRXHXNetworkScreensInterface {
public:
    pf::Ref<GXController> advancedViewControllerForWireless(bool wireless) override {
        return SettingsNetworkAdvancedViewController::initForWireless(wireless);
    }
};

}  // namespace

namespace SettingsNetworkSetupScreens {

void registerAll() {
    SettingsScreens::registerScreen("SettingsNetworkViewController",
                                    []() -> pf::Ref<GXController> { return SettingsNetworkViewController::control(); });
    // setShared receives a bare pointer, so the object has static storage: it must still exist
    // when a chooser asks for a screen long after registerAll has returned.
    static AdvancedScreens screens;
    KRXHXNetworkScreensInterface::setShared(&screens);

    // The speed test, and General's troubleshooting and legal pages.
    SettingsScreens::registerScreen("SettingsNetworkSpeedTestViewController", []() -> pf::Ref<GXController> {
        return pf::make<SettingsNetworkSpeedTestViewController>();
    });
    SettingsScreens::registerScreen("SettingsTroubleshootingController", []() -> pf::Ref<GXController> {
        return pf::make<SettingsTroubleshootingController>();
    });
    SettingsScreens::registerScreen("SettingsLegalController", []() -> pf::Ref<GXController> {
        return pf::make<SettingsLegalController>();
    });
}

}  // namespace SettingsNetworkSetupScreens
