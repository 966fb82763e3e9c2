/*
 * Exercises how a smart playlist picks its tracks, judges its criteria and gets marked for another
 * refresh. The fixture fills one library playlist with tracks and makes smart playlists whose
 * fields the tests then write directly. A test typically asks for a refresh, whose answer is 1
 * when the contents changed and 0 when not, and compares the entries read back with the tracks it
 * expects. The database, the library playlist and the two message logs are shared by the steps of
 * a test, so logs and flags are cleared before a step whose effect is to be counted.
 */
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMSmartPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMSharedList.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

using mctest::UStr;

namespace {

// Gives a test a database with a library playlist, and short helpers for tracks, criteria lists
// and smart playlists. Helpers that return a value report failures through EXPECT, since ASSERT
// needs a function returning void.
class SmartPlaylistTest : public mctest::LibraryDatabaseTest {
protected:
    // The base SetUp comes first because it supplies the database the library playlist is created
    // in. The true argument sets this playlist apart from those made with false further down; in a
    // database without such a playlist a refresh finds nothing to choose from and answers 0.
    void SetUp() override {
        LibraryDatabaseTest::SetUp();
        UStr name(u"Library");
        ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, true, &library), 0);
    }
    // The test gives back its own references to the lists, sub-lists included, before the base
    // takes the database apart.
    void TearDown() override {
        for (SearchCriteriaList* list : lists) SearchCriteriaListRelease(list);
        LibraryDatabaseTest::TearDown();
    }
    // Flags of 0 make a list whose criteria must all match, while kSearchCriteriaMatchAny makes
    // one where a single match is enough. The list is recorded for TearDown, so a caller must not
    // release it.
    SearchCriteriaList* list(uint32_t flags = 0) {
        SearchCriteriaList* made = nullptr;
        EXPECT_EQ(LMSharedListCreate(flags, &made), 0);
        lists.push_back(made);
        return made;
    }
    // The number, duration and size are set before the track joins the library, so whatever reacts
    // to the addition finds them in place. The track goes to the library's end, which makes
    // playlist order the order of the calls. The default number 1 meets everyTrack().
    LMTrack* track(uint32_t number = 1, uint32_t durationMs = 1000, uint64_t size = 1) {
        LMTrack* t = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
        EXPECT_NE(t, nullptr);
        t->trackNumber = uint16_t(number);
        t->locations->duration = durationMs;
        t->locations->size = size;
        EXPECT_NE(LMPlaylistAddTrack(library, t, nullptr, 0), nullptr);
        return t;
    }
    // The playlist goes by the list it is given, so a criterion added to that list later counts as
    // well; a null list is accepted. Nothing is chosen until a test refreshes it. A persistentID
    // of 0 takes the next number from nextID, and tests whose playlists name one another pass a
    // fixed one.
    LMPlaylist* smart(SearchCriteriaList* criteria, uint64_t persistentID = 0) {
        LMPlaylist* p = nullptr;
        UStr name(u"Smart");
        EXPECT_EQ(LMDatabaseCreateNamedPlaylist(database, name, false, &p), 0);
        EXPECT_EQ(LMPlaylistSetSmartCriteria(p, criteria), 0);
        // A live playlist is marked for refresh when something it depends on changes. Tests that
        // need one that stays quiet set this back to 0.
        p->smart.live = 1;
        p->persistentID = persistentID ? persistentID : nextID++;
        return p;
    }
    // Track number at least 1: every track made here qualifies.
    SearchCriteriaList* everyTrack() {
        // Operator 0x20 means "at least" and field 11 is the track number, so writing a
        // trackNumber of 0 is the way to make a track drop out.
        SearchCriteriaList* l = list();
        EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(l, 0x20, 11, 1), 0);
        return l;
    }
    // Follows the entries in playlist order, so comparing two results checks the order as well as
    // the membership.
    static std::vector<LMTrack*> tracksOf(LMPlaylist* p) {
        std::vector<LMTrack*> all;
        for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(p); e; e = LMPlaylistNextTrackEntry(e)) all.push_back(e->track);
        return all;
    }
    // Cuts by playlist order, which lets a test foretell the tracks that stay. A test that wants
    // another limit order must overwrite limitOrder after this call, not before it.
    void limit(LMPlaylist* p, uint8_t unit, uint32_t value) {
        p->smart.limitEnabled = 1;
        p->smart.limitUnit = unit;
        p->smart.limitValue = value;
        p->smart.limitOrder = kLMSortKeyPlaylistOrder;
    }
    // Walks the tracks of the database rather than the library's entries, so a mark left on a
    // track outside the library is found too.
    bool allMarksClear() {
        for (LMTrack* t = database->firstTrack; t; t = t->next)
            if (t->selectionMark) return false;
        return true;
    }

    LMPlaylist* library = nullptr;
    std::vector<SearchCriteriaList*> lists;
    // Starts far from the ids written out in the tests, so that an automatic id does not by
    // accident answer to a criterion naming a playlist.
    uint64_t nextID = 0x5EED0000;
};

