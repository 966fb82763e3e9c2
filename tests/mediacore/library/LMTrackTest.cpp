/*
 * Exercises the track layer of the media library: block sizes, media kinds, change records, texts,
 * play state, locations, merging and reference counting. Nearly all the tests share one fixture,
 * which makes a database and attaches a log to its sender, so a test can check both the fields a
 * call left behind and the codes it announced. A usual test makes a track, writes some fields
 * directly to reach a starting state, calls one library function and compares status, fields and
 * recorded change ids. Text reads that hand out character pointers need the matching string pool
 * opened first and closed afterwards. The reference test stands apart and needs no database.
 */
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackRef.h"
#include "mediacore/runtime/LMFixedAllocator.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMString.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using mctest::UStr;

namespace {

// googletest builds a new fixture object for each test, so tracks, flags and heard messages never
// carry over from one test to the next.
class LMTrackTest : public mctest::LibraryContextTest {
protected:
    void SetUp() override {
        LibraryContextTest::SetUp();
        database = makeDatabase("lib ");
        // A fatal failure in SetUp makes googletest skip the test body, so the bodies can use
        // database without checking it for null.
        ASSERT_NE(database, nullptr);
        // Listening starts once the database exists, so whatever is sent while it is being made
        // stays out of the log that the tests compare.
        databaseLog.listen(&database->sender);
    }
    // Taking the kind as a reference to five chars makes the compiler accept only literals of four
    // characters plus the terminator. The check is EXPECT because googletest's ASSERT macros
    // return without a value and cannot be used in a function that returns a pointer. The new
    // track already has a location, which the tests reach through track->locations.
    LMTrack* newTrack(const char (&kind)[5] = "FILE") {
        LMTrack* track = LMTrackCreate(database, LMFourCC(kind), nullptr, nullptr, 0, 0);
        EXPECT_NE(track, nullptr);
        return track;
    }
    LMBitSet256 setOf(std::initializer_list<uint32_t> ids) {
        LMBitSet256 set{};
        for (uint32_t id : ids) LMBitSet256Add(&set, id);
        return set;
    }
    // A count of 0 gives an empty array, which is not the same input as a default pf::Value; the
    // comparison test relies on having both.
    static pf::Value strings(int count) {
        pf::Value array = LMPFArrayCreateMutable();
        for (int i = 0; i < count; ++i) LMPFArrayAppendValue(&array, pf::Value("text " + std::to_string(i)));
        return array;
    }

    LMDatabase* database = nullptr;
    mctest::MessageLog databaseLog;
};

TEST_F(LMTrackTest, PoolBlocksGrowWithTheLibrary) {
    struct Case {
        uint32_t tracks, block;
    };
    // Block size does not follow one ratio: 1000 tracks give 100 and 5000 give 500, a tenth each,
    // but 30000 give 2000 rather than 3000. The 999 and 1000 rows show that nothing changes
    // between those two counts.
    for (Case c : {Case{999, 100}, Case{1000, 100}, Case{5000, 500}, Case{30000, 2000}}) {
        SCOPED_TRACE(c.tracks);
        EXPECT_EQ(LMTrackPoolBlockCount(c.tracks), c.block);
    }
    // The sizes a real database takes as it fills.
    for (uint32_t count = 0; count < 5000; ++count) ASSERT_NE(LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0), nullptr);
    // This is the 5001st track. It is created while the database already holds 5000, the count for
    // which the table above gives 500.
    ASSERT_NE(newTrack(), nullptr);
    EXPECT_EQ(database->itemPools[kLMPoolTracks]->elementsPerBlock, 500u);
    EXPECT_EQ(database->itemPools[kLMPoolLocations]->elementsPerBlock, 500u);
    EXPECT_EQ(database->itemPools[kLMPoolSmallRecords]->elementsPerBlock, 500u);
    // Extension pools take smaller blocks than the track pool: 250 is half of 500, and the show
    // info pool is still at 100.
    EXPECT_EQ(database->itemPools[kLMPoolTrackExtraInfo]->elementsPerBlock, 250u);
    EXPECT_EQ(database->itemPools[kLMPoolLocationExtension1]->elementsPerBlock, 250u);
    EXPECT_EQ(database->itemPools[kLMPoolTrackShowInfo]->elementsPerBlock, 100u);
    EXPECT_EQ(database->trackCount, 5001u);
}

