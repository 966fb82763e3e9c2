/*
 * Builds small in-memory libraries, matches their playlist entries against search criteria lists
 * and compares the answers with known ones. Three routes are exercised: the list evaluator (with a
 * caller's context or one-shot), the callback that answers a single criterion and can report an
 * error, and a program compiled from a list. Tests write track, location and playlist fields
 * directly, then ask about them by numeric field and operator codes. A context carries options and
 * per-criterion caches and serves one list, so tests make a new one for each list they match
 * through it. Lists come from the fixture, which releases them at teardown.
 */
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/library/LMTrackMatch.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMSharedList.h"
#include "platform/foundation/Clock.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>
#include <ctime>
#include <string>

using mctest::UStr;

namespace {

// Fixture shared by the tests here: a database from the base class, a playlist that receives
// tracks by default, and ownership of the criteria lists made through its helpers.
class TrackMatchTest : public mctest::LibraryDatabaseTest {
protected:
    void SetUp() override {
        // The base class has to run first, because the playlist is created in the database it sets
        // up.
        LibraryDatabaseTest::SetUp();
        UStr name(u"Library");
        ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, true, &library), 0);
    }
    void TearDown() override {
        // The lists go before the base class takes the database down. Tests must not release a
        // list obtained from list() themselves, or it would be released twice.
        for (SearchCriteriaList* list : lists) SearchCriteriaListRelease(list);
        LibraryDatabaseTest::TearDown();
    }
    // Makes an empty list and records it for release in TearDown. Flags choose how criteria
    // combine, such as any instead of all, or a negated result. Creation is checked with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    SearchCriteriaList* list(uint32_t flags = 0) {
        SearchCriteriaList* made = nullptr;
        EXPECT_EQ(LMSharedListCreate(flags, &made), 0);
        lists.push_back(made);
        return made;
    }
    // Creates a track with no album and puts it in the given playlist, or in the fixture's library
    // when none is given. The result is the playlist entry; the track is reached through it.
    LMPlaylistEntry* add(const char16_t* artist = u"", LMFourCharCode kind = LMFourCC("FILE"), LMPlaylist* to = nullptr) {
        LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
        EXPECT_NE(track, nullptr);
        // An empty artist makes no call at all, so the track has no artist text set rather than an
        // empty one set explicitly.
        if (*artist) {
            EXPECT_EQ(LMTrackSetTextQuietly(track, LMTrackText::artist, UStr(artist)), 0);
        }
        return LMPlaylistAddTrack(to ? to : library, track, nullptr, 0);
    }
    // Returns void so that ASSERT can be used. A failure here leaves this helper only; the calling
    // test carries on.
    static void addText(SearchCriteriaList* l, uint32_t op, uint32_t field, const char16_t* text) {
        ASSERT_EQ(SearchCriteriaListAddStringCriterion(l, op, field, UStr(text)), 0);
    }
    // Makes a list with a single number criterion, which callback() can then read at index 0. The
    // default operator 1 tests for equality.
    SearchCriteriaList* integer(uint32_t field, int64_t value, uint32_t op = 1) {
        SearchCriteriaList* l = list();
        EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(l, op, field, value), 0);
        return l;
    }
    // The callback's own answer for the list's one criterion.
    static OSStatus callback(LMPlaylistEntry* entry, SearchCriteriaList* l, bool* matched,
                             LMTrackMatchContext* context = nullptr) {
        // Stands in when the caller has no options to set. It lasts for this one call, so nothing
        // cached in it carries over to the next.
        LMTrackMatchContext own;
        // Access stays open until the callback has returned, because the criterion info points at
        // a value held by the list.
        EXPECT_EQ(SearchCriteriaListBeginAccess(l), 0);
        CriterionInfo info{};
        EXPECT_EQ(SearchCriteriaListGetCriterion(l, 0, &info), 0);
        OSStatus status =
            LMTrackMatchEntryCallback(&info, entry, kLMTrackMatchCallerTag, context ? context : &own, matched);
        EXPECT_EQ(SearchCriteriaListEndAccess(l), 0);
        return status;
    }

    LMPlaylist* library = nullptr;
    std::vector<SearchCriteriaList*> lists;
};

