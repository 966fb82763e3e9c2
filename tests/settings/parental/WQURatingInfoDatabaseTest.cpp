/*
 * Checks how the rating database turns flat rows of ratings into a list for one media type and one
 * rating system, how it matches a threshold against such a list, and how it maps system names to
 * ids. The rows come from the fixture tables, which install themselves as the library services
 * when constructed, so a test can change the rows and ask the database again.
 */
#include "settings/parental/WQURatingInfoDatabase.h"

#include "tests/settings/SettingsTestSupport.h"
#include "tests/settings/parental/ParentalTestSupport.h"

namespace {

class WQURatingInfoDatabaseTest : public vtest::SettingsTest {
protected:
    // Declared before the database so that the services are installed when it is made and are
    // removed after it is released.
    vtest::FixtureRatingTables tables;
    pf::Ref<WQURatingInfoDatabase> database = pf::make<WQURatingInfoDatabase>();
};

using vtest::ranksOf;

TEST_F(WQURatingInfoDatabaseTest, ListsTheVisibleRatingsOfASystemByRankWithTheNoLimitEntryLast) {
    pf::Value tv = database->ratingEntriesForTypeSystemID(*GXMediaType::TVShow(), 1);
    // Of the eight rows of system 1, the hidden ranks 0 and 900 drop out. The six left are
    // followed by the no-limit entry, whose rank is the largest unsigned 32-bit number.
    EXPECT_EQ(ranksOf(tv), (std::vector<int64_t>{100, 200, 300, 400, 500, 600, 4294967295}));
    EXPECT_EQ(tv[0][GXRatingEntryLabelKey].stringValue(), "TV-Y");
    EXPECT_TRUE(tv[4][GXRatingEntryIsDefaultKey].boolValue());
    EXPECT_EQ(tv[4][GXRatingEntryLabelKey].stringValue(), "TV-14");
    for (size_t i = 0; i < tv.count(); ++i) {
        EXPECT_TRUE(tv[i][GXRatingEntryUserVisibleKey].boolValue());
        if (i != 4) {
            EXPECT_FALSE(tv[i][GXRatingEntryIsDefaultKey].boolValue()) << i;
        }
    }
    EXPECT_FALSE(tv[6].containsKey(GXRatingEntryLabelKey)) << "the no-limit entry has no label";

    struct Case {
        pf::Ref<GXMediaType> type;
        std::optional<int64_t> system;
        std::vector<int64_t> ranks;
    };
    // The movie rows are stored with rank 400 first, so the default-system case also proves the
    // sorting. System 141 is one past the last known id.
    const Case cases[] = {
        {GXMediaType::TVShow(), 2, {4294967295}},                                  // every row hidden
        {GXMediaType::storeRentalTVShow(), 3, {150, 450, 700, 4294967295}},
        {GXMediaType::movie(), std::nullopt, {100, 200, 300, 400, 500, 4294967295}},  // the default system's
        {GXMediaType::demoRentalMovie(), 2, {100, 400, 4294967295}},
        {GXMediaType::song(), 1, {4294967295}},                                    // no table rates songs
        {GXMediaType::TVShow(), 141, {4294967295}},
        {GXMediaType::TVShowPreview(), 1, {4294967295}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type->typeString() + " " + std::to_string(c.system.value_or(-1)));
        EXPECT_EQ(ranksOf(database->ratingEntriesForTypeSystemID(*c.type, c.system)), c.ranks);
    }
}

TEST_F(WQURatingInfoDatabaseTest, AThresholdMatchesTheHighestRatingAtOrBelowIt) {
    struct Case {
        int64_t threshold;
        std::optional<int64_t> rank;
    };
    // 450 lies between 400 and 500 and gives 400. 50 and 0 are below the lowest visible rank, 100,
    // and give null, so the hidden row of rank 0 does not match. 899 gives 600, and -1 stands for
    // no limit.
    const Case cases[] = {{450, 400}, {400, 400}, {50, std::nullopt}, {4294967295, 4294967295}, {-1, 4294967295},
                          {0, std::nullopt}, {100, 100}, {899, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        pf::Value match = database->ratingInfoMatchingThresholdForTypeWithSystemID(c.threshold, *GXMediaType::TVShow(), 1);
        if (!c.rank) {
            EXPECT_TRUE(match.isNull());
            continue;
        }
        EXPECT_EQ(match[GXRatingEntryRankKey].intValue(), *c.rank);
    }
    EXPECT_EQ(database->ratingInfoMatchingThresholdForTypeWithSystemID(500, *GXMediaType::TVShow(), 3)
                  [GXRatingEntryRankKey].intValue(), 450);
}

TEST_F(WQURatingInfoDatabaseTest, SystemsAndTheirNames) {
    EXPECT_EQ(database->defaultSystemID(), 1);
    std::vector<int64_t> systems = database->ratingSystemIDs();
    ASSERT_EQ(systems.size(), 140u);
    // The ids run from 1 to 140 without a gap, although the fixture has rows for three systems.
    for (size_t i = 0; i < systems.size(); ++i) EXPECT_EQ(systems[i], int64_t(i + 1));
    EXPECT_EQ(database->ratingSystemIDForRatingSystemLabel("GB-TV"), 2) << "lower-cased first";
    EXPECT_EQ(database->ratingSystemIDForRatingSystemLabel("US-TV"), 1);
    EXPECT_EQ(database->ratingSystemIDForRatingSystemLabel("xx-nowhere"), 1);
    EXPECT_EQ(database->ratingSystemIDForRatingSystemLabel("gb-tv\xC3\xA9"), 1) << "no ASCII form";
}

TEST_F(WQURatingInfoDatabaseTest, ALabelThatIsNotUTF8IsLeftOutAndAnUnterminatedOneIsCutAtTheRow) {
    // The rows are replaced after the database was made, so it must not have copied them at
    // construction.
    tables.tv = {vtest::FixtureRatingTables::row(1, "ok", 100), vtest::FixtureRatingTables::row(1, "", 200)};
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one. The row itself stays in
    // the list, which is why four entries are expected: three rows and the no-limit entry.
    tables.tv[1].label[0] = char(0xC3);
    tables.tv[1].label[1] = char(0x28);
    tables.tv.push_back(vtest::FixtureRatingTables::row(1, "", 300));
    // Fills the label to its last byte and leaves no terminator, so a reader that looked for one
    // would run into the fields behind it.
    std::memset(tables.tv[2].label, 'A', sizeof tables.tv[2].label);
    pf::Value tv = database->ratingEntriesForTypeSystemID(*GXMediaType::TVShow(), 1);
    ASSERT_EQ(tv.count(), 4u);
    EXPECT_EQ(tv[0][GXRatingEntryLabelKey].stringValue(), "ok");
    EXPECT_FALSE(tv[1].containsKey(GXRatingEntryLabelKey));
    EXPECT_EQ(tv[2][GXRatingEntryLabelKey].stringValue(), std::string(128, 'A'));
}

}  // namespace