TEST_F(SmartPlaylistTest, LimitsCutTheSelectionInLimitOrder) {
    struct Case {
        uint8_t unit;
        uint32_t value;
        std::vector<uint32_t> durations;
        std::vector<uint64_t> sizes;
        size_t kept;
    };
    // In the second row 30900 + 30900 is 61800 ms, already past the 60000 of one minute, and both
    // tracks stay. The third is cut, and so is the fourth although its length is 0: the cut ends
    // the selection instead of skipping ahead to what would fit. In the third row 600000 + 448576
    // is exactly 1048576 bytes, one megabyte here, so the last track's single byte is left out.
    const Case cases[] = {
        {kLMSmartLimitItems, 25, std::vector<uint32_t>(30, 1000), std::vector<uint64_t>(30, 1), 25},
        {kLMSmartLimitMinutes, 1, {30900, 30900, 1000, 0}, {1, 1, 1, 1}, 2},
        {kLMSmartLimitMegabytes, 1, {1, 1, 1}, {600000, 448576, 1}, 2},
    };
    for (const Case& c : cases) {
        std::vector<LMTrack*> made;
        for (size_t i = 0; i < c.durations.size(); ++i) made.push_back(track(1, c.durations[i], c.sizes[i]));
        LMPlaylist* p = smart(everyTrack());
        limit(p, c.unit, c.value);
        EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
        std::vector<LMTrack*> expected(made.begin(), made.begin() + long(c.kept));
        EXPECT_EQ(tracksOf(p), expected) << "unit " << int(c.unit);
        EXPECT_TRUE(allMarksClear());
        // The smart playlist goes first, so that the library's entry is the one left at the head
        // of each track's entries and the loop below takes that one out. Tracks left in the
        // library would be chosen again in the next case.
        LMPlaylistDispose(p, false);
        for (LMTrack* t : made) LMPlaylistEntryRemove(t->entries);
        (void)LMPlaylistApplyPendingRemovals(library);
    }
}

TEST_F(SmartPlaylistTest, UnchangedRefreshesSayNothingAndRemovalsGoThroughOneMessage) {
    LMTrack* one = track(1);
    LMTrack* two = track(2);
    LMPlaylist* p = smart(everyTrack());
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
    EXPECT_EQ(tracksOf(p), (std::vector<LMTrack*>{one, two}));
    // Cleared so that the empty log expected below speaks for the second refresh alone.
    handler.messages.clear();
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 0);
    EXPECT_TRUE(handler.messages.empty());

    two->trackNumber = 0;  // no longer qualifies
    // The number was written straight into the field, so the change has to be announced under its
    // property number, 11, for the next refresh to count on seeing it.
    LMTrackNoteChangedProperty(two, 11);
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
    EXPECT_EQ(tracksOf(p), (std::vector<LMTrack*>{one}));
    EXPECT_EQ(handler.count("tdpp"), 1);  // 'pldm', routed through the database
    EXPECT_TRUE(allMarksClear());
}

// A refresh with nothing edited since the last one is skipped, so what it would have read must be
// announced: a number written without a word is not seen, while every edit path of the library
// (texts loud or quiet, an announced number, tracks and entries coming and going, the criteria and
// the settings) makes the next refresh choose again.
TEST_F(SmartPlaylistTest, ARefreshRunsAgainAfterEveryEditItReads) {
    auto artist = [](LMTrack* t, const char16_t* text) { EXPECT_EQ(LMTrackSetText(t, LMTrackText::artist, UStr(text)), 0); };
    LMTrack* hans = track(1);
    LMTrack* zed = track(2);
    artist(hans, u"Hans");
    artist(zed, u"Zed");
    SearchCriteriaList* criteria = list();
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(criteria, kSearchOpContains | kSearchOptIgnoreCase, 4, UStr(u"an")), 0);
    LMPlaylist* p = smart(criteria);
    ASSERT_EQ(LMPlaylistRefreshSmart(p), 1);
    ASSERT_EQ(tracksOf(p), (std::vector<LMTrack*>{hans}));

    LMTrack* added = nullptr;
    struct Case {
        const char* edit;
        std::function<void()> apply;
        std::function<std::vector<LMTrack*>()> expected;  // read after the edit, which may make a track
    };
    // The cases build on one another and must stay in this order. "Anna" lets zed in beside hans,
    // "Bo" drops hans, "Jan" adds a third track, and zed leaves with its library entry. The new
    // criterion wants a number of at least 4, which the added track's 3 fails and its later 4
    // meets. With the criteria off, whatever the library still holds qualifies: hans and the added
    // track, but not zed.
    const Case cases[] = {
        {"a text set loudly", [&] { artist(zed, u"Anna"); }, [&] { return std::vector<LMTrack*>{hans, zed}; }},
        {"a text set quietly", [&] { EXPECT_EQ(LMTrackSetTextQuietly(hans, LMTrackText::artist, UStr(u"Bo")), 0); }, [&] { return std::vector<LMTrack*>{zed}; }},
        {"a track added to the library", [&] {
             added = track(3);
             artist(added, u"Jan");
         }, [&] { return std::vector<LMTrack*>{zed, added}; }},
        {"an entry taken from the library", [&] {
             // By now zed has an entry in the smart playlist as well as in the library, so its
             // chain of entries is searched for the library's one instead of taking the first.
             LMPlaylistEntry* inLibrary = zed->entries;
             while (inLibrary->playlist != library) inLibrary = inLibrary->nextOfTrack;
             ASSERT_EQ(LMPlaylistEntryRemove(inLibrary), 0);
             (void)LMPlaylistApplyPendingRemovals(library);
         }, [&] { return std::vector<LMTrack*>{added}; }},
        {"a criterion added to the same list", [&] {
             ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(criteria, 0x20, 11, 4), 0);
         }, [&] { return std::vector<LMTrack*>{}; }},
        {"an announced number", [&] {
             added->trackNumber = 4;
             LMTrackNoteChangedProperty(added, 11);
         }, [&] { return std::vector<LMTrack*>{added}; }},
        {"the criteria turned off", [&] { p->smart.criteriaEnabled = 0; }, [&] { return std::vector<LMTrack*>{hans, added}; }},
    };
    for (const Case& c : cases) {
        // Nothing has been edited since the previous case's refresh, so an answer of 0 here shows
        // that the change seen afterwards comes from this edit.
        EXPECT_EQ(LMPlaylistRefreshSmart(p), 0) << "before " << c.edit;
        c.apply();
        (void)LMPlaylistRefreshSmart(p);
        std::vector<LMTrack*> now = tracksOf(p);
        std::vector<LMTrack*> expected = c.expected();
        // Which tracks were chosen is the question here, not their order, so both sides are sorted
        // by address.
        std::sort(now.begin(), now.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(now, expected) << c.edit;
    }

    // What the refresh reads, written behind the library's back, is not seen until announced.
    p->smart.criteriaEnabled = 1;
    // Switching the criteria back on drops hans, whose artist is now "Bo" and whose number is 1.
    // The added track stays with "Jan" and 4.
    ASSERT_EQ(LMPlaylistRefreshSmart(p), 1);
    // A number of 1 no longer meets "at least 4", yet the track stays in the playlist until the
    // change is announced below.
    added->trackNumber = 1;
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 0);
    EXPECT_EQ(tracksOf(p), (std::vector<LMTrack*>{added}));
    LMTrackNoteChangedProperty(added, 11);
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
    EXPECT_TRUE(tracksOf(p).empty());
}