// The context has thirty cache slots. A list with more criteria than that must still have its
// later criteria evaluated, just without a cache.
TEST_F(TrackMatchTest, CacheSlotsGoToTheFirstThirtyAndAllAreEvaluated) {
    SearchCriteriaList* criteria = list();
    // Thirty text criteria use up the slots at indexes 0 to 29, which leaves the number criterion
    // added next at index 30 with none.
    for (int i = 0; i < 30; ++i) addText(criteria, 0x1000002, 4, u"an");
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 1, 11, 5), 0);
    // Both entries have the same artist and so pass the thirty text criteria alike. Their track
    // numbers, 5 and 6, leave the answer to the uncached criterion.
    LMPlaylistEntry* five = add(u"Hanna");
    LMPlaylistEntry* six = add(u"Hanna");
    five->track->trackNumber = 5;
    six->track->trackNumber = 6;

    LMTrackMatchContext context;
    EXPECT_TRUE(LMPlaylistEntryMatches(five, criteria, &context));
    EXPECT_FALSE(LMPlaylistEntryMatches(six, criteria, &context));
    EXPECT_EQ(context.criterionCount, 30u);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(criteria->criteria[i].userData, reinterpret_cast<uintptr_t>(&context.criterionCaches[i]));
    EXPECT_EQ(criteria->criteria[30].userData, 0u);

    SearchCriteriaList* other = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(other, 1, 11, 5), 0);
    // This entry has track number 5 and meets the other list, yet the answer is false: the context
    // already belongs to the first list. The one-shot call below takes no context and gives the
    // true answer.
    EXPECT_FALSE(LMPlaylistEntryMatches(five, other, &context));
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(five, other));
    // The list's user data words hold addresses inside the context, which is a local and ends with
    // this test, while the list lives until TearDown. Clearing them here keeps the list from
    // pointing at a dead context.
    SearchCriteriaListClearUserData(criteria);
}

TEST_F(TrackMatchTest, TextCachesHoldOneAnswerPerDistinctText) {
    SearchCriteriaList* criteria = list();
    addText(criteria, 0x1000002, 4, u"an");
    std::vector<LMPlaylistEntry*> entries;
    // Ten artists over 1000 entries give 100 entries per artist. Five of the names contain "an"
    // when case is ignored, so 500 entries should match.
    const char16_t* artists[] = {u"Ann", u"Bob", u"Dan", u"Eve", u"Fran", u"Gus", u"Hal", u"Ian", u"Jan", u"Kim"};
    for (int i = 0; i < 1000; ++i) entries.push_back(add(artists[i % 10]));
    LMTrackMatchContext context;
    int matched = 0;
    for (LMPlaylistEntry* e : entries) matched += LMPlaylistEntryMatches(e, criteria, &context);
    EXPECT_EQ(matched, 500);  // Ann, Dan, Fran, Ian, Jan
    ASSERT_NE(context.criterionCaches[0], nullptr);
    // Ten, not 1000: the cache is keyed by the text, so later entries with an artist already seen
    // add nothing to it.
    EXPECT_EQ(context.criterionCaches[0]->used, 10u);
    SearchCriteriaListClearUserData(criteria);
}

TEST_F(TrackMatchTest, FieldValuesAsMatched) {
    // The low value is passed when the criterion is added, and the high one is written into it
    // afterwards. With operator 1 the high value plays no part; with 0x200 the two are the ends of
    // a range.
    struct Case {
        uint32_t field;
        uint32_t op;
        int64_t low, high;
        LMFourCharCode kind;
        uint64_t size;
        uint32_t duration;
        bool expected;
    };
    const LMFourCharCode file = LMFourCC("FILE"), http = LMFourCC("HTTP");
    // Durations are rounded to the nearest thousand before comparison, so 1499 reads as 1000 and
    // 1500 as 2000. That is why 1500 lies within 2000 to 3000, exactly on the low bound, but not
    // within 3000 to 4000.
    const Case cases[] = {
        {12, 1, 0, 0, http, 0xFFFFFFFFu, 0, true},   // a remote size not known reads as 0
        {12, 1, 0, 0, file, 0xFFFFFFFFu, 0, false},
        {13, 1, 0xFFFFFFFF, 0, http, 0, 0, true},    // a remote duration not known reads as all ones
        {13, 1, 0, 0, file, 0, 0, true},
        {13, 1, 1000, 0, file, 0, 1499, true},       // whole seconds
        {13, 1, 2000, 0, file, 0, 1500, true},
        {13, 0x200, 1000, 3000, file, 0, 1500, true},
        {13, 0x200, 2000, 3000, file, 0, 1500, true},   // a bound belongs to the range
        {13, 0x200, 3000, 4000, file, 0, 1500, false},
    };
    for (const Case& c : cases) {
        SearchCriteriaList* criteria = list();
        ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, c.op, c.field, c.low), 0);
        ASSERT_EQ(SearchCriteriaListBeginAccess(criteria), 0);
        CriterionInfo info;
        ASSERT_EQ(SearchCriteriaListGetCriterion(criteria, 0, &info), 0);
        // Adding a number criterion takes one number, so the upper bound is written straight into
        // the value the list holds. The info exposes that value as const, hence the cast, and the
        // write is made while access is open.
        auto* value = static_cast<SearchCriteriaIntegerValue*>(const_cast<void*>(info.value.pointer));
        value->highBase = c.high;
        ASSERT_EQ(SearchCriteriaListEndAccess(criteria), 0);
        LMPlaylistEntry* entry = add(u"", c.kind);
        entry->track->locations->size = c.size;
        entry->track->locations->duration = c.duration;
        EXPECT_EQ(LMPlaylistEntryMatchesOnce(entry, criteria), c.expected)
            << "field " << c.field << " size " << c.size << " duration " << c.duration;
    }
}

