#include "settings/app/SettingsNetworkSetupScreens.h"

#include "settings/app/SettingsNetworkAdvancedViewController.h"
#include "settings/app/SettingsNetworkViewController.h"
#include "settings/app/SettingsScreens.h"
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
    static AdvancedScreens screens;
    KRXHXNetworkScreensInterface::setShared(&screens);
}

}  // namespace SettingsNetworkSetupScreens
