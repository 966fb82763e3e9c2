#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// A pool of the library's shared strings. Its contents belong to the library database; the
// runtime only embeds one in each criteria list and has it initialised.
struct LMStringPool {
    uint32_t tag;  // 'strc'
    int32_t referenceCounted;
    void* entries;
    uint32_t count;
};

inline constexpr uint32_t kLMStringPoolTag = LMFourCC("strc");