TEST_F(LMTrackTest, LargeLibraryTakesTheLargestBlocks) {
    // The <= matters: it makes 30001 tracks, so the last one is created with 30000 already
    // present, the count that gives blocks of 2000.
    for (uint32_t count = 0; count <= 30000; ++count)
        ASSERT_NE(LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(database->itemPools[kLMPoolTracks]->elementsPerBlock, 2000u);
    EXPECT_EQ(database->itemPools[kLMPoolTrackExtraInfo]->elementsPerBlock, 1000u);
    // Every track is reachable and counted once.
    uint32_t walked = 0;
    for (LMTrack* t = database->firstTrack; t; t = t->next) ++walked;
    EXPECT_EQ(walked, 30001u);
    // The walk proves the forward chain; this proves that the tail pointer names the chain's real
    // end.
    EXPECT_EQ(database->lastTrack->next, nullptr);
}

TEST_F(LMTrackTest, MediaKindFromCodesFlagsAndFileTypes) {
    // The rows below fill these fields by position, so a field added or moved here changes the
    // meaning of the rows without necessarily failing to compile.
    struct Case {
        const char* what;
        uint8_t storedCode;
        uint32_t storedKind;
        int recompute;
        uint8_t probeRefused;
        uint32_t flags;
        uint64_t storeSongID;
        LMFourCharCode fileType;
        bool withLocation;
        uint32_t expected;
    };
    // Neighbouring rows differ in few inputs to show which one decides. Code 9 alone gives 0x2,
    // but a stored kind of 0x40 beats it even when the probe was refused. With the probe refused
    // and nothing stored, the same code gives 0x1. The two video rows differ only in the store
    // song id: 0 gives 0x400, 42 gives 0x2.
    const Case cases[] = {
        {"code 9 without location", 9, 0, 0, 0, 0, 0, 0, false, 0x2},
        {"stored kind wins", 9, 0x40, 0, 2, 0, 0, 0, true, 0x40},
        {"probe refused", 9, 0, 0, 2, kLMTrackPodcast | kLMTrackLumoraU, 0, 0, true, 0x1},
        {"home video", 0, 0, 0, 0, kLMTrackHasVideo, 0, 0, true, 0x400},
        {"store video is a movie", 0, 0, 0, 0, kLMTrackHasVideo, 42, 0, true, 0x2},
        {"video podcast", 0, 0, 0, 0, kLMTrackHasVideo | kLMTrackPodcast, 0, 0, true, 0x6},
        {"extras", 0, 0, 0, 0, 0, 0, LMFourCC("LME "), true, 0x10002},
        {"extras playlist", 0, 0, 0, 0, 0, 0, LMFourCC("LMLP"), true, 0x10001},
        {"ringtone", 0, 0, 0, 0, 0, 0, LMFourCC("M4R "), true, 0x4000},
        {"plain audio", 0, 0, 0, 0, 0, 0, LMFourCC("MP3 "), true, 0x1},
        {"audiobook code", 2, 0, 0, 0, 0, 0, LMFourCC("MP3 "), true, 0x8},
        {"Lumora U", 1, 0, 0, 0, kLMTrackLumoraU, 0, 0, true, 0x200001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LMTrack* track = newTrack();
        // Detaching takes away the track's one location, so the location fields may be written
        // only in the other branch.
        if (!c.withLocation) LMTrackLocationDetach(track->locations);
        else {
            track->locations->probeRefused = c.probeRefused;
            (void)LMTrackLocationSetStoreSongID(track->locations, c.storeSongID);
            track->locations->fileType = c.fileType;
        }
        if (c.storedCode || c.storedKind) {
            // A track without its own extra info reads a shared default. Writing the stored values
            // before this call succeeds would change that default instead of this track.
            ASSERT_TRUE(LMTrackEnsureExtraInfo(track));
            track->extraInfo->storedKindCode = c.storedCode;
            track->extraInfo->storedMediaKind = c.storedKind;
        }
        // The flags are added with |= so that kLMTrackLinked, set at creation, survives. Plain
        // assignment would drop it and the kind would come back as 0, as the unlinked track at the
        // end shows.
        track->flags |= c.flags;
        EXPECT_EQ(LMTrackGetMediaKind(track, c.recompute), c.expected);
        // LMTrackGetMediaKind is not a pure read. With the probe refused and no stored kind it
        // also clears these two flags on the track; the "probe refused" row starts with both set.
        if (c.probeRefused == 2 && !c.storedKind) {
            EXPECT_EQ(track->flags & (kLMTrackPodcast | kLMTrackLumoraU), 0u);
        }
    }
    LMTrack* unlinked = newTrack();
    unlinked->flags &= ~kLMTrackLinked;
    EXPECT_EQ(LMTrackGetMediaKind(unlinked, 0), 0u);
}

TEST_F(LMTrackTest, ChangeSetsMarkTheDatabaseAndAnnounce) {
    LMTrack* track = newTrack();
    // The playlists are built under revision 5 and the changes are noted under 17, so the 17s
    // checked at the end must come from LMTrackNoteChanged and not from the setup.
    context->libraryRevision = 5;
    LMPlaylist* playlists[2] = {};
    LMPlaylistEntry* entries[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(LMPlaylistCreate(database, LMFourCC("file"), 0, nullptr, &playlists[i]), 0);
        entries[i] = LMPlaylistAddTrack(playlists[i], track, nullptr, 0);
        ASSERT_NE(entries[i], nullptr);
    }
    context->libraryRevision = 17;
    struct Case {
        std::initializer_list<uint32_t> ids;
        bool inUse;
        bool broadcast;
        uint8_t deleteMark;
    };
    // Each set holds one id, so an effect can be tied to that id. Id 2 takes the hold and
    // broadcasts, 9 only takes the hold, 22 only broadcasts, and 15 broadcasts and also sets the
    // delete mark to 2.
    const Case cases[] = {
        {{22}, false, true, 0},
        {{2}, true, true, 0},
        {{9}, true, false, 0},
        {{15}, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.ids.begin());
        // The hold is dropped by hand between rows. Left in place from the row for id 2, it would
        // already be taken when id 9 is noted, and the "tddr" expected there could not be told
        // from an earlier one.
        database->flags = 0;
        database->inUseCount = 0;
        database->locationDeleteMark = 0;
        databaseLog.heard.clear();
        LMBitSet256 changes = setOf(c.ids);
        LMTrackNoteChanged(track, &changes);
        EXPECT_EQ(bool(database->flags & kLMDatabaseInUse), c.inUse);
        EXPECT_EQ(database->flags & kLMDatabaseChanged, kLMDatabaseChanged);
        // Taking the hold is announced ('tddr') before the change.
        std::vector<std::string> expected;
        if (c.inUse) expected.push_back("tddr");
        if (c.broadcast) expected.push_back("mtri");
        EXPECT_EQ(databaseLog.codes(), expected);
        EXPECT_EQ(database->locationDeleteMark, c.deleteMark);
        // pendingChanges is not cleared between rows, so ids pile up on the track and only the
        // presence of this row's id is checked.
        EXPECT_TRUE(LMBitSet256Contains(&track->pendingChanges, *c.ids.begin()));
    }
    // Noting a change stamps the context's current library revision on the track and on the
    // database alike.
    EXPECT_EQ(track->revision, 17);
    EXPECT_EQ(database->revision, 17);
    EXPECT_EQ(track->flags2 & kLMTrack2Changed, kLMTrack2Changed);
    // The playlists that show the track changed with it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i]->revision, 17) << i;
        EXPECT_EQ(playlists[i]->revision, 17) << i;
    }
}

TEST_F(LMTrackTest, TextsRoundTripThroughTheirPools) {
    // Artist entries, which move tracks and hold their names, have tests of their own.
    database->flags |= kLMDatabaseArtistIndexFrozen;
    LMTrack* first = newTrack();
    LMTrack* second = newTrack();
    UStr artist(u"The Band");
    ASSERT_EQ(LMTrackSetText(first, LMTrackText::artist, artist), 0);
    ASSERT_EQ(LMTrackSetText(second, LMTrackText::artist, artist), 0);
    EXPECT_EQ(first->artist, second->artist);  // counted pool: stored once
    EXPECT_TRUE(databaseLog.heard.empty());  // the artist setter records no change

    // Unlike the artist setter, the name setter records a change id, takes the hold and
    // broadcasts, in that order of messages.
    ASSERT_EQ(LMTrackSetName(first, UStr(u"Song")), 0);
    EXPECT_EQ(databaseLog.codes(), (std::vector<std::string>{"tddr", "mtri"}));
    EXPECT_TRUE(LMBitSet256Contains(&first->pendingChanges, 78));
    UStr back;
    ASSERT_EQ(LMTrackGetName(first, back), 0);
    EXPECT_EQ(back.text(), u"Song");
    ASSERT_EQ(LMTrackGetArtist(second, back), 0);
    EXPECT_EQ(back.text(), u"The Band");

    // Extension fields read from the shared default until written.
    ASSERT_EQ(LMTrackGetText(first, LMTrackText::showName, back), 0);
    EXPECT_EQ(back.text(), u"");
    // Flags of 0 mean the track still reads the shared default. The first write gives it a record
    // of its own with flags 1, and the second track's 0 proves that the default itself was not
    // written.
    EXPECT_EQ(first->showInfo->flags, 0);
    ASSERT_EQ(LMTrackSetTextQuietly(first, LMTrackText::showName, UStr(u"Show")), 0);
    EXPECT_EQ(first->showInfo->flags, 1);
    EXPECT_EQ(second->showInfo->flags, 0);
    ASSERT_EQ(LMTrackGetText(first, LMTrackText::showName, back), 0);
    EXPECT_EQ(back.text(), u"Show");

    const UniChar* characters = nullptr;
    int32_t length = 0;
    // Character pointers are given out only while the pool is open; before LMStringPoolBeginAccess
    // the same call is refused. The characters are copied into a std::u16string before the access
    // ends, and each begin needs its end.
    EXPECT_EQ(LMTrackGetTextChars(first, LMTrackText::name, &characters, &length), kLMParamErr);
    ASSERT_EQ(LMStringPoolBeginAccess(&database->stringPools[0]), 0);
    ASSERT_EQ(LMTrackGetTextChars(first, LMTrackText::name, &characters, &length), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(characters), size_t(length)), u"Song");
    ASSERT_EQ(LMStringPoolEndAccess(&database->stringPools[0]), 0);

    // The album's comparison data rests on the album and artist texts, quiet changes too.
    for (LMTrackText field : {LMTrackText::albumName, LMTrackText::artist, LMTrackText::albumArtist,
                              LMTrackText::composer}) {
        ASSERT_NE(first->album, nullptr);
        // 0x55 is a marker. After the write it must read 0 for the album name, artist and album
        // artist, and must still be there for the composer, which plays no part in the album's
        // comparison data.
        first->album->sortData = 0x55;
        ASSERT_EQ(LMTrackSetTextQuietly(first, field, UStr(u"Changed")), 0);
        EXPECT_EQ(first->album->sortData == 0, field != LMTrackText::composer) << int(field);
    }

    LMTrackDispose(first);
    // The first track gave up "The Band" when its artist became "Changed" in the loop above, and
    // it has now been disposed of, so the second track is the one holder left.
    EXPECT_EQ(LMStringPoolHolderCount(&database->stringPools[2], second->artist), 1);
}

