#pragma once

#include "mediacore/runtime/LMArray.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// A counted list of 40-byte store commands (32 bytes of command data, two 32-bit words).
struct LMCommandEntry {
    uint8_t data[32];
    uint32_t words[2];
};

struct LMCommandList {
    uint32_t tag;  // 'OLST'
    uint32_t kind;  // nonzero
    uint32_t referenceCount;  // 0: dead
    LMArray entries;
};

inline constexpr uint32_t kLMCommandListTag = LMFourCC("OLST");

// A new list with one reference; -50 for kind 0.
OSStatus LMCommandListCreate(uint32_t kind, LMCommandList** list);
OSStatus LMCommandListRetain(LMCommandList* list);
void LMCommandListRelease(LMCommandList* list);
OSStatus LMCommandListCopy(LMCommandList* list, LMCommandList** copy);
