/*
 * Averages x and y separately: (0, 0) and (4, 10) give (2, 5).
 */
#include "ui/core/foundation/GeometryGXAdditions.h"

pf::Point GXMidpointBetweenPoints(pf::Point a, pf::Point b) {
    float x = (float(a.x) + float(b.x)) / 2.0f;
    float y = (float(a.y) + float(b.y)) / 2.0f;
    return pf::Point{x, y};
}