TEST_F(LMTrackTest, TextListsKeepAtMost249Texts) {
    LMTrack* track = newTrack();
    ASSERT_EQ(LMTrackSetTextList(track, strings(3)), 0);
    // One text over the limit refuses the whole list. It is not cut to 249, and the three texts
    // stored before stay in place.
    EXPECT_EQ(LMTrackSetTextList(track, strings(250)), kLMParamErr);
    EXPECT_EQ(track->textListCount, 3);
    pf::Value kept = LMTrackCopyTextList(track);
    ASSERT_EQ(LMPFArrayGetCount(kept), 3);
    EXPECT_EQ(LMPFArrayGetValueAtIndex(kept, 2).stringValue(), "text 2");

    ASSERT_EQ(LMTrackSetTextList(track, strings(249)), 0);
    EXPECT_EQ(track->textListCount, 249);
    EXPECT_EQ(LMPFArrayGetValueAtIndex(LMTrackCopyTextList(track), 248).stringValue(), "text 248");

    // Values that are not strings are skipped, not refused: of the number 5 and "only", one text
    // is kept. A default pf::Value then removes the list altogether.
    pf::Value mixed = LMPFArrayCreateMutable();
    LMPFArrayAppendValue(&mixed, pf::Value(int64_t(5)));
    LMPFArrayAppendValue(&mixed, pf::Value("only"));
    ASSERT_EQ(LMTrackSetTextList(track, mixed), 0);
    EXPECT_EQ(track->textListCount, 1);
    ASSERT_EQ(LMTrackSetTextList(track, pf::Value()), 0);
    EXPECT_EQ(track->textList, nullptr);
}

