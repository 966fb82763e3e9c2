#include "settings/app/SettingsNetworkSetupScreens.h"

#include "settings/app/SettingsLegalController.h"
#include "settings/app/SettingsNetworkSpeedTestViewController.h"
#include "settings/app/SettingsScreens.h"
#include "settings/app/SettingsTroubleshootingController.h"
#include "settings/network/KRXHXNetworkMenuController.h"
#include "ui/core/controllers/GXControllerStack.h"

namespace {

// Hears the chooser it opened last and takes it away once a join has ended.
class ChooserCloser final : public pf::Object, public KRXHXNetworkSelectionDelegate {
public:
    void networkWasSelected(GXHarbexNetwork*, bool) override {
        pf::Ref<KRXHXNetworkMenuController> strong = chooser.strongRef();
        if (!strong) return;
        GXControllerStack* controllers = strong->stack();
        if (!controllers) return;
        controllers->popToController(strong);
        controllers->removeController(strong);
    }
    pf::Weak<KRXHXNetworkMenuController> chooser;
};

ChooserCloser& closer() {
    static pf::Ref<ChooserCloser> shared = pf::make<ChooserCloser>();
    return *shared;
}

}  // namespace

namespace SettingsNetworkSetupScreens {

void registerAll() {
    SettingsScreens::registerScreen("SettingsNetworkViewController", []() -> pf::Ref<GXController> {
        auto chooser = KRXHXNetworkMenuController::initWithNotifying(
            pf::IWeak<KRXHXNetworkSelectionDelegate>(pf::Ref<ChooserCloser>(&closer())), false);
        closer().chooser = pf::Weak<KRXHXNetworkMenuController>(chooser);
        return chooser;
    });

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