TEST_F(TrackMatchTest, TrackFlagsAndNumbers) {
    struct Case {
        uint32_t field;
        int64_t value;
        bool expected;
    };
    // Field 35 reads the tempo, so 120 fails against the 121 set below: the comparison is exact.
    // Fields 73 and 90 are left at their defaults, and 73 shows that a default need not read as 0.
    const Case cases[] = {{57, 1, true}, {117, 0, true}, {70, 1, false}, {95, 1, true}, {11, 7, true},
                          {24, 2, true}, {7, 1999, true}, {35, 120, false}, {73, 0, false}, {90, 0, true}};
    LMPlaylistEntry* entry = add();
    LMTrack* t = entry->track;
    // The bits are added with OR so that flags the new track was created with stay as they were.
    t->flags |= 0x80000000u;
    t->flags2 |= 0x4;
    t->trackNumber = 7;
    t->discNumber = 2;
    t->year = 1999;
    t->beatsPerMinute = 121;
    for (const Case& c : cases) {
        SearchCriteriaList* criteria = list();
        ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 1, c.field, c.value), 0);
        EXPECT_EQ(LMPlaylistEntryMatchesOnce(entry, criteria), c.expected) << "field " << c.field;
    }
}

// The two range operators must give the same answers, with both ends counted as inside, in the
// evaluator and in the compiled program.
TEST_F(TrackMatchTest, EitherRangeOperatorTakesInBothBounds) {
    for (uint32_t op : {kSearchOpInRange, kSearchOpInsideRange}) {
        SearchCriteriaList* criteria = list();
        ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, op, 11, 3), 0);
        // Field 16 is the date added. With the negate option the criterion passes for dates
        // outside the range, so its two end values fail.
        ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, op | kSearchOptNegate, 16, 100), 0);
        ASSERT_EQ(SearchCriteriaListBeginAccess(criteria), 0);
        for (uint32_t i : {0u, 1u}) {
            CriterionInfo info;
            ASSERT_EQ(SearchCriteriaListGetCriterion(criteria, i, &info), 0);
            // Index 0 becomes the range 3 to 5 and index 1 the range 100 to 200.
            static_cast<SearchCriteriaIntegerValue*>(const_cast<void*>(info.value.pointer))->highBase = i ? 200 : 5;
        }
        LMTrackMatchContext context;
        // Built after both upper bounds are in place, so that it is compiled from the finished
        // ranges. Access stays open until its last match.
        LMTrackMatchProgram program(criteria, &context);
        // Track numbers 3 to 5 are in; added at 100 or 200 (the ends of the negated range) is out.
        for (uint16_t n : {2, 3, 4, 5, 6})
            for (uint32_t added : {99u, 100u, 200u, 201u}) {
                LMPlaylistEntry* entry = add();
                entry->track->trackNumber = n;
                entry->track->locations->dateAdded = added;
                // Three of the five track numbers and two of the four dates pass, so 6 of the 20
                // combinations should match. For example, 5 with 201 matches, while 5 with 200
                // does not.
                const bool expected = n >= 3 && n <= 5 && (added < 100 || added > 200);
                EXPECT_EQ(LMPlaylistEntryMatches(entry, criteria, &context), expected) << op << " " << n << " " << added;
                EXPECT_EQ(program.matches(entry), expected) << op << " " << n << " " << added;
            }
        ASSERT_EQ(SearchCriteriaListEndAccess(criteria), 0);
        (void)SearchCriteriaListClearUserData(criteria);
    }
}

