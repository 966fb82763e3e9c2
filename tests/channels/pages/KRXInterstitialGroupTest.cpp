/*
 * Checks how a programme's breaks are merged and how times are converted between gross time, which
 * counts the breaks, and net time, which leaves them out. A group can be built from a page element
 * or from a dictionary, and both must give the same answers. Breaks that touch are first collapsed
 * into one, and lookups work on the collapsed ranges.
 */
#include "channels/pages/KRXInterstitial.h"

#include "channels/pages/KRXFeedInterstitialElement.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"
#include "tests/channels/pages/PageElementFixtures.h"

namespace {

class KRXInterstitialGroupTest : public PageElementTest {
protected:
    static pf::Value dictionary(std::initializer_list<std::pair<double, double>> ranges) {
        pf::Value entries = pf::Value::array();
        for (const auto& [start, end] : ranges)
            entries.append(pf::Value::dictionary({{"start", start}, {"end", end}}));
        return pf::Value::dictionary({{"type", "interstitial"}, {"interstitials", entries}});
    }
    // Flattens the objects into start and end pairs, so a whole list can be compared in one
    // expectation.
    static std::vector<std::pair<double, double>> ranges(
        const std::vector<pf::Ref<KRXInterstitial>>& list) {
        std::vector<std::pair<double, double>> out;
        for (const auto& interstitial : list)
            out.emplace_back(interstitial->startTime(), interstitial->endTime());
        return out;
    }
};

TEST_F(KRXInterstitialGroupTest, BothFormsCollapseAndConvertAlike) {
    auto element = page<KRXFeedInterstitialGroupElement>("interstitials");
    const pf::Ref<KRXInterstitialGroup> groups[] = {
        pf::make<KRXInterstitialGroup>(element),
        pf::make<KRXInterstitialGroup>(dictionary({{0, 15}, {300, 330}, {330, 360}, {900, 960}}))};
    EXPECT_EQ(groups[0]->feedElement(), element);
    EXPECT_EQ(groups[0]->feedDocument(), document);
    EXPECT_TRUE(groups[1]->feedDictionary().isDictionary());
    for (const auto& group : groups) {
        EXPECT_EQ(group->interstitials().size(), 4u);
        // 300 to 330 and 330 to 360 share an edge and become one range, so four breaks collapse to
        // three.
        EXPECT_EQ(ranges(group->collapsedInterstitials()),
                  (std::vector<std::pair<double, double>>{{0, 15}, {300, 360}, {900, 960}}));
        // Net time stands still during a break: 345 loses 15 for the first break and the 45
        // already spent in the second, giving 285. After all three, 1000 loses 15, 60 and 60,
        // giving 865.
        const std::pair<double, double> grossToNet[] = {
            {0, 0},     {10, 0},    {15, 0},    {16, 1},    {300, 285},
            {345, 285}, {360, 285}, {361, 286}, {930, 825}, {1000, 865}};
        for (const auto& [gross, net] : grossToNet)
            EXPECT_DOUBLE_EQ(group->netTimeForGrossTime(gross), net) << gross;
        // A break is added only once its start is passed. Net 285 plus 15 is exactly 300 and stays
        // there, while 285.5 also skips the 60 of the second break and gives 360.5.
        const std::pair<double, double> netToGross[] = {{0, 0},         {1, 16},    {285, 300},
                                                        {285.5, 360.5}, {825, 900}, {826, 961}};
        for (const auto& [net, gross] : netToGross)
            EXPECT_DOUBLE_EQ(group->grossTimeForNetTime(net), gross) << net;
        // The start belongs to a range and the end does not. Here -1 stands for no break found,
        // and 330 finds the merged range that starts at 300.
        const std::pair<double, double> lookups[] = {{14.9, 0}, {15, -1}, {330, 300}, {360, -1}};
        for (const auto& [time, start] : lookups) {
            auto found = group->collapsedInterstitialForGrossTime(time);
            EXPECT_EQ(found ? found->startTime() : -1, start) << time;
        }
    }
}

TEST_F(KRXInterstitialGroupTest, EdgesOfRangesAndGroups) {
    auto none = pf::make<KRXInterstitialGroup>(dictionary({}));
    EXPECT_DOUBLE_EQ(none->netTimeForGrossTime(42.5), 42.5);
    EXPECT_DOUBLE_EQ(none->grossTimeForNetTime(42.5), 42.5);
    EXPECT_TRUE(none->collapsedInterstitials().empty());
    EXPECT_FALSE(none->collapsedInterstitialForGrossTime(0));

    // A gap of half a unit keeps two breaks apart; only the touching pair below is merged.
    EXPECT_EQ(pf::make<KRXInterstitialGroup>(dictionary({{100, 130}, {130.5, 160}}))
                  ->collapsedInterstitials()
                  .size(),
              2u);
    EXPECT_EQ(pf::make<KRXInterstitialGroup>(dictionary({{100, 130}, {130, 160}}))
                  ->collapsedInterstitials()
                  .size(),
              1u);

    auto range = pf::make<KRXInterstitial>(300, 360);
    EXPECT_TRUE(range->containsTime(300));
    EXPECT_TRUE(range->containsTime(359.999));
    EXPECT_FALSE(range->containsTime(360));

    // An entry without an end is still listed, with its end read as 0.
    auto noEnd = page<KRXFeedInterstitialGroupElement>("interstitialNoEnd");
    ASSERT_EQ(noEnd->interstitials().size(), 1u);
    EXPECT_FLOAT_EQ(noEnd->interstitials()[0]->end(), 0);

    // Breaks out of order never map a gross time before the programme's start.
    auto disordered = pf::make<KRXInterstitialGroup>(dictionary({{100, 200}, {0, 500}}));
    // Taking both breaks off would leave 150 - 50 - 150 = -50, so the expected 0 is the lower
    // limit at work.
    EXPECT_DOUBLE_EQ(disordered->netTimeForGrossTime(150), 0);
}

}  // namespace
