/*
 * Checks the orders a playlist hands out: sorted item lists cached under a key, their upkeep after
 * edits, the ranks that the library playlist's lists give its tracks, and the shuffles that write
 * shuffle positions. The fixture makes tracks in its database, adds them as entries and reads
 * orders back as entry pointers, so an order is compared by identity. LMPlaylistCopyItems returns
 * a counted reference that the caller must release, and a list still held cannot have its address
 * reused, which is what makes pointer equality proof of a cache hit. Shuffle tests install a
 * random source of their own, and TearDown removes it.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistOrder.h"
#include "mediacore/library/LMRandomIndex.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/FailingNew.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using mctest::MessageLog;
using mctest::UStr;

namespace {

// Shared by both sources below: fixedRandom returns it unchanged, walkingRandom steps it. It is
// not reset between tests, so a test that needs a particular sequence has to set it first.
uint32_t randomAnswer = 0;
uint32_t fixedRandom() { return randomAnswer; }
// A source that walks through many values, so that an outcome holds "whatever the source".
uint32_t walkingRandom() {
    // Unsigned arithmetic wraps at 32 bits, so the walk never overflows. From 0 the first answer
    // is 12345, because the state is stepped before it is returned.
    randomAnswer = randomAnswer * 1103515245u + 12345u;
    return randomAnswer;
}

class LMPlaylistOrderTest : public mctest::LibraryDatabaseTest {
protected:
    void TearDown() override {
        // The source is installed without naming a context or database, so it is taken out here
        // before the base fixture tears down; otherwise one test's function could still answer in
        // the next.
        LMSetRandomIndexSource(nullptr);
        mctest::LibraryDatabaseTest::TearDown();
    }
    LMPlaylist* named(const char16_t* name, bool library = false) {
        LMPlaylist* playlist = nullptr;
        EXPECT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(name), library, &playlist), 0);
        return playlist;
    }
    // The track belongs to the database but to no playlist until add() is called. An empty
    // argument leaves its field unset instead of storing an empty text.
    LMTrack* track(const char16_t* artist = u"", const char16_t* album = u"", const char16_t* genre = u"") {
        LMTrack* t = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
        EXPECT_NE(t, nullptr);
        struct Text {
            LMTrackText field;
            const char16_t* value;
        };
        for (const Text& text : {Text{LMTrackText::artist, artist}, Text{LMTrackText::albumName, album},
                                 Text{LMTrackText::genre, genre}}) {
            if (*text.value) {
                EXPECT_EQ(LMTrackSetTextQuietly(t, text.field, UStr(text.value)), 0);
            }
        }
        return t;
    }
    // With no position the entry goes to the end of the top level, even when the last item there
    // is a group: the tree test adds d after group G and finds it outside G.
    LMPlaylistEntry* add(LMPlaylist* playlist, LMTrack* t, const LMPlaylistEntryPosition* at = nullptr) {
        LMPlaylistEntry* entry = LMPlaylistAddTrack(playlist, t, at, 0);
        EXPECT_NE(entry, nullptr);
        return entry;
    }
    static std::vector<LMPlaylistEntry*> items(LMItemList* list) {
        std::vector<LMPlaylistEntry*> all;
        for (uint32_t i = 0; i < LMItemListGetCount(list); ++i) all.push_back(LMItemListGetItemAtIndex(list, i));
        return all;
    }
    // The entries under a key, through a reference that is dropped at once.
    static std::vector<LMPlaylistEntry*> ordered(LMPlaylist* playlist, uint32_t key, uint32_t flags = 0) {
        LMItemList* list = LMPlaylistCopyItems(playlist, key, flags);
        std::vector<LMPlaylistEntry*> all = items(list);
        // The vector holds borrowed entry pointers. They stay usable after the release because the
        // entries belong to the playlist, not to the list.
        LMItemListRelease(list);
        return all;
    }
    // Reads through each entry's track, so callers pass lists made without kLMOrderIncludeGroups.
    static std::vector<std::u16string> texts(const std::vector<LMPlaylistEntry*>& entries, LMTrackText field) {
        std::vector<std::u16string> all;
        for (LMPlaylistEntry* e : entries) {
            UStr text;
            EXPECT_EQ(LMTrackGetText(e->track, field, text), 0);
            all.push_back(text.text());
        }
        return all;
    }
    static int changesOf(const std::vector<std::u16string>& sequence) {
        int changes = 0;
        // Counts the borders between runs, which is the number of runs minus one: A A B B gives 1,
        // A B A B gives 3. A sequence of one or none gives 0.
        for (size_t i = 1; i < sequence.size(); ++i) changes += sequence[i] != sequence[i - 1];
        return changes;
    }
};

TEST_F(LMPlaylistOrderTest, PlaylistOrderWalksTheTreeAndPositionsCountBothWays) {
    LMPlaylist* playlist = named(u"Tree");
    // An empty playlist still answers with a list, one of count 0, whereas a key that is not in
    // the table gives null. Callers can therefore tell "nothing in it" from "no such order".
    LMItemList* empty = LMPlaylistCopyItems(playlist, 1, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(LMItemListGetCount(empty), 0u);
    EXPECT_EQ(LMItemListGetItemAtIndex(empty, 0), nullptr);
    LMItemListRelease(empty);
    EXPECT_EQ(LMPlaylistGetEntryAtPosition(playlist, 1, false, 0), nullptr);
    // The root is itself an entry that can be asked about, but it is not listed in any order,
    // hence -1.
    EXPECT_EQ(LMPlaylistGetPositionOfEntry(playlist->root, 1, false), -1);

    LMPlaylistEntry* a = add(playlist, track());
    LMPlaylistGroup* g = LMPlaylistInsertGroup(playlist, UStr(u"G"), nullptr, 0, 0);
    // The same position value serves for b and c. "After last" is resolved at each insertion, so c
    // lands behind b.
    LMPlaylistEntryPosition inG{g, kLMEntryAfterLast};
    LMPlaylistEntry* b = add(playlist, track(), &inG);
    LMPlaylistEntry* c = add(playlist, track(), &inG);
    LMPlaylistEntry* d = add(playlist, track());
    EXPECT_EQ(ordered(playlist, 1), (std::vector<LMPlaylistEntry*>{a, b, c, d}));
    // The walk is depth first, with a group directly ahead of its children. Without the flag the
    // group is left out and its children close up, so b has index 1, not 2.
    EXPECT_EQ(ordered(playlist, 1, kLMOrderIncludeGroups), (std::vector<LMPlaylistEntry*>{a, g, b, c, d}));

    struct Case {
        LMPlaylistEntry* entry;
        int32_t forward;
    };
    // With four tracks a backward position is 3 minus the forward one: b is 1 from the front and 2
    // from the back. Both lookups are checked, so position to entry and entry to position must
    // agree.
    for (const Case& k : {Case{a, 0}, Case{b, 1}, Case{c, 2}, Case{d, 3}}) {
        EXPECT_EQ(LMPlaylistGetPositionOfEntry(k.entry, 1, false), k.forward);
        EXPECT_EQ(LMPlaylistGetPositionOfEntry(k.entry, 1, true), 3 - k.forward);
        EXPECT_EQ(LMPlaylistGetEntryAtPosition(playlist, 1, false, uint32_t(k.forward)), k.entry);
        EXPECT_EQ(LMPlaylistGetEntryAtPosition(playlist, 1, true, uint32_t(3 - k.forward)), k.entry);
    }
    EXPECT_EQ(LMPlaylistGetEntryAtPosition(playlist, 1, false, 4), nullptr);
    EXPECT_EQ(LMPlaylistGetPositionOfEntry(g, 1, false), -1);  // groups are not listed by default

    // A move drops the playlist order; the positions follow it.
    LMPlaylistEntryPosition first{nullptr, nullptr};
    // No group and no predecessor means the front of the top level, so d moves from index 3 to 0
    // and c from 2 to 3.
    ASSERT_EQ(LMPlaylistEntryMove(d, &first), 0);
    EXPECT_EQ(ordered(playlist, 1), (std::vector<LMPlaylistEntry*>{d, a, b, c}));
    EXPECT_EQ(LMPlaylistGetPositionOfEntry(c, 1, false), 3);
    // Keys outside the table give nothing.
    EXPECT_EQ(LMPlaylistCopyItems(playlist, 97, 0), nullptr);
    EXPECT_EQ(LMPlaylistCopyItems(playlist, 0, 0), nullptr);
}

TEST_F(LMPlaylistOrderTest, GroupSubtreesStoredListsAndTheServersComparator) {
    static const char16_t kThe[] = u"The ";
    context->sortPrefixes = new LMSortPrefix[1]();
    context->sortPrefixCount = 1;
    // The length counts the trailing space, and the copy below takes these four characters without
    // the terminator. "The Group" then sorts as "Group".
    context->sortPrefixes[0].length = 4;
    std::copy(kThe, kThe + 4, context->sortPrefixes[0].characters);
    LMPlaylist* playlist = named(u"Groups");
    LMPlaylistEntry* top = add(playlist, track(u"M"));
    LMPlaylistGroup* g = LMPlaylistInsertGroup(playlist, UStr(u"The Group"), nullptr, 0, 0);
    LMPlaylistEntryPosition inG{g, kLMEntryAfterLast};
    LMPlaylistEntry* z = add(playlist, track(u"Z"), &inG);
    LMPlaylistGroup* h = LMPlaylistInsertGroup(playlist, UStr(u"Inner"), &inG, 0, 0);
    LMPlaylistEntryPosition inH{h, kLMEntryAfterLast};
    LMPlaylistEntry* y = add(playlist, track(u"Y"), &inH);

    LMItemList* subtree = LMPlaylistCopySortedItems(g, 1);
    // The subtree holds what lies below g but not g itself. The nested group h is listed although
    // no flag asks for it, unlike in LMPlaylistCopyItems.
    EXPECT_EQ(items(subtree), (std::vector<LMPlaylistEntry*>{z, h, y}));
    LMItemListRelease(subtree);
    LMItemList* byArtist = LMPlaylistCopySortedItems(g, 7);
    EXPECT_EQ(items(byArtist), (std::vector<LMPlaylistEntry*>{y, z, h}));  // a group has no artist: last
    LMItemListRelease(byArtist);
    EXPECT_EQ(LMPlaylistCopySortedItems(g, 10002), nullptr);
    LMItemList* whole = LMPlaylistCopySortedItems(playlist->root, 1);
    EXPECT_EQ(items(whole), (std::vector<LMPlaylistEntry*>{top, g, z, h, y}));
    LMItemListRelease(whole);

    // A stored list answers for its key until the entries change.
    LMItemList* mine = LMItemListCreate(1);
    ASSERT_NE(mine, nullptr);
    // The list is filled by hand with one entry while the playlist has three tracks. A count of 1
    // under key 9 can then only come from the stored list, not from a sort.
    LMItemListItems(mine)[0] = top;
    mine->count = 1;
    ASSERT_EQ(LMPlaylistStoreItems(playlist, 9, 0, mine), 0);
    LMItemList* answered = LMPlaylistCopyItems(playlist, 9, 0);
    EXPECT_EQ(answered, mine);
    // Two references are given back here, the one from the request and the one from the creation.
    // What the next request finds is the reference the cache keeps for itself.
    LMItemListRelease(answered);
    LMItemListRelease(mine);
    EXPECT_EQ(ordered(playlist, 9).size(), 1u);  // the cache holds it after the caller let go
    add(playlist, track(u"N"));
    // The insertion dropped the stored list, so key 9 is sorted afresh: the tracks M, Z, Y and N,
    // with both groups left out.
    EXPECT_EQ(ordered(playlist, 9).size(), 4u);

    // Groups follow tracks by shuffle position, groups' names lose their sort prefix.
    struct Case {
        LMPlaylistEntry* a;
        LMPlaylistEntry* b;
        uint32_t field;
        uint32_t flags;
        int expected;
    };
    // These are field numbers, not sort keys: the artist is field 4 here, while the order by
    // artist has key 7. The results are compared as exact values, so the comparator has to return
    // -1, 0 or 1 and not just the right sign.
    const Case cases[] = {
        {g, z, 72, 0, 1}, {z, g, 72, 0, -1}, {z, y, 30, 0, -1}, {z, y, 30, kLMOrderDescending, 1},
        {g, h, 2, 0, -1},  // "Group" before "Inner"
        {g, h, 2, kLMOrderPlainGroupNames, 1},  // "The Group" after "Inner"
        {y, z, 4, 0, -1}, {z, z, 4, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMPlaylistEntryCompare(context, c.a, c.b, c.field, c.flags), c.expected) << c.field << " " << c.flags;
}

TEST_F(LMPlaylistOrderTest, APlaylistMadeFromATemplateTakesItsMarkedEntriesInItsOrder) {
    LMPlaylist* from = named(u"Template");
    for (const char16_t* artist : {u"C", u"A", u"B", u"D", u"E", u"F"}) {
        LMTrack* t = track(artist);
        LMPlaylistEntry* e = add(from, t);
        // D stays unmarked and is therefore missing from both results. The others are marked, so
        // for them the location's probe byte decides: E with 2 is left out, B with 7 is taken.
        if (*artist != u'D') LMPlaylistEntrySetMark(e, 1);
        // What the first location's probe byte says decides, not the item's class byte: E's
        // location is a stream without file properties, B's refusal is one of 6 to 9.
        if (*artist == u'E') t->locations->probeRefused = 2;
        if (*artist == u'B') t->locations->probeRefused = 7;
        if (*artist == u'F') t->classByte = 3;
    }
    // Used when templateInOwnOrder is 0: the marked entries are taken by artist, giving A, B, C,
    // F. With 1 the template's tree order counts instead, giving C, A, B, F.
    from->currentSortKey = 7;
    struct Case {
        uint8_t inOwnOrder;
        std::vector<std::u16string> expected;
    };
    for (const Case& c : {Case{0, {u"A", u"B", u"C", u"F"}}, Case{1, {u"C", u"A", u"B", u"F"}}}) {
        LMPlaylistCreateBlock block{};
        block.database = database;
        block.templatePlaylist = from;
        block.templateInOwnOrder = c.inOwnOrder;
        LMPlaylist* made = nullptr;
        ASSERT_EQ(LMDatabaseCreatePlaylist(&block, &made), 0);
        // Key 1 reads the new playlist's own tree, so this checks the order in which the entries
        // were put in and not a later sort.
        EXPECT_EQ(texts(ordered(made, 1), LMTrackText::artist), c.expected) << int(c.inOwnOrder);
    }
}

TEST_F(LMPlaylistOrderTest, RelativeKeysResolveAgainstThePlaylist) {
    LMPlaylist* playlist = named(u"Keys");
    add(playlist, track(u"B"));
    add(playlist, track(u"A"));
    // Two keys are the same order when both requests return the same list object. x is still held
    // while y is asked for, so equal pointers cannot come from a reused address, and a null x
    // counts as not the same.
    auto same = [&](uint32_t key, uint32_t as) {
        LMItemList* x = LMPlaylistCopyItems(playlist, key, 0);
        LMItemList* y = LMPlaylistCopyItems(playlist, as, 0);
        const bool shared = x && x == y;
        LMItemListRelease(x);
        LMItemListRelease(y);
        return shared;
    };
    // Without an order of its own, the keys that follow the playlist's order give no list.
    playlist->currentSortKey = 0;
    for (uint32_t key : {100u, 103u, 104u}) EXPECT_EQ(LMPlaylistCopyItems(playlist, key, 0), nullptr) << key;
    playlist->currentSortKey = 4;
    for (uint32_t key : {100u, 103u, 104u}) EXPECT_TRUE(same(key, 4)) << key;
    playlist->currentSortKey = 0;
    // This pair starts from a current sort key of 0 and leaves 1 stored in the playlist, so the
    // requests that follow no longer begin without an order.
    EXPECT_TRUE(same(99, 1));
    EXPECT_EQ(playlist->currentSortKey, 1u);
    EXPECT_TRUE(same(101, 4));
    EXPECT_TRUE(same(102, 1));
    EXPECT_TRUE(same(105, 1));
    // Key 102 goes by this flag: it resolved to 1 just before and resolves to 4 once the flag is
    // set.
    playlist->flags |= kLMPlaylistDefaultOrder4;
    EXPECT_TRUE(same(102, 4));

    // The playlist's reverse flag turns 104 around, in a copy of its own.
    playlist->currentSortKey = 7;
    playlist->reverse = 1;
    // Key 7 asked for directly ignores the reverse flag and gives A, B, while 104 resolves to the
    // same key and gives B, A. Turning the cached list itself around would spoil it for whoever
    // else holds it.
    LMItemList* cached = LMPlaylistCopyItems(playlist, 7, 0);
    LMItemList* reversed = LMPlaylistCopyItems(playlist, 104, 0);
    ASSERT_NE(reversed, nullptr);
    EXPECT_NE(reversed, cached);
    std::vector<LMPlaylistEntry*> forward = items(cached), backward = items(reversed);
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(texts(forward, LMTrackText::artist), (std::vector<std::u16string>{u"A", u"B"}));
    LMItemListRelease(reversed);
    // The cached list kept its order.
    EXPECT_EQ(items(cached), forward);
    LMItemListRelease(cached);
}

TEST_F(LMPlaylistOrderTest, ChangedFieldsDropTheListsThatDependOnThem) {
    LMPlaylist* playlist = named(u"Drops");
    LMTrack* t = track(u"Artist", u"Album");
    add(playlist, t);
    add(playlist, track(u"Other", u"Other"));
    LMItemList* byArtist = LMPlaylistCopyItems(playlist, 7, 0);
    LMItemList* byAlbum = LMPlaylistCopyItems(playlist, 6, 0);
    // kLMOrderCacheOnly keeps the request from sorting a new list, which would hide a drop. False
    // means that the cache no longer answers with the held list, whether it has none or another
    // one for the key. The caller must still hold its list, or the comparison could match a reused
    // address.
    auto stillCached = [&](uint32_t key, LMItemList* held) {
        LMItemList* now = LMPlaylistCopyItems(playlist, key, kLMOrderCacheOnly);
        const bool cached = now == held;
        LMItemListRelease(now);
        return cached;
    };
    // Each property reaches just the orders that use it: 80 ends the held list for key 7 but
    // leaves key 6, which then falls to 31.
    LMTrackNoteChangedProperty(t, 80);  // the sort artist
    EXPECT_FALSE(stillCached(7, byArtist));
    EXPECT_TRUE(stillCached(6, byAlbum));
    LMTrackNoteChangedProperty(t, 31);  // the compilation flag
    EXPECT_FALSE(stillCached(6, byAlbum));
    LMItemListRelease(byArtist);
    LMItemListRelease(byAlbum);

    // An inserted entry drops every list.
    LMItemList* byName = LMPlaylistCopyItems(playlist, 5, 0);
    add(playlist, track());
    EXPECT_FALSE(stillCached(5, byName));
    LMItemListRelease(byName);
}

TEST_F(LMPlaylistOrderTest, TheCacheKeepsThirtyThreeOrders) {
    LMPlaylist* playlist = named(u"Cache");
    for (const char16_t* artist : {u"C", u"A", u"B"}) add(playlist, track(artist));
    struct Case {
        int others;
        bool cached;
    };
    // The order under key 7 counts as well: with 32 others there are 33 and it is still there,
    // with 33 others there are 34 and it, the oldest, has gone.
    for (const Case& c : {Case{31, true}, Case{32, true}, Case{33, false}}) {
        // Starts each case with an empty cache, so orders left by the case before do not use up
        // places.
        LMPlaylistInvalidateSortCache(playlist);
        LMItemList* held = LMPlaylistCopyItems(playlist, 7, 0);
        // Keys 8 to 40 besides 7.
        for (int i = 0; i < c.others; ++i) LMItemListRelease(LMPlaylistCopyItems(playlist, uint32_t(8 + i), 0));
        // In the last case this is a newly sorted list: a different object from the held one, but
        // with the same entries in it.
        LMItemList* again = LMPlaylistCopyItems(playlist, 7, 0);
        EXPECT_EQ(again == held, c.cached) << c.others;
        EXPECT_EQ(items(again), items(held));
        LMItemListRelease(again);
        LMItemListRelease(held);
    }
}

TEST_F(LMPlaylistOrderTest, ListsOfTheLibraryPlaylistRankTheirTracks) {
    LMPlaylist* library = named(u"Library", true);
    LMTrack* a1 = track(u"Alpha");
    LMTrack* b = track(u"Beta");
    LMTrack* a2 = track(u"alpha");
    LMTrack* outside = track(u"Gamma");
    for (LMTrack* t : {b, a1, a2}) add(library, t);
    // A leftover rank on a track that is not in the library playlist. Sorting the library by
    // artist has to clear it to 0, or the track would seem to have a place among the ranked ones.
    outside->sortOrdinals[2] = 9;
    EXPECT_EQ(texts(ordered(library, 7), LMTrackText::artist), (std::vector<std::u16string>{u"Alpha", u"alpha", u"Beta"}));
    // Texts that differ in case alone share a rank and the next text takes the following number,
    // without a gap: Alpha and alpha are both 1, Beta is 2 and not 3.
    EXPECT_EQ(a1->sortOrdinals[2], 1u);
    EXPECT_EQ(a2->sortOrdinals[2], 1u);
    EXPECT_EQ(b->sortOrdinals[2], 2u);
    EXPECT_EQ(outside->sortOrdinals[2], 0u);

    // A changed artist forgets its rank and is ranked again by its text where the kept list puts
    // it, before any list is asked for.
    ASSERT_EQ(LMTrackSetText(b, LMTrackText::artist, UStr(u"Aardvark")), 0);
    // Setting the artist does not announce the change, so the test does. The ranks are read before
    // the next request for a list, which shows that the announcement itself renews them: b goes
    // from 2 to 1 and a1 from 1 to 2.
    LMTrackNoteChangedProperty(b, 4);
    EXPECT_EQ(b->sortOrdinals[2], 1u);
    EXPECT_EQ(a1->sortOrdinals[2], 2u);
    EXPECT_EQ(texts(ordered(library, 7), LMTrackText::artist), (std::vector<std::u16string>{u"Aardvark", u"Alpha", u"alpha"}));
    EXPECT_EQ(b->sortOrdinals[2], 1u);
    EXPECT_EQ(a1->sortOrdinals[2], 2u);

    // An ordinary playlist's lists leave the ranks alone.
    LMPlaylist* mine = named(u"Mine");
    add(mine, outside);
    // The result is not needed. The call is there to have the order built, after which the rank of
    // outside must still be 0.
    ordered(mine, 7);
    EXPECT_EQ(outside->sortOrdinals[2], 0u);
}

// A seeded run of edits (texts that move a track far, not at all or among equals, a date that
// many tracks share) on a library and a plain playlist: each cached order takes the changed track back in
// place, and after every edit equals a sort made anew, ranks included. Only the order a holder
// still has is copied; the holder's stays as it was given.
TEST_F(LMPlaylistOrderTest, OrdersKeptInPlaceAfterEditsEqualAFullSort) {
    LMPlaylist* library = named(u"Library", true);
    LMPlaylist* mine = named(u"Mine");
    const char16_t* kTexts[] = {u"Alpha", u"alpha", u"Beta", u"Gamma", u"gamma", u"Delta", u"", u"Zeta", u"\u00c9ta"};
    std::vector<LMTrack*> tracks;
    for (int i = 0; i < 40; ++i) {
        // Stepping the album index by 5 through nine texts pairs artists and albums differently:
        // track 1 has artist 1 and album 5, track 2 has artist 2 and album 1. Tracks equal in one
        // order are thus mostly apart in the other.
        LMTrack* t = track(kTexts[i % 9], kTexts[(i * 5) % 9]);
        t->locations->dateModified = uint32_t(i % 5);
        add(library, t);
        if (i % 3 == 0) add(mine, t);
        // Tracks 0 and 24 satisfy both conditions and get two entries, so taking a changed track
        // back into place has to move more than one entry.
        if (i % 8 == 0) add(mine, t);  // twice in the same playlist
        tracks.push_back(t);
    }
    const uint32_t kKeys[] = {5, 6, 7, 11};  // name, album, artist, date modified
    std::vector<LMItemList*> before;
    for (LMPlaylist* p : {library, mine})
        for (uint32_t key : kKeys) before.push_back(LMPlaylistCopyItems(p, key, 0));
    // The lists were collected library first and in the order of kKeys, so index 2 is the library
    // under key 7. Reordering either loop would make held another list.
    LMItemList* held = before[2];  // the library by artist, kept by a holder through the first edit
    const std::vector<LMPlaylistEntry*> heldOrder = items(held);
    // A fixed seed makes the edits the same from run to run with the same C library, so a failing
    // round can be reached again.
    std::srand(84);
    for (int round = 0; round < 60; ++round) {
        LMTrack* t = tracks[size_t(std::rand()) % tracks.size()];
        switch (std::rand() % 4) {
        case 0:
            // The artist's setter leaves the announcement to its caller.
            ASSERT_EQ(LMTrackSetText(t, LMTrackText::artist, UStr(kTexts[std::rand() % 9])), 0);
            LMTrackNoteChangedProperty(t, 4);
            break;
        case 1: ASSERT_EQ(LMTrackSetText(t, LMTrackText::albumName, UStr(kTexts[std::rand() % 9])), 0); break;
        case 2: ASSERT_EQ(LMTrackSetText(t, LMTrackText::name, UStr(kTexts[std::rand() % 9])), 0); break;
        default:
            // A direct write to the field tells no one, so property 10 is announced by hand.
            // Without it the cached date order would keep the old place and differ from the new
            // sort.
            t->locations->dateModified = uint32_t(std::rand() % 5);
            LMTrackNoteChangedProperty(t, 10);
            break;
        }
        // Through the first edit the lists have an outside holder, so the edit must leave the held
        // one as it was. After the release the cache alone holds the orders, and the later rounds
        // test the repair without a second holder.
        if (round == 0) {
            EXPECT_EQ(items(held), heldOrder);
            for (LMItemList* list : before) LMItemListRelease(list);
        }
        for (LMPlaylist* p : {library, mine}) {
            for (uint32_t key : kKeys) {
                LMItemList* cached = LMPlaylistCopyItems(p, key, kLMOrderCacheOnly);
                ASSERT_NE(cached, nullptr) << "key " << key << " was dropped, not kept in place";
                const std::vector<LMPlaylistEntry*> kept = items(cached);
                // Read before the order is dropped, because sorting the library again writes the
                // ranks anew and would cover up a wrong one left by the repair.
                const uint32_t rank = t->sortOrdinals[2];
                LMItemListRelease(cached);
                // Dropping the order forces ordered() to do a full sort to compare with. That call
                // also fills the cache again, which the next round's cache-only request depends
                // on.
                LMPlaylistDropOrder(p, key);
                EXPECT_EQ(kept, ordered(p, key)) << "round " << round << ", key " << key;
                if (p == library && key == 7) {
                    EXPECT_EQ(rank, t->sortOrdinals[2]) << "round " << round;
                }
            }
        }
    }
}

TEST_F(LMPlaylistOrderTest, ShuffleFollowsTheRandomSourceAndTheCurrentEntry) {
    LMPlaylist* never = named(u"Never");
    never->flags |= kLMPlaylistNeverShuffled;
    add(never, track());
    MessageLog neverLog;
    neverLog.listen(&never->sender);
    // A playlist flagged as never shuffled answers 0 and sends no message, where a shuffle that
    // was carried out answers 1.
    EXPECT_EQ(LMPlaylistReshuffle(never, nullptr), 0);
    EXPECT_TRUE(neverLog.heard.empty());

    LMPlaylist* playlist = named(u"Three");
    LMPlaylistEntry* a = add(playlist, track(u"", u"A"));
    LMPlaylistEntry* b = add(playlist, track(u"", u"B"));
    LMPlaylistEntry* c = add(playlist, track(u"", u"C"));
    MessageLog log;
    log.listen(&playlist->sender);
    randomAnswer = 0;
    LMSetRandomIndexSource(fixedRandom);
    mctest::ManualUpTimeClock clock;  // up-time 1000 s
    struct Case {
        LMPlaylistEntry* current;
        std::vector<LMPlaylistEntry*> expected;
    };
    // With the source fixed at 0 both outcomes are determined. With b as the current entry, b and
    // c have changed places compared with the first result, giving b, a, c. Moving b to the front
    // by shifting the others would give b, c, a and fail.
    for (const Case& k : {Case{nullptr, {c, a, b}}, Case{b, {b, a, c}}}) {
        const int32_t generation = playlist->shuffleGeneration;
        log.heard.clear();
        EXPECT_EQ(LMPlaylistReshuffle(playlist, k.current), 1);
        EXPECT_EQ(ordered(playlist, kLMSortKeyShufflePosition), k.expected);
        EXPECT_EQ(playlist->shuffleGeneration, generation + 1);
        // One shuffle sends exactly one message, which carries the playlist and the current entry,
        // null included. The log is cleared before each case so that only this shuffle's messages
        // are counted.
        ASSERT_EQ(log.codes(), std::vector<std::string>{"cshf"});
        EXPECT_EQ(log.heard[0].argument1, reinterpret_cast<uintptr_t>(playlist));
        EXPECT_EQ(log.heard[0].argument2, reinterpret_cast<uintptr_t>(k.current));
    }
}

TEST_F(LMPlaylistOrderTest, AShuffleWithoutMemoryFailsAndLeavesTheOrder) {
    LMPlaylist* playlist = named(u"Short");
    std::vector<LMPlaylistEntry*> entries;
    for (const char16_t* album : {u"A", u"B", u"C"}) entries.push_back(add(playlist, track(u"", album)));
    LMSetRandomIndexSource(walkingRandom);
    // A first, successful shuffle gives the entries known positions. The log starts listening
    // after it, so an empty log later means that the failing calls sent nothing.
    ASSERT_EQ(LMPlaylistReshuffle(playlist, nullptr), 1);
    std::vector<uint32_t> positions;
    for (LMPlaylistEntry* e : entries) positions.push_back(e->shufflePosition);
    MessageLog log;
    log.listen(&playlist->sender);
    const int32_t generation = playlist->shuffleGeneration;
    // Once while the base order is still to be sorted, once with it cached.
    for (bool cached : {false, true}) {
        if (cached) LMItemListRelease(LMPlaylistCopyItems(playlist, 6, 0));
        else LMPlaylistInvalidateSortCache(playlist);
        int result = 0;
        {
            // Allocation fails only within this block. The checks come after it because the test
            // framework may need memory itself.
            mctest::FailingNew failing;
            result = LMPlaylistReshuffle(playlist, nullptr);
        }
        EXPECT_EQ(result, kLMMemFullErr) << cached;
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]->shufflePosition, positions[i]) << cached;
        EXPECT_EQ(playlist->shuffleGeneration, generation);
        EXPECT_TRUE(log.heard.empty());
    }
}

TEST_F(LMPlaylistOrderTest, EntriesCompareByTheirAlbumsThenTheirPlacesInThem) {
    LMPlaylist* playlist = named(u"Albums");
    LMTrack* second = track(u"X", u"Blue");
    LMTrack* first = track(u"X", u"Blue");
    second->trackNumber = 2;
    first->trackNumber = 1;
    LMPlaylistEntry* b2 = add(playlist, second);
    LMPlaylistEntry* a = add(playlist, track(u"X", u"Amber"));
    LMPlaylistEntry* b1 = add(playlist, first);
    LMPlaylistGroup* group = LMPlaylistInsertGroup(playlist, UStr(u"G"), nullptr, 0, 0);
    // Comes after the tracks are in place and before the first comparison, which goes by the
    // tracks' albums.
    LMDatabaseRegroupAlbums(database);
    // A copy on the stack, so the real a stays in its playlist. By album Amber it would come
    // before Blue, but without a playlist it sorts behind b2 and level with the group.
    LMPlaylistEntry left = *a;  // as an entry is once removed from its playlist
    left.playlist = nullptr;
    struct Row {
        LMPlaylistEntry* x;
        LMPlaylistEntry* y;
        int expected;
    };
    for (const Row& row : {Row{a, b1, -1}, Row{b1, b2, -1}, Row{b2, b1, 1}, Row{b1, b1, 0}, Row{b2, group, -1},
                           Row{group, a, 1}, Row{&left, b2, 1}, Row{b2, &left, -1}, Row{&left, group, 0}}) {
        // Only the sign is checked, so the result is reduced to -1, 0 or 1 first. In the failure
        // text 99 stands for left, whose objectID is a copy of a's and would not tell the two
        // apart.
        const int result = LMEntryCompareByAlbum(row.x, row.y, 10002);
        EXPECT_EQ((result > 0) - (result < 0), row.expected) << (row.x == &left ? 99 : int(row.x->objectID)) << " "
                                                               << (row.y == &left ? 99 : int(row.y->objectID));
    }
    // Equal first fields fall back on it.
    EXPECT_EQ(ordered(playlist, 58), (std::vector<LMPlaylistEntry*>{a, b1, b2}));
}

TEST_F(LMPlaylistOrderTest, AnAlbumShuffleKeepsEachAlbumTogether) {
    context->shuffleByAlbum = 1;
    LMSetRandomIndexSource(walkingRandom);
    LMPlaylist* playlist = named(u"Albums");
    std::vector<LMPlaylistEntry*> inOrder;
    for (const char16_t* album : {u"A", u"A", u"A", u"B", u"B", u"C", u"D", u"D"}) inOrder.push_back(add(playlist, track(u"X", album)));
    LMDatabaseRegroupAlbums(database);
    for (int round = 0; round < 5; ++round) {
        ASSERT_EQ(LMPlaylistReshuffle(playlist, nullptr), 1);
        std::vector<LMPlaylistEntry*> shuffled = ordered(playlist, kLMSortKeyShufflePosition);
        // Four albums in unbroken runs have three borders, wherever each album ends up. A fourth
        // change would mean that an album was split.
        EXPECT_EQ(changesOf(texts(shuffled, LMTrackText::albumName)), 3) << round;
        // Within an album the playlist's order stands.
        for (size_t i = 1; i < shuffled.size(); ++i) {
            if (shuffled[i]->track->album != shuffled[i - 1]->track->album) continue;
            // Compares places in the order of adding. Neighbours from different albums were
            // skipped above, since their order is up to the shuffle.
            EXPECT_LT(std::find(inOrder.begin(), inOrder.end(), shuffled[i - 1]), std::find(inOrder.begin(), inOrder.end(), shuffled[i]));
        }
    }

    // One album is one group: the order stays.
    LMPlaylist* single = named(u"Single");
    std::vector<LMPlaylistEntry*> one;
    for (int i = 0; i < 4; ++i) one.push_back(add(single, track(u"X", u"A")));
    LMDatabaseRegroupAlbums(database);
    ASSERT_EQ(LMPlaylistReshuffle(single, nullptr), 1);
    EXPECT_EQ(ordered(single, kLMSortKeyShufflePosition), one);
}

TEST_F(LMPlaylistOrderTest, WeightedShufflesClusterOrSpreadWhateverTheRandomSource) {
    LMSetRandomIndexSource(walkingRandom);
    LMPlaylist* genres = named(u"Genres");
    for (const char16_t* genre : {u"Rock", u"Jazz", u"Rock", u"Jazz", u"Rock", u"Jazz"}) add(genres, track(u"", u"", genre));
    LMPlaylist* artists = named(u"Artists");
    for (const char16_t* artist : {u"P", u"P", u"Q", u"Q"}) add(artists, track(artist));
    struct Case {
        LMPlaylist* playlist;
        uint32_t mask;
        double genreWeight, artistWeight;
        LMTrackText field;
        int changes;
    };
    // Weight 0 gathers equal genres, so six tracks form two runs with one change. Weight 1 spreads
    // equal artists, and two P with two Q can then only alternate, with three changes, the most
    // that four entries allow.
    const Case cases[] = {
        {genres, 0x1, 0.0, 0.0, LMTrackText::genre, 1},   // kept together
        {artists, 0x2, 0.0, 1.0, LMTrackText::artist, 3}, // spread apart
    };
    for (const Case& c : cases) {
        context->smartShuffle = {0, c.mask, c.genreWeight, c.artistWeight, 0.0};
        for (uint32_t seed = 0; seed < 20; ++seed) {
            // Each seed restarts the walk at its own point, so a failure depends on the printed
            // seed and not on how many numbers earlier shuffles drew.
            randomAnswer = seed * 7919u;
            ASSERT_EQ(LMPlaylistReshuffle(c.playlist, nullptr), 1);
            EXPECT_EQ(changesOf(texts(ordered(c.playlist, kLMSortKeyShufflePosition), c.field)), c.changes) << seed;
        }
    }
}

}  // namespace
