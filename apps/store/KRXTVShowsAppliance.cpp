/*
 * Makes the TV Shows appliance known to the appliance manager and supplies its shelf; the same
 * start-up call registers the shelf class that channel appliances can name.
 */
#include "apps/store/KRXTVShowsAppliance.h"

#include "apps/store/KRXStoreTopShelfController.h"
#include "shell/mainmenu/GXApplianceManager.h"

void KRXTVShowsAppliance::registerApplianceClass() {
    GXApplianceManager::registerApplianceClass(kClassName, [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<KRXTVShowsAppliance>(std::move(info)));
    });
    TVAPPTopShelfController::registerTopShelfControllerClass();
}

pf::Ref<KRXStoreTopShelfController> KRXTVShowsAppliance::makeTopShelfController() {
    return pf::make<TVTopShelfController>(pf::IRef<GXAppliance>(this));
}
