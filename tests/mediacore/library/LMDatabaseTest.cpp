/*
 * Drives databases by sending them four-character messages and checks the status, the fields and
 * the broadcasts that result. Most requests travel in an LMDatabaseMessageBlock, whose words carry
 * pointers or numbers in and often carry the answer back in the same block. Two recorders watch
 * the traffic: a HandlerLog sees what is sent to a database's handler, and a MessageLog hears what
 * a sender broadcasts. Databases hang off the shared context, so tests that change its media
 * folder, layout or pending state affect what the handlers answer. A log that is attached to a
 * database must outlive that attachment.
 */
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMIntHashMap.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/sharing/LMShRemoteLibraryInfo.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using mctest::fourCC;

namespace {

// A handler that records what it is sent and passes everything on, as sources' handlers do.
using mctest::HandlerLog;
using mctest::UStr;

// The base fixture supplies context, contextLog and makeDatabase; nothing is added here, so the
// class serves to group the tests.
class LMDatabaseTest : public mctest::LibraryContextTest {};

// A "temp" database is missing from the context's list until it is published. Publishing links it
// and disposing unlinks it, and contextLog hears neither, whereas a "lib " database is announced
// at both moments.
TEST_F(LMDatabaseTest, TemporaryDatabasesAreNeverAnnounced) {
    LMDatabase* temp = makeDatabase("temp");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(LMContextGetFirstDatabase(context), nullptr);
    LMDatabasePublish(temp);
    EXPECT_EQ(LMContextGetFirstDatabase(context), temp);
    LMDatabaseDispose(temp);
    EXPECT_TRUE(contextLog.codes().empty());
    EXPECT_EQ(LMContextGetFirstDatabase(context), nullptr);
}

TEST_F(LMDatabaseTest, LibraryDatabaseIsAnnouncedAndDisposedInOrder) {
    LMDatabase* library = makeDatabase("lib ");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->tag, kLMDatabaseTag);
    EXPECT_EQ(library->useSequence, 100);
    EXPECT_EQ(library->options & 0x2, 0x2);
    EXPECT_NE(library->persistentID, library->nextPersistentID);
    EXPECT_EQ(library->stringPools[0].options, 0u);
    EXPECT_EQ(library->stringPools[2].options, kLMStringPoolCounted);
    EXPECT_EQ(library->stringPools[50].options, 0u);
    EXPECT_EQ(library->stringPools[76].options, kLMStringPoolCounted);
    // The lookup succeeds before LMDatabasePublish is called, so a "lib " database is linked at
    // creation and publishing adds the announcement.
    EXPECT_EQ(LMContextFindDatabaseByKind(context, LMFourCC("lib ")), library);

    HandlerLog handler;
    handler.attach(library);
    LMDatabasePublish(library);
    ASSERT_EQ(contextLog.codes(), std::vector<std::string>{"apat"});
    EXPECT_EQ(contextLog.heard[0].argument1, reinterpret_cast<uintptr_t>(library));

    // Listening starts after publishing, so this log holds what the database's own sender says
    // during disposal.
    mctest::MessageLog own;
    own.listen(&library->sender);
    // Copied out before disposal so that the check afterwards need not read the record. The
    // closing "aprT" names the database by this ID and its kind instead of by pointer.
    const uint32_t objectID = library->objectID;
    LMDatabaseDispose(library);
    // The order matters to handlers: three messages arrive during disposal, ending with "tdcl". No
    // "tdrl" is among them because this database was never held.
    EXPECT_EQ(handler.messages, (std::vector<std::string>{"tdao", "tdad", "tdcl"}));
    EXPECT_EQ(own.codes(), std::vector<std::string>{"died"});
    ASSERT_EQ(contextLog.codes(), (std::vector<std::string>{"apat", "aprt", "aprT"}));
    EXPECT_EQ(contextLog.heard[2].argument1, objectID);
    EXPECT_EQ(contextLog.heard[2].argument2, LMFourCC("lib "));
    EXPECT_EQ(LMContextFindDatabaseByKind(context, LMFourCC("lib ")), nullptr);
}