TEST_F(LMTrackTest, ClearingPlayedForgetsPlaysAndBookmark) {
    LMTrack* plain = newTrack();
    plain->flags2 |= kLMTrack2Played;
    plain->playCount = 3;
    LMBitSet256 recorded{};
    // This track has no bookmark, so exactly ids 95 and 22 are expected. Both sets start zeroed,
    // which lets memcmp show that no other id was recorded.
    ASSERT_TRUE(LMTrackSetHasBeenPlayed(plain, false, &recorded));
    LMBitSet256 expectedSet{};
    LMBitSet256Add(&expectedSet, 95);
    LMBitSet256Add(&expectedSet, 22);
    EXPECT_EQ(std::memcmp(&recorded, &expectedSet, sizeof recorded), 0);
    EXPECT_EQ(plain->playCount, 0u);
    EXPECT_EQ(plain->flags2 & kLMTrack2Played, 0);

    LMTrack* track = newTrack();
    track->flags |= kLMTrackBookmarkable;
    track->locations->duration = 100;
    // The bookmark is accepted because the track is flagged bookmarkable and 40 lies within the
    // duration of 100. Without those two lines of setup there would be nothing for the clearing
    // below to forget.
    ASSERT_TRUE(LMTrackSetBookmark(track, 40));
    track->flags2 |= kLMTrack2Played;
    track->playCount = 3;
    track->playCountExtra = 1;

    LMBitSet256 changes{};
    EXPECT_TRUE(LMTrackSetHasBeenPlayed(track, false, &changes));
    EXPECT_EQ(track->playCount, 0u);
    EXPECT_EQ(track->playCountExtra, 0u);
    EXPECT_EQ(track->playInfo->bookmark, 0u);
    // The list carries no length, so the 0 ends it. This check rules out extra ids and the loop
    // after it rules out missing ones; together they fix the set exactly. Id 93 comes in addition
    // to the two seen above because a bookmark was cleared as well.
    const uint32_t expected[] = {22, 93, 95, 0};
    EXPECT_FALSE(LMBitSet256HasOtherThanList(&changes, expected));
    for (uint32_t id : {22u, 93u, 95u}) EXPECT_TRUE(LMBitSet256Contains(&changes, id)) << id;
    // With nothing left to clear the call returns false, so the result means "something changed"
    // and not "the track is unplayed".
    EXPECT_FALSE(LMTrackSetHasBeenPlayed(track, false, &changes));
}

TEST_F(LMTrackTest, BookmarksStayWithinTheKnownDuration) {
    LMTrack* track = newTrack();
    EXPECT_FALSE(LMTrackSetBookmark(track, 10));  // not bookmarkable
    track->flags |= kLMTrackBookmarkable;
    track->locations->duration = 100;
    EXPECT_FALSE(LMTrackSetBookmark(track, 150));
    EXPECT_EQ(track->playInfo->flags, 0);  // nothing was allocated for a refusal
    // The limit is inclusive: 100 of 100 is accepted while 150 was not. Setting the same position
    // again returns false because nothing changes.
    EXPECT_TRUE(LMTrackSetBookmark(track, 100));
    EXPECT_FALSE(LMTrackSetBookmark(track, 100));
    EXPECT_NE(track->playInfo->bookmarkDate, 0u);

    // A duration of 0 does not mean unlimited: 150 is still refused. It is accepted only once
    // kLMTrack2OpenDuration is set.
    track->locations->duration = 0;
    EXPECT_FALSE(LMTrackSetBookmark(track, 150));
    track->flags2 |= kLMTrack2OpenDuration;
    EXPECT_TRUE(LMTrackSetBookmark(track, 150));

    LMTrack* download = newTrack("DWNL");
    download->flags |= kLMTrackBookmarkable;
    // A track of kind "DWNL" takes 5000 although the test gave it neither a duration nor the
    // open-duration flag.
    EXPECT_TRUE(LMTrackSetBookmark(download, 5000));
}

}  // namespace

