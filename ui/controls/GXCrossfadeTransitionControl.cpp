#include "ui/controls/GXCrossfadeTransitionControl.h"

pf::Ref<GXCrossfadeTransitionControl> GXCrossfadeTransitionControl::control() {
    return pf::make<GXCrossfadeTransitionControl>();
}