TEST_F(LMDatabaseTest, ServerKindIsFlaggedAndLookupsFindByObjectID) {
    LMDatabase* server = makeDatabase("srvr");
    LMDatabase* store = makeDatabase("musi");
    EXPECT_EQ(server->flags & kLMDatabaseServer, kLMDatabaseServer);
    EXPECT_EQ(store->flags & kLMDatabaseServer, 0u);
    // References are passed as eight words. For a database, word 0 is its object ID and word 1
    // stays zero; a track reference puts the track ID in word 1.
    uint32_t reference[8];
    LMDatabaseGetRef(store, reference);
    EXPECT_EQ(reference[0], store->objectID);
    EXPECT_EQ(reference[1], 0u);
    EXPECT_EQ(LMContextFindDatabaseByObjectID(context, reference), store);
    // The list keeps creation order here: the server was made first, so the store follows it and
    // ends the walk with null.
    EXPECT_EQ(LMDatabaseGetNext(server), store);
    EXPECT_EQ(LMDatabaseGetNext(store), nullptr);
}

// Disposal gives back the hold with "tdrl" when the count is one. With a count of two the same
// disposal sends no release, although "tdrt" was sent once in both cases.
TEST_F(LMDatabaseTest, DisposingAHeldDatabaseReleasesOnlyTheLastHolder) {
    struct Case {
        int holds;
        bool releaseSent;
    };
    for (Case c : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.holds);
        LMDatabase* database = makeDatabase("lib ");
        HandlerLog handler;
        handler.attach(database);
        ASSERT_EQ(LMDatabaseSetInUse(database, true), 0);
        ASSERT_EQ(LMDatabaseSetInUse(database, true), 0);  // already held: nothing more
        // Written directly because a repeated LMDatabaseSetInUse does not raise the count: after
        // two calls it would still be 1, and the second case needs 2.
        database->inUseCount = uint16_t(c.holds);  // further holders taken by other means
        EXPECT_TRUE(LMDatabaseIsInUse(database));
        EXPECT_EQ(database->flags & kLMDatabaseChanged, kLMDatabaseChanged);
        EXPECT_EQ(database->inUseCount, c.holds);
        // Disposed inside the loop body while handler still exists, since disposal sends it
        // further messages.
        LMDatabaseDispose(database);
        auto sent = handler.messages;
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "tdrt"), 1);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "tdrl"), c.releaseSent ? 1 : 0);
    }
}

TEST_F(LMDatabaseTest, RefusedFirstHoldLeavesTheDatabaseFree) {
    LMDatabase* database = makeDatabase("lib ");
    HandlerLog handler;
    // The handler's answer to "tdrt" comes back as the result of LMDatabaseSetInUse. A nonzero
    // answer must leave both the held state and the count untouched, or a later release would not
    // be matched by a hold.
    handler.answerToRetain = -36;
    handler.attach(database);
    EXPECT_EQ(LMDatabaseSetInUse(database, true), -36);
    EXPECT_FALSE(LMDatabaseIsInUse(database));
    EXPECT_EQ(database->inUseCount, 0);
    LMDatabaseDispose(database);
}

TEST_F(LMDatabaseTest, StatesBroadcastOnlyWhenTheyChange) {
    LMDatabase* database = makeDatabase("lib ");
    mctest::MessageLog own;
    own.listen(&database->sender);
    LMDatabaseSetState(database, 3, 77);
    LMDatabaseSetState(database, 3, 77);
    // The move from 3 to 7 is stored but broadcasts nothing, as does the repeated 3. That leaves a
    // single "tddL", whose second argument is the 77 passed as the last parameter.
    LMDatabaseSetState(database, 7, 0);
    EXPECT_EQ(LMDatabaseGetState(database), 7u);
    ASSERT_EQ(own.codes(), std::vector<std::string>{"tddL"});
    EXPECT_EQ(own.heard[0].argument1, reinterpret_cast<uintptr_t>(database));
    EXPECT_EQ(own.heard[0].argument2, 77u);

    EXPECT_FALSE(LMDatabaseIsBusy(database));
    LMDatabaseSetState(database, 4, 0);
    EXPECT_TRUE(LMDatabaseIsBusy(database));

    // In state 6 a "tdld" message still returns 0 but reaches no listener. Clearing the log first
    // keeps the earlier "tddL" out of the check.
    LMDatabaseSetState(database, 6, 0);
    own.heard.clear();
    EXPECT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdld"), nullptr), 0);
    EXPECT_TRUE(own.heard.empty());
    // Leaving state 6 lets the message through again. The two codes expected below come from this
    // state change and the resend taken together.
    LMDatabaseSetState(database, 0, 0);
    EXPECT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdld"), nullptr), 0);
    EXPECT_EQ(own.codes(), (std::vector<std::string>{"tdlf", "tdld"}));
}

