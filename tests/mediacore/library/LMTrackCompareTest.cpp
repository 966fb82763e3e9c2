/*
 * Checks the ordering of tracks, their locations and their texts, and the two sort routines that
 * use such orderings. Comparing by one field reads stored sort texts, ordinals or numbers, and
 * comparing by a zero-terminated field list goes on to the next field on a tie, with its own rules
 * for extras and zeros. Random draws then check that the results form a strict weak order, which
 * sorting depends on, and that the fast and the kept-form paths agree with the full text
 * comparison. The sort routines are tested last, with plain integers and a comparator that records
 * its calls.
 */
#include "mediacore/library/LMSort.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCompare.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMFoundationWrappers.h"

#include "tests/mediacore/library/SortTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using mctest::sign;
using mctest::UStr;

namespace {

// Both helpers reduce results to -1, 0 or 1, because the tests rely only on the sign of these
// comparisons.
class LMTrackCompareTest : public mctest::SortDatabaseTest {
protected:
    int compare(LMTrack* a, LMTrack* b, uint32_t field, uint32_t options = 0) {
        return sign(LMTrackCompareByField(context, a, b, field, options));
    }
    // Lengths are passed along, so the views need no terminator.
    int compareTexts(std::u16string_view a, std::u16string_view b) {
        return sign(LMTrackCompareStrings(context, mctest::u(a.data()), int64_t(a.size()), mctest::u(b.data()), int64_t(b.size())));
    }
};

TEST_F(LMTrackCompareTest, TextsIgnoreLeadingMarksAndPutDigitsAndEmptyLast) {
    std::vector<std::u16string> texts = {u"", u"9 Lives", u"apple", u"Banana", u"'Apple"};
    // The sort is stable, so "apple" and "'Apple", which compare equal, keep the order they have
    // in the input.
    std::stable_sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) { return compareTexts(a, b) < 0; });
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"apple", u"'Apple", u"Banana", u"9 Lives", u""}));
    EXPECT_EQ(compareTexts(u"apple", u"'Apple"), 0);
    EXPECT_EQ(compareTexts(u"  ...Hello", u"Hello"), 0);
    // Blanks are skipped as leading marks, so a text of blanks alone counts as empty.
    EXPECT_EQ(compareTexts(u"", u"   "), 0);
    // A null pointer with length 0 is taken as the empty text and sorts after "a". The 25 is the
    // option value that a context without the strict setting yields further down.
    EXPECT_EQ(sign(LMCompareTextsForSort(nullptr, 0, mctest::u(u"a"), 1, 25)), 1);
}

