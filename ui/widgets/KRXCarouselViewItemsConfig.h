#pragma once

#include <cstdint>

// A run of positions or indexes: the first and how many.
struct KRXCarouselViewRange {
    uint32_t location = 0;
    uint32_t length = 0;
    friend bool operator==(const KRXCarouselViewRange&, const KRXCarouselViewRange&) = default;
};

// How a carousel's UI delegate lays out one change: how many positions, which of them may hold
// the selection, and how long the items move (0 or less: they jump). All zero when there is no
// delegate to ask.
struct KRXCarouselViewItemsConfig {
    uint32_t numberOfPositions = 0;
    KRXCarouselViewRange rangeOfFocusablePositions;
    double animationDuration = 0;
    friend bool operator==(const KRXCarouselViewItemsConfig&, const KRXCarouselViewItemsConfig&) = default;
};

// What made a carousel change.
inline constexpr int32_t KRXCarouselViewUIOpTypeNone = 0;
inline constexpr int32_t KRXCarouselViewUIOpTypeUIDelegateChanged = 1;
inline constexpr int32_t KRXCarouselViewUIOpTypeEvent = 2;
inline constexpr int32_t KRXCarouselViewUIOpTypeTrickle = 3;
inline constexpr int32_t KRXCarouselViewUIOpTypeDelete = 4;
inline constexpr int32_t KRXCarouselViewUIOpTypeEditing = 5;
inline constexpr int32_t KRXCarouselViewUIOpTypeRefresh = 6;

// Which way a move went.
inline constexpr int32_t KRXCarouselViewUIOpDirectionNone = 0;
inline constexpr int32_t KRXCarouselViewUIOpDirectionForward = 1;
inline constexpr int32_t KRXCarouselViewUIOpDirectionBackward = 2;
