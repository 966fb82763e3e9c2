#include "platform/store/RadioItemLookupRequestUtilities.h"

#include <gtest/gtest.h>

namespace {

pf::Value artwork(std::initializer_list<int64_t> heights) {
    pf::Value entries = pf::Value::array();
    for (int64_t height : heights)
        entries.append(pf::Value::dictionary({{"height", height}, {"url", "https://art.test/" + std::to_string(height)}}));
    return entries;
}

TEST(RadioItemLookupRequestUtilities, TheClosestHeightWinsAndTheFirstOfEquallyCloseOnes) {
    const struct {
        pf::Value entries;
        int64_t height;
        std::optional<std::string> expected;
    } cases[] = {
        {artwork({170, 326, 489, 600}), 450, "https://art.test/489"},
        {artwork({400, 500}), 450, "https://art.test/400"},
        {artwork({500, 400}), 450, "https://art.test/500"},
        {artwork({170, 326}), 10000, "https://art.test/326"},
        {artwork({170, 326}), 0, "https://art.test/170"},
        {artwork({}), 450, std::nullopt},
        {pf::Value(), 450, std::nullopt},
        // Entries that cannot be measured are passed over, not taken as height 0.
        {pf::Value::array({pf::Value::dictionary({{"url", "https://art.test/none"}}),
                           pf::Value::dictionary({{"height", 600}})}),
         0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RadioItemLookupRequestUtilities::findArtworkWithClosestHeight(c.entries, c.height), c.expected)
            << c.entries.description() << " for " << c.height;
}

}  // namespace
