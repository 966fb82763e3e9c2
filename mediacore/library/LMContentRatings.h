#pragma once

#include <cstdint>

// One row of the media core's content-rating tables: a rating of one country's system, its place
// on the common scale (larger is more restricted) and whether it is offered at all.
struct LMContentRating {
    int32_t systemID;
    char label[128];  // UTF-8, NUL-terminated
    uint32_t rank;
    uint8_t userVisible;
    uint8_t isDefault;
    uint8_t padding[2];
};

static_assert(sizeof(LMContentRating) == 140, "rating rows are 140 bytes");

// The kinds of rating system; a market's movie and television systems share one ID.
inline constexpr int32_t kLMRatingKindMovie = 1;
inline constexpr int32_t kLMRatingKindTV = 2;

// One row of the table of rating-system names: the movie systems ("<market>-movies" and "mpaa")
// first, then the television systems ("<market>-tv").
struct LMRatingSystemName {
    char name[20];  // ASCII, NUL-terminated
    int32_t systemID;
    int32_t kind;
};

static_assert(sizeof(LMRatingSystemName) == 28, "system-name rows are 28 bytes");

// The 148 system names, in table order.
const LMRatingSystemName* LMRatingSystemNames(int32_t* count);