// After edits of single tracks a refresh looks at those tracks alone, and chooses what a refresh
// reading the whole library would: the same tracks in the same order, marks cleared. Seeded runs
// of edits (texts loud and quiet, announced numbers, entries taken out of the playlist or the
// library, tracks added, several tracks edited at once) are followed by both; after an edit of
// one track the library is not sorted for it.
TEST_F(SmartPlaylistTest, ARefreshAfterTrackEditsChoosesAsOneOverTheWholeLibrary) {
    const char16_t* artists[] = {u"Hans", u"Zed", u"Anna", u"Bo", u"Dan", u"Lu"};
    std::vector<LMTrack*> made;
    // Every track is kept in a plain playlist too, so that one taken out of the library stays.
    LMPlaylist* keep = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"Keep"), false, &keep), 0);
    // Track 3 of the first forty, for example, gets number 4, disc 2 and "Bo". Even values of i
    // give both disc 1 and an artist with "an" in it, odd ones neither, so the track number starts
    // to decide once the edits rename tracks: track 3 renamed "Dan" gets in because 4 is below 5,
    // while track 5, with number 6 and disc 2, would not.
    auto make = [&](uint32_t i) {
        LMTrack* t = track(1 + i % 14);
        EXPECT_NE(LMPlaylistAddTrack(keep, t, nullptr, 0), nullptr);
        t->discNumber = uint16_t(1 + i % 2);
        EXPECT_EQ(LMTrackSetTextQuietly(t, LMTrackText::artist, UStr(artists[i % 6])), 0);
        made.push_back(t);
    };
    for (uint32_t i = 0; i < 40; ++i) make(i);
    constexpr uint32_t kSmartOrder = 7;  // a smart playlist's order of 0 is taken as 7
    // Artist contains "an", and disc 1 or a track number below 5.
    auto criteria = [&] {
        SearchCriteriaList* either = list(kSearchCriteriaMatchAny);
        EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(either, 1, 24, 1), 0);
        EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(either, 0x40, 11, 5), 0);
        SearchCriteriaList* all = list();
        EXPECT_EQ(SearchCriteriaListAddStringCriterion(all, kSearchOpContains | kSearchOptIgnoreCase, 4, UStr(u"an")), 0);
        EXPECT_EQ(SearchCriteriaListAddSubList(all, 1, either), 0);
        return all;
    };
    LMPlaylist* touched = smart(criteria());
    LMPlaylist* whole = smart(criteria());
    for (LMPlaylist* p : {touched, whole}) ASSERT_EQ(LMPlaylistRefreshSmart(p), 1);
    ASSERT_EQ(tracksOf(touched), tracksOf(whole));

    // The fixed seed repeats the same run of edits each time, so the step and edit number in a
    // failure message are enough to find it again.
    std::mt19937 random(188);
    auto any = [&] { return made[random() % made.size()]; };
    auto rename = [&](LMTrack* t) { EXPECT_EQ(LMTrackSetText(t, LMTrackText::artist, UStr(artists[random() % 6])), 0); };
    for (int step = 0; step < 300; ++step) {
        const uint32_t kind = random() % 10;
        bool oneTrack = true;
        // Kinds 0 to 5 edit a single track and leave oneTrack set, which turns on the check below
        // that the library was not sorted. The others touch an entry or several tracks, or add a
        // track, and clear it, because a refresh may then need the library's order.
        switch (kind) {
        case 0: case 1: case 2: rename(any()); break;
        case 3: EXPECT_EQ(LMTrackSetTextQuietly(any(), LMTrackText::artist, UStr(artists[random() % 6])), 0); break;
        case 4: case 5: {
            LMTrack* t = any();
            // Gives 0 to 13, so the values fall on both sides of the criterion's 5.
            t->trackNumber = uint16_t(random() % 14);
            LMTrackNoteChangedProperty(t, 11);
            break;
        }
        case 6:
            oneTrack = false;
            // Taken out of both, so that both put it back at their end.
            if (LMPlaylistEntry* first = LMPlaylistFirstTrackEntry(touched)) {
                // Both playlists held the same tracks at the end of the last step, so the first
                // track of one is also found in the other. Taking it out of just one would leave
                // them in different orders for good reason and spoil the comparison.
                LMTrack* t = first->track;
                for (LMPlaylist* p : {touched, whole})
                    for (LMPlaylistEntry* e = t->entries; e; e = e->nextOfTrack)
                        if (e->playlist == p) {
                            ASSERT_EQ(LMPlaylistEntryRemove(e), 0);
                            (void)LMPlaylistApplyPendingRemovals(p);
                            // The walk ends here, because it must not step on from an entry that
                            // has just been taken out.
                            break;
                        }
            }
            break;
        case 7:
            oneTrack = false;
            // The same track may be drawn more than once, which is a case worth having: later
            // names replace earlier ones before a single refresh.
            for (int i = 0; i < 3; ++i) rename(any());
            break;
        case 8: {
            oneTrack = false;
            LMTrack* t = any();
            // The track may already have left the library in an earlier step, in which case the
            // loop finds nothing to remove.
            for (LMPlaylistEntry* e = t->entries; e; e = e->nextOfTrack)
                if (e->playlist == library) {
                    ASSERT_EQ(LMPlaylistEntryRemove(e), 0);
                    (void)LMPlaylistApplyPendingRemovals(library);
                    break;
                }
            // Half of the time the track goes back in, now at the library's end, so a refresh
            // meets a changed library order as well as missing tracks. The removal above comes
            // first, so the library does not hold it twice.
            if (random() % 2) {
                EXPECT_NE(LMPlaylistAddTrack(library, t, nullptr, 0), nullptr);
            }
            break;
        }
        default:
            oneTrack = false;
            make(uint32_t(random()));
            break;
        }
        // Only an order asked for here would be in the library's cache.
        LMPlaylistInvalidateSortCache(library);
        (void)LMPlaylistRefreshSmart(touched);
        // This has to run between the two refreshes. The cache was emptied before the first, so a
        // list found here was sorted by that refresh, whereas the second reads the whole library
        // and could fill the cache itself.
        if (oneTrack) {
            LMItemList* sorted = LMPlaylistCopyItems(library, kSmartOrder, kLMOrderCacheOnly);
            EXPECT_EQ(sorted, nullptr) << "step " << step << ": the library was sorted for one track's edit";
            if (sorted) LMItemListRelease(sorted);
        }
        whole->smart.refreshedPrint = 0;  // no refresh to go by: the whole library is read
        (void)LMPlaylistRefreshSmart(whole);
        // Equality is on order too. An ASSERT is used because after one difference the later steps
        // would start from playlists that no longer match.
        ASSERT_EQ(tracksOf(touched), tracksOf(whole)) << "step " << step << ", edit " << kind;
        ASSERT_TRUE(allMarksClear()) << "step " << step;
    }
}

