/*
 * Checks an integer-key hash map: when its bucket array is rebuilt, what survives a rebuild, and
 * which keys it accepts. The first test covers the size decision as a function of three counters;
 * the others drive real maps through inserts and removals and read their counters directly.
 */
#include "mediacore/library/LMIntHashMap.h"

#include <gtest/gtest.h>

namespace {

TEST(LMIntHashMap, GrowthRuleAfterAnInsert) {
    struct Case {
        uint32_t count, used, deleted, rebuiltTo;
    };
    // With 64 buckets a rebuild is due once used and deleted reach 31 together: 21 + 9 = 30
    // returns 0, meaning no change. The size then doubles unless 6 x used is below 128, as with 6
    // x 21 = 126.
    const Case cases[] = {
        {64, 32, 1, 128},  // 6 x 32 is not below 128
        {64, 21, 10, 64},  // crowded by deleted buckets only: same size, cleaned
        {64, 21, 9, 0},
        {64, 31, 0, 128},
        {128, 0, 63, 64},  // nothing left: back to the start size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.used << " used, " << c.deleted << " deleted");
        EXPECT_EQ(LMIntHashMapCountAfterInsert(c.count, c.used, c.deleted), c.rebuiltTo);
    }
}

TEST(LMIntHashMap, GrowsOnThe31stInsertAndShrinksBelowASixth) {
    LMIntHashMap* map = LMIntHashMapCreate(false);
    ASSERT_NE(map, nullptr);
    for (uint32_t key = 1; key <= 30; ++key) ASSERT_NE(LMIntHashMapFindOrInsert(map, key * 7919, key, nullptr), nullptr);
    EXPECT_EQ(map->count, 64u);
    bool inserted = false;
    // The bucket is read after the growth this insert triggers, so the pointer has to lead into
    // the rebuilt array.
    LMIntHashBucket* bucket = LMIntHashMapFindOrInsert(map, 31 * 7919, 31, &inserted);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(map->count, 128u);
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->value, 31u);
    for (uint32_t key = 1; key <= 31; ++key) {
        LMIntHashBucket* found = LMIntHashMapFind(map, key * 7919);
        ASSERT_NE(found, nullptr) << key;
        EXPECT_EQ(found->value, key);
    }
    // An existing key keeps its value: 999 is not stored.
    EXPECT_EQ(LMIntHashMapFindOrInsert(map, 5 * 7919, 999, &inserted)->value, 5u);
    EXPECT_FALSE(inserted);

    for (uint32_t key = 31; key > 22; --key) LMIntHashMapRemove(map, key * 7919);
    EXPECT_EQ(map->used, 22u);
    EXPECT_EQ(map->count, 128u);
    // 6 x 22 = 132 keeps 128 buckets, 6 x 21 = 126 doesn't; the shrink also drops the deleted
    // marks.
    LMIntHashMapRemove(map, 22 * 7919);
    EXPECT_EQ(map->count, 64u);
    EXPECT_EQ(map->deleted, 0u);
    for (uint32_t key = 1; key <= 21; ++key) EXPECT_NE(LMIntHashMapFind(map, key * 7919), nullptr);
    EXPECT_EQ(LMIntHashMapFind(map, 22 * 7919), nullptr);

    for (uint32_t key = 1; key <= 21; ++key) LMIntHashMapRemove(map, key * 7919);
    EXPECT_EQ(map->count, 64u);  // never below the start size
    EXPECT_EQ(map->used, 0u);
    LMIntHashMapDispose(map);
}

TEST(LMIntHashMap, ReservedKeysAreRefusedAndWideKeysKeepTheirHighHalf) {
    LMIntHashMap* narrow = LMIntHashMapCreate(false);
    EXPECT_EQ(LMIntHashMapFindOrInsert(narrow, 0, 1, nullptr), nullptr);
    EXPECT_EQ(LMIntHashMapFindOrInsert(narrow, 0xFFFFFFFFu, 1, nullptr), nullptr);
    // A narrow map refuses a key above 32 bits instead of cutting it down to 1.
    EXPECT_EQ(LMIntHashMapFindOrInsert(narrow, 0x100000001ull, 1, nullptr), nullptr);
    LMIntHashMapDispose(narrow);

    LMIntHashMap* wide = LMIntHashMapCreate(true);
    ASSERT_NE(LMIntHashMapFindOrInsert(wide, 0x100000001ull, 1, nullptr), nullptr);
    ASSERT_NE(LMIntHashMapFindOrInsert(wide, 0x200000001ull, 2, nullptr), nullptr);
    EXPECT_EQ(LMIntHashMapFind(wide, 0x200000001ull)->value, 2u);
    LMIntHashMapRemove64(wide, 0x100000001ull);
    EXPECT_EQ(LMIntHashMapFind(wide, 0x100000001ull), nullptr);
    EXPECT_EQ(LMIntHashMapFind(wide, 0x200000001ull)->value, 2u);
    LMIntHashMapDispose(wide);
}

}  // namespace