// No handler is attached here, so the answers are the built-in ones. They separate codes that are
// known but not implemented (kLMUnimplementedErr), codes accepted with 0, and an unknown code such
// as "xxxx" (kLMParamErr).
TEST_F(LMDatabaseTest, DefaultHandlerAnswers) {
    LMDatabase* database = makeDatabase("lib ");
    struct Case {
        const char* message;
        OSStatus status;
    };
    for (Case c : {Case{"tdpu", kLMUnimplementedErr}, Case{"gest", kLMUnimplementedErr}, Case{"tdnp", 0},
                   Case{"tdid", 0}, Case{"xxxx", kLMParamErr}, Case{"tdsd", 0}}) {
        SCOPED_TRACE(c.message);
        // LMFourCC takes a reference to a five-character array, so the text behind the pointer is
        // copied into one, with its terminator, before the cast.
        char code[5] = {c.message[0], c.message[1], c.message[2], c.message[3], 0};
        LMDatabaseMessageBlock block{};
        EXPECT_EQ(LMDatabaseSendMessage(database, LMFourCC(reinterpret_cast<const char(&)[5]>(code)), &block),
                  c.status);
    }
    LMDatabaseMessageBlock block{};
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdco"), &block), 0);
    // The answer to "tdco" is a single byte at offset 4 of the block, not a whole word.
    EXPECT_EQ(block.bytes()[4], 1);
    // A nonzero value goes in first, so reading zero afterwards proves that "tdar" wrote the word.
    block.words[2] = 12345;
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdar"), &block), 0);
    EXPECT_EQ(block.words[2], 0u);

    // The copy differs from the live record in its tag alone. "tdid" returned 0 for the real
    // database above, so the error here comes from the tag check.
    LMDatabase stale = *database;
    stale.tag = 0;
    EXPECT_EQ(LMDatabaseSendMessage(&stale, LMFourCC("tdid"), nullptr), kLMParamErr);
}

TEST_F(LMDatabaseTest, PlayableKindsAndDeletionRequests) {
    LMDatabase* database = makeDatabase("lib ");
    // Creating the track also creates its first location, of the kind passed in; the FILE location
    // is added behind it.
    LMTrack* track = LMTrackCreate(database, LMFourCC("HTTP"), nullptr, nullptr, 0, 0);
    ASSERT_NE(track, nullptr);
    LMTrackLocation* file = LMTrackLocationCreate(track, LMFourCC("FILE"), 0);
    LMDatabaseMessageBlock block{};
    // "tdpl" takes the location in word 0 and records its answer in the location's state: 1 for
    // the HTTP one, 0 for the file.
    for (LMTrackLocation* location : {track->locations, file}) {
        block.words[0] = reinterpret_cast<uintptr_t>(location);
        ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdpl"), &block), 0);
    }
    EXPECT_EQ(track->locations->state, 1u);
    EXPECT_EQ(file->state, 0u);
    // The kinds are bits joined over the track's locations: 0x8 for HTTP and 0x1 for FILE give
    // 0x9. Removing the file further down leaves 0x8.
    EXPECT_EQ(LMTrackGetLocationKinds(track), 0x9);

    LMDatabaseMessageBlock used{};
    // "tddf" expects the location in word 1, unlike "tdpl" and "tddi", which read word 0.
    used.words[1] = reinterpret_cast<uintptr_t>(file);
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tddf"), &used), 0);
    EXPECT_EQ(file->useStamp, 0);  // only a purchased item takes a use stamp
    EXPECT_EQ(database->useSequence, 100);

    block.words[0] = reinterpret_cast<uintptr_t>(file);
    // "tddi" takes the location out of the track's chain, so file must not be used after this
    // call.
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tddi"), &block), 0);
    EXPECT_EQ(track->locations->next, nullptr);
    EXPECT_EQ(LMTrackGetLocationKinds(track), 0x8);

    // Attached after the file location is gone, so the log covers the deletion of the track and
    // nothing before it.
    mctest::MessageLog own;
    own.listen(&database->sender);
    ASSERT_EQ(LMTrackRequestDelete(track), 0);
    EXPECT_EQ(database->trackCount, 0u);
    EXPECT_EQ(database->firstTrack, nullptr);
    // Taking the last location away resets the kinds the test had read (change 133).
    EXPECT_EQ(own.codes(), (std::vector<std::string>{"dtri", "dtrn", "mtri"}));
}

