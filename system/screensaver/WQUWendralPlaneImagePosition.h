#pragma once

#include <cstddef>

// One placement of a floating-artwork tile: where across the plane it rises, and how long the
// plane waits before the next tile (spacing / 0.03 seconds, so 0.3 gives 10 s).
struct WQUWendralPlaneImagePosition {
    float xFactor;
    float spacing;
};

// The placements of the front, middle and back planes, walked in order and then from the start:
// one pass takes 111 s, about 116.7 s and 160 s.
extern const WQUWendralPlaneImagePosition kWQUWendralFrontPlanePositions[8];
extern const WQUWendralPlaneImagePosition kWQUWendralMiddlePlanePositions[13];
extern const WQUWendralPlaneImagePosition kWQUWendralBackPlanePositions[20];
