/*
 * Checks a fixed set of small numbers stored as bits, which the library uses to say which fields
 * changed. It covers how an id maps to its bit, how ids outside the range are treated, the queries
 * and set operations, and cached sets that are built once and then shared.
 */
#include "mediacore/library/LMBitSet256.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

LMBitSet256 setOf(std::initializer_list<uint32_t> ids) {
    LMBitSet256 set{};
    for (uint32_t id : ids) LMBitSet256Add(&set, id);
    return set;
}

TEST(LMBitSet256, IdsMapMostSignificantBitFirst) {
    LMBitSet256 set = setOf({9});
    // Id 9 falls in byte 9 / 8 = 1 at bit 1 counted from the top, and 0x80 >> 1 is 0x40.
    EXPECT_EQ(set.bytes[1], 0x40);
    LMBitSet256 before = set;
    // Neither 0 nor 256 can be added, and the set must stay the same byte for byte.
    LMBitSet256Add(&set, 0);
    LMBitSet256Add(&set, 256);
    EXPECT_EQ(std::memcmp(&before, &set, sizeof set), 0);

    set.bytes[0] = 0xFF;
    // Removal does reach bit 0, unlike adding: 0xFF becomes 0x7F.
    LMBitSet256Remove(&set, 0);
    EXPECT_EQ(set.bytes[0], 0x7F);
    EXPECT_FALSE(LMBitSet256Contains(&set, 256));
    // Lacks is not the opposite of Contains: for an id out of range, or without a set, both answer
    // false.
    EXPECT_FALSE(LMBitSet256Lacks(&set, 256));
    EXPECT_FALSE(LMBitSet256Lacks(nullptr, 3));
    EXPECT_TRUE(LMBitSet256Lacks(&set, 200));
}

TEST(LMBitSet256, QueriesLeaveTheSetAlone) {
    LMBitSet256 nine = setOf({9});
    EXPECT_FALSE(LMBitSet256HasOtherThan(&nine, 9));
    EXPECT_TRUE(LMBitSet256HasOtherThan(&nine, 2));
    EXPECT_TRUE(LMBitSet256Contains(&nine, 9));

    // Lists end at 0, and 300 is out of range, so this one amounts to 22 and 23.
    const uint32_t statistics[] = {22, 23, 300, 0};
    LMBitSet256 played = setOf({22, 23});
    EXPECT_FALSE(LMBitSet256HasOtherThanList(&played, statistics));
    EXPECT_TRUE(LMBitSet256ContainsAnyOf(&played, statistics));
    EXPECT_FALSE(LMBitSet256ContainsAnyOf(&nine, statistics));
    EXPECT_FALSE(LMBitSet256Intersects(&played, &nine));

    LMBitSet256 both = played;
    LMBitSet256Union(&both, &nine);
    EXPECT_TRUE(LMBitSet256Intersects(&both, &nine));
    LMBitSet256Intersect(&both, &both);  // the same set on both sides
    LMBitSet256Intersect(&both, &played);
    EXPECT_EQ(std::memcmp(&both, &played, sizeof both), 0);
    // Clear hands back the set it emptied, so the call can be nested.
    EXPECT_FALSE(LMBitSet256IsNonEmpty(LMBitSet256Clear(&both)));
}

TEST(LMBitSet256, CachedSetsAreBuiltFromTheirFirstListsOnly) {
    static LMBitSet256Cache cache;
    const uint32_t first[] = {2, 3, 0}, second[] = {4, 0}, other[] = {100, 0};
    // Both lists go into the one set, which is why 4 is found. The cache is static because the
    // result points to a set that outlives the call.
    const LMBitSet256* built = LMBitSet256InitOnce(&cache, first, second);
    EXPECT_TRUE(LMBitSet256Contains(built, 4));
    const LMBitSet256* again = LMBitSet256InitOnce(&cache, other, nullptr);
    EXPECT_EQ(again, built);
    EXPECT_FALSE(LMBitSet256Contains(again, 100));
    EXPECT_TRUE(LMBitSet256Contains(again, 2));

    static LMBitSet256Cache derived;
    LMBitSet256 base = setOf({7});
    EXPECT_TRUE(LMBitSet256Contains(LMBitSet256InitOnceFrom(&derived, &base, other), 7));
    // The derived cache was filled by the call before, so the list given now has no effect and 2
    // is missing.
    EXPECT_FALSE(LMBitSet256Contains(LMBitSet256InitOnceFrom(&derived, &base, first), 2));
}

}  // namespace
