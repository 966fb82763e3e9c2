/*
 * Checks the helpers that filter, merge, copy and print generic array and dictionary values,
 * including what they do with null values, missing keys and objects that are not there.
 */
#include "ui/core/foundation/CollectionGXAdditions.h"

#include <gtest/gtest.h>

namespace {

pf::Value item(pf::Value rank, const char* name) {
    return pf::Value::dictionary({{"rank", rank}, {"name", name}});
}

}  // namespace

TEST(CollectionGXAdditions, UniqueObjectsSortAndKeepTheFirstOfEachValue) {
    // Ranks 3, 1, 3, 2 come back as 1, 2, 3, that is b, d, a: "c" is dropped because "a" had rank
    // 3 before it. An empty key gives null, not an empty array.
    pf::Value items = pf::Value::array({item(3, "a"), item(1, "b"), item(3, "c"), item(2, "d")});
    pf::Value unique = uniqueObjectsForKey(items, "rank");
    ASSERT_EQ(unique.count(), 3u);
    EXPECT_EQ(unique[0]["name"].stringValue(), "b");
    EXPECT_EQ(unique[1]["name"].stringValue(), "d");
    EXPECT_EQ(unique[2]["name"].stringValue(), "a");
    EXPECT_TRUE(uniqueObjectsForKey(items, "").isNull());
}

TEST(CollectionGXAdditions, ArrayAndDictionaryHelpers) {
    pf::Value items = pf::Value::array({1, 2, 1});
    // Only the first match goes: 1, 2, 1 without 1 is 2, 1.
    EXPECT_EQ(arrayByRemovingObject(items, 1), pf::Value::array({2, 1}));
    EXPECT_EQ(arrayByRemovingObject(items, 5), items);

    pf::Value rows = pf::Value::array({item(1, "x"), pf::Value::dictionary({{"name", "y"}})});
    // The row without a rank is left out, with no null in its place.
    EXPECT_EQ(safeValueForKey(rows, "rank"), pf::Value::array({1}));

    pf::Value list = pf::Value::array();
    addObjectIfNotNil(list, pf::Value());
    addObjectIfNotNil(list, "kept");
    EXPECT_EQ(list, pf::Value::array({"kept"}));

    pf::Value base = pf::Value::dictionary({{"a", 1}, {"b", 2}});
    EXPECT_EQ(dictionaryByReplacingEntriesFromDictionary(base, pf::Value::dictionary({{"b", 3}, {"c", 4}})),
              pf::Value::dictionary({{"a", 1}, {"b", 3}, {"c", 4}}));
    EXPECT_EQ(base, pf::Value::dictionary({{"a", 1}, {"b", 2}}));

    pf::Value copy = deepMutableCopy(pf::Value::dictionary({{"inner", pf::Value::dictionary({{"k", 1}})}}));
    // Writes into the nested dictionary, so the copy has to be mutable below its top level too.
    copy.mutableDictionary()["inner"].setObjectForKey(2, "k");
    EXPECT_EQ(copy["inner"]["k"], pf::Value(2));

    EXPECT_EQ(displayString(pf::Value()), "");
    EXPECT_EQ(displayString("text"), "text");
    EXPECT_EQ(displayString(7), "7");
}