TEST_F(LMDatabaseTest, AUsedLocationTellsTheEntriesShowingItsTrackAndTheEntriesAfterThem) {
    LMDatabase* database = makeDatabase("lib ");
    auto newTrack = [&] { return LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0); };
    LMTrack* used = newTrack();
    LMTrack* other = newTrack();
    LMPlaylist* first = nullptr;
    LMPlaylist* second = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"First"), false, &first), 0);
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"Second"), false, &second), 0);
    // First: the used track, then another; second: another, then the used track at the end.
    LMPlaylistEntry* shown = LMPlaylistAddTrack(first, used, nullptr, 0);
    LMPlaylistEntry* after = LMPlaylistAddTrack(first, other, nullptr, 0);
    LMPlaylistEntry* before = LMPlaylistAddTrack(second, other, nullptr, 0);
    LMPlaylistEntry* last = LMPlaylistAddTrack(second, used, nullptr, 0);
    ASSERT_TRUE(shown && after && before && last);
    LMTrackLocation* location = used->locations;
    // The store info must exist before its purchase date can be written. The date and the song ID
    // together make this a purchased item, which is what lets it take a use stamp.
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(location));
    location->storeInfo->datePurchased = 3000000000u;
    ASSERT_EQ(LMTrackLocationSetStoreSongID(location, 12), 1);

    mctest::MessageLog firstLog, secondLog;
    firstLog.listen(&first->sender);
    secondLog.listen(&second->sender);
    LMDatabaseMessageBlock block{};
    block.words[1] = reinterpret_cast<uintptr_t>(location);
    // Saved before the message, because using the item hands out the current number and then
    // advances the sequence by one.
    const int32_t sequence = database->useSequence;
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tddf"), &block), 0);

    // Keeps just the "wpli" messages, in the order heard, and returns their first argument, which
    // is the playlist entry concerned.
    auto told = [](const mctest::MessageLog& log) {
        std::vector<uintptr_t> entries;
        for (const mctest::HeardMessage& m : log.heard)
            if (m.code == "wpli") entries.push_back(m.argument1);
        return entries;
    };
    auto pointer = [](LMPlaylistEntry* entry) { return reinterpret_cast<uintptr_t>(entry); };
    // In the first playlist the used track's entry is told and then the one after it. In the
    // second the used track comes last, so nothing follows it, and the entry in front of it is not
    // told.
    EXPECT_EQ(told(firstLog), (std::vector<uintptr_t>{pointer(shown), pointer(after)}));
    EXPECT_EQ(told(secondLog), (std::vector<uintptr_t>{pointer(last)}));
    // The purchased item's location takes the next use stamp, and the database is in use.
    EXPECT_EQ(location->useStamp, sequence);
    EXPECT_EQ(database->useSequence, sequence + 1);
    EXPECT_TRUE(LMDatabaseIsInUse(database));
}

TEST_F(LMDatabaseTest, TrackLookupByReferenceBuildsTheIndexOnlyForARealID) {
    LMDatabase* database = makeDatabase("lib ");
    LMTrack* tracks[3];
    for (LMTrack*& t : tracks) t = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    // A database ID with track ID zero refers to no track. The lookup has to return null without
    // building trackByID, so a reference that cannot match costs no index.
    uint32_t reference[8] = {database->objectID, 0};
    EXPECT_EQ(LMContextFindTrackByRef(context, reference), nullptr);
    EXPECT_EQ(database->trackByID, nullptr);

    reference[1] = tracks[1]->trackID;
    EXPECT_EQ(LMContextFindTrackByRef(context, reference), tracks[1]);
    ASSERT_NE(database->trackByID, nullptr);
    LMTrack* later = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    reference[1] = later->trackID;
    EXPECT_EQ(LMContextFindTrackByRef(context, reference), later);  // kept current after the build
    // Disposing a track must also take it out of the index that was built, or the lookup below
    // would return a dead record.
    LMTrackDispose(later);
    EXPECT_EQ(LMContextFindTrackByRef(context, reference), nullptr);
    // Word 0 selects the database. Zero there finds nothing, even though the track ID in word 1 is
    // a real one.
    reference[0] = 0;
    reference[1] = tracks[0]->trackID;
    EXPECT_EQ(LMContextFindTrackByRef(context, reference), nullptr);

    // A location reference extends a track reference by one word: database, track, then location
    // ID.
    uint32_t locationRef[8];
    LMTrackLocationGetRef(tracks[2]->locations, locationRef);
    EXPECT_EQ(locationRef[0], database->objectID);
    EXPECT_EQ(locationRef[1], tracks[2]->trackID);
    EXPECT_EQ(locationRef[2], tracks[2]->locations->locationID);
}

