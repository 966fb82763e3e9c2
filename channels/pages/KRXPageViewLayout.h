#pragma once

#include "platform/base/Geometry.h"

#include <cmath>

class GXControl;

// Rounds halves away from zero, as page layouts centre their parts.
inline double KRXRoundHalfAway(double value) { return std::round(value); }

// Places a page header `gap` below the top edge, centred within side margins, at no more than
// the width between them. Answers its height.
double KRXPlaceHeaderWithinMargins(GXControl& header, pf::Size bounds, double margin, double gap);