TEST_F(SmartPlaylistTest, FrozenOrWithoutLibraryNothingChanges) {
    track(1);
    LMPlaylist* p = smart(everyTrack());
    p->smart.frozen = 1;
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 0);
    EXPECT_TRUE(tracksOf(p).empty());

    // This database gets no library playlist, so even a playlist with criteria that match easily
    // has nothing to read.
    LMDatabase* bare = makeDatabase("lib ");
    LMPlaylist* q = nullptr;
    UStr name(u"Q");
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(bare, name, false, &q), 0);
    ASSERT_EQ(LMPlaylistSetSmartCriteria(q, everyTrack()), 0);
    EXPECT_EQ(LMPlaylistRefreshSmart(q), 0);
}

TEST_F(SmartPlaylistTest, RandomSelectionKeepsWhatItHoldsThenAdds) {
    std::vector<LMTrack*> made;
    for (int i = 0; i < 5; ++i) made.push_back(track(1));
    LMPlaylist* p = smart(everyTrack());
    // Two tracks are put in by hand, out of library order, so that the check on now[0] and now[1]
    // shows that the refresh keeps both the tracks and their places. The limit of 3 then leaves
    // room for one of made[0], made[2] and made[4].
    ASSERT_NE(LMPlaylistAddTrack(p, made[3], nullptr, 0), nullptr);
    ASSERT_NE(LMPlaylistAddTrack(p, made[1], nullptr, 0), nullptr);
    limit(p, kLMSmartLimitItems, 3);
    // A limit order of 2 asks for a random choice. It replaces the playlist order that limit() has
    // just set.
    p->smart.limitOrder = 2;
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
    std::vector<LMTrack*> now = tracksOf(p);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0], made[3]);
    EXPECT_EQ(now[1], made[1]);
    EXPECT_NE(now[2], made[3]);
    EXPECT_NE(now[2], made[1]);
}

TEST_F(SmartPlaylistTest, ARandomSelectionIsDrawnAnewEachTime) {
    for (int i = 0; i < 40; ++i) track(1);
    // Four draws of three out of forty all alike would be a chance of less than one in 10^13.
    std::vector<std::vector<LMTrack*>> draws;
    for (int draw = 0; draw < 4; ++draw) {
        // Each draw needs a new, empty playlist: a random refresh keeps what the playlist already
        // holds, so refreshing one playlist four times would give the same three tracks.
        LMPlaylist* p = smart(everyTrack());
        limit(p, kLMSmartLimitItems, 3);
        p->smart.limitOrder = 2;
        EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
        draws.push_back(tracksOf(p));
        ASSERT_EQ(draws.back().size(), 3u);
        LMPlaylistDispose(p, false);
    }
    EXPECT_TRUE(std::any_of(draws.begin(), draws.end(), [&](const auto& d) { return d != draws.front(); }));
    EXPECT_TRUE(allMarksClear());
}

TEST_F(SmartPlaylistTest, MediaKindsGoOnlyToTheirSpecialPlaylists) {
    struct Case {
        uint32_t kind;
        uint32_t specialKind;
        bool enters;
    };
    // 0x8000 gets into special kind 7 and not into 0 or 6, while 0x4000 and 0x1000000 get into 6.
    // The rows with 0x1000, 0x20000 and 0x40000 are refusals, and 0x1 enters an ordinary playlist,
    // whose special kind is 0. The criteria match in each row, so a refusal comes from the kind
    // alone.
    const Case cases[] = {{0x8000, 7, true}, {0x8000, 0, false}, {0x8000, 6, false}, {0x4000, 6, true},
                          {0x4000, 7, false}, {0x1000000, 6, true}, {0x1000000, 0, false}, {0x1000, 0, false},
                          {0x20000, 6, false}, {0x40000, 7, false}, {0x1, 0, true}};
    for (const Case& c : cases) {
        LMTrack* t = track(1);
        t->mediaKind = c.kind;
        LMPlaylist* p = smart(everyTrack());
        p->specialKind = c.specialKind;
        (void)LMPlaylistRefreshSmart(p);
        std::vector<LMTrack*> in = tracksOf(p);
        EXPECT_EQ(std::find(in.begin(), in.end(), t) != in.end(), c.enters) << std::hex << c.kind << " " << c.specialKind;
        LMPlaylistDispose(p, false);
        // With the smart playlist disposed, the entry left at the head is the library's. Removing
        // it keeps this track out of the next row.
        LMPlaylistEntryRemove(t->entries);
        (void)LMPlaylistApplyPendingRemovals(library);
    }
}