TEST_F(LMDatabaseTest, IdlePassSkipsTemporaryAndBackgroundDatabases) {
    HandlerLog library, temp, background, disposing;
    library.attach(makeDatabase("lib "));
    LMDatabase* scratch = makeDatabase("temp");
    temp.attach(scratch);
    // Publishing links the temp database, so the idle pass does meet it; its empty log then shows
    // that it is skipped for its kind.
    LMDatabasePublish(scratch);
    background.attach(makeDatabase("bckl"));
    LMDatabase* going = makeDatabase("musi");
    disposing.attach(going);
    // Set by hand to imitate a database whose disposal has begun. It has to be cleared again after
    // the idle pass, before the database is really disposed.
    going->flags |= kLMDatabaseDisposing;

    LMTrack* track = LMTrackCreate(LMContextFindDatabaseByKind(context, LMFourCC("bckl")), LMFourCC("FILE"),
                                   nullptr, nullptr, 0, 0);
    // State 2 together with the context's pending mark is what the idle pass works on: it moves
    // the location to 3 and resets the mark. The track sits in the "bckl" database to show that
    // skipping the "tdid" message does not skip this step.
    track->locations->state = 2;
    context->locationStatesPending = 1;
    LMContextIdleDatabases(context);
    EXPECT_EQ(library.messages, std::vector<std::string>{"tdid"});
    EXPECT_TRUE(temp.messages.empty());
    EXPECT_TRUE(background.messages.empty());
    EXPECT_TRUE(disposing.messages.empty());
    EXPECT_EQ(track->locations->state, 3u);  // even a skipped kind moves its locations on
    EXPECT_EQ(context->locationStatesPending, 0);
    going->flags &= ~kLMDatabaseDisposing;
    // Disposed here while its handler log still exists. The remaining databases outlive the test
    // body, so the loop below detaches their handlers first.
    LMDatabaseDispose(scratch);
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        LMDatabaseSetHandler(d, nullptr, 0);  // the logs end with this test
}

TEST_F(LMDatabaseTest, ContextBroadcastsReachEveryDatabase) {
    LMDatabase* withAddress = makeDatabase("tune");
    LMDatabase* without = makeDatabase("lib ");
    withAddress->remoteRegion.addressFamily = 2;
    // Listeners answer "remp" through the pointer in the first argument. One database with a
    // nonzero address family is enough to turn the byte to 1.
    uint8_t hasRemote = 0;
    LMMessageBroadcast(&context->sender, LMFourCC("remp"), reinterpret_cast<uintptr_t>(&hasRemote));
    EXPECT_EQ(hasRemote, 1);
    withAddress->remoteRegion.addressFamily = 0;
    // Reset by hand, so that the 1 left by the first broadcast cannot pass for an answer to the
    // second.
    hasRemote = 0;
    LMMessageBroadcast(&context->sender, LMFourCC("remp"), reinterpret_cast<uintptr_t>(&hasRemote));
    EXPECT_EQ(hasRemote, 0);

    // The blocks come from LMMemAlloc and the test does not free them: once stored they belong to
    // the database, which lets go of both on "dpls".
    without->cachedBlocks[0] = LMMemAlloc(16);
    without->cachedBlocks[1] = LMMemAlloc(16);
    LMMessageBroadcast(&context->sender, LMFourCC("dpls"));
    EXPECT_EQ(without->cachedBlocks[0], nullptr);
    EXPECT_EQ(without->cachedBlocks[1], nullptr);
}