namespace {

// A pool that cannot give out elements, as when memory runs out, and back to normal afterwards.
struct ExhaustedPool {
    LMFixedAllocator* pool;
    uint32_t tag;
    // The pool gives out elements only while its tag is intact, so zeroing the tag simulates
    // exhaustion without using any memory. The tag is copied in the initializer list, before the
    // body overwrites it.
    explicit ExhaustedPool(LMFixedAllocator* p) : pool(p), tag(p->tag) { pool->tag = 0; }
    // Restoring in the destructor also covers an early return from a failed ASSERT, so the pool
    // works again when the database is torn down.
    ~ExhaustedPool() { pool->tag = tag; }
};

TEST_F(LMTrackTest, FailuresLeaveTheTrackAsItWas) {
    LMTrack* track = newTrack();
    {
        // The track still reads the default show info, so setting the show name needs a new
        // element from this pool, and that is the step that fails.
        ExhaustedPool exhausted(database->itemPools[kLMPoolTrackShowInfo]);
        EXPECT_EQ(LMTrackSetText(track, LMTrackText::showName, UStr(u"Show")), kLMMemFullErr);
    }
    EXPECT_EQ(track->showInfo->flags, 0);
    EXPECT_EQ(track->showInfo->showName, 0u);
    // A change that failed must not be announced either.
    EXPECT_TRUE(databaseLog.heard.empty());

    ASSERT_EQ(LMTrackSetTextList(track, strings(3)), 0);
    // Keeping the pointer lets the check below prove that the old list itself stayed, rather than
    // being rebuilt with the same texts.
    LMTrackTextNode* before = track->textList;
    {
        ExhaustedPool exhausted(database->itemPools[kLMPoolSmallRecords]);
        EXPECT_EQ(LMTrackSetTextList(track, strings(5)), kLMMemFullErr);
    }
    EXPECT_EQ(track->textList, before);
    EXPECT_EQ(track->textListCount, 3);
    // The same when the text pool refuses the texts.
    LMStringPool& texts = database->stringPools[23];
    // A pool open for access takes no new texts, so holding it open makes the additions fail. It
    // is closed again before the old list is read back.
    ASSERT_EQ(LMStringPoolBeginAccess(&texts), 0);
    EXPECT_EQ(LMTrackSetTextList(track, strings(5)), kLMMemFullErr);
    ASSERT_EQ(LMStringPoolEndAccess(&texts), 0);
    EXPECT_EQ(LMPFArrayGetValueAtIndex(LMTrackCopyTextList(track), 1).stringValue(), "text 1");
    EXPECT_EQ(track->textListCount, 3);
}

}  // namespace

namespace {

TEST_F(LMTrackTest, DerivedTextsAndTextListComparisons) {
    LMTrack* track = newTrack();
    const char* plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>studio</key>"
                        "<string>North Studio</string></dict></plist>";
    // Starting from "stale" proves that the getter empties its output when there is no movie info,
    // instead of leaving it untouched.
    UStr studio(u"stale");
    ASSERT_EQ(LMTrackGetStudio(track, studio), 0);
    EXPECT_EQ(studio.text(), u"");
    ASSERT_EQ(LMTrackSetMovieInfo(track, reinterpret_cast<const uint8_t*>(plist), int32_t(std::strlen(plist))), 0);
    ASSERT_EQ(LMTrackGetStudio(track, studio), 0);
    EXPECT_EQ(studio.text(), u"North Studio");
    ASSERT_EQ(LMTrackSetMovieInfo(track, reinterpret_cast<const uint8_t*>("garbage"), 7), 0);
    EXPECT_EQ(LMTrackGetStudio(track, studio), kLMParamErr);
    // The getter opens the pool to parse the info. The count must be back at 0 even after the
    // parse that failed, or later additions to this pool would be refused.
    EXPECT_EQ(database->stringPools[18].accessCount, 0);

    const UniChar longText[] = {'l', 'o', 'n', 'g', 0};
    // The setter takes no length, so the text must end with 0. The copy made below belongs to the
    // caller and is released with LMMemFree.
    ASSERT_EQ(LMTrackSetLongText86(track, longText), 0);
    UniChar* copy = nullptr;
    ASSERT_EQ(LMTrackCopyLongText86(track, &copy), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(copy)), u"long");
    LMMemFree(copy);
    // A text that was never set is a success with a null copy. The variable still held the freed
    // pointer, so the null must have been written by this call.
    ASSERT_EQ(LMTrackCopyLongText127(track, &copy), 0);
    EXPECT_EQ(copy, nullptr);

    LMTrack* other = newTrack();
    ASSERT_EQ(LMTrackSetTextList(track, strings(2)), 0);
    ASSERT_EQ(LMTrackSetTextList(other, strings(2)), 0);
    EXPECT_TRUE(LMTrackTextListsEqual(track, other));
    UStr joined;
    ASSERT_EQ(LMTrackGetTextListUStr(track, joined), 0);
    EXPECT_EQ(joined.text(), u"text 0, text 1");
    ASSERT_EQ(LMTrackSetTextList(other, strings(3)), 0);
    EXPECT_FALSE(LMTrackTextListsEqual(track, other));

    LMDatabase* elsewhere = makeDatabase("temp");
    LMTrack* copyTrack = LMTrackCreate(elsewhere, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    ASSERT_EQ(LMTrackSetTextList(copyTrack, strings(2)), 0);
    EXPECT_TRUE(LMTrackTextListsEqual(track, copyTrack));  // compared by their bytes across databases
    LMDatabaseDispose(elsewhere);

    EXPECT_TRUE(LMPFStringArraysEqual(strings(2), LMTrackCopyTextList(track)));
    // A default value and an empty array count as equal, although they are different inputs.
    EXPECT_TRUE(LMPFStringArraysEqual(pf::Value(), strings(0)));
    EXPECT_FALSE(LMPFStringArraysEqual(strings(1), strings(2)));
}

TEST_F(LMTrackTest, Text26ShowsOnlyForSharedOrEpisodeTracks) {
    LMTrack* track = newTrack();
    ASSERT_TRUE(LMTrackEnsureExtraInfo(track));
    UStr text(u"Episode notes");
    // The text goes straight into the pool and its key into the extra info, without a setter. The
    // first read is therefore empty because of what the track is, not because the text is missing.
    ASSERT_EQ(LMStringPoolAddUStr(&database->stringPools[10], text, &track->extraInfo->text26), 0);
    LMString out;
    LMTrackCopyText26String(&out, track);
    EXPECT_TRUE(out.isEmpty());
    track->flags2 |= kLMTrack2Episode;
    track->flags |= kLMTrackPodcast;
    track->mediaKind = 0x4;
    LMTrackCopyText26String(&out, track);
    EXPECT_STREQ(out.getUTF8CString(), "Episode notes");

    LMTrackDatabaseRef a, b;
    // The 0xEE fill makes the zeros below meaningful: the call must have written them. Both
    // outputs are required, and a null track gets a different error from a null output.
    std::memset(&a, 0xEE, sizeof a);
    std::memset(&b, 0xEE, sizeof b);
    EXPECT_EQ(LMTrackGetDatabaseRefs(track, &a, &b), 0);
    for (uint32_t word : a.words) EXPECT_EQ(word, 0u);
    for (uint32_t word : b.words) EXPECT_EQ(word, 0u);
    EXPECT_EQ(LMTrackGetDatabaseRefs(track, &a, nullptr), kLMParamErr);
    EXPECT_EQ(LMTrackGetDatabaseRefs(nullptr, &a, &b), kLMNotOpenErr);
    track->cloudState = 0xFF;
    track->cloudStatus = 5;
    LMTrackClearCloudState(track);
    // From 0xFF to 0xC0: the low six bits are cleared and the top two are kept.
    EXPECT_EQ(track->cloudState, 0xC0);
    EXPECT_EQ(track->cloudStatus, 0u);
    (void)LMTrackLocationCreate(track, LMFourCC("SHRD"), 0);
    // The counters start at 9 so that the cloud count of 0 proves it was written. The track's own
    // location and the "SHRD" one added above make the total of 2.
    uint32_t local = 9, shared = 9, cloud = 9;
    EXPECT_EQ(LMTrackCountLocations(track, &local, &shared, &cloud), 2u);
    EXPECT_EQ(local, 1u);
    EXPECT_EQ(shared, 1u);
    EXPECT_EQ(cloud, 0u);
}

}  // namespace

