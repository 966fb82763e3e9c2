/*
 * Checks that column, section and flat index survive a trip through an index path, and that an
 * empty path reads 0.
 */
#include "ui/lists/IndexPathGXAdditions.h"

#include <gtest/gtest.h>

TEST(IndexPathGXAdditions, ColumnsAndFlatIndexesRoundTrip) {
    auto path = indexPathForColumnInSection(3, 1);
    EXPECT_EQ(path->indexes(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(column(*path), 3);
    EXPECT_EQ(index(*indexPathForIndex(5)), 5);
    EXPECT_EQ(index(*pf::IndexPath::make(std::vector<int32_t>{})), 0);
}
