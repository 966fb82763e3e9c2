#include "ui/controls/GXFadeThroughBlackTransitionControl.h"

pf::Ref<GXFadeThroughBlackTransitionControl> GXFadeThroughBlackTransitionControl::control() {
    return pf::make<GXFadeThroughBlackTransitionControl>();
}