namespace {

// Adds a pointer to the test's counter. The object lives on the stack, so its destroy function
// only counts and frees nothing.
struct CountedObject : LMTrackRefShared {
    int* destroyed;
};

TEST(LMTrackRef, LastHolderFreesAndSharedObjectsDieOnce) {
    int destroyed = 0;
    CountedObject object;
    // Two holders, one for each reference made below: the first holds the object directly, the
    // second through its section's nested part.
    object.holders.store(2);
    object.destroy = [](LMTrackRefShared* o) { ++*static_cast<CountedObject*>(o)->destroyed; };
    object.destroyed = &destroyed;

    LMTrackRef* first = LMTrackRefCreate(LMFourCC("albm"), nullptr, &object);
    ASSERT_NE(first, nullptr);
    // A new reference starts with one holder, so this makes two. The first release leaves the
    // reference readable; after the second it must not be touched, and the object's count has gone
    // from 2 to 1.
    first->holders.fetch_add(1);
    LMTrackRefRelease(first);
    EXPECT_EQ(first->tag, kLMTrackRefTag);  // one holder left
    LMTrackRefRelease(first);
    EXPECT_EQ(object.holders.load(), 1);
    EXPECT_EQ(destroyed, 0);

    // The cleared allocation leaves the fields not set here at zero. The section and its buffer
    // are handed to the reference, and the test does not free them itself.
    auto* section = static_cast<LMTrackRefSection*>(LMMemAllocClear(sizeof(LMTrackRefSection)));
    section->nested.kind = LMFourCC("fild");
    section->nested.buffers[0] = LMMemAlloc(8);
    section->nested.shared = &object;
    LMTrackRef* second = LMTrackRefCreate(LMFourCC("sect"), section, nullptr);
    second->ownerWord = 1;
    LMTrackRefRelease(second);  // an owned reference stays
    EXPECT_EQ(destroyed, 0);
    second->ownerWord = 0;
    // Setting the count to 1 makes the next release the last one, whatever the release of the
    // owned reference did to it.
    second->holders.store(1);
    LMTrackRefRelease(second);
    EXPECT_EQ(destroyed, 1);
    // Destruction parks the count far below zero, so a stray retain or release afterwards cannot
    // bring it back to zero and destroy the object twice.
    EXPECT_EQ(object.holders.load(), -1000000000);
}

}  // namespace

namespace {

TEST_F(LMTrackTest, MovedLocationsGoBeforeSharedOnesAndEmptyTracksGo) {
    LMTrack* survivor = newTrack("SHRD");
    LMTrack* from = newTrack("FILE");
    // The location is remembered here because the move empties its track, which is then deleted;
    // from must not be used after that.
    LMTrackLocation* moved = from->locations;
    database->state = 6;
    LMTrackLocation* shared = survivor->locations;
    shared->flags |= kLMLocationPreferred;
    ASSERT_EQ(LMTrackLocationMoveToTrack(moved, survivor), 0);
    EXPECT_EQ(survivor->locations, moved);  // a local copy is preferred to the shared one
    EXPECT_EQ(moved->track, survivor);
    // The shared location no longer stands preferred over a local one.
    EXPECT_EQ(survivor->preferredState, 2);
    EXPECT_EQ(shared->flags & kLMLocationPreferred, 0u);
    EXPECT_EQ(database->trackCount, 1u);  // the emptied track was deleted
    EXPECT_EQ(LMTrackGetLocationKinds(survivor), 0x11);

    // This track gets a second location so that it outlives the move of its first. That is why the
    // track count below stays at 2, where the earlier move brought it down to 1.
    LMTrack* another = newTrack("HTTP");
    LMTrackLocation* http = another->locations;
    (void)LMTrackLocationCreate(another, LMFourCC("FILE"), 0);
    ASSERT_EQ(LMTrackLocationMoveToTrack(http, survivor), 0);
    // The survivor's list is now the local location, the shared one, then this one. Moving a
    // location to the track it already belongs to is refused.
    EXPECT_EQ(survivor->locations->next->next, http);  // after the others
    EXPECT_EQ(database->trackCount, 2u);
    EXPECT_EQ(LMTrackLocationMoveToTrack(http, survivor), kLMParamErr);

    ASSERT_EQ(LMTrackSetText(another, LMTrackText::artist, UStr(u"Artist")), 0);
    UStr grouping;
    ASSERT_EQ(LMTrackGetGroupingArtist(another, grouping), 0);
    EXPECT_EQ(grouping.text(), u"Artist");
    ASSERT_EQ(LMTrackSetText(another, LMTrackText::albumArtist, UStr(u"Band")), 0);
    ASSERT_EQ(LMTrackGetGroupingArtist(another, grouping), 0);
    EXPECT_EQ(grouping.text(), u"Band");
    int isAlbumArtist = 0;
    // The key returned is the album artist's, because that text is now set; before, the same track
    // grouped under "Artist".
    EXPECT_EQ(LMTrackGetGroupingArtistKey(another, &isAlbumArtist, nullptr), another->albumArtist);
    EXPECT_EQ(isAlbumArtist, 1);
}

}  // namespace

