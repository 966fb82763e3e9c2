/*
 * Compares colours component by component, without tolerance, and prints them as rgba text.
 */
#include "ui/core/theme/GXRGBAColor.h"

#include <cstdio>

bool GXRGBAColor::isEqual(const pf::Object& other) const {
    // An object of another class casts to null and so compares unequal.
    auto* color = dynamic_cast<const GXRGBAColor*>(&other);
    return color && color->_red == _red && color->_green == _green && color->_blue == _blue &&
           color->_alpha == _alpha;
}

std::string GXRGBAColor::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "rgba(%g, %g, %g, %g)", _red, _green, _blue, _alpha);
    return text;
}
