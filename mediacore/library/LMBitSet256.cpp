/*
 * Implements a fixed 256-bit set of field ids, with edits in place, tests, and sets built once
 * into a cache. The editing calls return the set they were given, so they can be chained, and do
 * nothing to a null one. The tests answer false for a null set.
 */
#include "mediacore/library/LMBitSet256.h"

#include <cstring>

namespace {
// Id 11 gives 11 % 8 = 3 and so 0x80 >> 3 = 0x10, which callers apply to byte 11 / 8 = 1.
uint8_t maskOf(uint32_t id) { return uint8_t(0x80u >> (id % 8)); }
}  // namespace

LMBitSet256* LMBitSet256Clear(LMBitSet256* set) {
    if (set) std::memset(set->bytes, 0, sizeof set->bytes);
    return set;
}

// memmove allows source and destination to be the same set.
LMBitSet256* LMBitSet256Copy(LMBitSet256* destination, const LMBitSet256* source) {
    if (destination && source) std::memmove(destination->bytes, source->bytes, sizeof destination->bytes);
    return destination;
}

LMBitSet256* LMBitSet256Add(LMBitSet256* set, uint32_t id) {
    if (set && id >= 1 && id <= 255) set->bytes[id / 8] |= maskOf(id);
    return set;
}

// The first 0 ends the list, so ids after it are not read.
LMBitSet256* LMBitSet256AddList(LMBitSet256* set, const uint32_t* ids) {
    if (!set || !ids) return set;
    for (; *ids; ++ids) LMBitSet256Add(set, *ids);
    return set;
}

// Takes id 0 as well, unlike LMBitSet256Add.
LMBitSet256* LMBitSet256Remove(LMBitSet256* set, uint32_t id) {
    if (set && id < 256) set->bytes[id / 8] &= uint8_t(~maskOf(id));
    return set;
}

LMBitSet256* LMBitSet256Union(LMBitSet256* destination, const LMBitSet256* source) {
    if (destination && source)
        for (int i = 0; i < 32; ++i) destination->bytes[i] |= source->bytes[i];
    return destination;
}

LMBitSet256* LMBitSet256Intersect(LMBitSet256* destination, const LMBitSet256* source) {
    if (destination && source)
        for (int i = 0; i < 32; ++i) destination->bytes[i] &= source->bytes[i];
    return destination;
}

bool LMBitSet256Contains(const LMBitSet256* set, uint32_t id) {
    return set && id < 256 && (set->bytes[id / 8] & maskOf(id));
}

// Not the plain opposite of LMBitSet256Contains: for a null set or an id above 255 both return
// false.
bool LMBitSet256Lacks(const LMBitSet256* set, uint32_t id) {
    return set && id < 256 && !(set->bytes[id / 8] & maskOf(id));
}

bool LMBitSet256IsNonEmpty(const LMBitSet256* set) {
    if (!set) return false;
    for (uint8_t byte : set->bytes)
        if (byte) return true;
    return false;
}

bool LMBitSet256ContainsAnyOf(const LMBitSet256* set, const uint32_t* ids) {
    if (!set || !ids) return false;
    for (; *ids; ++ids)
        if (*ids <= 255 && LMBitSet256Contains(set, *ids)) return true;
    return false;
}

bool LMBitSet256Intersects(const LMBitSet256* set, const LMBitSet256* other) {
    if (!set || !other) return false;
    for (int i = 0; i < 32; ++i)
        if (set->bytes[i] & other->bytes[i]) return true;
    return false;
}

// Removes the id from a copy, leaving the caller's set alone. With id 4, the set {4} gives false
// and {4, 71} gives true; an id above 255 just asks whether the set is non-empty.
bool LMBitSet256HasOtherThan(const LMBitSet256* set, uint32_t id) {
    if (!set) return false;
    LMBitSet256 rest = *set;
    if (id <= 255) LMBitSet256Remove(&rest, id);
    return LMBitSet256IsNonEmpty(&rest);
}

bool LMBitSet256HasOtherThanList(const LMBitSet256* set, const uint32_t* ids) {
    if (!set) return false;
    LMBitSet256 rest = *set;
    // A null list removes nothing, so the answer is then whether the set has any id.
    for (; ids && *ids; ++ids) LMBitSet256Remove(&rest, *ids);
    return LMBitSet256IsNonEmpty(&rest);
}

// The lists count only on the first call; later calls return the stored set whatever they pass.
// Either list may be null.
const LMBitSet256* LMBitSet256InitOnce(LMBitSet256Cache* cache, const uint32_t* ids, const uint32_t* moreIds) {
    if (!cache) return nullptr;
    if (!cache->built) {
        LMBitSet256Clear(&cache->set);
        LMBitSet256AddList(&cache->set, ids);
        LMBitSet256AddList(&cache->set, moreIds);
        cache->built = 1;
    }
    return &cache->set;
}

const LMBitSet256* LMBitSet256InitOnceFrom(LMBitSet256Cache* cache, const LMBitSet256* base, const uint32_t* ids) {
    if (!cache) return nullptr;
    if (!cache->built) {
        // Needed for a null base, which LMBitSet256Copy skips, leaving the list to fill an empty
        // set.
        LMBitSet256Clear(&cache->set);
        LMBitSet256Copy(&cache->set, base);
        LMBitSet256AddList(&cache->set, ids);
        cache->built = 1;
    }
    return &cache->set;
}
