#pragma once

#include "platform/base/Geometry.h"

#include <cstdint>

// Resolution-independent lengths: a length as a fraction of the width or height of a reference
// resolution, turned back into points of the current screen. Reference codes: 0 the current
// screen's points, 1 the 1280 x 720 design space, 2 the 1920 x 1080 design space. Exact: no
// rounding either way. The screen is the one ResolutionNormalization is told of.
inline constexpr int32_t kKRXReferenceResolutionScreen = 0;
inline constexpr int32_t kKRXReferenceResolution720 = 1;
inline constexpr int32_t kKRXReferenceResolution1080 = 2;

double KRXNormFromWidth(double width, int32_t reference);
double KRXNormFromHeight(double height, int32_t reference);
pf::Size KRXNormFromSize(pf::Size size, int32_t reference);
pf::Point KRXNormFromPoint(pf::Point point, int32_t reference);
pf::Rect KRXNormFromRect(const pf::Rect& rect, int32_t reference);
pf::EdgeInsets KRXNormFromInsets(const pf::EdgeInsets& insets, int32_t reference);

double KRXNormToWidth(double normalized);
double KRXNormToHeight(double normalized);
pf::Size KRXNormToSize(pf::Size normalized);
pf::Point KRXNormToPoint(pf::Point normalized);
pf::Rect KRXNormToRect(const pf::Rect& normalized);
pf::EdgeInsets KRXNormToInsets(const pf::EdgeInsets& normalized);
