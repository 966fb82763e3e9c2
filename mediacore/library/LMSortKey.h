#pragma once

#include <cstdint>

// One ordering of tracks: a primary field, then a secondary field or another sort key.
struct LMSortKey {
    uint32_t primary;  // 0: no ordering
    uint16_t direction;  // low byte 1: descending; 256: the first field descends
    uint32_t secondary;  // a field, or a sort key when option is 1
    uint32_t option;
};

inline constexpr uint16_t kLMSortDescending = 1;
inline constexpr uint16_t kLMSortFirstDescends = 256;

// Fills the record (primary 0 for a key not in the table) and answers its secondary.
uint32_t LMSortKeyGet(uint32_t key, LMSortKey* record);
