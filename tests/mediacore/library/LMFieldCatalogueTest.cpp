/*
 * Checks how field numbers and sort keys turn into records, how stored media kinds and ratings are
 * converted, and how a field's comparer and text getter behave on real tracks. The first three
 * tests walk literal tables and need no library. The last one fetches a descriptor once and keeps
 * calling through it while the installed collation changes. That collation is set without naming a
 * database, so whoever changes it has to put it back.
 */
#include "mediacore/library/LMFieldDescriptor.h"
#include "mediacore/library/LMSortKey.h"
#include "mediacore/library/LMTrack.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

using mctest::UStr;

namespace {

TEST(LMFieldCatalogue, DescriptorsOfListedAndUnlistedFields) {
    struct Case {
        uint32_t field;
        uint16_t type, size;
        uint32_t bit, key;
        bool text, comparer;
    };
    // Fields 19, 145 and 999 share one answer: type 1 with zeros and null pointers. The type alone
    // doesn't say which pointers may be called: fields 2, 89 and 119 are type 3, yet 2 has getter
    // and comparer, 89 only the getter and 119 neither.
    const Case cases[] = {
        {2, 3, 255, 0x1, 5, true, true},       {0, 2, 0, 0, 0, false, false},
        {13, 9, 12, 0x800, 14, false, false},  {143, 11, 0, 0, 77, false, false},
        {28, 11, 0, 0, 0, false, false},       {89, 3, 255, 0, 0, true, false},
        {104, 3, 255, 0, 0, true, false},      {119, 3, 255, 0, 95, false, false},
        {135, 17, 0, 0, 96, true, true},       {77, 3, 255, 0x40000000, 53, true, true},
        {123, 4, 15, 0, 64, false, false},     {19, 1, 0, 0, 0, false, false},
        {999, 1, 0, 0, 0, false, false},       {145, 1, 0, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        LMFieldDescriptor d{};
        LMFieldGetDescriptor(c.field, &d);
        EXPECT_EQ(d.valueType, c.type);
        EXPECT_EQ(d.sizeClass, c.size);
        EXPECT_EQ(d.presenceBit, c.bit);
        EXPECT_EQ(d.sortKey, c.key);
        EXPECT_EQ(d.text != nullptr, c.text);
        EXPECT_EQ(d.compareText != nullptr, c.comparer);
    }
    LMFieldGetDescriptor(2, nullptr);  // does nothing
}

TEST(LMFieldCatalogue, SortKeys) {
    struct Case {
        uint32_t key, primary;
        uint16_t direction;
        uint32_t secondary, option;
    };
    const Case cases[] = {
        {87, 25, 256, 2, 0}, {80, 4, 0, 25, 1},   {11, 10, 1, 0, 0},      {1, 1, 0, 0, 0},
        {96, 135, 0, 0, 0},  {10013, 90, 1, 3, 0}, {10037, 60, 0, 7, 0},  {11003, 4, 0, 3, 0},
        {0, 0, 0, 0, 0},     {30, 0, 0, 0, 0},     {63, 0, 0, 0, 0},       {10038, 0, 0, 0, 0},
        {99999, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Starting from sevens shows that a lookup writes the whole record even when the answer is
        // empty: key 30 has to turn four sevens into four zeros.
        LMSortKey record{7, 7, 7, 7};
        EXPECT_EQ(LMSortKeyGet(c.key, &record), c.secondary);
        EXPECT_EQ(record.primary, c.primary);
        EXPECT_EQ(record.direction, c.direction);
        EXPECT_EQ(record.secondary, c.secondary);
        EXPECT_EQ(record.option, c.option);
    }
}

TEST(LMFieldCatalogue, StoredMediaKindsAndStars) {
    struct Kind {
        uint32_t number, bits;
    };
    // Numbers without a kind give 0, up to the largest 32-bit value, and one kind may set several
    // bits: 15 gives 0x8002, which includes the 0x2 of kind 9.
    for (Kind k : {Kind{1, 0x1}, Kind{9, 0x2}, Kind{15, 0x8002}, Kind{19, 0}, Kind{27, 0x1000000}, Kind{28, 0},
                   Kind{0, 0}, Kind{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(k.number);
        EXPECT_EQ(LMMediaKindFromStored(k.number), k.bits);
    }
    struct Stars {
        int32_t rating;
        bool half;
        double stars;
    };
    // Twenty rating points make a star, and the result is held between 0 and 5. Without halves the
    // fraction is dropped: 70 / 20 is 3.5 with them and 3 without, and 19 gives 0.
    for (Stars s : {Stars{70, true, 3.5}, Stars{70, false, 3}, Stars{150, false, 5}, Stars{-20, true, 0},
                    Stars{19, false, 0}, Stars{100, true, 5}}) {
        SCOPED_TRACE(s.rating);
        EXPECT_DOUBLE_EQ(LMTrackRatingToStars(s.rating, s.half), s.stars);
    }
}

class LMFieldCatalogueTrackTest : public mctest::LibraryContextTest {};

TEST_F(LMFieldCatalogueTrackTest, TextComparersGoThroughTheInstalledCollation) {
    LMDatabase* database = makeDatabase("lib ");
    LMTrack* a = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    LMTrack* b = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    ASSERT_EQ(LMTrackSetName(a, UStr(u"apple")), 0);
    ASSERT_EQ(LMTrackSetName(b, UStr(u"Banana")), 0);
    LMFieldDescriptor name{};
    LMFieldGetDescriptor(2, &name);
    // Code-unit order puts "B" before "a".
    EXPECT_GT(name.compareText(a, b), 0);
    EXPECT_LT(name.compareText(b, a), 0);
    EXPECT_EQ(name.compareText(a, a), 0);
    // The comparer in use was fetched before this call, so it has to look up the collation on each
    // comparison.
    LMFieldSetTextCollation([](const UniChar*, int64_t n, const UniChar*, int64_t m) { return int(n - m); });
    EXPECT_LT(name.compareText(a, b), 0);  // 5 characters before 6
    // Null brings back code-unit order; without this the length rule would stay in force for later
    // tests in the process.
    LMFieldSetTextCollation(nullptr);
    EXPECT_GT(name.compareText(a, b), 0);

    // The sort-name field reads the stored sort text; the effective one falls back to the name.
    ASSERT_EQ(LMTrackSetSortText(a, LMTrackSortSlot::name, UStr(u"zz")), 0);
    LMFieldDescriptor sortName{};
    LMFieldGetDescriptor(78, &sortName);
    UStr text;
    EXPECT_EQ(sortName.text(a, text), 0);
    EXPECT_EQ(text.text(), u"zz");
    EXPECT_EQ(sortName.text(b, text), 0);
    EXPECT_EQ(text.text(), u"");
    EXPECT_EQ(LMTrackGetEffectiveSortText(b, LMTrackSortSlot::name, text), 0);
    EXPECT_EQ(text.text(), u"Banana");

    a->rating = 40;
    a->ratingComputed = 1;
    EXPECT_EQ(LMTrackGetRatingField(a), 40);
    EXPECT_EQ(LMTrackGetComputedRating(a), 1);
    EXPECT_EQ(LMTrackGetComputedRating(nullptr), 0);
    EXPECT_TRUE(LMDatabaseIsLibKind(database));
    EXPECT_FALSE(LMDatabaseIsLibKind(makeDatabase("srvr")));
    ASSERT_TRUE(LMTrackEnsureShowInfo(a));
    // The first two words add up to one date and the next two to another, and the earlier one is
    // expected: 100 + 50 = 150 against 100 + 20 = 120 gives 120, but against 100 + 90 = 190 gives
    // 150. While the second pair is unset, the first counts alone.
    uint32_t* w = a->showInfo->field91Words;
    w[0] = 100, w[1] = 50;
    EXPECT_EQ(LMTrackGetField91Date(a), 150u);
    w[2] = 100, w[3] = 20;
    EXPECT_EQ(LMTrackGetField91Date(a), 120u);
    w[3] = 90;
    EXPECT_EQ(LMTrackGetField91Date(a), 150u);
}

}  // namespace
