/*
 * Checks the text and the dictionary that an advisory made from a description, and then given a
 * name, produces of itself.
 */
#include "media/playback-ui/GXMediaAssetAdvisoryInfo.h"

#include <gtest/gtest.h>

TEST(GXMediaAssetAdvisoryInfo, DescribesItselfByNameAndDescription) {
    auto advisory = pf::make<GXMediaAssetAdvisoryInfo>("D");
    advisory->setRatingName("R");
    EXPECT_EQ(advisory->description(), "ratingName: R, ratingDescription: D");
}

TEST(GXMediaAssetAdvisoryInfo, TheDictionaryLeavesOutAnEmptyOrMissingName) {
    struct Case {
        std::optional<std::string> name, description;
        bool hasName, hasDescription;
    } cases[] = {{"R", "D", true, true}, {std::nullopt, "D", false, true}, {"", "D", false, true}, {"R", std::nullopt, true, false}};
    for (const auto& c : cases) {
        auto advisory = pf::make<GXMediaAssetAdvisoryInfo>(c.description);
        advisory->setRatingName(c.name);
        pf::Value dictionary = advisory->dictionaryRepresentation();
        // A key that is absent reads as null here, so an empty name and a missing one are expected
        // to look alike.
        EXPECT_EQ(!dictionary.objectForKey("ratingName").isNull(), c.hasName) << c.name.value_or("(none)");
        EXPECT_EQ(!dictionary.objectForKey("ratingDescription").isNull(), c.hasDescription);
        if (c.hasName) {
            EXPECT_EQ(dictionary.objectForKey("ratingName").stringValue(), *c.name);
        }
        // The count rules out further keys: an empty name with D gives 0 + 1 = 1.
        EXPECT_EQ(dictionary.count(), size_t(c.hasName) + size_t(c.hasDescription));
    }
}
