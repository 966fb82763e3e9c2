#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

// An open-addressing map from integer keys to pointer-sized values with double hashing. Key 0
// marks an empty bucket and a key of all one bits (of the map's key width) a deleted one, so
// neither can be stored. A map is rebuilt after an insert when
// 2 x (used + deleted + 1) reaches the bucket count; they shrink after removals while above 64
// buckets and less than a sixth used.
struct LMIntHashBucket {
    uint64_t key;
    uintptr_t value;
};

struct LMIntHashMap {
    LMIntHashBucket* buckets;
    uint32_t count;
    uint32_t mask;
    uint32_t used;
    uint32_t deleted;
    uint8_t wideKeys;  // 64-bit keys
};

inline constexpr uint32_t kLMIntHashMapInitialBuckets = 64;

LMIntHashMap* LMIntHashMapCreate(bool wideKeys);
void LMIntHashMapDispose(LMIntHashMap* map);
// The bucket of `key`, inserting `value` when the key is new (*inserted tells which); null for
// an unstorable key or when memory runs out.
LMIntHashBucket* LMIntHashMapFindOrInsert(LMIntHashMap* map, uint64_t key, uintptr_t value, bool* inserted);
LMIntHashBucket* LMIntHashMapFind(const LMIntHashMap* map, uint64_t key);
OSStatus LMIntHashMapRebuild(LMIntHashMap* map, uint32_t bucketCount);
void LMIntHashMapRemove(LMIntHashMap* map, uint32_t key);
void LMIntHashMapRemove64(LMIntHashMap* map, uint64_t key);
// The bucket count a map of `count` buckets is rebuilt to after an insert that leaves `used` and
// `deleted`, or 0 when it is not rebuilt.
uint32_t LMIntHashMapCountAfterInsert(uint32_t count, uint32_t used, uint32_t deleted);