TEST_F(LMTrackCompareTest, NumbersFlagsAndNulls) {
    LMTrack* a = newTrack(u"A");
    LMTrack* b = newTrack(u"B");
    struct Case {
        const char* what;
        uint32_t field, options;
        void (*setA)(LMTrack*);
        void (*setB)(LMTrack*);
        int expected;
    };
    // The table holds plain function pointers, to which lambdas convert only if they capture
    // nothing.
    auto none = [](LMTrack*) {};
    // By default a year or rating of 0 is simply the lowest number, and kLMCompareZerosLast moves
    // it behind the others. A play count of 0x80000000 would be negative if read as signed, so
    // expecting 1 pins the unsigned comparison.
    const Case cases[] = {
        {"year 0 first", 7, 0, [](LMTrack* t) { t->year = 0; }, [](LMTrack* t) { t->year = 1999; }, -1},
        {"year 0 last", 7, kLMCompareZerosLast, [](LMTrack* t) { t->year = 0; }, [](LMTrack* t) { t->year = 1999; }, 1},
        {"rating 0 last", 25, kLMCompareZerosLast, [](LMTrack* t) { t->rating = 0; }, [](LMTrack* t) { t->rating = 20; }, 1},
        {"rating", 25, 0, [](LMTrack* t) { t->rating = 0; }, [](LMTrack* t) { t->rating = 20; }, -1},
        {"disc 0 is disc 1", 24, 0, [](LMTrack* t) { t->discNumber = 0; }, [](LMTrack* t) { t->discNumber = 1; }, 0},
        {"disc", 24, 0, [](LMTrack* t) { t->discNumber = 3; }, [](LMTrack* t) { t->discNumber = 2; }, 1},
        {"disabled after enabled", 125, 0, [](LMTrack* t) { t->flags |= kLMTrackDisabled; }, none, 1},
        {"play count unsigned", 22, 0, [](LMTrack* t) { t->playCount = 0x80000000u; }, [](LMTrack* t) { t->playCount = 1; }, 1},
        {"album rating always equal", 90, 0, [](LMTrack* t) { t->rating = 80; }, none, 0},
        {"unknown field", 999, 0, none, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh tracks, so a field set for one cannot affect the next.
        LMTrack* x = newTrack(u"x");
        LMTrack* y = newTrack(u"y");
        c.setA(x);
        c.setB(y);
        EXPECT_EQ(compare(x, y, c.field, c.options), c.expected);
        // Swapping the tracks must flip the sign, which catches a special case handled for one
        // side only.
        EXPECT_EQ(compare(y, x, c.field, c.options), -c.expected);
    }
    // A null track goes after a real one, and two nulls are equal, so the order stays consistent
    // with gaps in a list.
    EXPECT_EQ(compare(nullptr, a, 2), 1);
    EXPECT_EQ(compare(a, nullptr, 2), -1);
    EXPECT_EQ(compare(nullptr, nullptr, 2), 0);
    EXPECT_EQ(compare(a, b, 2), -1);
}

TEST_F(LMTrackCompareTest, SortTextsOrdinalsCompilationsAndTextLists) {
    // Sort texts: "The Zoo" sorts as "Zoo"; display texts with 0x10.
    LMTrack* zoo = newTrack(u"The Zoo");
    LMTrack* yak = newTrack(u"Yak");
    EXPECT_EQ(compare(zoo, yak, 2), 1);
    // With display texts "The Zoo" is taken as written, and T comes before Y.
    EXPECT_EQ(compare(zoo, yak, 2, kLMCompareDisplayTexts), -1);
    // Ordinals win when both have one, unless told otherwise.
    zoo->sortOrdinals[0] = 1;
    yak->sortOrdinals[0] = 2;
    // Ordinals 1 and 2 put "The Zoo" first, against the order of the sort texts "Zoo" and "Yak".
    EXPECT_EQ(compare(zoo, yak, 2), -1);
    EXPECT_EQ(compare(zoo, yak, 2, kLMCompareNoOrdinals), 1);
    // An ordinal of 0 means none. With only one side set, the texts decide again.
    yak->sortOrdinals[0] = 0;
    EXPECT_EQ(compare(zoo, yak, 2), 1);

    // Compilations compare as "Unknown" between the artists.
    LMTrack* zappa = newTrack(u"1", u"Zappa");
    LMTrack* various = newTrack(u"2", u"Someone");
    various->flags |= kLMTrackCompilation;
    LMTrack* abba = newTrack(u"3", u"Abba");
    std::vector<LMTrack*> tracks = {zappa, various, abba};
    std::stable_sort(tracks.begin(), tracks.end(), [&](LMTrack* x, LMTrack* y) { return compare(x, y, 31) < 0; });
    EXPECT_EQ(tracks, (std::vector<LMTrack*>{abba, various, zappa}));

    // Album artist or artist: the album artist when there is one.
    LMTrack* withAlbumArtist = newTrack(u"4", u"Zed");
    ASSERT_EQ(LMTrackSetText(withAlbumArtist, LMTrackText::albumArtist, UStr(u"The Beatles")), 0);
    EXPECT_EQ(compare(withAlbumArtist, abba, 147), 1);
    // The artist "Zed" would come after "Zappa", so -1 proves that the album artist, sorted as
    // "Beatles", is the one used.
    EXPECT_EQ(compare(withAlbumArtist, zappa, 147), -1);

    // Text lists: none after some, a prefix before the longer.
    auto list = [](std::initializer_list<const char*> texts) {
        pf::Value array = LMPFArrayCreateMutable();
        for (const char* t : texts) LMPFArrayAppendValue(&array, pf::Value(std::string(t)));
        return array;
    };
    LMTrack* noList = newTrack(u"5");
    LMTrack* a = newTrack(u"6");
    LMTrack* ab = newTrack(u"7");
    ASSERT_EQ(LMTrackSetTextList(a, list({"a"})), 0);
    ASSERT_EQ(LMTrackSetTextList(ab, list({"a", "b"})), 0);
    EXPECT_EQ(compare(noList, a, 135), 1);
    EXPECT_EQ(compare(a, ab, 135), -1);
    EXPECT_EQ(compare(ab, a, 135), 1);
}

TEST_F(LMTrackCompareTest, LocationFields) {
    LMTrack* a = newTrack(u"A");
    LMTrack* b = newTrack(u"B");
    LMTrackLocation* x = a->locations;  // made with the track
    LMTrackLocation* y = b->locations;
    ASSERT_TRUE(x && y);
    x->displayDuration = 3;
    y->duration = 2500;
    // Read as raw numbers, 3 against 2500 would give -1; the displayed duration must not be
    // compared with the other field as it stands.
    EXPECT_EQ(sign(LMTrackLocationCompareByField(context, x, y, 13, 0)), 1);
    EXPECT_EQ(compare(a, b, 13), 1);  // the tracks go by their first locations

    // The version texts live in the store info, which has to exist before a key can be written
    // into it.
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(x) && LMTrackLocationEnsureStoreInfo(y));
    ASSERT_EQ(LMStringPoolReplaceBytes(&database->stringPools[20], "1.10", 4, &x->storeInfo->versionText), 0);
    ASSERT_EQ(LMStringPoolReplaceBytes(&database->stringPools[20], "1.9", 3, &y->storeInfo->versionText), 0);
    // Versions compare by their numeric parts: 10 is above 9, although as text "1.10" would come
    // before "1.9".
    EXPECT_EQ(sign(LMTrackLocationCompareByField(context, x, y, 123, 0)), 1);
    // A field of neither level goes to the tracks, and a track field listed for locations that
    // they do not have ends there.
    EXPECT_EQ(sign(LMTrackLocationCompareByField(context, x, y, 2, 0)), -1);
    EXPECT_EQ(LMTrackLocationCompareByField(context, x, y, 139, 0), 0);
    // Null locations sort last, as null tracks do.
    EXPECT_EQ(sign(LMTrackLocationCompareByField(context, nullptr, y, 13, 0)), 1);
}

