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