TEST_F(TrackMatchTest, TodayMarkerCoversTheCurrentLocalDay) {
    const char* tz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. After that the
    // pointer serves only to tell whether the variable was set at all.
    std::string previous = tz ? tz : "";
    // This zone is five hours behind UTC with no daylight saving, so the local day does not depend
    // on the machine or the season. The C library picks the change up at tzset.
    setenv("TZ", "EST5", 1);
    tzset();
    // 2026-06-15 20:00 UTC, 15:00 in the zone.
    auto clock = pf::ManualClock::install(pf::Date::dateWithTimeIntervalSince1970(1781553600.0));
    const int64_t now = LMGetDateTime();
    // Taking off the remainder leaves the start of the day: at 15:00 it is 15 * 3600 = 54000
    // seconds. This relies on LMGetDateTime counting local seconds, and the date record after the
    // loop checks that the result is hour 0 of the 15th.
    const int64_t midnight = now - now % 86400;

    SearchCriteriaList* criteria = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 0x100, 16, kSearchCriteriaTodayMarker), 0);
    // The first and last seconds of the day are in, and the seconds just before and after it are
    // out. The day is therefore half open: midnight belongs to it, the next midnight does not.
    for (int64_t added : {midnight, midnight + 86399, midnight + 86400, midnight - 1}) {
        LMPlaylistEntry* entry = add();
        entry->track->locations->dateAdded = uint32_t(added);
        EXPECT_EQ(LMPlaylistEntryMatchesOnce(entry, criteria), added >= midnight && added < midnight + 86400)
            << added - midnight;
    }
    LMDateRec record{};
    LMSecondsToDate(uint32_t(midnight), &record);
    EXPECT_EQ(record.hour, 0);
    EXPECT_EQ(record.day, 15);

    // The clock and the time zone are process-wide, so both are put back before other tests run.
    pf::Clock::setCurrent(nullptr);
    // An unset TZ is restored as unset, not as an empty string, because an empty value selects UTC
    // while an unset one means the system's own zone.
    if (tz) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(TrackMatchTest, SortFieldsFallBackToThePlainField) {
    SearchCriteriaList* criteria = list();
    // Field 80 is the sort counterpart of the artist. The track below is given an artist but no
    // sort text, so a match can only come from the fallback.
    addText(criteria, 0x1000001, 80, u"Beatles");
    LMPlaylistEntry* entry = add(u"Beatles");
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(entry, criteria));
    // The same entry and list with the fallback switched off must fail, since the sort text by
    // itself is missing.
    LMTrackMatchContext strict;
    strict.noSortFallback = 1;
    EXPECT_FALSE(LMPlaylistEntryMatches(entry, criteria, &strict));
    SearchCriteriaListClearUserData(criteria);
}

TEST_F(TrackMatchTest, MembershipAndUnknownFields) {
    LMPlaylist* named = nullptr;
    UStr name(u"P");
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, false, &named), 0);
    LMPlaylistEntry* inside = add();
    LMPlaylistEntry* outside = add();
    // The track now has entries in two playlists. The tests below ask about its library entry, so
    // membership is decided by the track and not by which playlist the entry sits in.
    ASSERT_NE(LMPlaylistAddTrack(named, inside->track, nullptr, 0), nullptr);
    // Set before the criteria are made, because they take the ID as a number at the time they are
    // added.
    named->persistentID = 0x5EED0001;

    SearchCriteriaList* notIn = list();
    // Operator 0x2000001 is equality with the negate option, so this list asks for tracks that are
    // not in the playlist. The next list asks the opposite, and the two answers must differ for
    // both entries.
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(notIn, 0x2000001, 40, int64_t(named->persistentID)), 0);
    EXPECT_FALSE(LMPlaylistEntryMatchesOnce(inside, notIn));
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(outside, notIn));
    SearchCriteriaList* in = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(in, 0x1, 40, int64_t(named->persistentID)), 0);
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(inside, in));
    EXPECT_FALSE(LMPlaylistEntryMatchesOnce(outside, in));

    // The list is negated on purpose. If the unknown field counted as a plain mismatch, negation
    // would turn it into a match; the last check expects false.
    SearchCriteriaList* unknown = list(kSearchCriteriaNegate);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(unknown, 1, 1, 0), 0);
    CriterionInfo info{};
    bool matched = true;
    ASSERT_EQ(SearchCriteriaListBeginAccess(unknown), 0);
    ASSERT_EQ(SearchCriteriaListGetCriterion(unknown, 0, &info), 0);
    LMTrackMatchContext context;
    EXPECT_EQ(LMTrackMatchEntryCallback(&info, inside, kLMTrackMatchCallerTag, &context, &matched), kLMParamErr);
    ASSERT_EQ(SearchCriteriaListEndAccess(unknown), 0);
    EXPECT_FALSE(LMPlaylistEntryMatchesOnce(inside, unknown));  // the error, not the negation, decides
}

