#include "platform/services/Internationalization.h"

#include <gtest/gtest.h>

TEST(LocaleMatcher, EachPreferredLanguageAddsItsClosestAvailableOneOnce) {
    struct {
        std::vector<std::string> available, preferred, expected;
    } cases[] = {
        {{"en", "fr-CA", "de"}, {"fr", "en-GB"}, {"fr-CA", "en"}},
        {{"en_US", "fr"}, {"French", "en"}, {"fr", "en_US"}},      // spelled as available
        {{"en", "fr"}, {"ja"}, {}},                                // nothing acceptable
        {{"en", "fr"}, {"en-US", "en-GB", "fr"}, {"en", "fr"}},    // each once
        {{"pt-BR", "pt-PT"}, {"pt-PT"}, {"pt-PT"}},
        {{}, {"en"}, {}},
        {{"en", "not a language!"}, {"en"}, {"en"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.available) + " for " + testing::PrintToString(c.preferred));
        EXPECT_EQ(pf::LocaleMatcher(c.available).bestMatchesForPreferredLanguages(c.preferred), c.expected);
    }
}

TEST(LocaleMatcher, LanguagesWithoutRegionAndTheirNames) {
    EXPECT_EQ(pf::languageIdentifierWithoutRegion("fr-CA"), "fr");
    EXPECT_EQ(pf::languageIdentifierWithoutRegion("fr_CA"), "fr");
    EXPECT_EQ(pf::languageIdentifierWithoutRegion("zh-Hant-TW"), "zh-Hant");
    EXPECT_EQ(pf::languageIdentifierWithoutRegion("English"), "en");
    EXPECT_EQ(pf::languageIdentifierWithoutRegion("lab"), "lab");
    EXPECT_EQ(pf::displayNameOfLanguage("fr", "en"), "French");
    EXPECT_EQ(pf::displayNameOfLanguage("en", "fr"), "anglais");
    EXPECT_EQ(pf::displayNameOfLanguage("qqq", "en"), "qqq");
}
