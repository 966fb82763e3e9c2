#include "ui/controls/GXBackdropGradientControl.h"

#include "platform/graphics/PFColor.h"

GXBackdropGradientControl::GXBackdropGradientControl() {
    setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0.8));
}

pf::Ref<GXBackdropGradientControl> GXBackdropGradientControl::control() {
    return pf::make<GXBackdropGradientControl>();
}
