/*
 * Supplies the base factory's fallbacks: a null control for a datum, and a coloured plain control
 * where a placeholder is wanted.
 */
#include "ui/lists/GXControlFactory.h"

#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXColors.h"

pf::Ref<GXControl> GXControlFactory::controlForData(const pf::Value&, GXControl*, GXControl*) {
    return nullptr;
}

pf::Ref<GXControl> GXControlFactory::placeholderControl() {
    auto control = GXControl::control();
    control->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentOrange()));
    return control;
}
