#include "settings/app/SettingsNetworkSetupScreens.h"

#include "settings/app/SettingsScreens.h"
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
}

}  // namespace SettingsNetworkSetupScreens
