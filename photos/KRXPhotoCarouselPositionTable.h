#pragma once

#include <cstdint>

class KRXCarouselView;

// The five places of the photo carousel in its comments mode, left to right, around the
// carousel's anchor: the selected photo in the centre, two receding photos on each side. Each
// record holds ten values; x and z (1280-wide design units), the shroud and the left and right
// shadow opacities are used, the others are 0. The comments and the mode-change layouts read
// the same table, so that a photo lands where the other layout expects it.
struct KRXPhotoCarouselPositionTable {
    static constexpr int32_t kNumberOfPositions = 5;
    static constexpr int32_t kCenterPosition = 2;
    static constexpr int32_t kFieldCount = 10;
    static constexpr double kPerspectiveDistance = 1000;

    enum Field : int32_t { kX = 0, kZ = 2, kShroud = 7, kLeftShadow = 8, kRightShadow = 9 };

    static constexpr float kRecords[kNumberOfPositions][kFieldCount] = {
        {-1129, 0, -764, 0, 0, 0, 0, 0.2f, 0, 0},
        {-438, 0, -378, 0, 0, 0, 0, 0, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
        {438, 0, -378, 0, 0, 0, 0, 0, 0, 1},
        {1129, 0, -764, 0, 0, 0, 0, 0.2f, 0, 0},
    };

    // The value of a field at a position (0 to 4).
    static constexpr float value(int32_t position, Field field) { return kRecords[position][field]; }
    // Gives the carousel's layer the row's perspective, without implicit animation.
    static void configurePerspective(KRXCarouselView& carousel);
};