// Kinds 2 and 3 are classed as cloud, yet asking a database for their remote library info still
// gives null, and the related checks answer false or zero.
TEST(LMRemoteLibraryInfo, NothingIsEverRemote) {
    for (uint32_t kind : {0u, 1u, 2u, 3u, 4u})
        EXPECT_EQ(LMShRemoteLibraryKindIsCloud(kind), kind == 2 || kind == 3) << kind;
    // This test runs without the fixture, so it makes its own context and has to dispose the
    // database before freeing that context.
    AppContext* context = LMContextAlloc();
    LMDatabase* database = nullptr;
    ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("srvr"), &database), 0);
    for (uint32_t kind : {1u, 2u, 3u}) EXPECT_EQ(LMDatabaseCopyRemoteLibraryInfo(database, kind, true), nullptr);
    EXPECT_EQ(LMPlaylistCopyRemoteLibraryInfo(nullptr), nullptr);
    EXPECT_FALSE(LMDatabaseRemoteLibraryInfoCheck(database));
    EXPECT_FALSE(LMDatabaseIsRemoteReadOnly(database));
    EXPECT_FALSE(LMDatabaseIsBusy(database));
    EXPECT_EQ(LMRemoteLibraryStubZero(), 0);
    LMDatabaseDispose(database);
    LMContextFree(context);
}

}  // namespace

namespace {

TEST_F(LMDatabaseTest, MediaFolderAndItsVolume) {
    LMDatabase* database = makeDatabase("lib ");
    vtest::TestRoot root;
    ASSERT_EQ(LMFileRefFromPath(root.path().c_str(), &context->mediaFolder), 0);

    LMFileRef folder{};
    LMDatabaseMessageBlock block{};
    // Word 7 points at the file reference that "tdfl" fills in. The remaining words are zero, and
    // that plain request yields the media folder itself.
    block.words[7] = reinterpret_cast<uintptr_t>(&folder);
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdfl"), &block), 0);
    EXPECT_TRUE(LMFileRefEqual(&folder, &context->mediaFolder));

    // Zeroed first, so a nonzero first unit shows that "tgvn" wrote a name through the pointer in
    // word 0.
    UStr255 name = {};
    LMDatabaseMessageBlock volume{};
    volume.words[0] = reinterpret_cast<uintptr_t>(name);
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tgvn"), &volume), 0);
    EXPECT_GT(name[0], 0);

    LMDatabaseMessageBlock space{};
    // Bytes 20 to 27 are dirtied beforehand, so a zero at byte 20 is known to come from the
    // handler and not from the initial clearing.
    std::memset(space.bytes() + 20, 0xAB, 8);
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdgt"), &space), 0);
    uint64_t total = 0, available = 0;
    // The two sizes sit at byte offsets 12 and 4, which are not multiples of eight, so they are
    // copied out instead of read through a 64-bit pointer.
    std::memcpy(&total, space.bytes() + 12, 8);
    std::memcpy(&available, space.bytes() + 4, 8);
    EXPECT_GT(total, 0u);
    EXPECT_LE(available, total);
    EXPECT_EQ(space.bytes()[20], 0);

    std::memset(&context->mediaFolder, 0, sizeof context->mediaFolder);  // no folder: no volume
    EXPECT_EQ(LMDatabaseSendMessage(database, LMFourCC("tgvn"), &volume), -35);
}

}  // namespace

