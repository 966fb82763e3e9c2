#pragma once

#include "platform/base/Geometry.h"
#include "platform/services/KRXNormalization.h"

#include <cmath>

class GXControl;

// Lengths of the 1920 x 1080 design space, as the screen shows them.
inline double KRXPageNormWidth(double width) {
    return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080));
}
inline double KRXPageNormHeight(double height) {
    return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080));
}

// Rounds halves away from zero, as page layouts centre their parts.
inline double KRXRoundHalfAway(double value) { return std::round(value); }

// Places a page header `gap` below the top edge, centred within side margins, at no more than
// the width between them. Answers its height.
double KRXPlaceHeaderWithinMargins(GXControl& header, pf::Size bounds, double margin, double gap);
