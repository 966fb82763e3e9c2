/*
 * Implements a hash map from integers to pointer-sized values in one flat bucket array. Lookup,
 * insertion and rebuilding all go through probe, which relies on a power-of-two bucket count and
 * on at least one way to end a search. Removal leaves a marker behind, and rebuilding clears the
 * markers. A rebuild replaces the array, so a bucket pointer is good only until the next insert or
 * removal.
 */
#include "mediacore/library/LMIntHashMap.h"

#include <cstdlib>
#include <new>

namespace {

struct Hash {
    uint32_t start;
    uint32_t step;
};

uint32_t fold64(uint64_t key) {
    key = ~key + (key << 18);
    key ^= key >> 31;
    key *= 21;
    key ^= key >> 11;
    key += key << 6;
    key ^= key >> 22;
    return uint32_t(key);
}

Hash hashOf(uint32_t k) {
    uint32_t h = ~k + (k << 15);
    h ^= h >> 10;
    h *= 9;
    h ^= h >> 6;
    h += ~(h << 11);
    uint32_t s = ~h + (h >> 23);
    h ^= h >> 16;
    s ^= s << 12;
    s ^= s >> 7;
    s ^= s << 2;
    s ^= s >> 20;
    // The low bit makes the step odd. An odd step shares no factor with a power-of-two count, so a
    // probe visits each bucket once before it repeats.
    return {h, s | 1};
}

uint64_t deletedKey(const LMIntHashMap* map) { return map->wideKeys ? ~uint64_t(0) : uint64_t(0xFFFFFFFFu); }

Hash hashFor(const LMIntHashMap* map, uint64_t key) {
    return hashOf(map->wideKeys ? fold64(key) : uint32_t(key));
}

bool storable(const LMIntHashMap* map, uint64_t key) {
    if (key == 0 || key == deletedKey(map)) return false;
    // A map with 32-bit keys refuses wider ones, because hashFor would drop their upper half.
    return map->wideKeys || key <= 0xFFFFFFFFu;
}

// The bucket holding `key`, else the bucket an insert would take (the first deleted one met, or
// the empty one that ended the probe).
LMIntHashBucket* probe(const LMIntHashMap* map, uint64_t key, bool* found) {
    *found = false;
    Hash hash = hashFor(map, key);
    uint32_t index = hash.start & map->mask;
    LMIntHashBucket* firstDeleted = nullptr;
    // The bound ends the search in a table without empty buckets, where no key of 0 would stop it.
    for (uint32_t tries = 0; tries < map->count; ++tries) {
        LMIntHashBucket* bucket = &map->buckets[index];
        if (bucket->key == 0) return firstDeleted ? firstDeleted : bucket;
        if (bucket->key == deletedKey(map)) {
            // Remembered but not returned yet, since the key itself may still lie further along
            // the chain.
            if (!firstDeleted) firstDeleted = bucket;
        } else if (bucket->key == key) {
            *found = true;
            return bucket;
        }
        index = (index + hash.step) & map->mask;
    }
    return firstDeleted;
}

void placeNew(LMIntHashMap* map, LMIntHashBucket* bucket, uint64_t key, uintptr_t value) {
    // Must run before the key is overwritten, as the old key tells whether a marker is being
    // reused.
    if (bucket->key == deletedKey(map)) --map->deleted;
    bucket->key = key;
    bucket->value = value;
    ++map->used;
}

}  // namespace

LMIntHashMap* LMIntHashMapCreate(bool wideKeys) {
    auto* map = static_cast<LMIntHashMap*>(std::calloc(1, sizeof(LMIntHashMap)));
    if (!map) return nullptr;
    map->wideKeys = wideKeys;
    map->buckets = static_cast<LMIntHashBucket*>(std::calloc(kLMIntHashMapInitialBuckets, sizeof(LMIntHashBucket)));
    if (!map->buckets) {
        std::free(map);
        return nullptr;
    }
    map->count = kLMIntHashMapInitialBuckets;
    map->mask = kLMIntHashMapInitialBuckets - 1;
    return map;
}

