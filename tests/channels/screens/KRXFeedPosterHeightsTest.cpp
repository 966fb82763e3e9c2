/*
 * Checks the preferred heights that the feed control factory gives to posters, at 1280x720 and at
 * 1920x1080. Each case builds a dictionary, puts the factory under a template by making a
 * throwaway row, and then asks for the height. The template is state held by the factory between
 * calls, so it has to be set before each height is read. A few elements built from XML are
 * measured the same way, to show that both kinds of input agree.
 */
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/core/controls/GXControl.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

// Heights of the posters whose height depends on their data, on both screens.
class FeedPosterHeights : public FeedMakerTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The size is set before the base set-up runs, so whatever that set-up prepares already sees
    // the right screen.
    void SetUp() override {
        useSize(GetParam().first, GetParam().second);
        FeedMakerTest::SetUp();
    }
    // Makes a row under the template, which leaves it as the factory's current one.
    void useTemplate(const std::optional<std::string>& name) {
        // The returned row is dropped on purpose. preferredHeightForDictionary takes no template
        // name and relies on the one left behind by this call.
        F::controlForDictionaryMerchantTemplateName(pf::Value::dictionary({{"type", "menu-item-button"}}), merchant,
                                                    name);
    }
    // Returns -1 when the element cannot be built, a height no case expects, so the comparison
    // fails instead of crashing.
    float elementHeight(const std::string& xml) {
        auto made = element(xml);
        return made ? F::preferredHeightForElement(*made) : -1;
    }
};

TEST_P(FeedPosterHeights, HeightsFollowTheKindAndThePostersData) {
    const bool large = GetParam().second == 1080;
    // Both heights are listed because one does not follow from the other: 252 times 1.5 is 378,
    // but 288 times 1.5 is 432 and the expected height is 433. The rows also fix which flag wins:
    // a featured movie poster stays at 107 even when related, and a featured square poster ignores
    // the split template, while a featured 16By9 poster keeps its usual 198.
    struct Case {
        const char* type;
        pf::Value flags;  // entries added to the dictionary
        const char* templateName;
        float at720, at1080;
    } cases[] = {
        {"movie-poster", pf::Value::dictionary({{"subtitle", "2019"}}), nullptr, 252, 378},
        {"movie-poster", pf::Value::dictionary({{"subtitle", ""}}), nullptr, 237, 356},
        {"movie-poster", pf::Value::dictionary({{"is-featured", true}, {"related", true}}), nullptr, 107, 161},
        {"movie-poster", pf::Value::dictionary({{"related", true}}), nullptr, 177, 266},
        {"movie-poster", pf::Value::dictionary({{"is-top-shelf", true}}), nullptr, 237, 356},
        {"square-poster", pf::Value::dictionary(), nullptr, 251, 377},
        {"square-poster", pf::Value::dictionary(), "listScrollerSplit", 288, 433},
        {"square-poster", pf::Value::dictionary(), "list-scroller-split", 288, 433},
        {"square-poster", pf::Value::dictionary({{"is-featured", true}}), "listScrollerSplit", 107, 161},
        {"16By9-poster", pf::Value::dictionary(), nullptr, 198, 298},
        {"16By9-poster", pf::Value::dictionary({{"related", true}}), nullptr, 175, 263},
        {"16By9-poster", pf::Value::dictionary({{"is-top-shelf", true}}), nullptr, 175, 263},
        {"16By9-poster", pf::Value::dictionary({{"is-featured", true}}), nullptr, 198, 298},
        {"4By3-poster", pf::Value::dictionary(), nullptr, 223, 335},
        {"4By3-poster", pf::Value::dictionary({{"is-top-shelf", true}}), nullptr, 200, 300},
    };
    for (const Case& c : cases) {
        pf::Value item = c.flags;
        item.setObjectForKey(c.type, "type");
        useTemplate(c.templateName ? std::optional<std::string>(c.templateName) : std::nullopt);
        EXPECT_FLOAT_EQ(F::preferredHeightForDictionary(item), large ? c.at1080 : c.at720) << item.description();
    }
    // Clears the last template, since the factory would otherwise carry it into the element checks
    // and later tests.
    useTemplate(std::nullopt);

    // Elements read the same things from their properties.
    EXPECT_FLOAT_EQ(elementHeight("<moviePoster id=\"m\"><title>T</title><subtitle>S</subtitle></moviePoster>"),
                    large ? 378 : 252);
    EXPECT_FLOAT_EQ(elementHeight("<sixteenByNinePoster id=\"s\" related=\"true\"/>"), large ? 263 : 175);
    EXPECT_FLOAT_EQ(elementHeight("<fourByThreePoster id=\"f\"/>"), large ? 335 : 223);
    EXPECT_TRUE(feedLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Screens, FeedPosterHeights, testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

}  // namespace
