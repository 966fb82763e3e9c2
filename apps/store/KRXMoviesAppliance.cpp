/*
 * Makes the Movies appliance known to the appliance manager by class name, and supplies the movie
 * shelf that the shared store appliance code asks for.
 */
#include "apps/store/KRXMoviesAppliance.h"

#include "apps/store/KRXStoreTopShelfController.h"
#include "shell/mainmenu/GXApplianceManager.h"

void KRXMoviesAppliance::registerApplianceClass() {
    GXApplianceManager::registerApplianceClass(kClassName, [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<KRXMoviesAppliance>(std::move(info)));
    });
}

pf::Ref<KRXStoreTopShelfController> KRXMoviesAppliance::makeTopShelfController() {
    return pf::make<MOVTopShelfController>(pf::IRef<GXAppliance>(this));
}