void LMIntHashMapDispose(LMIntHashMap* map) {
    if (!map) return;
    std::free(map->buckets);
    std::free(map);
}

OSStatus LMIntHashMapRebuild(LMIntHashMap* map, uint32_t bucketCount) {
    // Needs a power of two with room for every live key and one empty bucket. The new array is
    // allocated before anything changes, so a failure leaves the map as it was.
    if (!map || bucketCount < map->used + 1 || (bucketCount & (bucketCount - 1))) return kLMParamErr;
    auto* fresh = static_cast<LMIntHashBucket*>(std::calloc(bucketCount, sizeof(LMIntHashBucket)));
    if (!fresh) return kLMMemFullErr;
    LMIntHashBucket* old = map->buckets;
    uint32_t oldCount = map->count;
    map->buckets = fresh;
    map->count = bucketCount;
    map->mask = bucketCount - 1;
    map->used = 0;
    map->deleted = 0;
    for (uint32_t i = 0; i < oldCount; ++i) {
        if (old[i].key == 0 || old[i].key == deletedKey(map)) continue;
        bool found;
        placeNew(map, probe(map, old[i].key, &found), old[i].key, old[i].value);
    }
    std::free(old);
    return kLMNoErr;
}

// With 64 buckets, 30 used and none deleted give 62, below 64, so nothing happens. With 31 used
// the sum reaches 64, and as 186 is not below 128 the table doubles to 128. With 21 used and 10
// deleted, 126 is below 128, so it is rebuilt at 64 just to drop the markers.
uint32_t LMIntHashMapCountAfterInsert(uint32_t count, uint32_t used, uint32_t deleted) {
    if (uint64_t(2) * (uint64_t(used) + deleted + 1) < count) return 0;
    if (used == 0) return kLMIntHashMapInitialBuckets;
    return uint64_t(6) * used < uint64_t(2) * count ? count : count * 2;
}

LMIntHashBucket* LMIntHashMapFindOrInsert(LMIntHashMap* map, uint64_t key, uintptr_t value, bool* inserted) {
    if (inserted) *inserted = false;
    if (!map || !storable(map, key)) return nullptr;
    bool found;
    LMIntHashBucket* bucket = probe(map, key, &found);
    // An existing key keeps its value and the one passed in is ignored; the caller can change it
    // through the bucket.
    if (found) return bucket;
    if (!bucket) return nullptr;
    placeNew(map, bucket, key, value);
    if (inserted) *inserted = true;
    // After a successful rebuild the old array is gone, so the bucket has to be looked up again.
    if (uint32_t count = LMIntHashMapCountAfterInsert(map->count, map->used, map->deleted)) {
        // A failed rebuild leaves a crowded but correct table.
        if (LMIntHashMapRebuild(map, count) == kLMNoErr) bucket = probe(map, key, &found);
    }
    return bucket;
}

LMIntHashBucket* LMIntHashMapFind(const LMIntHashMap* map, uint64_t key) {
    if (!map || !storable(map, key)) return nullptr;
    bool found;
    LMIntHashBucket* bucket = probe(map, key, &found);
    return found ? bucket : nullptr;
}

void LMIntHashMapRemove64(LMIntHashMap* map, uint64_t key) {
    LMIntHashBucket* bucket = LMIntHashMapFind(map, key);
    if (!bucket) return;
    // Marked rather than emptied: an empty bucket would cut the probe chain and hide keys placed
    // beyond it.
    bucket->key = deletedKey(map);
    bucket->value = 0;
    ++map->deleted;
    --map->used;
    // At 128 buckets, 21 used give 126 and the table halves to 64, while 22 give 132 and it stays.
    if (map->count > kLMIntHashMapInitialBuckets && uint64_t(6) * map->used < map->count)
        (void)LMIntHashMapRebuild(map, map->count / 2);
}

void LMIntHashMapRemove(LMIntHashMap* map, uint32_t key) { LMIntHashMapRemove64(map, key); }
