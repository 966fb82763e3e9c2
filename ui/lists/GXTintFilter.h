#pragma once

#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "ui/core/controls/GXControl.h"

// Multiplies the control's pixels by the colour (a multiply-colour filter named "tint" whose
// "inputColor" is the colour); none takes the control's filters away.
inline void GXSetTintFilter(GXControl& control, PFColor* color) {
    if (!color) {
        control.layer()->setFilters(pf::Value::array());
        return;
    }
    auto filter = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "tint");
    filter->setValueForKey(pf::Value(pf::Ref<PFColor>(color)), "inputColor");
    control.layer()->setFilters(pf::Value::array({pf::Value(pf::Ref<pf::Object>(filter))}));
}
