#include "media/engine/GXFPRange.h"

#include "platform/base/Format.h"

bool GXFPRange::rangeIncludesLocation(float x) const {
    // Comparisons with NaN are false, so a NaN anywhere answers NO.
    return _location <= x && x <= _location + _length;
}

std::string GXFPRange::description() const {
    return pf::format("{%g, %g}", double(_location), double(_length));
}
