#pragma once

#include "platform/base/Value.h"
#include "platform/graphics/PFColor.h"

#include <cstdint>

// A kit colour property (0xRRGGBBAA) as a framework colour; none when the property is unset.
inline pf::Ref<PFColor> KRXAppColorFromKitColor(const pf::Value& kitColor) {
    if (kitColor.isNull()) return nullptr;
    const uint32_t rgba = uint32_t(kitColor.intValue());
    return PFColor::colorWithRGBA(((rgba >> 24) & 0xff) / 255.0, ((rgba >> 16) & 0xff) / 255.0,
                                  ((rgba >> 8) & 0xff) / 255.0, (rgba & 0xff) / 255.0);
}
