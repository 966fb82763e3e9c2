/*
 * Checks that a photo's index path holds the batch first and the photo second, although the
 * function that makes it takes the photo first.
 */
#include "photos/IndexPathPhotoBatchAdditions.h"

#include <gtest/gtest.h>

TEST(IndexPathPhotoBatch, PathsHoldTheBatchThenThePhotoAndShortPathsReadZero) {
    auto path = indexPathForPhotoInBatch(7, 3);
    EXPECT_EQ((std::vector<int32_t>{3, 7}), path->indexes());
    EXPECT_EQ(3u, indexPathBatch(*path));
    EXPECT_EQ(7u, indexPathPhoto(*path));
    EXPECT_TRUE(path->isEqual(*pf::IndexPath::make(3, 7)));
    struct Case {
        std::vector<int32_t> indexes;
        uint32_t batch, photo;
    };
    // An index the path lacks reads as 0, so {4} is batch 4, photo 0. A third index is ignored:
    // {2, 5, 9} is batch 2, photo 5.
    for (const Case& c : {Case{{}, 0, 0}, Case{{4}, 4, 0}, Case{{2, 5, 9}, 2, 5}}) {
        auto made = pf::IndexPath::make(c.indexes);
        EXPECT_EQ(c.batch, indexPathBatch(*made));
        EXPECT_EQ(c.photo, indexPathPhoto(*made));
    }
}
