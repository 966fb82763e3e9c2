#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <atomic>
#include <cstdint>

// An object a track reference shares with others; the last holder destroys it.
struct LMTrackRefShared {
    std::atomic<int32_t> holders;
    void (*destroy)(LMTrackRefShared* object);
};

// A counted handle on a group result: an album or artist index, two field buffers, or a section.
struct LMTrackRef {
    uint32_t tag;  // 'lmit'
    std::atomic<int32_t> holders;
    uint32_t valid;  // nonzero while usable
    LMFourCharCode kind;  // 'albm', 'arts', 'fild', 'sect'
    LMTrackRefShared* shared;
    uint64_t ownerWord;  // freed only while 0
    void* group;
    void* buffers[2];  // 'fild'
};

// A section result: a nested reference among its own fields.
struct LMTrackRefSection {
    LMTrackRef nested;
};

inline constexpr uint32_t kLMTrackRefTag = LMFourCC("lmit");

// A new reference with one holder. Buffers and sections are taken over (freed with LMMemFree).
LMTrackRef* LMTrackRefCreate(LMFourCharCode kind, void* group, LMTrackRefShared* shared);
void LMTrackRefRelease(LMTrackRef* reference);
