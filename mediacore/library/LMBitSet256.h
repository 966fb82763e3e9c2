#pragma once

#include <cstdint>

// A set of library field ids 0 to 255 in 32 bytes; id n is bit 0x80 >> (n % 8) of byte n / 8.
// Id lists end with 0; entries of 256 or more are skipped. Null sets are ignored.
struct LMBitSet256 {
    uint8_t bytes[32];
};

// A set built once, on first use (static records start zeroed).
struct LMBitSet256Cache {
    uint8_t built;
    LMBitSet256 set;
};

LMBitSet256* LMBitSet256Clear(LMBitSet256* set);
LMBitSet256* LMBitSet256Copy(LMBitSet256* destination, const LMBitSet256* source);
// Only 1 to 255: id 0 is never added.
LMBitSet256* LMBitSet256Add(LMBitSet256* set, uint32_t id);
LMBitSet256* LMBitSet256AddList(LMBitSet256* set, const uint32_t* ids);
LMBitSet256* LMBitSet256Remove(LMBitSet256* set, uint32_t id);
LMBitSet256* LMBitSet256Union(LMBitSet256* destination, const LMBitSet256* source);
LMBitSet256* LMBitSet256Intersect(LMBitSet256* destination, const LMBitSet256* source);
bool LMBitSet256Contains(const LMBitSet256* set, uint32_t id);
bool LMBitSet256Lacks(const LMBitSet256* set, uint32_t id);
bool LMBitSet256IsNonEmpty(const LMBitSet256* set);
bool LMBitSet256ContainsAnyOf(const LMBitSet256* set, const uint32_t* ids);
bool LMBitSet256Intersects(const LMBitSet256* set, const LMBitSet256* other);
bool LMBitSet256HasOtherThan(const LMBitSet256* set, uint32_t id);
bool LMBitSet256HasOtherThanList(const LMBitSet256* set, const uint32_t* ids);
const LMBitSet256* LMBitSet256InitOnce(LMBitSet256Cache* cache, const uint32_t* ids, const uint32_t* moreIds);
const LMBitSet256* LMBitSet256InitOnceFrom(LMBitSet256Cache* cache, const LMBitSet256* base, const uint32_t* ids);
