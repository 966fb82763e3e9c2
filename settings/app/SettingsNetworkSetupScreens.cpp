/*
 * Registers makers for the network, speed test, troubleshooting and legal screens, and supplies
 * the advanced network screen through a separate interface. Registering builds no screen: each
 * maker runs when SettingsScreens::makeScreen() is asked for its class name.
 */
#include "settings/app/SettingsNetworkSetupScreens.h"

#include "settings/app/SettingsLegalController.h"
#include "settings/app/SettingsNetworkAdvancedViewController.h"
#include "settings/app/SettingsNetworkSpeedTestViewController.h"
#include "settings/app/SettingsNetworkViewController.h"
#include "settings/app/SettingsScreens.h"
#include "settings/app/SettingsTroubleshootingController.h"
#include "settings/network/KRXHXNetworkScreensInterface.h"

namespace {

// Holds no state, so one instance serves every request; each call asks for a screen for the
// wireless or the wired side.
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
    // Static because setShared() is given its address, which must stay valid after registerAll()
    // returns.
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
