#include "platform/base/IndexPath.h"

#include <gtest/gtest.h>

TEST(IndexPath, SectionRowEqualityAndHash) {
    auto a = pf::IndexPath::make(1, 4);
    auto b = pf::IndexPath::make({1, 4});
    auto deeper = pf::IndexPath::make({1, 4, 0});
    EXPECT_EQ(a->section(), 1);
    EXPECT_EQ(a->row(), 4);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*deeper));
    EXPECT_FALSE(a->isEqual(*pf::IndexPath::make(4, 1)));
    // A one-level path has no row, and reading past the end stays inside the path.
    auto single = pf::IndexPath::make({7});
    EXPECT_EQ(single->row(), -1);
    EXPECT_EQ(single->indexAtPosition(9), -1);
    EXPECT_EQ(deeper->description(), "{1, 4, 0}");
}