namespace {

TEST_F(LMTrackTest, MergingKeepsTheLargerStatisticsAndTheLocation) {
    LMTrack* duplicate = newTrack("FILE");
    LMTrack* survivor = newTrack("SHRD");
    LMTrackLocation* moved = duplicate->locations;
    // The larger values are split between the two tracks so that neither can win by simply being
    // copied: play count, last skip date and rating come from the duplicate, date played and skip
    // count stay with the survivor.
    duplicate->playCount = 9, survivor->playCount = 4;
    duplicate->datePlayed = 100, survivor->datePlayed = 200;
    duplicate->skipCount = 1, survivor->skipCount = 3;
    duplicate->lastSkipDate = 50, survivor->lastSkipDate = 0;
    duplicate->rating = 80, survivor->rating = 60;
    duplicate->flags2 |= kLMTrack2Played;
    const uint32_t tracks = database->trackCount;
    // Cleared so that the ids checked below can only come from the merge.
    survivor->pendingChanges = {};
    ASSERT_EQ(LMTrackMergeInto(duplicate, survivor), 0);
    EXPECT_EQ(survivor->playCount, 9u);
    EXPECT_EQ(survivor->datePlayed, 200u);
    EXPECT_EQ(survivor->skipCount, 3u);
    EXPECT_EQ(survivor->lastSkipDate, 50u);
    EXPECT_EQ(survivor->rating, 80);
    EXPECT_EQ(survivor->locations, moved);  // a local location goes before the shared one
    EXPECT_EQ(survivor->flags2 & kLMTrack2Played, kLMTrack2Played);
    for (uint32_t id : {22u, 25u, 69u, 95u}) EXPECT_TRUE(LMBitSet256Contains(&survivor->pendingChanges, id)) << id;
    EXPECT_FALSE(LMBitSet256Contains(&survivor->pendingChanges, 23));
    EXPECT_EQ(database->trackCount, tracks - 1);  // the duplicate went with its last location

    // The survivor's own larger rating stays; invalid pairs are refused.
    LMTrack* lower = newTrack();
    // A rating of 20 must not pull the survivor's 80 down. The refusals that follow cover a track
    // merged into itself, one from another database and a null one.
    lower->rating = 20;
    ASSERT_EQ(LMTrackMergeInto(lower, survivor), 0);
    EXPECT_EQ(survivor->rating, 80);
    EXPECT_EQ(LMTrackMergeInto(survivor, survivor), kLMParamErr);
    LMDatabase* other = makeDatabase("lib ");
    LMTrack* foreign = LMTrackCreate(other, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    EXPECT_EQ(LMTrackMergeInto(foreign, survivor), kLMParamErr);
    EXPECT_EQ(LMTrackMergeInto(nullptr, survivor), kLMParamErr);
}

TEST_F(LMTrackTest, DescriptionFollowsThePlaybackLocation) {
    LMTrack* track = newTrack();
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::description, UStr(u"Old kind")), 0);
    track->pendingChanges = {};
    // The second argument decides whether the change is recorded: 0 rewrites the text silently, 1
    // also notes id 9.
    LMTrackSetDescriptionFromLocation(track, 0);
    UStr text;
    ASSERT_EQ(LMTrackGetText(track, LMTrackText::description, text), 0);
    EXPECT_EQ(text.text(), u"");  // no kind texts yet: the description is cleared
    EXPECT_FALSE(LMBitSet256Contains(&track->pendingChanges, 9));
    // The old text has to be put back, since the call records only a real change and the
    // description is already empty at this point.
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::description, UStr(u"Old kind")), 0);
    LMTrackSetDescriptionFromLocation(track, 1);
    EXPECT_TRUE(LMBitSet256Contains(&track->pendingChanges, 9));
    track->pendingChanges = {};
    LMTrackSetDescriptionFromLocation(track, 1);  // unchanged: nothing recorded
    EXPECT_FALSE(LMBitSet256Contains(&track->pendingChanges, 9));
}