TEST_F(SmartPlaylistTest, Validity) {
    LMPlaylist* plain = nullptr;
    UStr name(u"Plain");
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, false, &plain), 0);
    plain->persistentID = 0xBEEF;
    // Field 40 compares with the persistentID of a playlist, so this list takes its tracks from
    // the playlist with that id.
    auto naming = [&](uint64_t id) {
        SearchCriteriaList* l = list();
        EXPECT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 40, int64_t(id)), 0);
        return l;
    };
    // Passing true has the validity worked out again even when one is already known. The answers
    // expected below are 1 for valid, 2 for a criterion that is not accepted, 3 for a name no
    // playlist has, 4 for a loop or too deep a nesting, and 5 for naming a playlist that is itself
    // not valid.
    auto validity = [](LMPlaylist* p) {
        (void)LMPlaylistCheckSmartValidity(p, true);
        return int(p->smart.validity);
    };

    EXPECT_EQ(validity(smart(nullptr)), 1);
    EXPECT_EQ(validity(smart(naming(0x1111), 0x1111)), 4);  // itself
    EXPECT_EQ(validity(smart(naming(0x9999))), 3);
    EXPECT_EQ(validity(smart(naming(0xBEEF))), 1);
    // a has id 0x3333 and names 0x2222, and the playlist made next has 0x2222 and names 0x3333, so
    // following the names from a leads back to a.
    LMPlaylist* a = smart(naming(0x2222), 0x3333);
    smart(naming(0x3333), 0x2222);
    EXPECT_EQ(validity(a), 4);  // each names the other
    // Names an id nobody has. The playlist that names 0x4444 in turn is told 5, not 3, because its
    // own name is found and the trouble lies one step further on.
    LMPlaylist* missing = smart(naming(0x9998), 0x4444);
    EXPECT_EQ(validity(smart(naming(0x4444))), 5);
    EXPECT_EQ(missing->smart.validity, 0);  // checked only within the walk

    SearchCriteriaList* bad = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(bad, 1, 1, 0), 0);
    EXPECT_EQ(validity(smart(bad)), 2);
    SearchCriteriaList* passing = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(passing, 1, 59, 0), 0);
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(passing, 1, 133, 0), 0);
    EXPECT_EQ(validity(smart(passing)), 1);

    // Nesting: sub-lists below the top list, and chains of named smart playlists.
    for (int levels : {20, 21}) {
        SearchCriteriaList* top = list();
        SearchCriteriaList* at = top;
        for (int i = 0; i < levels; ++i) {
            SearchCriteriaList* sub = list();
            ASSERT_EQ(SearchCriteriaListAddSubList(at, 1, sub), 0);
            at = sub;
        }
        ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(at, 1, 11, 1), 0);
        EXPECT_EQ(validity(smart(top)), levels == 20 ? 1 : 4) << levels;
    }
    for (int chain : {20, 21}) {
        // Keeps the ids of the two chains apart: the chain of 20 starts from 0x71400 and the chain
        // of 21 from 0x71500. Member i has id base + i and names base + i + 1, and the last one
        // names the plain playlist 0xBEEF.
        const uint64_t base = 0x70000 + uint64_t(chain) * 0x100;
        LMPlaylist* first = nullptr;
        for (int i = 1; i <= chain; ++i) {
            LMPlaylist* member = smart(naming(i == chain ? 0xBEEF : base + uint64_t(i) + 1), base + uint64_t(i));
            if (i == 1) first = member;
        }
        // The head comes on top of the chain, so it has 20 or 21 smart playlists below it. The
        // first member of the longer chain has just 20 below it and is therefore valid, although
        // the head above it is not.
        LMPlaylist* head = smart(naming(base + 1));
        EXPECT_EQ(validity(head), chain == 20 ? 1 : 4) << chain;
        EXPECT_EQ(validity(first), 1) << chain;
    }
}

TEST_F(SmartPlaylistTest, ValidityChangesAndDisposalRechecks) {
    LMPlaylist* plain = nullptr;
    UStr name(u"Named");
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, false, &plain), 0);
    plain->persistentID = 0xCAFE;
    SearchCriteriaList* l = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 40, 0xCAFE), 0);
    LMPlaylist* p = smart(l);
    EXPECT_EQ(LMPlaylistCheckSmartValidity(p, false), 0);  // from unknown: no announcement
    EXPECT_EQ(p->smart.validity, 1);
    contextLog.heard.clear();
    LMPlaylistDispose(plain, false);
    // Disposing a playlist raises this database flag instead of rechecking at once. The refresh
    // below does the recheck, finds that 0xCAFE names nobody, and lowers the flag again.
    EXPECT_NE(database->flags & 0x100000, 0u);
    // The mark is set by hand because a refresh asked for with false depends on one. The answer is
    // still 0, since the playlist was empty before and stays so.
    p->smart.smartFlags |= kLMSmartNeedsRefresh;
    EXPECT_EQ(LMPlaylistRefreshSmartIfNeeded(p, false), 0);
    EXPECT_EQ(p->smart.validity, 3);
    EXPECT_EQ(database->flags & 0x100000, 0u);
    const std::vector<std::string> heard = contextLog.codes();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "rfsc"), 1);
}