TEST_F(TrackMatchTest, StoreCloudAlbumAndMediaFactsFields) {
    LMAlbum* album = nullptr;
    // Low word first: field 174 reads the pair as one 64-bit number, 1 * 2^32 + 5 = 0x100000005.
    const uint32_t words[2] = {5, 1};
    ASSERT_EQ(LMAlbumCreate(database, 0, 0, 0, true, 0xA1B0, 0, words, &album), 0);
    LMTrack* t = LMTrackCreate(database, LMFourCC("SHRD"), album, nullptr, 0, 0);
    ASSERT_NE(t, nullptr);
    // Gives up the reference from creation now that the track has the album. Fields 77 and 174
    // read it later through the track.
    LMAlbumRelease(album);
    LMPlaylistEntry* entry = LMPlaylistAddTrack(library, t, nullptr, 0);
    LMTrackLocation* l = t->locations;
    // The three info blocks are made on demand. They must exist before their fields are written
    // through the location's pointers, so a failure stops the test here.
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(l));
    ASSERT_TRUE(LMTrackLocationEnsureMediaInfo(l));
    ASSERT_TRUE(LMTrackLocationEnsureCloudInfo(l));
    LMTrackLocationStoreInfo* store = l->storeInfo;
    // Larger than 2147483647, the greatest signed 32-bit value, so field 32 matches only if the
    // date is widened as unsigned.
    store->datePurchased = 3000000000u;
    store->dateReleased = 2000000000u;
    // Needs more than 32 bits. The case that looks for 0x41, its low half, must fail, which shows
    // that the upper half is compared too.
    store->storeSongID = 0x100000041;
    store->artistID = 42;
    store->playlistID = 43;
    store->composerID = 44;
    store->genreID = 45;
    store->storefrontID = 53;
    l->mediaInfo->flags |= 0x4;
    // A negative number must keep its sign when widened to 64 bits, or the case looking for -3
    // would fail.
    l->mediaInfo->field98 = -3;
    l->mediaInfo->field103 = 103;
    l->cloudInfo->cloudID = 0x200000142;
    l->cloudInfo->cloudFlavorID = 173;
    t->cloudStatus = 5;
    l->payload.shared.codecType = LMFourCC("mp4a");
    l->payload.shared.codecSubtype = 2;
    LMCodecCode codec = 0;
    LMCodecCodeFromFourCC(LMFourCC("mp4a"), 2, &codec);
    // The codec cases below would prove little if the code were 0 or 1, values a field can also
    // give when it has nothing or just a yes to report.
    ASSERT_GT(codec, 1u);
    pf::Value texts = LMPFArrayCreateMutable();
    for (const char* text : {"a", "b"}) LMPFArrayAppendValue(&texts, pf::Value(std::string(text)));
    ASSERT_EQ(LMTrackSetTextList(t, texts), 0);

    struct Case {
        uint32_t field;
        int64_t value;
        bool expected;
    };
    const Case cases[] = {
        {32, 3000000000, true}, {34, 2000000000, true}, {34, 0, false}, {41, 0x100000041, true},
        {41, 0x41, false},      {42, 42, true},         {43, 43, true},  {44, 44, true},
        {45, 45, true},         {53, 53, true},         {46, codec, true}, {47, codec, true},
        {77, 0xA1B0, true},     {174, 0x100000005, true}, {141, 1, true}, {141, 0, false},
        {96, 0, true},          {97, 1, true},          {98, -3, true},  {103, 103, true},
        {133, 0x10, true},      {134, 5, true},         {144, 2, true},  {142, 0x200000142, true},
        {173, 173, true},       {172, 0, true},         {171, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMPlaylistEntryMatchesOnce(entry, integer(c.field, c.value)), c.expected)
            << "field " << c.field << " value " << c.value;

    // A track filed nowhere yet has no album to be matched by.
    LMPlaylistEntry* loose = add();
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(loose, integer(77, 0)));
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(loose, integer(141, 0)));
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(loose, integer(46, 0)));  // not a shared location
    bool matched = true;
    // Asked through the callback because the evaluator's bool cannot tell an error from a
    // mismatch. Here the field is refused, whereas the three fields above read as 0.
    EXPECT_EQ(callback(loose, integer(143, 0), &matched), kLMParamErr);
}

TEST_F(TrackMatchTest, DescriptionsTextListsAndCategory) {
    LMPlaylistEntry* entry = add();
    LMTrack* t = entry->track;
    ASSERT_EQ(LMTrackSetText(t, LMTrackText::contentDescription, UStr(u"short")), 0);
    ASSERT_EQ(LMTrackSetLongText86(t, reinterpret_cast<const UniChar*>(u"a long story")), 0);
    ASSERT_EQ(LMTrackSetLongText127(t, reinterpret_cast<const UniChar*>(u"other words")), 0);
    ASSERT_EQ(LMTrackSetText(t, LMTrackText::category, UStr(u"Talk")), 0);
    pf::Value texts = LMPFArrayCreateMutable();
    for (const char* text : {"Jazz", "Live"}) LMPFArrayAppendValue(&texts, pf::Value(std::string(text)));
    ASSERT_EQ(LMTrackSetTextList(t, texts), 0);
    // Has none of these texts. A plain criterion on it fails and a negated one passes.
    LMPlaylistEntry* bare = add();

    struct Case {
        uint32_t field;
        uint32_t op;
        const char16_t* text;
        LMPlaylistEntry* entry;
        bool expected;
    };
    // Field 54 searches the content description and the long text of field 86, so "story" is found
    // there too, but "words", which is only in the text of field 127, is not. Field 135 passes
    // when one text of the list meets the criterion, and 0x1000000 makes the comparison ignore
    // case.
    const Case cases[] = {
        {54, 0x1000002, u"short", entry, true},  {54, 0x1000002, u"story", entry, true},  // the second text
        {54, 0x1000002, u"words", entry, false}, {86, 0x1000002, u"story", entry, true},
        {127, 0x1000002, u"words", entry, true}, {127, 0x1000002, u"story", entry, false},
        {135, 0x1000001, u"live", entry, true},  {135, 0x1000001, u"jazz", entry, true},
        {135, 0x1000001, u"rock", entry, false}, {135, 0x3000002, u"rock", bare, true},
        {135, 0x1000002, u"rock", bare, false},  {156, 0x1000001, u"talk", entry, true},
        {156, 0x1000001, u"talk", bare, false},
        // Negated, no text may meet it.
        {135, 0x3000001, u"jazz", entry, false}, {135, 0x3000001, u"rock", entry, true},
        {54, 0x3000002, u"story", entry, false}, {54, 0x3000002, u"words", entry, true},
    };
    for (const Case& c : cases) {
        SearchCriteriaList* criteria = list();
        addText(criteria, c.op, c.field, c.text);
        LMTrackMatchContext context;
        // Twice through one context: the second answer comes from the criterion's cache.
        EXPECT_EQ(LMPlaylistEntryMatches(c.entry, criteria, &context), c.expected) << "field " << c.field;
        EXPECT_EQ(LMPlaylistEntryMatches(c.entry, criteria, &context), c.expected) << "field " << c.field;
        SearchCriteriaListClearUserData(criteria);
    }
}

