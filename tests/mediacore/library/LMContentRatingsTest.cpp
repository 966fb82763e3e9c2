/*
 * Checks the built-in tables of film and television ratings and the parser for rating texts such
 * as mpaa|R|400|. The first tests verify that the tables keep the rules lookups depend on: unique
 * film system numbers, one block of rows for a system, rising ranks and a single default. The
 * later ones feed the parser well-formed, damaged, overlong and missing texts and compare system,
 * kind, rank and label. The fixture resets the library services before every test so that the
 * built-in tables are in use.
 */
#include "mediacore/library/LMContentRatings.h"

#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/runtime/LMServerInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The visible flag in the first byte, the default flag in the second, as the rows store them.
uint32_t flagsOf(const LMContentRating& row) { return uint32_t(row.userVisible) | uint32_t(row.isDefault) << 8; }

// A rating row as a plain value, so that whole rows can be compared, searched for and written out
// in the tests.
struct Row {
    int32_t system;
    std::string label;
    uint32_t rank;
    uint32_t flags;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to show rows in failure
// messages.
void PrintTo(const Row& row, std::ostream* out) {
    *out << "(" << row.system << ", \"" << row.label << "\", " << row.rank << ", " << row.flags << ")";
}

std::vector<Row> rowsOf(const LMContentRating* table, int32_t count) {
    std::vector<Row> rows;
    for (int32_t i = 0; i < count; ++i) rows.push_back({table[i].systemID, table[i].label, table[i].rank, flagsOf(table[i])});
    return rows;
}

// GoogleTest makes a new fixture object for every test, so the reset in the constructor runs each
// time.
class LMContentRatingsTest : public testing::Test {
protected:
    // The library's own tables, whatever an earlier test installed.
    LMContentRatingsTest() { LMSetLibraryServices(nullptr); }
};

}  // namespace

TEST_F(LMContentRatingsTest, TheNameTableHoldsEveryMovieSystemOnceThenTheTelevisionSystems) {
    int32_t count = 0;
    const LMRatingSystemName* names = LMRatingSystemNames(&count);
    ASSERT_EQ(count, 148);
    std::set<int32_t> movieIDs;
    for (int32_t i = 0; i < 140; ++i) {
        EXPECT_EQ(names[i].kind, kLMRatingKindMovie) << names[i].name;
        movieIDs.insert(names[i].systemID);
    }
    // 140 different numbers with a lowest of 1 and a highest of 140 mean that every number in
    // between occurs exactly once.
    EXPECT_EQ(movieIDs.size(), 140u);
    EXPECT_EQ(*movieIDs.begin(), 1);
    EXPECT_EQ(*movieIDs.rbegin(), 140);
    for (int32_t i = 140; i < 148; ++i) EXPECT_EQ(names[i].kind, kLMRatingKindTV) << names[i].name;

    struct Case { const char* name; int32_t system, kind; };
    // Names match in any letter case, and an unknown or empty name falls back to system 1, kind 1.
    // The number alone is ambiguous: mpaa and US-TV are both system 1 and differ in kind.
    for (const Case& c : {Case{"mpaa", 1, 1}, Case{"US-TV", 1, 2}, Case{"de-tv", 8, 2}, Case{"tz-movies", 140, 1},
                          Case{"xx-movies", 1, 1}, Case{"", 1, 1}}) {
        int32_t kind = 0;
        EXPECT_EQ(LMRatingSystemFromName(c.name, &kind), c.system) << c.name;
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    int32_t kind = 0;
    EXPECT_EQ(LMRatingSystemFromName(nullptr, &kind), 1);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(LMRatingGetDefaultSystem(), 1);
}

TEST_F(LMContentRatingsTest, EachSystemListsItsRatingsTogetherByRankWithOneDefault) {
    struct Table { const char* name; const LMContentRating* rows; int32_t count; int32_t expectedCount; Row first, last; };
    int32_t movieCount = 0, tvCount = 0;
    const LMContentRating* movies = LMRatingGetMovieRatings(&movieCount);
    const LMContentRating* tv = LMRatingGetTVRatings(&tvCount);
    for (const Table& t : {Table{"movies", movies, movieCount, 39, {5, "E", 0, 0}, {1, "Unrated", 900, 0}},
                           Table{"tv", tv, tvCount, 45, {5, "Not Rated", 0, 0}, {1, "Unrated", 900, 0}}}) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(t.count, t.expectedCount);
        std::vector<Row> rows = rowsOf(t.rows, t.count);
        EXPECT_EQ(rows.front(), t.first);
        EXPECT_EQ(rows.back(), t.last);
        std::map<int32_t, int> defaults;
        std::set<int32_t> finished;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The default flag sits in the second byte, so the shift adds 1 for a default row and
            // 0 for others. The sum must come to 1 for a system.
            defaults[rows[i].system] += rows[i].flags >> 8;
            if (i == 0 || rows[i].system != rows[i - 1].system) {
                // A system that turns up again after another one fails to insert, which means its
                // rows are split.
                EXPECT_TRUE(finished.insert(rows[i].system).second) << "system " << rows[i].system << " in two blocks";
            } else {
                // Ranks must rise strictly, so two ratings of one system cannot share a rank.
                EXPECT_GT(rows[i].rank, rows[i - 1].rank) << rows[i].label;
            }
        }
        for (const auto& [system, count] : defaults) EXPECT_EQ(count, 1) << "system " << system;
    }
    auto has = [](const std::vector<Row>& rows, const Row& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    std::vector<Row> movieRows = rowsOf(movies, movieCount), tvRows = rowsOf(tv, tvCount);
    // 257 is 256 + 1, both default and visible. 256 is a default that is not shown, and 1 is
    // visible but not the default.
    EXPECT_TRUE(has(tvRows, {1, "TV-14", 500, 257}));
    EXPECT_TRUE(has(tvRows, {9, "Not Rated", 0, 256}));
    EXPECT_TRUE(has(movieRows, {140, "U", 0, 257}));
    EXPECT_TRUE(has(movieRows, {140, "A", 375, 1}));
    // The blocks follow the name table: Australia, Ireland, Japan, Tanzania, the UK, the US.
    std::vector<int32_t> order;
    // Takes a system number only where it differs from the one before, so the rows shrink to the
    // order of their blocks.
    for (const Row& row : movieRows)
        if (order.empty() || order.back() != row.system) order.push_back(row.system);
    EXPECT_EQ(order, (std::vector<int32_t>{5, 3, 9, 140, 2, 1}));
}