TEST_F(SmartPlaylistTest, LiveReactions) {
    LMTrack* t = track(1);
    SearchCriteriaList* byGenre = list();
    UStr rock(u"Rock");
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(byGenre, 0x1000001, 8, rock), 0);
    LMPlaylist* genre = smart(byGenre);
    SearchCriteriaList* byArtist = list();
    ASSERT_EQ(SearchCriteriaListAddStringCriterion(byArtist, 0x1000001, 4, rock), 0);
    LMPlaylist* artist = smart(byArtist);
    LMPlaylist* manual = smart(everyTrack());
    // A manual playlist must stay unmarked by the messages below, even though its criteria match
    // the track.
    manual->smart.smartFlags |= kLMSmartManual;
    LMPlaylist* limited = smart(everyTrack());
    limit(limited, kLMSmartLimitItems, 10);

    auto needs = [](LMPlaylist* p) { return bool(p->smart.smartFlags & kLMSmartNeedsRefresh); };
    // Lowers both the playlists' marks and the database's own one, so that a mark left by one
    // message cannot pass for the effect of the next.
    auto clear = [&] {
        for (LMPlaylist* p : {genre, artist, manual, limited}) p->smart.smartFlags &= ~kLMSmartNeedsRefresh;
        database->flags &= ~kLMDatabaseSmartRefreshMarked;
    };
    LMBitSet256 changed{};
    // Field 8 is the one the genre criterion reads. The playlist that reads field 4 has no reason
    // to choose again. The messages are sent by hand and the track itself stays as it is, so what
    // is tested is the marking.
    LMBitSet256Add(&changed, 8);
    LMMessageBroadcast(&database->sender, LMFourCC("mtri"), reinterpret_cast<uintptr_t>(t),
                       reinterpret_cast<uintptr_t>(&changed));
    EXPECT_TRUE(needs(genre));
    EXPECT_FALSE(needs(artist));
    EXPECT_FALSE(needs(manual));
    clear();
    LMMessageBroadcast(&database->sender, LMFourCC("dtri"), reinterpret_cast<uintptr_t>(t));
    EXPECT_FALSE(needs(genre));
    // A playlist with a limit is marked here while one without is not: when a track goes, a
    // limited choice may have room for another.
    EXPECT_TRUE(needs(limited));
    clear();
    LMMessageBroadcast(&database->sender, LMFourCC("atri"), reinterpret_cast<uintptr_t>(t));
    EXPECT_TRUE(needs(genre));
    EXPECT_TRUE(needs(artist));
    EXPECT_FALSE(needs(manual));
    EXPECT_NE(database->flags & kLMDatabaseSmartRefreshMarked, 0u);

    // The idle pass refreshes each once.
    handler.messages.clear();
    // The second call further down answers false because this one has cleared the marks.
    EXPECT_TRUE(LMDatabaseRefreshSmartPlaylists(database, false));
    EXPECT_FALSE(needs(genre));
    EXPECT_FALSE(needs(limited));
    EXPECT_EQ(tracksOf(limited), (std::vector<LMTrack*>{t}));
    EXPECT_EQ(limited->smart.smartFlags & kLMSmartRefreshing, 0);
    EXPECT_FALSE(LMDatabaseRefreshSmartPlaylists(database, false));
}

TEST_F(SmartPlaylistTest, ANamedPlaylistsAdditionsMarkTheSmartPlaylistNamingIt) {
    LMPlaylist* plain = nullptr;
    UStr name(u"Named");
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, name, false, &plain), 0);
    plain->persistentID = 0xCAFE;
    SearchCriteriaList* l = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 40, 0xCAFE), 0);
    LMPlaylist* p = smart(l);
    ASSERT_EQ(LMPlaylistCheckSmartValidity(p, false), 0);
    LMTrack* early = track(2);
    LMTrack* t = track(1);
    p->smart.smartFlags &= ~kLMSmartNeedsRefresh;  // the library's own additions marked it
    // Until the context is initialised, an addition to the named playlist marks nobody. The later
    // refresh still finds this track, because it reads what the playlist holds and not what was
    // announced.
    ASSERT_NE(LMPlaylistAddTrack(plain, early, nullptr, 0), nullptr);  // still loading
    EXPECT_EQ(p->smart.smartFlags & kLMSmartNeedsRefresh, 0);
    context->initialised = 1;
    ASSERT_NE(LMPlaylistAddTrack(plain, t, nullptr, 0), nullptr);
    EXPECT_NE(p->smart.smartFlags & kLMSmartNeedsRefresh, 0);
    EXPECT_TRUE(LMDatabaseRefreshSmartPlaylists(database, true));
    std::vector<LMTrack*> in = tracksOf(p);
    // The library's order may list the two differently from the order they were added in, so just
    // the membership is compared.
    EXPECT_TRUE(std::is_permutation(in.begin(), in.end(), std::vector<LMTrack*>{early, t}.begin()) && in.size() == 2);
}

}  // namespace

namespace {

TEST_F(SmartPlaylistTest, NamedSmartPlaylistsRefreshFirst) {
    LMTrack* t = track(1);
    LMPlaylist* named = smart(everyTrack(), 0xD00D);
    SearchCriteriaList* l = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 40, 0xD00D), 0);
    LMPlaylist* reader = smart(l);
    // The named playlist has not been computed yet. If it were not refreshed before its reader,
    // the reader would find it empty and choose nothing.
    named->smart.smartFlags |= kLMSmartNeedsRefresh;
    EXPECT_EQ(LMPlaylistRefreshSmartIfNeeded(reader, true), 1);
    EXPECT_EQ(tracksOf(named), (std::vector<LMTrack*>{t}));
    EXPECT_EQ(tracksOf(reader), (std::vector<LMTrack*>{t}));
    EXPECT_EQ(named->smart.smartFlags & (kLMSmartNeedsRefresh | kLMSmartRefreshing), 0);
}

}  // namespace