// Covers fields whose value comes from the entry, its group or its playlist, then the IDs of a
// track from a remote library. The callback is used so that a refused field shows as an error.
TEST_F(TrackMatchTest, EntryWordsAndRemoteLibraryIDs) {
    LMPlaylist* p = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"P"), false, &p), 0);
    // Entries that are groups are answered for only while the playlist has this flag; it is
    // cleared further down to show that.
    p->flags |= kLMPlaylistKeepsGroups;
    LMPlaylistGroup* group = LMPlaylistInsertGroup(p, UStr(u"Side A"), nullptr, 0, 0);
    ASSERT_NE(group, nullptr);
    LMPlaylistEntry* top = add(u"", LMFourCC("FILE"), p);
    LMTrack* grouped = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    // Gives the group's first track a tempo other than 0, so that field 35 asked of the group can
    // be told from a default.
    grouped->beatsPerMinute = 9;
    // Places the track inside the group, after its last member. Without a position it would not be
    // tied to the group, and field 36 could not give the group's ID.
    const LMPlaylistEntryPosition inGroup{group, kLMEntryAfterLast};
    LMPlaylistEntry* inside = LMPlaylistAddTrack(p, grouped, &inGroup, 0);
    ASSERT_NE(inside, nullptr);
    // Field 27 must read the entry's ID and not the location's. If the two were equal, the pair of
    // cases for it below would contradict each other.
    ASSERT_NE(top->objectID, top->track->locations->locationID);

    struct Case {
        LMPlaylistEntry* entry;
        uint32_t field;
        int64_t value;
        bool expected;
    };
    const Case cases[] = {
        {top, 27, top->objectID, true},     {top, 27, top->track->locations->locationID, false},
        {top, 30, top->objectID, true},     {top, 36, 0, true},
        {inside, 36, group->objectID, true}, {top, 164, p->containerID, true},
        {group, 164, p->containerID, true}, {group, 30, group->objectID, true},
        {group, 35, 9, true},               {group, 35, 0, false},  // its first track's
    };
    for (const Case& c : cases) {
        // Starts as the wrong answer, so a callback that returns 0 without writing a result fails
        // the check.
        bool matched = !c.expected;
        EXPECT_EQ(callback(c.entry, integer(c.field, c.value), &matched), 0) << "field " << c.field;
        EXPECT_EQ(matched, c.expected) << "field " << c.field << " value " << c.value;
    }
    bool matched = false;
    SearchCriteriaList* name = list();
    addText(name, 0x1000001, 2, u"side a");
    EXPECT_EQ(callback(group, name, &matched), 0);
    EXPECT_TRUE(matched);
    // A group has no value for these fields, so the callback reports an error instead of comparing
    // with 0.
    for (uint32_t field : {11u, 171u}) EXPECT_EQ(callback(group, integer(field, 0), &matched), kLMParamErr) << field;
    // The same question was answered with a match a moment ago. With the flag gone the group is
    // refused.
    p->flags &= ~kLMPlaylistKeepsGroups;
    EXPECT_EQ(callback(group, integer(35, 9), &matched), kLMParamErr);

    // A remote library's IDs, read only from the side of its read-only state the context asks for.
    LMDatabase* server = makeDatabase("srvr");
    LMPlaylist* shared = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(server, UStr(u"Shared"), true, &shared), 0);
    shared->remoteID = 77;
    LMTrack* remote = LMTrackCreate(server, LMFourCC("SHRD"), nullptr, nullptr, 0, 0);
    remote->secondaryID = 0x5EC0;
    remote->locations->payload.shared.remoteItemID = 4242;
    LMPlaylistEntry* item = LMPlaylistAddTrack(shared, remote, nullptr, 0);
    ASSERT_NE(item, nullptr);
    struct Remote {
        uint8_t sharedReadOnly;
        uint32_t field;
        int64_t value;
    };
    // With sharedReadOnly at 1, field 171 gives the remote item ID 4242 and field 36 the
    // playlist's remote ID 77; at 0 both read as 0. Field 172 gives the secondary ID either way.
    const Remote remoteCases[] = {
        {1, 171, 4242}, {0, 171, 0}, {1, 36, 77}, {0, 36, 0}, {1, 172, 0x5EC0}, {0, 172, 0x5EC0},
    };
    for (const Remote& c : remoteCases) {
        LMTrackMatchContext context;
        context.sharedReadOnly = c.sharedReadOnly;
        matched = false;
        EXPECT_EQ(callback(item, integer(c.field, c.value), &matched, &context), 0);
        EXPECT_TRUE(matched) << "field " << c.field << " read-only side " << int(c.sharedReadOnly);
    }
    LMTrackMatchContext context;
    context.sharedReadOnly = 1;
    EXPECT_EQ(LMTrackMatchLocationCallback(nullptr, remote->locations, kLMTrackMatchCallerTag, &context, &matched),
              kLMParamErr);
    // Matching a location directly, field 171 is the location's own ID, even though this context
    // made the entry route give the remote item ID.
    SearchCriteriaList* location = integer(171, remote->locations->locationID);
    EXPECT_TRUE(LMTrackLocationMatches(remote->locations, location, &context));
    SearchCriteriaListClearUserData(location);
}

