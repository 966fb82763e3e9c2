#include "shell/services/KRXYDDeviceSetupManagerInterface.h"
#include "system/setup/KRXYDDeviceSetupManager.h"
#include "ui/core/controllers/GXController.h"

namespace {

class StartupService final : public KRXYDDeviceSetupManagerInterface {
public:
    void start() override { KRXYDDeviceSetupManager::sharedInstance()->start(); }
    // No set-up screens stand yet: the box goes on to the menu, and the offer is not started.
    pf::Ref<GXController> makeSetupWelcomeController() override { return nullptr; }
};

}  // namespace

void KRXYDDeviceSetupManager::installStartupService() {
    static auto* service = new StartupService;  // lives until exit, as the slot does not own it
    KRXYDDeviceSetupManagerInterface::setShared(service);
}
