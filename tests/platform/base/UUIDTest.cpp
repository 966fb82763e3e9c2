/*
 * Checks that random identifiers carry their version and variant bits and do not repeat, and that
 * text and bytes convert both ways. Parsing gives an optional, which keeps malformed text apart
 * from the valid all-zero identifier.
 */
#include "platform/base/UUID.h"

#include <gtest/gtest.h>

#include <unordered_set>

TEST(UUID, RandomIdentifiersAreVersion4AndDistinct) {
    std::unordered_set<pf::UUID> seen;
    for (int i = 0; i < 200; ++i) {
        pf::UUID id = pf::UUID::random();
        EXPECT_EQ(id.version(), 4);
        // The variant sits in the top two bits, which must be binary 10, so this byte lies between
        // 0x80 and 0xBF.
        EXPECT_EQ(id.bytes()[8] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(id).second);
        std::string text = id.UUIDString();
        EXPECT_EQ(text.size(), 36u);
        EXPECT_EQ(pf::UUID::fromString(text), id);
    }
}

TEST(UUID, ParsesEitherCaseAndPrintsUpperCase) {
    auto id = pf::UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->UUIDString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(id->bytes()[0], 0xE6);
    EXPECT_EQ(pf::UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"), id);
    EXPECT_EQ(pf::UUID().UUIDString(), "00000000-0000-0000-0000-000000000000");
    // The last two have the right length of 36, so checking the size alone would let them through.
    const char* bad[] = {"", "E621E1F8C36C495A93FC0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5",
                         "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",
                         "E621E1F8-C36C-495A-93FC_0C247A3E6E5F", "{E621E1F8-C36C-495A-93FC-0C247A3E6E}"};
    for (const char* b : bad) EXPECT_FALSE(pf::UUID::fromString(b)) << b;
}
