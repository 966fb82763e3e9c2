/*
 * Checks the bookkeeping around a database in use: holds asked of its owner, stamps and IDs handed
 * out, changes committed, playlists linked and items looked up. The base fixture provides the
 * database, a handler log for messages to the owner and databaseLog for broadcasts, so tests can
 * compare what the two sides were told. Playlists are bare records linked by hand; they have to be
 * unlinked and freed before the base fixture tears down.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMemory.h"

#include "tests/mediacore/library/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using mctest::HandlerLog;

namespace {

class LMDatabaseUseTest : public mctest::LibraryDatabaseTest {
protected:
    void TearDown() override {
        // Children were made after their parents: taken out first.
        for (auto at = playlists.rbegin(); at != playlists.rend(); ++at) LMDatabaseUnlinkPlaylist(*at);
        // Freed in a second pass because unlinking follows pointers to parents and siblings, which
        // must still be allocated. The sender goes before the record that contains it. A test may
        // have unlinked its playlists already, so unlinking has to accept a record that is no
        // longer linked.
        for (LMPlaylist* playlist : playlists) {
            LMMessageSenderDispose(&playlist->sender);
            LMMemFree(playlist);
        }
        LibraryDatabaseTest::TearDown();
    }
    // A bare playlist record linked by hand, with its own broadcaster.
    LMPlaylist* newPlaylist(LMPlaylist* parent) {
        // Cleared memory matters here: the links, the descendant count and the contents-changed
        // mark must start as zero, since just a few fields are filled in by hand.
        auto* playlist = static_cast<LMPlaylist*>(LMMemAllocClear(sizeof(LMPlaylist)));
        playlist->tag = kLMPlaylistTag;
        playlist->database = database;
        EXPECT_EQ(LMMessageSenderInit(&playlist->sender), 0);
        // kLMPlaylistAfterLast appends behind the parent's existing children; a null parent places
        // the playlist at the top level.
        LMPlaylistPosition position{parent, kLMPlaylistAfterLast};
        LMDatabaseLinkPlaylist(playlist, &position);
        playlists.push_back(playlist);
        return playlist;
    }

    // Kept in creation order, which TearDown relies on when it walks backwards to reach children
    // before their parents.
    std::vector<LMPlaylist*> playlists;
};

TEST_F(LMDatabaseUseTest, TheHoldIsTakenOnceAndReleasedWithTheOwnersAnswer) {
    ASSERT_EQ(LMDatabaseSetInUse(database, true), 0);
    ASSERT_EQ(LMDatabaseSetInUse(database, true), 0);
    EXPECT_EQ(handler.count("tdrt"), 1);
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tddr"});
    // Both bits of 0xC go on with the hold and off with the release.
    EXPECT_EQ(database->flags & 0xC, 0xCu);
    EXPECT_EQ(database->inUseCount, 1);
    // The owner's error is passed back to the caller, but the hold is dropped regardless: the
    // flags are clear afterwards and a second release sends nothing.
    handler.answers = {{"tdrl", -36}};
    EXPECT_EQ(LMDatabaseSetInUse(database, false), -36);
    EXPECT_EQ(database->flags & 0xC, 0u);
    EXPECT_EQ(LMDatabaseSetInUse(database, false), 0);  // not held: nothing
    EXPECT_EQ(handler.count("tdrl"), 1);
}

TEST_F(LMDatabaseUseTest, ARefusedHoldIsAskedForAgain) {
    handler.answerToRetain = -36;
    EXPECT_EQ(LMDatabaseSetInUse(database, true), -36);
    // The "tddr" broadcast goes out even though the owner then refuses. The flags and the count
    // stay clear, and that is why the next attempt sends "tdrt" again.
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tddr"});
    EXPECT_EQ(database->flags & 0xC, 0u);
    EXPECT_EQ(database->inUseCount, 0);
    EXPECT_EQ(LMDatabaseSetInUse(database, false), 0);
    EXPECT_EQ(handler.count("tdrl"), 0);
    handler.answerToRetain = 0;
    EXPECT_EQ(LMDatabaseSetInUse(database, true), 0);
    EXPECT_EQ(handler.count("tdrt"), 2);
    EXPECT_TRUE(LMDatabaseIsInUse(database));

    // Marking in use follows the same rule and stamps the library revision.
    LMDatabase* other = makeDatabase("lib ");
    HandlerLog refusing;
    refusing.answerToRetain = -36;
    refusing.attach(other);
    // Marking copies this revision into activityStamp whether or not the hold is granted. The
    // stamp becomes 41 despite the refusal, and 42 later while 0x200 keeps the owner from being
    // asked.
    context->libraryRevision = 41;
    LMDatabaseMarkInUse(other);
    EXPECT_EQ(other->activityStamp, 41u);
    EXPECT_EQ(other->flags & 0xC, 0u);
    LMDatabaseMarkInUse(other);
    EXPECT_EQ(refusing.count("tdrt"), 2);
    other->flags |= 0x200;
    context->libraryRevision = 42;
    LMDatabaseMarkInUse(other);
    EXPECT_EQ(other->activityStamp, 42u);
    EXPECT_EQ(refusing.count("tdrt"), 2);  // disposal under way: no hold
    other->flags &= ~0x200u;
    LMDatabaseDispose(other);  // before its handler's log goes
}

// A server database hands out consecutive IDs from nextPersistentID. The fixture's database gives
// differing IDs without moving that field, and a null database gives 0.
TEST_F(LMDatabaseUseTest, PersistentIDsByDatabaseKind) {
    LMDatabase* server = makeDatabase("srvr");
    const uint64_t start = server->nextPersistentID;
    EXPECT_EQ(LMDatabaseNextPersistentID(server), start);
    EXPECT_EQ(LMDatabaseNextPersistentID(server), start + 1);
    const uint64_t libraryNext = database->nextPersistentID;
    uint64_t a = LMDatabaseNextPersistentID(database), b = LMDatabaseNextPersistentID(database);
    EXPECT_NE(a, b);
    EXPECT_EQ(database->nextPersistentID, libraryNext);
    EXPECT_EQ(LMDatabaseNextPersistentID(nullptr), 0u);
}

TEST_F(LMDatabaseUseTest, MainDatabaseIsCachedOnceFound) {
    // Emptied so that the first lookup has to search. A failed search must not be remembered, or
    // the flag set afterwards would go unnoticed.
    context->mainDatabase = nullptr;
    EXPECT_EQ(LMContextGetMainDatabase(context), nullptr);
    database->flags |= kLMDatabaseMainLibrary;
    EXPECT_EQ(LMContextGetMainDatabase(context), database);  // a miss walks again
    database->flags &= ~kLMDatabaseMainLibrary;
    EXPECT_EQ(LMContextGetMainDatabase(context), database);  // kept
    EXPECT_EQ(LMContextGetMainDatabase(nullptr), nullptr);
    // Disposing it empties the cache even without its flag.
    LMDatabaseDispose(database);
    EXPECT_EQ(context->mainDatabase, nullptr);
    // The record is gone, so the fixture's pointer is cleared before the base TearDown can use it.
    database = nullptr;
}

TEST_F(LMDatabaseUseTest, CommitsAnnounceAndClearTheChanges) {
    // Nothing to commit still tells the owner.
    LMDatabaseCommitChanges(database, false);
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tdcm"});
    EXPECT_EQ(handler.count("tddh"), 1);

    LMTrack* track = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    LMTrackNoteChangedProperty(track, 2);
    ASSERT_TRUE(LMBitSet256IsNonEmpty(&track->pendingChanges));
    LMPlaylist* top = newPlaylist(nullptr);
    LMPlaylist* child = newPlaylist(top);
    LMPlaylist* second = newPlaylist(nullptr);
    // Marks the nested playlist alone. It should hear "cpcn" before "cpld", while the two unmarked
    // playlists hear just "cpld"; hearing anything at all shows that the commit reaches below the
    // top level.
    child->contentsChanged = 1;
    std::vector<std::pair<std::string, LMPlaylist*>> heard;
    mctest::MessageLog logs[3];
    LMPlaylist* order[3] = {top, child, second};
    for (int i = 0; i < 3; ++i) logs[i].listen(&order[i]->sender);

    LMDatabaseCommitChanges(database, false);
    EXPECT_FALSE(LMBitSet256IsNonEmpty(&track->pendingChanges));
    EXPECT_EQ(track->flags2 & kLMTrack2Changed, 0);
    EXPECT_EQ(child->contentsChanged, 0);
    EXPECT_EQ(logs[0].codes(), std::vector<std::string>{"cpld"});
    EXPECT_EQ(logs[1].codes(), (std::vector<std::string>{"cpcn", "cpld"}));
    EXPECT_EQ(logs[2].codes(), std::vector<std::string>{"cpld"});
    EXPECT_EQ(logs[1].heard[0].argument1, reinterpret_cast<uintptr_t>(child));
}

TEST_F(LMDatabaseUseTest, DeferredCommitsCollapseIntoOne) {
    // Passing true puts the commit off until LMDeferredCallRunPending. Two requests before that
    // point produce one "tdcm", and nothing is broadcast in the meantime.
    LMDatabaseCommitChanges(database, true);
    LMDatabaseCommitChanges(database, true);
    EXPECT_TRUE(databaseLog.heard.empty());
    LMDeferredCallRunPending(0);
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tdcm"});
    // A database gone before the loop runs is passed over.
    LMDatabase* doomed = makeDatabase("lib ");
    LMDatabaseCommitChanges(doomed, true);
    LMDatabaseDispose(doomed);
    LMDeferredCallRunPending(0);
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tdcm"});
}

TEST_F(LMDatabaseUseTest, LinkingPlaylistsCountsTheirAncestors) {
    LMPlaylist* top = newPlaylist(nullptr);
    LMPlaylist* middle = newPlaylist(top);
    LMPlaylist* leaf = newPlaylist(middle);
    EXPECT_EQ(database->playlistCount, 3);
    // The count covers the whole subtree and not just direct children: top has middle and leaf
    // below it, which makes 2. Adding a second child to middle raises top to 3, and unlinking it
    // brings top back to 2.
    EXPECT_EQ(top->descendantCount, 2);
    EXPECT_EQ(middle->descendantCount, 1);
    LMPlaylist* sibling = newPlaylist(middle);
    EXPECT_EQ(leaf->nextSibling, sibling);  // -1 appends
    EXPECT_EQ(top->descendantCount, 3);
    // A cached block is planted to show that a change in the playlist tree discards it.
    database->cachedBlocks[0] = LMMemAlloc(16);
    LMDatabaseUnlinkPlaylist(sibling);
    EXPECT_EQ(leaf->nextSibling, nullptr);
    EXPECT_EQ(top->descendantCount, 2);
    EXPECT_EQ(middle->descendantCount, 1);
    EXPECT_EQ(database->playlistCount, 3);
    EXPECT_EQ(database->cachedBlocks[0], nullptr);
    // After a given sibling, and first.
    LMPlaylistPosition first{middle, nullptr};
    LMDatabaseLinkPlaylist(sibling, &first);
    EXPECT_EQ(middle->firstChild, sibling);
    LMDatabaseUnlinkPlaylist(sibling);
    LMPlaylistPosition after{nullptr, top};
    LMDatabaseLinkPlaylist(sibling, &after);
    EXPECT_EQ(top->nextSibling, sibling);
    // The walk is depth first. leaf and middle have no next sibling, so it climbs to top and
    // continues with the playlist after it.
    EXPECT_EQ(LMPlaylistGetNext(leaf), sibling);
    LMDatabaseUnlinkPlaylist(sibling);
    LMDatabaseUnlinkPlaylist(leaf);
    LMDatabaseUnlinkPlaylist(middle);
    LMDatabaseUnlinkPlaylist(top);
    EXPECT_EQ(database->rootPlaylist, nullptr);
    EXPECT_EQ(database->playlistCount, 0);
}

TEST_F(LMDatabaseUseTest, WalksAndLookupsOverLocations) {
    LMTrack* first = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    LMTrackLocation* second = LMTrackLocationCreate(first, kLMLocationHTTP, 0);
    LMTrack* empty = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    // Leaves a track without locations in the middle of the list; the walk has to step over it to
    // reach the last track.
    LMTrackLocationDetach(empty->locations);
    LMTrack* last = LMTrackCreate(database, kLMLocationSHRD, nullptr, nullptr, 0, 0);
    std::vector<LMTrackLocation*> walked;
    for (LMTrackLocation* l = LMDatabaseGetFirstTrackLocation(database); l; l = LMTrackLocationGetNextInDatabase(l))
        walked.push_back(l);
    EXPECT_EQ(walked, (std::vector<LMTrackLocation*>{first->locations, second, last->locations}));

    uint32_t reference[8];
    LMTrackLocationGetRef(second, reference);
    EXPECT_EQ(LMContextFindLocationByRef(context, reference), second);
    // A zero location word falls back to the track's first location. An unknown nonzero ID does
    // not, and gives null.
    reference[2] = 0;
    EXPECT_EQ(LMContextFindLocationByRef(context, reference), first->locations);
    reference[2] = 999999;
    EXPECT_EQ(LMContextFindLocationByRef(context, reference), nullptr);

    const uint64_t id = last->persistentID;
    // The 64-bit ID is passed as its low half and then its high half: 0x100000002 would go in as 2
    // and 1.
    EXPECT_EQ(LMDatabaseFindTrackByPersistentID(database, uint32_t(id), uint32_t(id >> 32)), last);
    EXPECT_EQ(LMDatabaseFindTrackByPersistentID(database, 0, 0), nullptr);
    const uint64_t dbID = database->persistentID;
    EXPECT_EQ(LMContextFindDatabaseByKeys(context, uint32_t(dbID), uint32_t(dbID >> 32)), database);
}

}  // namespace

namespace {

TEST_F(LMDatabaseUseTest, OnlyPurchasedItemsTakeUseStamps) {
    LMTrack* track = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    LMTrackLocation* location = track->locations;
    LMTrackLocationStampUse(location, true);
    EXPECT_EQ(location->useStamp, 0);  // not purchased
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(location));
    location->storeInfo->datePurchased = 3000000000u;
    ASSERT_EQ(LMTrackLocationSetStoreSongID(location, 12), 1);
    // Without the force argument a location takes a stamp just when it already has one. If the
    // sequence stands at 100, the forced call stores 100 and moves it to 101, and the unforced
    // call after that stores 101.
    LMTrackLocationStampUse(location, false);
    EXPECT_EQ(location->useStamp, 0);  // never stamped and not forced
    const int32_t before = database->useSequence;
    LMTrackLocationStampUse(location, true);
    EXPECT_EQ(location->useStamp, before);
    EXPECT_EQ(database->useSequence, before + 1);
    EXPECT_TRUE(LMDatabaseIsInUse(database));
    LMTrackLocationStampUse(location, false);  // stamped once: stamped again
    EXPECT_EQ(location->useStamp, before + 1);
}

}  // namespace
