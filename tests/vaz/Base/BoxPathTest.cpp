/*
 * Resolves box paths under the test root. A path already inside the root is not prefixed again,
 * and one that climbs out gives an empty string.
 */
#include "vaz/vurozu-core/src/Base/BoxPath.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

using namespace duzuraz::DURAdiroz;

TEST(BoxPath, ResolvesEverythingInsideTheRoot) {
    vtest::TestRoot root;
    EXPECT_EQ(boxRoot(), root.path());
    EXPECT_EQ(boxPath("data"), root.pathFor("data"));
    EXPECT_EQ(boxPath("/var/vaz/x"), root.pathFor("var/vaz/x"));
    EXPECT_EQ(boxPath(root.pathFor("var/x")), root.pathFor("var/x"));
    EXPECT_EQ(boxPath("a/./b/../c"), root.pathFor("a/c"));
    EXPECT_EQ(boxPath("../outside"), "");
    // The first .. returns to the root and the second leaves it.
    EXPECT_EQ(boxPath("a/../../outside"), "");
}
