/*
 * Makes a new top shelf controller per call, handing it this appliance.
 */
#include "music/KRXMusicAppliance.h"

#include "music/MUSICTopShelfController.h"

KRXMusicAppliance::~KRXMusicAppliance() = default;

pf::Ref<pf::Object> KRXMusicAppliance::topShelfController() {
    return pf::make<KRXMusicTopShelfController>(pf::IRef<GXAppliance>(this));
}