// The option replaces the kind and does not add to it: a track of kind 0x400 reads as 0x2 when the
// option is on, and then no longer matches 0x400.
TEST_F(TrackMatchTest, HomeVideoIsAMovieWhenTheContextSaysSo) {
    LMPlaylistEntry* entry = add();
    entry->track->mediaKind = 0x400;
    SearchCriteriaList* movies = integer(60, 0x2);
    SearchCriteriaList* homeVideos = integer(60, 0x400);
    for (uint8_t asMovie : {0, 1}) {
        // There are two contexts because there are two lists, and both are made anew for each
        // setting. The user data is cleared at the end of the pass, before they go.
        LMTrackMatchContext a, b;
        a.homeVideoAsMovie = b.homeVideoAsMovie = asMovie;
        EXPECT_EQ(LMPlaylistEntryMatches(entry, movies, &a), asMovie == 1);
        EXPECT_EQ(LMPlaylistEntryMatches(entry, homeVideos, &b), asMovie == 0);
        SearchCriteriaListClearUserData(movies);
        SearchCriteriaListClearUserData(homeVideos);
    }
}

}  // namespace

namespace {

// A compiled list answers as the evaluator does for every entry: texts of the track's own fields
// through its table, numbers read from the track, dates against today, everything else through
// the callback; sub-lists, any and negated lists, disabled criteria, a number criterion without a
// number value and an unknown field fail or pass the same way.
TEST_F(TrackMatchTest, ACompiledListAnswersAsTheEvaluator) {
    std::vector<LMPlaylistEntry*> entries;
    // Twelve entries use each artist twice. The set has both cases of one name, an artist left
    // unset and a name with a letter outside ASCII.
    const char16_t* artists[] = {u"Hans", u"Anna", u"Zed", u"", u"\u00c9tienne", u"hans"};
    for (int i = 0; i < 12; ++i) {
        LMPlaylistEntry* e = add(artists[i % 6]);
        LMTrack* t = e->track;
        t->trackNumber = uint16_t(i);
        t->discNumber = uint16_t(1 + i % 2);
        // Every third year is negative, so both routes have to treat the field as signed.
        t->year = int16_t(i % 3 == 0 ? -5 : 1990 + i);
        t->playCount = uint32_t(i * 3);
        // Entries 0, 4 and 8 are played now and the rest near the start of the time count, so the
        // criterion on today has both outcomes.
        t->datePlayed = i % 4 == 0 ? uint32_t(LMGetDateTime()) : uint32_t(1000 + i);
        EXPECT_EQ(LMTrackSetTextQuietly(t, LMTrackText::genre, UStr(i % 2 ? u"Rock" : u"Jazz")), 0);
        if (i % 5 == 0) t->locations->size = 5000;
        entries.push_back(e);
    }
    LMPlaylist* some = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"Some"), false, &some), 0);
    some->persistentID = 0x5EED1234;
    for (int i = 0; i < 12; i += 4) ASSERT_NE(LMPlaylistAddTrack(some, entries[size_t(i)]->track, nullptr, 0), nullptr);
    const int64_t today = kSearchCriteriaTodayMarker;
    struct Case {
        const char* name;
        std::function<SearchCriteriaList*()> make;
        // What readsOnlyTracks() should report. It is false for playlist membership and for entry
        // IDs, where the answer does not depend on the track alone.
        bool onlyTracks;
        bool splits = true;  // some entries match and some do not
    };
    // Turns a function that fills a list into one that makes it when its case is run. The filler
    // and flags are captured by copy because they are parameters and would be gone by then; the
    // rest is captured by reference.
    auto one = [&](auto&& fill, uint32_t flags = 0) {
        return [&, fill, flags] {
            SearchCriteriaList* l = list(flags);
            fill(l);
            return l;
        };
    };
    const Case cases[] = {
        {"text contains", one([](SearchCriteriaList* l) { addText(l, 0x1000002, 4, u"an"); }), true},
        {"text is, case kept", one([](SearchCriteriaList* l) { addText(l, 1, 4, u"hans"); }), true},
        {"negated text", one([](SearchCriteriaList* l) { addText(l, 0x2000002, 4, u"an"); }), true},
        {"genre and number",
         one([](SearchCriteriaList* l) {
             addText(l, 1, 8, u"Rock");
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x40, 11, 8), 0);
         }),
         true},
        {"any of year, disc, plays",
         one([](SearchCriteriaList* l) {
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x40, 7, 0), 0);
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 24, 2), 0);
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x10, 22, 20), 0);
         }, kSearchCriteriaMatchAny),
         true},
        {"negated list with a location number",
         one([](SearchCriteriaList* l) {
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x20, 12, 100), 0);
             addText(l, 0x1000004, 4, u"h");
         }, kSearchCriteriaNegate),
         true},
        {"played today", one([&](SearchCriteriaList* l) { ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x100, 23, today), 0); }), true},
        {"a sub-list of any inside all",
         [&] {
             SearchCriteriaList* inner = list(kSearchCriteriaMatchAny);
             addText(inner, 0x1000002, 4, u"zed");
             // EXPECT is used here because this function returns the list, and ASSERT works only
             // where nothing is returned.
             EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(inner, 0x80, 11, 2), 0);
             SearchCriteriaList* outer = list();
             // Disc 1 belongs to the even entries. Artist "Zed" is on entries 2 and 8, both even,
             // so these two match through the inner list, while odd entries fail whatever it says.
             EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(outer, 1, 24, 1), 0);
             EXPECT_EQ(SearchCriteriaListAddSubList(outer, 1, inner), 0);
             return outer;
         },
         true},
        {"a disabled criterion is passed over",
         one([](SearchCriteriaList* l) {
             // No track has this artist, so if the criterion were still counted, nothing could
             // match. The case expects some matches, which shows that it is skipped.
             addText(l, 1, 4, u"nobody");
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x20, 11, 3), 0);
             l->criteria[0].enabled = 0;
         }),
         true},
        {"a number criterion holding text fails", one([](SearchCriteriaList* l) { addText(l, 1, 11, u"3"); }), true, false},
        {"an unknown field fails", one([](SearchCriteriaList* l) { ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 999, 3), 0); }), true, false},
        {"membership reads other playlists",
         one([&](SearchCriteriaList* l) { ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 40, int64_t(some->persistentID)), 0); }),
         false},
        {"an entry word reads the entry",
         one([&](SearchCriteriaList* l) { ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x40, 27, entries[6]->objectID), 0); }),
         false},
    };
    for (const Case& c : cases) {
        SearchCriteriaList* criteria = c.make();
        LMTrackMatchContext context;
        ASSERT_EQ(SearchCriteriaListBeginAccess(criteria), 0);
        // The program and the evaluator share one context, which works because both are made for
        // the same list.
        LMTrackMatchProgram program(criteria, &context);
        EXPECT_EQ(program.readsOnlyTracks(), c.onlyTracks) << c.name;
        int matched = 0;
        for (LMPlaylistEntry* e : entries) {
            const bool compiled = program.matches(e);
            EXPECT_EQ(compiled, LMPlaylistEntryMatches(e, criteria, &context)) << c.name << ", track " << e->track->trackNumber;
            EXPECT_EQ(compiled, program.matches(e)) << c.name << ": the table gives the same answer again";
            matched += compiled;
        }
        (void)SearchCriteriaListEndAccess(criteria);
        (void)SearchCriteriaListClearUserData(criteria);
        if (c.splits) {
            // Agreement alone would also be reached if both routes gave one constant answer.
            // Requiring some matches and some misses rules that out.
            EXPECT_TRUE(matched > 0 && matched < int(entries.size())) << c.name << ": " << matched;
        } else {
            EXPECT_EQ(matched, 0) << c.name;
        }
    }
}

}  // namespace