TEST_F(LMContentRatingsTest, RatingTextsGiveSystemKindRankAndLabel) {
    struct Case { const char* text; int32_t system, kind, rank; const char* label; };
    // The label 12A becomes 12 at rank 300 but stays at 325. A rank counts only when a bar closes
    // it, may be hexadecimal (0x190 is 400), and is capped at INT32_MAX when too large. An unknown
    // system name gives system 1, kind 1.
    const Case cases[] = {
        {"MPAA|R|400|", 1, 1, 400, "R"},
        {"ie-movies|12A|300|", 3, 1, 300, "12"},
        {"IE-MOVIES|12A|300|", 3, 1, 300, "12A"},  // the Irish rule compares the name exactly
        {"ie-movies|15A|350|", 3, 1, 350, "15"},
        {"ie-movies|12A|325|", 3, 1, 325, "12A"},
        {"ie-movie|12A|300|", 1, 1, 300, "12"},
        {"mpaa|R|0x190|x|", 1, 1, 400, "R"},
        {"us-tv|TV-14", 1, 2, 0, "TV-14"},
        {"us-tv\n|TV-14|500|", 1, 2, 0, ""},  // a line end ends the whole text
        {"de-tv|Ab 12 Jahren|200\r|", 8, 2, 200, "Ab 12 Jahren"},
        {"xx-movies", 1, 1, 0, ""},
        {"uk-movies||", 2, 1, 0, ""},
        {"uk-movies|15|99999999999|", 2, 1, INT32_MAX, "15"},
    };
    for (const Case& c : cases) {
        // Starting from -1 shows that the parser writes all three numbers, even when the text
        // lacks them.
        int32_t system = -1, kind = -1, rank = -1;
        pf::Value label;
        LMContentRatingParse(c.text, &system, &kind, &rank, &label);
        EXPECT_EQ(system, c.system) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(rank, c.rank) << c.text;
        EXPECT_EQ(label, pf::Value(c.label)) << c.text;
    }
    int32_t system = -1, kind = -1, rank = -1;
    pf::Value label = "old";
    LMContentRatingParse(nullptr, &system, &kind, &rank, &label);
    // A missing text gives system 0 and kind 0, unlike an unknown name, which gives 1 and 1. The
    // old label is cleared too.
    EXPECT_EQ(system, 0);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(label, pf::Value(""));
    LMContentRatingParse("mpaa|R|400|", nullptr, nullptr, &rank, nullptr);  // any output may be absent
    EXPECT_EQ(rank, 400);
}

TEST_F(LMContentRatingsTest, AFieldKeepsAtMost255UTF16Units) {
    pf::Value label;
    // The label has 300 letters, and those past 255 are dropped.
    LMContentRatingParse(("mpaa|" + std::string(300, 'a') + "|100|").c_str(), nullptr, nullptr, nullptr, &label);
    EXPECT_EQ(label, pf::Value(std::string(255, 'a')));
    // A character beyond the basic plane is two units: 127 of them fill 254, the next does not fit.
    std::string clapper = "\xF0\x9F\x8E\xAC";
    std::string text = "mpaa|";
    // 130 characters of two units make 260, which is over the limit; a cut in the middle of a
    // character would leave half of one.
    for (int i = 0; i < 130; ++i) text += clapper;
    int32_t rank = 0;
    LMContentRatingParse((text + "|100|").c_str(), nullptr, nullptr, &rank, &label);
    std::string expected;
    for (int i = 0; i < 127; ++i) expected += clapper;
    EXPECT_EQ(label, pf::Value(expected));
    // The rank is still read correctly, so the cut label is skipped up to its closing bar and does
    // not spill into the next field.
    EXPECT_EQ(rank, 100);
}
