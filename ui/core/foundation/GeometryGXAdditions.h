#pragma once

#include "platform/base/Geometry.h"

// The point halfway between two points, each coordinate the mean (in 32-bit floats, as the
// layout code computes it).
pf::Point GXMidpointBetweenPoints(pf::Point a, pf::Point b);