namespace {

TEST_F(SmartPlaylistTest, HistoryOrdersAdmitOnlyTracksWithAValue) {
    struct Case {
        uint32_t order;
        void (*give)(LMTrack*);
    };
    const Case cases[] = {
        {26, [](LMTrack* t) { t->playCount = 3; }},
        {27, [](LMTrack* t) { t->datePlayed = 1000; }},
        {29, [](LMTrack* t) { t->rating = 60; }},
        {49, [](LMTrack* t) { t->skipCount = 2; }},
        {50, [](LMTrack* t) { t->lastSkipDate = 1000; }},
        {11, [](LMTrack* t) { t->locations->dateModified = 1000; }},
        {22, [](LMTrack* t) { t->locations->dateAdded = 1000; }},
    };
    for (const Case& c : cases) {
        LMTrack* with = track(1);
        LMTrack* without = track(1);
        // Clears the date so that the row for order 22 has a track without a value to leave out.
        without->locations->dateAdded = 0;
        c.give(with);
        // Variant 0 has neither criteria nor a reversed order and is the one that shuts out the
        // track without a value. Variant 1 turns the criteria on and variant 2 reverses the order,
        // and both admit the two tracks.
        for (int variant = 0; variant < 3; ++variant) {
            LMPlaylist* p = smart(everyTrack());
            limit(p, kLMSmartLimitItems, 10);
            p->smart.limitOrder = c.order;
            // Only without criteria and without a reversed order must a track have the value.
            p->smart.criteriaEnabled = variant == 1;
            p->smart.limitOrderReversed = variant == 2;
            (void)LMPlaylistRefreshSmart(p);
            std::vector<LMTrack*> in = tracksOf(p);
            const bool restricted = variant == 0;
            EXPECT_EQ(std::find(in.begin(), in.end(), with) != in.end(), true) << c.order << " " << variant;
            EXPECT_EQ(std::find(in.begin(), in.end(), without) != in.end(), !restricted) << c.order << " " << variant;
            LMPlaylistDispose(p, false);
        }
        for (LMTrack* t : {with, without}) LMPlaylistEntryRemove(t->entries);
        (void)LMPlaylistApplyPendingRemovals(library);
    }
    // Order 54 reads the computed rating, which no track has here: nothing qualifies.
    track(1);
    LMPlaylist* p = smart(everyTrack());
    limit(p, kLMSmartLimitItems, 10);
    p->smart.limitOrder = 54;
    p->smart.criteriaEnabled = 0;
    // The library holds a track at this point, so the empty result comes from the missing rating
    // and not from an empty library.
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 0);
    EXPECT_TRUE(tracksOf(p).empty());
}

TEST_F(SmartPlaylistTest, PinnedHistoryOrdersOfTheLibrarySurviveARefresh) {
    track(1);
    track(2);
    LMItemList* played = LMPlaylistCopyItems(library, 26, 0);
    LMItemList* recent = LMPlaylistCopyItems(library, 27, 0);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(recent, nullptr);
    // Set while the test still holds its reference. After the releases the library's cache is what
    // keeps the lists, and the pin decides which of them outlives a refresh that changes
    // something.
    played->pin = 1;
    LMItemListRelease(played);
    LMItemListRelease(recent);

    LMPlaylist* p = smart(everyTrack());
    p->smart.order = 5;
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
    LMItemList* kept = LMPlaylistCopyItems(library, 26, kLMOrderCacheOnly);
    // The same address shows that the pinned list was kept and not sorted anew. The unpinned one
    // for order 27 must be gone.
    EXPECT_EQ(kept, played);
    LMItemListRelease(kept);
    EXPECT_EQ(LMPlaylistCopyItems(library, 27, kLMOrderCacheOnly), nullptr);
}

TEST_F(SmartPlaylistTest, RemovingAnEntryOfALiveSmartPlaylistMarksIt) {
    LMTrack* one = track(1);
    track(2);
    LMPlaylist* live = smart(everyTrack());
    LMPlaylist* still = smart(everyTrack());
    still->smart.live = 0;
    for (LMPlaylist* p : {live, still}) ASSERT_EQ(LMPlaylistRefreshSmart(p), 1);
    // The database mark is lowered so that the two checks on it below tell a removal by the
    // refresh from one by hand.
    database->flags &= ~kLMDatabaseSmartRefreshMarked;

    one->trackNumber = 0;  // the refresh takes it out itself: that is no reason for another one
    EXPECT_EQ(LMPlaylistRefreshSmart(live), 1);
    EXPECT_EQ(live->smart.smartFlags & kLMSmartNeedsRefresh, 0);
    EXPECT_EQ(database->flags & kLMDatabaseSmartRefreshMarked, 0u);

    // Removes one entry by hand from each playlist. The live one is marked and the mark reaches
    // the database too, while the one with live at 0 stays as it was.
    for (LMPlaylist* p : {live, still}) ASSERT_EQ(LMPlaylistEntryRemove(LMPlaylistFirstTrackEntry(p)), 0);
    EXPECT_NE(live->smart.smartFlags & kLMSmartNeedsRefresh, 0);
    EXPECT_EQ(still->smart.smartFlags & kLMSmartNeedsRefresh, 0);
    EXPECT_NE(database->flags & kLMDatabaseSmartRefreshMarked, 0u);
}