namespace {

TEST_F(LMDatabaseTest, FindingAnotherLocationOfTheSameMedia) {
    LMDatabase* database = makeDatabase("lib ");
    auto create = [&](LMFourCharCode kind, const char* url) {
        LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
        // EXPECT is needed because gtest's ASSERT macros return without a value, which a lambda
        // returning a pointer cannot do.
        EXPECT_EQ(LMTrackLocationSetLocationString(track->locations, url), 0);
        return track;
    };
    auto find = [&](LMTrackLocation* location) {
        LMDatabaseMessageBlock block{};
        block.words[0] = reinterpret_cast<uintptr_t>(location);
        // Word 1 receives the answer. It starts as 1, so a null result shows that the handler
        // stored null and did not merely leave the word alone.
        block.words[1] = 1;
        EXPECT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdfi"), &block), 0);
        return reinterpret_cast<LMTrackLocation*>(block.words[1]);
    };
    // The first two addresses differ in scheme alone, http against daap, and count as the same
    // media. The third has another path and finds no partner.
    LMTrack* stream = create(kLMLocationHTTP, "http://10.0.0.2/item");
    LMTrack* shared = create(kLMLocationSHRD, "daap://10.0.0.2/item");
    LMTrack* other = create(kLMLocationHTTP, "http://10.0.0.2/other");
    EXPECT_EQ(find(stream->locations), shared->locations);
    EXPECT_EQ(find(other->locations), nullptr);
    EXPECT_EQ(find(nullptr), nullptr);

    // Shared items match by store song ID and their match text.
    LMTrack* a = create(kLMLocationHTTP, "http://a/1");
    LMTrack* b = create(kLMLocationHTTP, "http://b/2");
    // The two URLs share neither host nor path, so a match between these tracks can come just from
    // the shared-item data set here.
    for (LMTrack* t : {a, b}) {
        t->flags |= kLMTrackSharedItem;
        ASSERT_EQ(LMTrackLocationSetStoreSongID(t->locations, 77), 1);
        ASSERT_TRUE(LMTrackEnsureExtraInfo(t));
        ASSERT_EQ(LMStringPoolReplaceUStr(&database->stringPools[10], UStr(u"match"), &t->extraInfo->sharedMatchText), 0);
    }
    EXPECT_EQ(find(a->locations), b->locations);
    // The song IDs still agree at 77, but the texts now differ, which is enough to end the match:
    // both have to be equal.
    ASSERT_EQ(LMStringPoolReplaceUStr(&database->stringPools[10], UStr(u"else"), &b->extraInfo->sharedMatchText), 0);
    EXPECT_EQ(find(a->locations), nullptr);
}

TEST_F(LMDatabaseTest, LocationDisplayTexts) {
    LMDatabase* database = makeDatabase("lib ");
    LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
    LMTrackLocation* http = track->locations;
    ASSERT_EQ(LMTrackLocationSetLocationString(http, "http://h/a%20b.mp3"), 0);
    LMString text;
    LMTrackLocationGetDisplayText(&text, http);
    EXPECT_STREQ(text.getUTF8CString(), "http://h/a%20b.mp3");

    // A file that cannot be opened here shows its stored path without escapes, and the
    // preparation's failure when there is none.
    LMTrackLocation* file = LMTrackLocationCreate(track, kLMLocationFILE, 0);
    ASSERT_EQ(LMTrackLocationSetLocationString(file, "/Music/a%20b.mp3"), 0);
    LMTrackLocationGetDisplayText(&text, file);
    EXPECT_STREQ(text.getUTF8CString(), "/Music/a b.mp3");
    LMTrackLocation* bare = LMTrackLocationCreate(track, kLMLocationFILE, 0);
    UStr255 ustr;
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(bare);
    block.words[1] = reinterpret_cast<uintptr_t>(ustr);
    // With no string stored, the location cannot be prepared and the failure code itself is
    // returned, where the display text call for the earlier file fell back to its path.
    EXPECT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdls"), &block), 9044);
    LMTrackLocation* buffer = LMTrackLocationCreate(track, kLMLocationMBUF, 0);
    // text still holds the path from the earlier call, so an empty result shows that the function
    // replaces old contents even when it has nothing to show.
    LMTrackLocationGetDisplayText(&text, buffer);
    EXPECT_TRUE(text.isEmpty());
}

}  // namespace

