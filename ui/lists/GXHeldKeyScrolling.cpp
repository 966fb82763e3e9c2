#include "ui/lists/GXHeldKeyScrolling.h"

#include <algorithm>
#include <cmath>

double GXHeldKeyRepeatRate(double elapsed) {
    float t = float(std::clamp(elapsed / 12.0, 0.0, 1.0));
    // In single precision throughout, so that the rate reaches exactly 10.
    return double(0.1f + 9.9f * std::pow(t, 1.5f));
}
