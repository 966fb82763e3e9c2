/*
 * Checks which entries a count-limited cache still holds after inserts, a lowered limit,
 * replacements and removals. The tests read the outcome mostly through allKeys, which lists the
 * next entry to be evicted first and the newest last, so one comparison covers both membership and
 * eviction order. Filled caches come from a helper that inserts one letter at a time, oldest
 * first.
 */
#include "UniversalQueuemark/QMKCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<pf::Value> keys(std::initializer_list<const char*> names) {
    std::vector<pf::Value> out;
    for (const char* name : names) out.emplace_back(name);
    return out;
}

pf::Ref<QMKCache> cacheHolding(size_t limit, const std::string& names) {
    auto cache = pf::make<QMKCache>();
    // The limit has to be set before the inserts: a new cache has limit 0 and would keep none of
    // them. With limit 5 and "ABCDEF" the sixth insert has already evicted A when the cache is
    // returned.
    cache->setCountLimit(limit);
    for (char name : names) cache->setObjectForKey(pf::Value(int64_t(name)), std::string(1, name));
    return cache;
}

}  // namespace

TEST(QMKCache, EvictsByInsertionOrLastChangeNeverByReads) {
    auto cache = cacheHolding(5, "ABCDEF");
    EXPECT_EQ(cache->allKeys(), keys({"B", "C", "D", "E", "F"}));
    EXPECT_TRUE(cache->objectForKey("A").isNull());
    // Lowering the limit evicts at once, without waiting for the next insert: of B to F the two
    // oldest, B and C, go.
    cache->setCountLimit(3);
    EXPECT_EQ(cache->countLimit(), 3u);
    EXPECT_EQ(cache->allKeys(), keys({"D", "E", "F"}));
    EXPECT_TRUE(cache->objectForKey("C").isNull());
    EXPECT_EQ(cache->objectForKey("D").intValue(), 'D');

    struct Case {
        const char* what;
        pf::Value newObjectForA;
        std::vector<pf::Value> afterG;
    };
    const Case cases[] = {
        // An equal object changes nothing: A stays the oldest and goes first.
        {"equal", pf::Value(int64_t('A')), keys({"B", "C", "D", "E", "G"})},
        // A new object makes A the newest, so B goes first.
        {"different", pf::Value("other"), keys({"C", "D", "E", "A", "G"})},
    };
    for (const auto& c : cases) {
        auto abcde = cacheHolding(5, "ABCDE");
        abcde->setObjectForKey(c.newObjectForA, "A");
        EXPECT_EQ(abcde->objectForKey("A"), c.newObjectForA) << c.what;
        // Reading A does not protect it.
        (void)abcde->objectForKey("A");
        abcde->setObjectForKey(pf::Value("g"), "G");
        EXPECT_EQ(abcde->allKeys(), c.afterG) << c.what;
    }
}

TEST(QMKCache, RemovalsAndALimitOfZeroKeepNothing) {
    auto cache = pf::make<QMKCache>();
    EXPECT_EQ(cache->countLimit(), 0u);
    cache->setObjectForKey(pf::Value(1), "A");
    EXPECT_TRUE(cache->objectForKey("A").isNull());
    EXPECT_TRUE(cache->allKeys().empty());

    cache = cacheHolding(5, "ABC");
    cache->removeObjectForKey("B");
    // Z was never stored; removing it leaves the other keys and their order alone.
    cache->removeObjectForKey("Z");
    EXPECT_EQ(cache->allKeys(), keys({"A", "C"}));
    EXPECT_TRUE(cache->objectForKey("B").isNull());
    cache->removeAllObjects();
    EXPECT_TRUE(cache->allKeys().empty());
    EXPECT_TRUE(cache->objectForKey("A").isNull());
    // A single key changed in place keeps its one place.
    cache->setObjectForKey(pf::Value(1), "A");
    cache->setObjectForKey(pf::Value(2), "A");
    EXPECT_EQ(cache->allKeys(), keys({"A"}));
    EXPECT_EQ(cache->objectForKey("A").intValue(), 2);
}
