/*
 * Makes, compares, hashes and prints colours by their four components. Equality is exact, without
 * a tolerance, so 0.5 and 0.5000001 differ.
 */
#include "platform/graphics/PFColor.h"

#include <cstdio>
#include <functional>

pf::Ref<PFColor> PFColor::colorWithRGBA(double red, double green, double blue, double alpha) {
    return pf::make<PFColor>(red, green, blue, alpha);
}

bool PFColor::isEqual(const pf::Object& other) const {
    auto* color = dynamic_cast<const PFColor*>(&other);
    return color && color->_red == _red && color->_green == _green && color->_blue == _blue &&
           color->_alpha == _alpha;
}

size_t PFColor::hash() const {
    std::hash<double> h;
    // The differing shifts make the order of the components count, so swapping red and blue
    // normally changes the hash.
    return h(_red) ^ (h(_green) << 1) ^ (h(_blue) << 2) ^ (h(_alpha) << 3);
}

std::string PFColor::description() const {
    char text[96];
    std::snprintf(text, sizeof text, "PFColor(%g, %g, %g, %g)", _red, _green, _blue, _alpha);
    return text;
}