TEST_F(LMTrackTest, SortTextsFallBackToTheirFields) {
    LMTrack* track = newTrack();
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"The Band")), 0);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::composer, UStr(u"Writer")), 0);
    UStr text;
    ASSERT_EQ(LMTrackGetSortText(track, LMTrackSortSlot::artist, text), 0);
    EXPECT_EQ(text.text(), u"");
    EXPECT_EQ(track->sortResolved[2], 128);  // derived: no prefix table, the text is its own key
    // The plain getter returned an empty text because no separate sort text is stored. The
    // effective getter falls back to the field itself.
    ASSERT_EQ(LMTrackGetEffectiveSortText(track, LMTrackSortSlot::artist, text), 0);
    EXPECT_EQ(text.text(), u"The Band");
    ASSERT_EQ(LMTrackSetSortText(track, LMTrackSortSlot::artist, UStr(u"Band, The")), 0);
    LMString string;
    LMTrackCopyEffectiveSortTextString(&string, track, LMTrackSortSlot::artist);
    EXPECT_STREQ(string.getUTF8CString(), "Band, The");
    // The composer has a text but no sort text, and this non-effective getter does not fall back
    // to "Writer".
    LMTrackCopySortTextString(&string, track, LMTrackSortSlot::composer);
    EXPECT_TRUE(string.isEmpty());

    LMStringPool* pool = &database->stringPools[76];
    ASSERT_EQ(LMStringPoolBeginAccess(pool), 0);
    const UniChar* characters = nullptr;
    int32_t length = 0;
    ASSERT_EQ(LMTrackGetEffectiveSortTextChars(track, LMTrackSortSlot::artist, &characters, &length), 0);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(characters), size_t(length)), u"Band, The");
    ASSERT_EQ(LMStringPoolEndAccess(pool), 0);

    // An explicit sort text outlives a change of its text; the grouping artist prefers the album
    // artist.
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Other Band")), 0);
    // The state stays at 1, the explicit mark, where the derived text gave 128. The new artist
    // therefore does not cause the sort text to be derived again.
    EXPECT_EQ(track->sortResolved[2], 1);
    LMTrackCopyEffectiveSortTextString(&string, track, LMTrackSortSlot::artist);
    EXPECT_STREQ(string.getUTF8CString(), "Band, The");
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::albumArtist, UStr(u"Orchestra")), 0);
    // The album artist has no sort text of its own, so its plain text is used, ahead of the
    // artist's explicit "Band, The".
    ASSERT_EQ(LMTrackGetGroupingSortArtist(track, text), 0);
    EXPECT_EQ(text.text(), u"Orchestra");
    EXPECT_EQ(LMTrackGetSortText(nullptr, LMTrackSortSlot::name, text), kLMParamErr);
}

}  // namespace

namespace {

TEST_F(LMTrackTest, FirstLocationURLAndStudio) {
    LMTrack* track = newTrack("HTTP");
    ASSERT_EQ(LMTrackLocationSetLocationString(track->locations, "http://10.0.0.2/x.mp3"), 0);
    char* url = nullptr;
    ASSERT_EQ(LMTrackGetFirstLocationURL(track, &url), 0);
    EXPECT_STREQ(url, "http://10.0.0.2/x.mp3");
    // The URL is a copy that the caller frees. The failing call below must set the pointer to
    // null, or the freed address would be left in it.
    LMMemFree(url);
    LMTrackLocationDetach(track->locations);
    EXPECT_EQ(LMTrackGetFirstLocationURL(track, &url), kLMParamErr);
    EXPECT_EQ(url, nullptr);

    const char* plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                        "<key>studio</key><string>Studio One</string></dict></plist>";
    ASSERT_EQ(LMTrackSetMovieInfo(track, reinterpret_cast<const uint8_t*>(plist), int32_t(std::strlen(plist))), 0);
    LMString studio;
    LMTrackCopyStudioString(&studio, track);
    EXPECT_STREQ(studio.getUTF8CString(), "Studio One");
    EXPECT_EQ(LMTrackGetBookmarkPosition(track), 0u);
}

}  // namespace

TEST_F(LMTrackTest, TheGroupingArtistIsTheAlbumArtistElseTheArtistMarkedWhenItIsVariousArtists) {
    LMTrack* track = newTrack();
    // Returns the grouping text with "*" added when the various flag is set, so one comparison
    // checks both. The sort texts are resolved before the pools are opened, as an open pool takes
    // no new texts. The flag starts as true, so a missing "*" proves that the call cleared it, and
    // the characters are copied before access ends.
    auto grouping = [&](bool sort) {
        UStr derive;
        (void)LMTrackGetSortText(track, LMTrackSortSlot::artist, derive);
        (void)LMTrackGetSortText(track, LMTrackSortSlot::albumArtist, derive);
        LMDatabaseBeginAllPoolAccess(database);
        const UniChar* characters = nullptr;
        int32_t length = 0;
        bool various = true;
        OSStatus status = sort ? LMTrackGetGroupingSortArtistChars(track, &characters, &length, &various)
                               : LMTrackGetGroupingArtistChars(track, &characters, &length, &various);
        EXPECT_EQ(status, 0);
        std::u16string text = std::u16string(reinterpret_cast<const char16_t*>(characters), size_t(length)) + (various ? u"*" : u"");
        LMDatabaseEndAllPoolAccess(database);
        return text;
    };
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"various artists")), 0);
    EXPECT_EQ(grouping(false), u"various artists*");
    EXPECT_EQ(grouping(true), u"various artists*");
    ASSERT_EQ(LMTrackSetSortText(track, LMTrackSortSlot::artist, UStr(u"Compilations")), 0);
    EXPECT_EQ(grouping(true), u"Compilations*") << "the flag is the artist's, not its sort text's";
    // One letter more than "various artists" and the flag is gone, so the whole text must match; a
    // matching beginning is not enough.
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Various Artistes")), 0);
    EXPECT_EQ(grouping(true), u"Compilations") << "an explicit sort text stays";
    EXPECT_EQ(grouping(false), u"Various Artistes");
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::albumArtist, UStr(u"Various Artists")), 0);
    EXPECT_EQ(grouping(false), u"Various Artists") << "an album artist is never the various flag";
    const UniChar* characters = nullptr;
    EXPECT_EQ(LMTrackGetGroupingArtistChars(track, &characters, nullptr, nullptr), kLMParamErr);
}
