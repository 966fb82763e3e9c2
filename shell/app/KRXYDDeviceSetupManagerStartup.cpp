/*
 * Plugs the device setup manager and its welcome screen into the shared interface, so that callers
 * can reach both through it.
 */
#include "shell/services/KRXYDDeviceSetupManagerInterface.h"
#include "system/setup/HNSetupWelcomeController.h"
#include "system/setup/KRXYDDeviceSetupManager.h"
#include "ui/controllers/GXController.h"

namespace {

class StartupService final : public KRXYDDeviceSetupManagerInterface {
public:
    void start() override { KRXYDDeviceSetupManager::sharedInstance()->start(); }
    pf::Ref<GXController> makeSetupWelcomeController() override { return pf::make<HNSetupWelcomeController>(); }
};

}  // namespace

// A second call sets the same service again, as the static is made once.
void KRXYDDeviceSetupManager::installStartupService() {
    static auto* service = new StartupService;  // lives until exit, as the slot does not own it
    KRXYDDeviceSetupManagerInterface::setShared(service);
}