namespace {

// Cuts the root from the front of a folder's path: with root "/r", "/r/Movies" becomes "/Movies"
// and "/r" becomes an empty string. A path outside the root is returned whole, so a misplaced
// folder shows up in the failed comparison.
std::string relativePath(const LMFileRef& folder, const std::string& root) {
    std::string path = folder.path;
    return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

TEST_F(LMDatabaseTest, FolderLayoutsUnderTheMediaFolder) {
    LMDatabase* database = makeDatabase("lib ");
    vtest::TestRoot root;
    ASSERT_EQ(LMFileRefFromPath(root.path().c_str(), &context->mediaFolder), 0);
    auto request = [&](uint32_t kind, const char16_t* artist, const char16_t* album, const char16_t* show,
                       uint32_t season, bool compilation, std::string* where) {
        // The block stores the addresses of these strings' units, so they must stay alive until
        // LMDatabaseSendMessage returns.
        UStr title(u"Title"), a(artist), b(album), s(show);
        LMFileRef folder{};
        LMDatabaseMessageBlock block{};
        block.words[0] = kind;
        block.words[1] = reinterpret_cast<uintptr_t>(title.units);
        block.words[2] = reinterpret_cast<uintptr_t>(a.units);
        block.words[3] = reinterpret_cast<uintptr_t>(b.units);
        block.words[4] = reinterpret_cast<uintptr_t>(s.units);
        block.words[5] = season;
        // The flags are separate bytes within one word. The build byte is set on each request, so
        // the folders are really created on disk.
        block.wordBytes(kLMFolderRequestFlagsWord)[kLMFolderRequestCompilation] = compilation;
        block.wordBytes(kLMFolderRequestFlagsWord)[kLMFolderRequestBuild] = 1;
        block.words[7] = reinterpret_cast<uintptr_t>(&folder);
        OSStatus status = LMDatabaseSendMessage(database, LMFourCC("tdfl"), &block);
        *where = relativePath(folder, root.path());
        return status;
    };
    struct Case {
        uint8_t layout;
        uint32_t kind;
        const char16_t *artist, *album, *show;
        uint32_t season;
        bool compilation;
        const char* folder;
    };
    // Layout 0 puts music directly under the media folder and leaves out the season; layout 1 adds
    // "/Music" and, for season 2, "/Season 2". In the row with unsafe names, the slash in "AC/DC"
    // becomes an underscore, and "../.." turns into "_._._": its slash and its first and last dots
    // are replaced while the inner dots stay.
    const Case cases[] = {
        {0, 0x1, u"Band", u"Record", u"", 0, false, "/Band/Record"},
        {0, 0x1, u"", u"", u"", 0, false, ""},
        {0, 0x1, u"", u"Record", u"", 0, false, "/Record"},  // no artist level for unnamed music
        {0, 0x1, u"Band", u"Record", u"", 0, true, "/Compilations/Record"},
        {0, 0x2, u"Band", u"", u"", 0, false, "/Movies"},
        {0, 0x40, u"", u"", u"Show", 2, false, "/TV Shows/Show"},
        {0, 0x4, u"", u"", u"", 0, false, "/Podcasts/Unknown Podcast"},
        {0, 0x4000, u"Band", u"Record", u"", 0, false, "/Tones"},
        {0, 0x1, u"AC/DC", u"../..", u"", 0, false, "/AC_DC/_._._"},  // names never leave their folder
        {1, 0x1, u"Band", u"Record", u"", 0, false, "/Music/Band/Record"},
        {1, 0x1, u"Band", u"", u"", 0, true, "/Music/Compilations/Unknown Album"},
        {1, 0x40, u"", u"", u"Show", 2, false, "/TV Shows/Show/Season 2"},
        {1, 0x40, u"", u"", u"Show", 0, false, "/TV Shows/Show"},  // season 0 has no folder
        {1, 0x2, u"", u"", u"", 0, false, "/Movies/Title"},
        {1, 0x8, u"Reader", u"", u"", 0, false, "/Audiobooks/Reader"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The layout is read from the context and not from the request, so it has to be set before
        // the message is sent.
        context->alternateFolderLayout = c.layout;
        std::string where;
        ASSERT_EQ(request(c.kind, c.artist, c.album, c.show, c.season, c.compilation, &where), 0);
        EXPECT_EQ(where, c.folder);
    }
    // The folders are real, and made again they are found.
    LMFileRef made{};
    ASSERT_EQ(LMFileRefFromPath(root.pathFor("Music/Band/Record").c_str(), &made), 0);
    EXPECT_TRUE(LMFileRefIsDirectory(&made));
    LMFileRef found{};
    // "Band" exists from the layout 0 rows and is found. "Nowhere" was never made, and with true
    // as the fourth argument the call fails instead of creating it.
    EXPECT_EQ(LMLibraryMakeSubfolder(&context->mediaFolder, UStr(u"Band"), 0, true, &found), 0);
    EXPECT_NE(LMLibraryMakeSubfolder(&context->mediaFolder, UStr(u"Nowhere"), 0, true, &found), 0);
    // A path that exists but is a plain file, which makes the request fail with kLMDirNotFoundErr
    // when it tries to use it as the media folder.
    LMFileRef notFolder{};
    ASSERT_EQ(LMFileRefFromPath("/proc/self/status", &notFolder), 0);
    context->mediaFolder = notFolder;
    std::string where;
    EXPECT_EQ(request(0x1, u"Band", u"Record", u"", 0, false, &where), kLMDirNotFoundErr);
}

}  // namespace