// What a listener to a smart playlist's additions could do: refresh another smart playlist
// while the first one is still choosing its tracks.
struct Reentry {
    LMMessageReceiverRecord receiver{};
    LMPlaylist* watched = nullptr;
    LMPlaylist* other = nullptr;
    std::vector<int> answers;
    std::vector<bool> inProgress;
    // Runs for each message from the watched playlist's sender and reacts to the one about an
    // added entry. It notes whether the watched playlist counts as refreshing, then asks for a
    // refresh of the other one and keeps the answer.
    static void proc(LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t, void* refcon) {
        auto* self = static_cast<Reentry*>(refcon);
        if (code != LMFourCC("apli")) return;
        self->inProgress.push_back(self->watched->smart.smartFlags & kLMSmartRefreshing);
        self->answers.push_back(LMPlaylistRefreshSmartIfNeeded(self->other, true));
    }
};

TEST_F(SmartPlaylistTest, ARefreshHoldsOffOthersUntilItsMarksAreCleared) {
    std::vector<LMTrack*> made;
    for (uint32_t n = 1; n <= 4; ++n) made.push_back(track(n));
    LMPlaylist* p = smart(everyTrack());
    SearchCriteriaList* low = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(low, 0x40, 11, 3), 0);
    LMPlaylist* q = smart(low);
    Reentry reentry;
    reentry.watched = p;
    reentry.other = q;
    ASSERT_EQ(LMMessageReceiverInit(&reentry.receiver, &Reentry::proc, &reentry), 0);
    // Listening at p's own sender, not the database's, keeps additions to other playlists out of
    // the counts.
    ASSERT_EQ(LMMessageSenderAddReceiver(&p->sender, &reentry.receiver), 0);

    EXPECT_EQ(LMPlaylistRefreshSmartIfNeeded(p, true), 1);
    EXPECT_EQ(tracksOf(p), made);
    // Four tracks are added, so the handler runs four times, and each nested request is turned
    // away with 0. That is why q is still empty below, although tracks 1 and 2 meet its "below 3".
    EXPECT_EQ(reentry.answers, std::vector<int>(4, 0));
    EXPECT_EQ(reentry.inProgress, std::vector<bool>(4, true));  // set around the handler's refresh
    EXPECT_EQ(p->smart.smartFlags & kLMSmartRefreshing, 0);
    EXPECT_TRUE(tracksOf(q).empty());
    EXPECT_FALSE(LMSmartRefreshIsSuspended());
    EXPECT_EQ(LMPlaylistRefreshSmartIfNeeded(q, true), 1);
    EXPECT_EQ(tracksOf(q), (std::vector<LMTrack*>{made[0], made[1]}));
    // The receiver lives on this function's stack and is registered with p's sender, so it has to
    // be taken off before the function ends and TearDown disposes of the playlists.
    LMMessageReceiverDispose(&reentry.receiver);
}

TEST_F(SmartPlaylistTest, AForcedPassComputesEveryPlaylistThatIsNotFrozen) {
    LMTrack* t = track(1);
    LMPlaylist* quiet = smart(everyTrack());
    // Not live and not marked, so an ordinary pass leaves it empty and the forced one has to fill
    // it. The frozen playlist stays empty through both.
    quiet->smart.live = 0;
    LMPlaylist* frozen = smart(everyTrack());
    frozen->smart.frozen = 1;
    EXPECT_FALSE(LMDatabaseRefreshSmartPlaylists(database, false, false));
    EXPECT_TRUE(tracksOf(quiet).empty());
    EXPECT_TRUE(LMDatabaseRefreshSmartPlaylists(database, true, true));
    EXPECT_EQ(tracksOf(quiet), (std::vector<LMTrack*>{t}));
    EXPECT_TRUE(tracksOf(frozen).empty());
}

TEST_F(SmartPlaylistTest, AnUnchangedRefreshLeavesTheInUseHoldAsItFoundIt) {
    track(1);
    LMPlaylist* p = smart(everyTrack());
    EXPECT_EQ(LMPlaylistRefreshSmart(p), 1);
    for (bool held : {false, true}) {
        ASSERT_EQ(LMDatabaseHoldInUse(database, held), 0);
        const uint16_t count = database->inUseCount;
        // Cleared after the hold is set, so that a message about the hold itself is not counted
        // against the refresh.
        handler.messages.clear();
        EXPECT_EQ(LMPlaylistRefreshSmart(p), 0);
        EXPECT_EQ(bool(database->flags & kLMDatabaseInUse), held);
        EXPECT_EQ(database->inUseCount, count);
        EXPECT_TRUE(handler.messages.empty());
    }
}

TEST_F(SmartPlaylistTest, AChangeFromAKnownValidityIsAnnounced) {
    LMPlaylist* plain = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"Named"), false, &plain), 0);
    plain->persistentID = 0xF00D;
    SearchCriteriaList* l = list();
    ASSERT_EQ(SearchCriteriaListAddIntegerCriterion(l, 1, 40, 0xF00D), 0);
    LMPlaylist* p = smart(l);
    contextLog.heard.clear();
    EXPECT_EQ(LMPlaylistCheckSmartValidity(p, false), 0);
    EXPECT_EQ(LMPlaylistCheckSmartValidity(p, true), 0);  // the same answer again
    // With its id changed, the plain playlist no longer answers to 0xF00D. A check with false
    // keeps the known answer 1, and the one with true works it out again, arrives at 3 and reports
    // the change.
    plain->persistentID = 0xF00E;
    EXPECT_EQ(LMPlaylistCheckSmartValidity(p, false), 0);  // known: kept
    EXPECT_EQ(LMPlaylistCheckSmartValidity(p, true), 1);
    EXPECT_EQ(p->smart.validity, 3);
    const std::vector<std::string> heard = contextLog.codes();
    // The log was cleared before the first check, so a count of 1 also shows that going from
    // unknown to 1, and getting the same answer again, announced nothing.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "rfsc"), 1);
}

}  // namespace

