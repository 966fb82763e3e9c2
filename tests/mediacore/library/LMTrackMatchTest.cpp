#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackMatch.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMSharedList.h"
#include "platform/foundation/Clock.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

using mctest::UStr;

namespace {

class TrackMatchTest : public mctest::LibraryDatabaseTest {
protected:
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        UStr name(u"Library");
        ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, true, &library), 0);
    }
    void TearDown() override {
        for (SearchCriteriaList* list : lists) SearchCriteriaListRelease(list);
        LibraryDatabaseTest::TearDown();
    }
    SearchCriteriaList* list(uint32_t flags = 0) {
        SearchCriteriaList* made = nullptr;
        EXPECT_EQ(LMSharedListCreate(flags, &made), 0);
        lists.push_back(made);
        return made;
    }
    LMPlaylistEntry* add(const char16_t* artist = u"", LMFourCharCode kind = LMFourCC("FILE"), LMPlaylist* to = nullptr) {
        LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
        EXPECT_NE(track, nullptr);
        if (*artist) {
            EXPECT_EQ(LMTrackSetTextQuietly(track, LMTrackText::artist, UStr(artist)), 0);
        }
        return LMPlaylistAddTrack(to ? to : library, track, nullptr, 0);
    }
    static void addText(SearchCriteriaList* l, uint32_t op, uint32_t field, const char16_t* text) {
        ASSERT_EQ(SearchCriteriaListAddStringCriterion(l, op, field, UStr(text)), 0);
    }

    LMPlaylist* library = nullptr;
    std::vector<SearchCriteriaList*> lists;
};

TEST_F(TrackMatchTest, CacheSlotsGoToTheFirstThirtyAndAllAreEvaluated) {
    SearchCriteriaList* criteria = list();
    for (int i = 0; i < 30; ++i) addText(criteria, 0x1000002, 4, u"an");
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 1, 11, 5), 0);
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
    EXPECT_FALSE(LMPlaylistEntryMatches(five, other, &context));
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(five, other));
    SearchCriteriaListClearUserData(criteria);
}

TEST_F(TrackMatchTest, TextCachesHoldOneAnswerPerDistinctText) {
    SearchCriteriaList* criteria = list();
    addText(criteria, 0x1000002, 4, u"an");
    std::vector<LMPlaylistEntry*> entries;
    const char16_t* artists[] = {u"Ann", u"Bob", u"Dan", u"Eve", u"Fran", u"Gus", u"Hal", u"Ian", u"Jan", u"Kim"};
    for (int i = 0; i < 1000; ++i) entries.push_back(add(artists[i % 10]));
    LMTrackMatchContext context;
    int matched = 0;
    for (LMPlaylistEntry* e : entries) matched += LMPlaylistEntryMatches(e, criteria, &context);
    EXPECT_EQ(matched, 500);  // Ann, Dan, Fran, Ian, Jan
    ASSERT_NE(context.criterionCaches[0], nullptr);
    EXPECT_EQ(context.criterionCaches[0]->used, 10u);
    SearchCriteriaListClearUserData(criteria);
}

TEST_F(TrackMatchTest, FieldValuesAsMatched) {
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
    const Case cases[] = {
        {12, 1, 0, 0, http, 0xFFFFFFFFu, 0, true},   // a remote size not known reads as 0
        {12, 1, 0, 0, file, 0xFFFFFFFFu, 0, false},
        {13, 1, 0xFFFFFFFF, 0, http, 0, 0, true},    // a remote duration not known reads as all ones
        {13, 1, 0, 0, file, 0, 0, true},
        {13, 1, 1000, 0, file, 0, 1499, true},       // whole seconds
        {13, 1, 2000, 0, file, 0, 1500, true},
        {13, 0x200, 1000, 3000, file, 0, 1500, true},
        {13, 0x200, 2000, 3000, file, 0, 1500, false},  // bounds excluded
    };
    for (const Case& c : cases) {
        SearchCriteriaList* criteria = list();
        ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, c.op, c.field, c.low), 0);
        ASSERT_EQ(SearchCriteriaListBeginAccess(criteria), 0);
        CriterionInfo info;
        ASSERT_EQ(SearchCriteriaListGetCriterion(criteria, 0, &info), 0);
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
    const Case cases[] = {{57, 1, true}, {117, 0, true}, {70, 1, false}, {95, 1, true}, {11, 7, true},
                          {24, 2, true}, {7, 1999, true}, {35, 120, false}, {73, 0, false}, {90, 0, true}};
    LMPlaylistEntry* entry = add();
    LMTrack* t = entry->track;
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

TEST_F(TrackMatchTest, RangeExcludingItsBoundsThroughTrackNumber) {
    SearchCriteriaList* criteria = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 0x200, 11, 3), 0);
    ASSERT_EQ(SearchCriteriaListBeginAccess(criteria), 0);
    CriterionInfo info;
    ASSERT_EQ(SearchCriteriaListGetCriterion(criteria, 0, &info), 0);
    static_cast<SearchCriteriaIntegerValue*>(const_cast<void*>(info.value.pointer))->highBase = 5;
    ASSERT_EQ(SearchCriteriaListEndAccess(criteria), 0);
    for (uint16_t n : {3, 4, 5}) {
        LMPlaylistEntry* entry = add();
        entry->track->trackNumber = n;
        EXPECT_EQ(LMPlaylistEntryMatchesOnce(entry, criteria), n == 4) << n;
    }
}

TEST_F(TrackMatchTest, TodayMarkerCoversTheCurrentLocalDay) {
    const char* tz = std::getenv("TZ");
    std::string previous = tz ? tz : "";
    setenv("TZ", "EST5", 1);
    tzset();
    // 2026-06-15 20:00 UTC, 15:00 in the zone.
    auto clock = pf::ManualClock::install(pf::Date::dateWithTimeIntervalSince1970(1781553600.0));
    const int64_t now = LMGetDateTime();
    const int64_t midnight = now - now % 86400;

    SearchCriteriaList* criteria = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 0x100, 16, kSearchCriteriaTodayMarker), 0);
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

    pf::Clock::setCurrent(nullptr);
    if (tz) setenv("TZ", previous.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST_F(TrackMatchTest, SortFieldsFallBackToThePlainField) {
    SearchCriteriaList* criteria = list();
    addText(criteria, 0x1000001, 80, u"Beatles");
    LMPlaylistEntry* entry = add(u"Beatles");
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(entry, criteria));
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
    ASSERT_NE(LMPlaylistAddTrack(named, inside->track, nullptr, 0), nullptr);
    named->persistentID = 0x5EED0001;

    SearchCriteriaList* notIn = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(notIn, 0x2000001, 40, int64_t(named->persistentID)), 0);
    EXPECT_FALSE(LMPlaylistEntryMatchesOnce(inside, notIn));
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(outside, notIn));
    SearchCriteriaList* in = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(in, 0x1, 40, int64_t(named->persistentID)), 0);
    EXPECT_TRUE(LMPlaylistEntryMatchesOnce(inside, in));
    EXPECT_FALSE(LMPlaylistEntryMatchesOnce(outside, in));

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

}  // namespace
