#pragma once

#include <array>
#include <cstdint>

class KRXCarouselView;

// One slot of the photo carousel's comments row: ten fields of which x (0) and z (2) place the
// photo (1280-wide design units, from the carousel's anchor), and 7, 8 and 9 give the opacities
// of its shroud and its left and right shadows. The other fields are 0.
struct KRXPhotoCarouselPosition {
    std::array<float, 10> fields{};
    constexpr float x() const { return fields[0]; }
    constexpr float z() const { return fields[2]; }
    constexpr float shroud() const { return fields[7]; }
    constexpr float leftShadow() const { return fields[8]; }
    constexpr float rightShadow() const { return fields[9]; }
};

// The five slots of the comments row, left to right, with the centre photo in slot 2: the
// outer photos darkened and deep, each photo's shadow on the side away from the centre.
struct KRXPhotoCarouselPositionTable {
    static constexpr uint32_t kCount = 5;
    static constexpr uint32_t kCentre = kCount / 2;
    // The eye's distance for the row's perspective, 1280-wide design units.
    static constexpr double kPerspectiveDistance = 1000;
    static constexpr std::array<KRXPhotoCarouselPosition, kCount> kRecords{{
        {{-1129, 0, -764, 0, 0, 0, 0, 0.2f, 0, 0}},
        {{-438, 0, -378, 0, 0, 0, 0, 0, 1, 0}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {{438, 0, -378, 0, 0, 0, 0, 0, 0, 1}},
        {{1129, 0, -764, 0, 0, 0, 0, 0.2f, 0, 0}},
    }};

    static const KRXPhotoCarouselPosition& record(uint32_t position) { return kRecords[position]; }
    // Gives the carousel's layer the row's perspective, without implicit animation.
    static void configurePerspective(KRXCarouselView& carousel);
};
