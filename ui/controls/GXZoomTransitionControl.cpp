#include "ui/controls/GXZoomTransitionControl.h"

pf::Ref<GXZoomTransitionControl> GXZoomTransitionControl::control() {
    return pf::make<GXZoomTransitionControl>();
}