TEST_F(LMTrackCompareTest, MediaKindsRankAndPairKeys) {
    struct Case {
        uint32_t a, b, options;
        int expected;
    };
    // Kinds compare by rank and not by value: 0x20 comes between 0x1 and 0x2, and no kind at all
    // counts as 0x1. In a mix such as 0x5, which is 0x1 with 0x4, the 0x4 decides, so it equals
    // 0x4 alone. The last case has the top bit set and must not be read as a negative number.
    for (Case c : {Case{0x0, 0x1, 0, 0}, Case{0x1, 0x20, 0, -1}, Case{0x20, 0x2, 0, -1}, Case{0x2, 0x40, 0, -1},
                   Case{0x5, 0x8, 0, 1}, Case{0x5, 0x4, 0, 0}, Case{0x800000, 0x400000, kLMComparePDFAsBook, 0},
                   Case{0x800000, 0x400000, 0, 1}, Case{0x80000000, 0x40000, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
        EXPECT_EQ(sign(LMCompareMediaKinds(c.a, c.b, c.options)), c.expected);
        EXPECT_EQ(sign(LMCompareMediaKinds(c.b, c.a, c.options)), -c.expected);
    }
    // Pairs go by their first word, read as unsigned; as signed, 0xFFFFFFFF would be -1 and come
    // before 1.
    uint32_t big[2] = {0xFFFFFFFF, 0}, one[2] = {1, 7};
    EXPECT_EQ(LMComparePairKeys(big, one), 1);
    EXPECT_EQ(LMComparePairKeys(one, one), 0);
    uint32_t r1[5] = {1, 2, 3, 4, 5}, r2[5] = {1, 2, 3, 4, 5};
    EXPECT_TRUE(LMRecord5Equal(r1, r2));
    // Changing only the fifth word shows that the comparison reaches the end of the record.
    r2[4] = 6;
    EXPECT_FALSE(LMRecord5Equal(r1, r2));
}

TEST_F(LMTrackCompareTest, FieldListsPutExtrasFirstAndZerosLast) {
    // Collects a list up to its zero terminator. A null list gives an empty vector, so the two
    // cannot be told apart here, and the null case is tested directly below.
    auto list = [](uint32_t key) {
        std::vector<uint32_t> fields;
        for (const uint32_t* f = LMSortKeyGetFieldList(key); f && *f; ++f) fields.push_back(*f);
        return fields;
    };
    EXPECT_EQ(list(10002), (std::vector<uint32_t>{4, 3}));
    EXPECT_EQ(list(11001), (std::vector<uint32_t>{147, 3, 24, 7}));
    EXPECT_EQ(LMSortKeyGetFieldList(97), nullptr);
    EXPECT_NE(LMSortKeyGetFieldList(10037), nullptr);

    const uint32_t byDiscAndTrack[] = {24, 11, 0};
    std::vector<LMTrack*> tracks;
    // The numbers come in as 2, 0, 1, so the sort has to move tracks, and 0 has to end up behind
    // 2.
    for (uint16_t number : {2, 0, 1}) {
        LMTrack* t = newTrack(u"t");
        t->discNumber = 1;
        t->trackNumber = number;
        tracks.push_back(t);
    }
    LMTrack* extras = newTrack(u"x");
    extras->discNumber = 1;
    extras->trackNumber = 9;
    ASSERT_TRUE(LMTrackEnsureExtraInfo(extras));
    // Bit 0x10000 in the stored kind is what marks the track as an extra. Its track number is 9,
    // so only that bit can bring it to the front.
    extras->extraInfo->storedMediaKind = 0x10002;
    extras->flags |= kLMTrackLinked;  // media kinds are read from linked tracks only
    ASSERT_TRUE(LMTrackGetMediaKind(extras, 0) & 0x10000);
    tracks.push_back(extras);
    std::stable_sort(tracks.begin(), tracks.end(),
                     [&](LMTrack* x, LMTrack* y) { return LMTrackCompareByFields(x, y, byDiscAndTrack, 0) < 0; });
    EXPECT_EQ(tracks[0], extras);
    EXPECT_EQ(tracks[1]->trackNumber, 1);
    EXPECT_EQ(tracks[2]->trackNumber, 2);
    EXPECT_EQ(tracks[3]->trackNumber, 0);
    // One field alone still counts disc 0 as disc 1.
    tracks[1]->discNumber = 0;
    EXPECT_EQ(compare(tracks[1], tracks[2], 24), 0);
    // In a field list, disc 0 goes last instead of counting as disc 1. Had the discs tied, track 1
    // against track 2 would have given -1.
    EXPECT_EQ(sign(LMTrackCompareByFields(tracks[1], tracks[2], byDiscAndTrack, 0)), 1);
    EXPECT_EQ(LMTrackCompareByFields(tracks[1], tracks[1], byDiscAndTrack, 0), 0);
    extras->flags &= ~kLMTrackLinked;
}

// Texts of every class the comparison treats apart, drawn from a fixed seed.
std::u16string drawText(std::mt19937& random) {
    // The pieces include near twins that differ only in case, accent, prefix or leading marks, so
    // that draws often tie or nearly tie.
    static const std::u16string pieces[] = {u"",       u"   ",     u"...Zed", u"'apple", u"9 Lives", u"10 Lives",
                                            u"The Band", u"the band", u"Band", u"Élan",   u"Elan",    u"élan",
                                            u"apple",  u"Apple",   u"Banana", u"banana2", u"B52s",   u"A Tribe",
                                            u"L'Amour", u"amour",  u"Zoë",    u"zoe",    u"\tTab",   u"Ab"};
    // The C++ standard fixes the numbers that mt19937 yields for a seed, but not what its
    // distribution classes make of them, hence the plain remainder.
    return pieces[random() % std::size(pieces)];
}

// Antisymmetric, and transitive for both "not after" and "equal".
void expectStrictWeakOrder(int ab, int ba, int bc, int ac, const char* what) {
    // Expects values already reduced to a sign; raw results such as -3 and 1 would fail here
    // although they agree.
    EXPECT_EQ(ab, -ba) << what;
    // Tests the rule only when both premises hold: with a after b, nothing follows about a and c.
    if (ab <= 0 && bc <= 0) {
        EXPECT_LE(ac, 0) << what;
    }
    if (ab == 0 && bc == 0) {
        EXPECT_EQ(ac, 0) << what;
    }
}

TEST_F(LMTrackCompareTest, ComparisonsAreStrictWeakOrdersFastAndFullMixed) {
    for (uint8_t strict : {0, 1}) {
        SCOPED_TRACE(int(strict));
        // Drops the options worked out earlier, so the new setting of the context takes effect;
        // strict adds 4 to the value, making 29 of 25.
        LMSortForgetCollationOptions();
        context->stringCollationOption = strict;
        EXPECT_EQ(LMSortCollationOptions(context), strict ? 29u : 25u);
        std::mt19937 random(45 + strict);
        std::vector<LMTrack*> pool;
        for (int i = 0; i < 40; ++i) {
            LMTrack* t = newTrack(drawText(random), drawText(random), drawText(random));
            // Only every third track may have an album artist, so field 147 has to mix tracks
            // compared by album artist with tracks compared by artist.
            if (i % 3 == 0) (void)LMTrackSetText(t, LMTrackText::albumArtist, UStr(drawText(random)));
            // Discs and tracks run from 0 to 2, which makes ties and zeros frequent.
            t->discNumber = uint16_t(random() % 3);
            t->trackNumber = uint16_t(random() % 3);
            pool.push_back(t);
        }
        const uint32_t fields[] = {4, 3, 24, 11, 0};
        for (int round = 0; round < 600; ++round) {
            std::u16string x = drawText(random), y = drawText(random), z = drawText(random);
            auto text = [&](const std::u16string& p, const std::u16string& q) { return compareTexts(p, q); };
            expectStrictWeakOrder(text(x, y), text(y, x), text(y, z), text(x, z), "texts");

            // The three picks may be the same track, so comparing a track with itself is covered
            // too.
            LMTrack* a = pool[random() % pool.size()];
            LMTrack* b = pool[random() % pool.size()];
            LMTrack* c = pool[random() % pool.size()];
            // Runs the single-field path for texts; mixing fast and full comparisons within one
            // triple is where transitivity could break.
            for (uint32_t field : {2u, 3u, 4u, 147u}) {
                auto by = [&](LMTrack* p, LMTrack* q) { return compare(p, q, field); };
                expectStrictWeakOrder(by(a, b), by(b, a), by(b, c), by(a, c), "field");
            }
            // LMTrackCompareByFields is used directly in this lambda, so its result needs sign()
            // before the check can negate it.
            auto byFields = [&](LMTrack* p, LMTrack* q) { return sign(LMTrackCompareByFields(p, q, fields, 0)); };
            expectStrictWeakOrder(byFields(a, b), byFields(b, a), byFields(b, c), byFields(a, c), "fields");
        }
        // Where both tracks take the fast comparison, it agrees with the full one.
        for (LMTrack* a : pool) {
            for (LMTrack* b : pool) {
                // Pairs with at least one track outside the fast path are skipped, as they would
                // only compare the full path with itself.
                if (!LMTrackNameIsFastComparable(a) || !LMTrackNameIsFastComparable(b)) continue;
                UStr x, y;
                ASSERT_EQ(LMTrackGetEffectiveSortText(a, LMTrackSortSlot::name, x), 0);
                ASSERT_EQ(LMTrackGetEffectiveSortText(b, LMTrackSortSlot::name, y), 0);
                // The expected side compares the effective sort texts, so a removed prefix such as
                // "The " is gone on both sides.
                EXPECT_EQ(compare(a, b, 2), compareTexts(x.text(), y.text()));
            }
        }
        // Clears what the tracks cached under this collation setting before the next pass changes
        // it.
        for (LMTrack* t : pool) LMTrackClearSortCaches(t);
    }
}

TEST_F(LMTrackCompareTest, KeptTextFormsOrderAsTheRuntimesComparison) {
    // Texts the full comparison sees: accents composed and decomposed, foldings that change
    // length, width forms, ligatures, unpaired surrogates, noncharacters, digits and marks.
    const std::u16string texts[] = {
        u"\u00c4rtist", u"A\u0308rtist", u"Artist", u"artist", u"Zo\u00eb", u"Zoe", u"Stra\u00dfe", u"STRASSE",
        u"\u03a3\u0391\u03a3", u"\u03c3\u03b1\u03c2", std::u16string(u"x\xD800y"), u"\uFFFEnon", u"\uFF26ull",
        u"Full", u"\uFB01ne", u"fine", u"\u00e9", u"e\u0301", u"\u00c9dith", u"edith", u"9 Lives", u"...Hello",
        u"  ", u"", u"\u00c4hm2", u"\u00c4hm10", u"\u0130stanbul", u"istanbul", u"A\u0301\u0323", u"A\u0323\u0301"};
    for (uint8_t strict : {0, 1}) {
        SCOPED_TRACE(int(strict));
        LMSortForgetCollationOptions();
        // Kept forms depend on the collation options, so both are dropped before the setting
        // changes; a stale form would be compared under the wrong options.
        LMTrackForgetCollationForms();
        context->stringCollationOption = strict;
        std::vector<LMTrack*> tracks;
        // The text goes in as the artist, which is field 4 in the comparison below.
        for (const std::u16string& text : texts) tracks.push_back(newTrack(u"", text));
        for (int pass = 0; pass < 2; ++pass) {  // the second reads the kept forms
            for (size_t i = 0; i < tracks.size(); ++i) {
                for (size_t j = 0; j < tracks.size(); ++j) {
                    SCOPED_TRACE(testing::Message() << i << " " << j);
                    // Display texts are asked for so that both sides see the same raw text, with
                    // no derived sort text between them. The 30 texts give 900 ordered pairs per
                    // pass, each text against itself included.
                    EXPECT_EQ(compare(tracks[i], tracks[j], 4, kLMCompareDisplayTexts), compareTexts(texts[i], texts[j]));
                }
            }
        }
    }
    // Leaves no forms from the strict pass behind for tests that run later.
    LMTrackForgetCollationForms();
}

// --- The quicksorts ---

struct Journal {
    // The order of these members matters, as the tests fill a Journal by position: no calls, then
    // the array's start, then its count. The bounds let the comparator tell whether it was handed
    // real elements.
    std::vector<std::pair<int, int>> calls;
    const int* base;
    size_t count;
    bool outside = false;
};

int compareJournaled(const void* a, const void* b, void* user) {
    auto* journal = static_cast<Journal*>(user);
    // Accepts only addresses within the array, so a sort that passed its own pointer slots, or
    // read beyond them, would be noticed.
    auto inside = [&](const void* p) {
        auto* q = static_cast<const int*>(p);
        return q >= journal->base && q < journal->base + journal->count;
    };
    // The flag is only ever set, so a single bad call is still visible after the sort.
    if (!inside(a) || !inside(b)) journal->outside = true;
    int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
    journal->calls.push_back({x, y});
    // Gives -1, 0 or 1 without a subtraction, which could overflow for distant values.
    return (x > y) - (x < y);
}

// Claims that a comes before b and b before a, even for one element against itself. No order
// satisfies this, so a scan that waits for the comparator to stop it would run on.
int alwaysBefore(const void*, const void*, void*) { return -1; }

TEST(LMTrackCompareSort, InsertionUpToSixteenAndAMiddlePivotAbove) {
    // The two counts sit on either side of the limit for insertion sort.
    for (size_t count : {16, 17}) {
        SCOPED_TRACE(count);
        std::vector<int> values(count);
        for (size_t i = 0; i < count; ++i) values[i] = int(count - i) * 10;  // descending
        // Index 8 for both counts. The other values reach at most 170, so 10000 can be recognised
        // in the journal.
        values[count / 2] = 10000;  // the largest in the middle
        std::vector<void*> pointers;
        for (int& v : values) pointers.push_back(&v);
        Journal journal{{}, values.data(), values.size()};
        LMSortPointers(pointers.data(), count, compareJournaled, &journal);
        ASSERT_FALSE(journal.calls.empty());
        if (count == 16) {
            // Only the pointers are sorted, so values still has its first layout: insertion begins
            // with elements 0 and 1, which are 160 and 150.
            EXPECT_EQ(journal.calls[0], (std::pair<int, int>{values[0], values[1]}));
        } else {
            // A first comparison that involves the middle element shows it was chosen as pivot;
            // which side it is on does not matter.
            EXPECT_TRUE(journal.calls[0].first == 10000 || journal.calls[0].second == 10000);
        }
        EXPECT_FALSE(journal.outside);
        EXPECT_TRUE(std::is_sorted(pointers.begin(), pointers.end(),
                                   [](void* a, void* b) { return *static_cast<int*>(a) < *static_cast<int*>(b); }));
    }
}

TEST(LMTrackCompareSort, RandomArraysAndFaultyComparatorsEnd) {
    std::mt19937 random(17);
    // Covers the empty and single arrays, 17 as the first count above the insertion limit, and
    // sizes large enough for many partitions.
    for (size_t count : {0, 1, 2, 17, 100, 1000, 5000}) {
        SCOPED_TRACE(count);
        std::vector<int> values(count);
        for (int& v : values) v = int(random() % 50);  // many ties
        std::vector<void*> pointers;
        for (int& v : values) pointers.push_back(&v);
        Journal journal{{}, values.data(), values.size()};
        LMSortPointers(pointers.data(), count, compareJournaled, &journal);
        EXPECT_FALSE(journal.outside);
        std::vector<int> sorted;
        for (void* p : pointers) sorted.push_back(*static_cast<int*>(p));
        // The values themselves were not moved, so they can still be sorted independently to give
        // the expected order.
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);

        // Pairs: 8-byte records by their first word, the second word travelling with it.
        std::vector<uint32_t> pairs;
        for (size_t i = 0; i < count; ++i) {
            // Half of the keys lie within 50 of the top of the range, from 0xFFFFFFCE up, and
            // would sort first if read as signed.
            uint32_t key = random() % 2 ? 0xFFFFFFFFu - uint32_t(random() % 50) : uint32_t(random() % 50);
            pairs.push_back(key);
            // The second word can be worked out from the first, such as 0xABC8 for key 5, so a
            // record torn apart by the sort shows up below.
            pairs.push_back(key ^ 0xABCDu);
        }
        LMSortPairs(pairs.data(), count, LMComparePairKeys, nullptr);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(pairs[2 * i + 1], pairs[2 * i] ^ 0xABCDu);
            if (i) {
                // Equal keys are frequent, so neighbours may tie and only a descending step is an
                // error.
                EXPECT_LE(pairs[2 * i - 2], pairs[2 * i]);
            }
        }

        LMSortPointers(pointers.data(), count, alwaysBefore, nullptr);  // ends, order unspecified
        // Leaves the pairs in no particular order, so this must stay behind the checks above.
        LMSortPairs(pairs.data(), count, alwaysBefore, nullptr);
    }
}

}  // namespace
