/*
 * Follows track locations from creation through attaching, moving and choosing to deletion, and
 * checks the lookups a database offers by store song ID, external ID and cloud IDs. The fixture
 * supplies one 'lib ' database, a handler log that counts the owner messages and can answer them
 * with set status codes, and a second log that hears what the database sends. Setters change a
 * location, and the tests then look at its fields, its track, the logs and the lookups, since a
 * change must reach all of them. Several answers are cached on the track or in an index, so many
 * steps first fill a cache and then check that the next change updates or resets it.
 */
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/runtime/LMMemory.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/FailingNew.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using mctest::HandlerLog;
using mctest::UStr;

namespace {

// The database has to exist before the logs can be connected to it. If it cannot be made, the
// fatal assertion in SetUp keeps the test body from running with a null pointer.
class LMTrackLocationTest : public mctest::LibraryContextTest {
protected:
    void SetUp() override {
        LibraryContextTest::SetUp();
        database = makeDatabase("lib ");
        ASSERT_NE(database, nullptr);
        handler.attach(database);
        databaseLog.listen(&database->sender);
    }
    LMTrack* newTrack(LMFourCharCode kind = kLMLocationFILE) {
        LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
        // A fatal assertion is allowed only in functions that return void, so this helper can
        // merely record the failure and still returns the null pointer.
        EXPECT_NE(track, nullptr);
        return track;
    }
    LMTrackLocation* addLocation(LMTrack* track, LMFourCharCode kind) {
        LMTrackLocation* location = LMTrackLocationCreate(track, kind, 0);
        EXPECT_NE(location, nullptr);
        return location;
    }
    // A 'SHRD' location the main library can play from the cloud.
    void makeAvailableCloud(LMTrackLocation* location, uint32_t remoteKind, uint64_t cloudID) {
        // Availability needs both the main library flag and cloud keys. The flag stays on the
        // database for the rest of the test, so it affects the other locations as well.
        database->flags |= kLMDatabaseMainLibrary;
        ASSERT_EQ(LMTrackLocationSetCloudKeys(location, cloudID, 0, 77, remoteKind), 1);
    }
    static int locationPoolIndex(const LMTrackLocation* location) {
        // Subtracting the start of the pool array gives the pool's index. The location must be
        // attached, because the database is reached through its track.
        return int(location->pool - location->track->database->stringPools);
    }

    LMDatabase* database = nullptr;
    HandlerLog handler;
    mctest::MessageLog databaseLog;
};

// The pool counter is process-wide: only a process of its own shows where it starts.
TEST_F(LMTrackLocationTest, FreshProcessRotatesThroughTheFiftyLocationPools) {
    // The test runs in two roles: the process started by the parent finds this variable set and
    // does the measuring, then returns before it could fork again.
    if (std::getenv("LM_LOCATION_POOL_CHILD")) {
        std::vector<int> pools;
        LMTrack* track = newTrack();
        pools.push_back(locationPoolIndex(track->locations));
        for (int i = 1; i < 51; ++i) pools.push_back(locationPoolIndex(addLocation(track, kLMLocationHTTP)));
        std::vector<int> expected;
        // The fifty pools are 24 to 73, and a new process starts at 25. The 51 locations therefore
        // take 25 to 73, which is 49 pools, then 24, then 25 again, so the last step shows that
        // the rotation starts over.
        for (int i = 25; i <= 73; ++i) expected.push_back(i);
        expected.push_back(24);
        expected.push_back(25);
        EXPECT_EQ(pools, expected);
        return;
    }
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set after the fork, so the parent's environment stays as it was and a repeated run still
        // takes the parent's role.
        setenv("LM_LOCATION_POOL_CHILD", "1", 1);
        const char* filter = "--gtest_filter=LMTrackLocationTest.FreshProcessRotatesThroughTheFiftyLocationPools";
        // The fork alone would carry over the parent's counter; executing the program anew starts
        // it from its initial value. The filter limits the new process to this one test.
        execl("/proc/self/exe", "mediacore_tests", filter, static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit ends the copied process without running the parent's
        // exit handlers, and 127 makes the status check fail.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only after a normal exit, so a child ended by a signal must
    // stop the test here. A failed expectation in the child arrives as a status other than 0.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LMTrackLocationTest, AttachingAtFrontOrBackAndResettingTheKindCache) {
    LMTrack* track = newTrack(kLMLocationFILE);
    LMTrackLocation* second = addLocation(track, kLMLocationHTTP);
    EXPECT_EQ(track->locations->next, second);
    EXPECT_EQ(database->locationCount, 2u);

    LMTrack* other = newTrack(kLMLocationSHRD);
    LMTrackLocation* moving = other->locations;
    LMTrackLocationDetach(moving);
    EXPECT_EQ(moving->track, nullptr);
    // FILE and HTTP together give 0x9. The call also fills the track's cached kinds, without which
    // the later check for 0 would prove nothing.
    EXPECT_EQ(LMTrackGetLocationKinds(track), 0x9);
    // Cleared so that bit 133 below can come only from the attach.
    track->pendingChanges = {};
    LMTrackLocationAttach(moving, track, true);
    EXPECT_EQ(track->locations, moving);
    // The order is now the moved location, the file, then the HTTP location.
    EXPECT_EQ(track->locations->next->next, second);
    EXPECT_EQ(track->locationKinds, 0);
    EXPECT_TRUE(LMBitSet256Contains(&track->pendingChanges, 133));
    // The kinds are collected again after the reset, and SHRD adds 0x10 to the earlier 0x9.
    EXPECT_EQ(LMTrackGetLocationKinds(track), 0x19);

    LMTrackLocationDetach(moving);
    LMTrackLocationAttach(moving, track, false);
    LMTrackLocation* last = track->locations;
    while (last->next) last = last->next;
    EXPECT_EQ(last, moving);
    // The emptied track is still there: detaching asks for nothing.
    EXPECT_EQ(other->locations, nullptr);
}

TEST_F(LMTrackLocationTest, DeletingLocations) {
    // The last location takes its track with it.
    LMTrack* lonely = newTrack();
    // Read after the track was created, so the drop by one is due to the deletion.
    const uint32_t tracks = database->trackCount;
    ASSERT_EQ(LMTrackLocationRequestDelete(lonely->locations), 0);
    EXPECT_EQ(database->trackCount, tracks - 1);
    EXPECT_EQ(handler.count("tddt"), 1);

    // A location that leaves its track cloud only takes the track out of such playlists; a
    // shared one never does.
    static std::vector<LMTrack*> removals;
    // The hook's lambda captures nothing, so the list it fills must be static. A static outlives
    // one run of the test and is therefore emptied first.
    removals.clear();
    LMSetCloudOnlyRemovalHook([](LMTrack* track) { removals.push_back(track); });
    LMTrack* track = newTrack(kLMLocationFILE);
    LMTrackLocation* cloudA = addLocation(track, kLMLocationSHRD);
    LMTrackLocation* cloudB = addLocation(track, kLMLocationSHRD);
    makeAvailableCloud(cloudA, 3, 11);
    makeAvailableCloud(cloudB, 3, 12);
    // The file is still there, and the deleted location is a shared one, so the hook must stay
    // silent.
    ASSERT_EQ(LMTrackLocationRequestDelete(cloudB), 0);
    EXPECT_TRUE(removals.empty());
    // The file was created with the track and is still first in its list. Once it is gone just
    // cloudA remains, and the hook gets the track once.
    ASSERT_EQ(LMTrackLocationRequestDelete(track->locations), 0);  // the file
    EXPECT_EQ(removals, std::vector<LMTrack*>{track});
    LMSetCloudOnlyRemovalHook(nullptr);

    // An accepted deletion of a marked location marks the database.
    LMTrack* marked = newTrack();
    LMTrackLocation* flagged = addLocation(marked, kLMLocationHTTP);
    flagged->flags |= 0x200000;
    // An answer of 0 to 'tddi' counts as accepted although the location stays, so the same
    // location can be used for the refused case below.
    handler.answers = {{"tddi", 0}};  // the owner keeps the location
    database->locationDeleteMark = 0;
    ASSERT_EQ(LMTrackLocationRequestDelete(flagged), 0);
    EXPECT_EQ(database->locationDeleteMark, 2);
    handler.answers = {{"tddi", -36}};
    database->locationDeleteMark = 0;
    // The owner's status is handed back unchanged, and the database mark stays at 0 because
    // nothing was accepted.
    EXPECT_EQ(LMTrackLocationRequestDelete(flagged), -36);
    EXPECT_EQ(database->locationDeleteMark, 0);
    handler.answers.clear();
}

TEST_F(LMTrackLocationTest, DisposingReleasesBuffersAndTexts) {
    LMTrack* track = newTrack(kLMLocationHTTP);
    LMTrackLocation* buffer = addLocation(track, kLMLocationMBUF);
    buffer->payload.buffer.buffer = LMMemAlloc(4096);
    // Hands the allocation to the location, which is why the test does not free it itself.
    buffer->payload.buffer.ownsBuffer = 1;
    LMTrackLocation* url = track->locations;
    ASSERT_EQ(LMTrackLocationSetLocationString(url, "http://10.0.0.2/a.mp3"), 0);
    // The pool and the keys are copied out here and below because the location that holds them is
    // gone by the time they are looked up.
    LMStringPool* pool = url->pool;
    const uint32_t key = url->textKeys[0];
    ASSERT_NE(key, 0u);
    ASSERT_EQ(LMTrackLocationSetExternalID(url, UStr(u"ext-1")), 0);
    const uint32_t externalKey = url->storeInfo->externalIDText;
    ASSERT_EQ(LMStringPoolReplaceBytes(&database->stringPools[21], "7:720p", 6, &url->storeInfo->flavorText), 0);
    const uint32_t flavourKey = url->storeInfo->flavorText;
    // The buffer goes first while the URL location keeps the track alive. Deleting the URL
    // location afterwards removes the last one and with it the track, as the final check shows.
    ASSERT_EQ(LMTrackLocationRequestDelete(buffer), 0);  // the sanitizer build sees the buffer go
    ASSERT_EQ(LMTrackLocationRequestDelete(url), 0);
    UStr gone;
    EXPECT_EQ(LMStringPoolGetUStr(pool, key, gone), kLMParamErr);
    EXPECT_EQ(LMStringPoolGetUStr(&database->stringPools[19], externalKey, gone), kLMParamErr);
    EXPECT_EQ(LMStringPoolGetUStr(&database->stringPools[21], flavourKey, gone), kLMParamErr);
    EXPECT_EQ(database->firstTrack, nullptr);
}

TEST_F(LMTrackLocationTest, PreparingPlaySpecsAndTypeTexts) {
    LMTrack* track = newTrack(kLMLocationHTTP);
    LMTrackLocation* http = track->locations;
    LMTrackLocation* file = addLocation(track, kLMLocationFILE);
    // With 0x10 in the second argument the call succeeds without sending 'tdpl', even for a file
    // that the plain call below cannot prepare.
    EXPECT_EQ(LMTrackLocationPrepare(file, 0x10), 0);
    EXPECT_EQ(handler.count("tdpl"), 0);
    EXPECT_EQ(LMTrackLocationPrepare(http, 0), 0);
    EXPECT_EQ(http->state, 1);
    EXPECT_EQ(LMTrackLocationPrepare(file, 0), 9044);  // the default handler cannot open files
    // A status set for 'tdpl' is returned as it is, in place of the 9044 from before.
    handler.answers = {{"tdpl", -43}};
    EXPECT_EQ(LMTrackLocationPrepare(file, 0), -43);
    handler.answers.clear();
    EXPECT_EQ(LMTrackLocationPrepare(nullptr, 0), kLMParamErr);

    ASSERT_EQ(LMTrackLocationSetLocationString(http, "http://10.0.0.2/a.mp3"), 0);
    LMPlaySpec spec{};
    ASSERT_EQ(LMTrackLocationGetPlaySpec(http, &spec), 0);
    EXPECT_STREQ(spec.url, "http://10.0.0.2/a.mp3");
    EXPECT_EQ(spec.shared, 0);
    // Eight 32-bit words are the 32 bytes compared below: the play spec carries the same reference
    // that the location gives for itself.
    uint32_t reference[8];
    LMTrackLocationGetRef(http, reference);
    EXPECT_EQ(std::memcmp(spec.locationReference, reference, 32), 0);
    EXPECT_EQ(LMTrackLocationGetPlaySpec(file, &spec), 9044);

    struct Case {
        LMFourCharCode type;
        int32_t size;
        OSStatus status;
        const char* text;
    };
    // The text is the file type in lower case without its padding space. The buffer must hold four
    // characters and a zero whatever the type: size 5 suffices for "m4a", while size 4 is refused
    // for "mp3" although its text and zero would fit.
    for (Case c : {Case{LMFourCC("MP3 "), 8, 0, "mp3"}, Case{LMFourCC("AIFF"), 8, 0, "aiff"},
                   Case{LMFourCC("M4a "), 5, 0, "m4a"}, Case{LMFourCC("MP3 "), 4, kLMParamErr, nullptr}}) {
        SCOPED_TRACE(c.text ? c.text : "short");
        LMTrackLocationSetFileType(file, c.type);
        char buffer[8];
        // Filled with other characters so that the terminating zero must come from the call.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(LMTrackLocationGetTypeText(file, buffer, c.size), c.status);
        if (c.text) {
            EXPECT_STREQ(buffer, c.text);
        }
    }
    // No file type: the player's type is not known yet.
    LMTrackLocationSetFileType(http, 0);
    char buffer[8] = "abcdefg";
    EXPECT_EQ(LMTrackLocationGetTypeText(http, buffer, 8), kLMParamErr);
    // The failing call still clears the buffer, and comparing all eight bytes shows that nothing
    // of "abcdefg" is left behind.
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '\0'));
}

TEST_F(LMTrackLocationTest, PluginsAttributesAndUseMarks) {
    LMTrack* track = newTrack();
    LMTrackLocation* location = track->locations;
    // Preset so that the next call can show it leaves this field alone.
    location->copiedPlugin = 9;
    // Index 201 selects play plugin 4 and is not remembered as the copied plugin. An index of 7
    // goes to both fields, and 18 is remembered as copied but plays with 4.
    ASSERT_EQ(LMTrackLocationSetPlugins(location, 201), 0);
    EXPECT_EQ(location->playPlugin, 4);
    EXPECT_EQ(location->copiedPlugin, 9);
    ASSERT_EQ(LMTrackLocationSetPlugins(location, 7), 0);
    EXPECT_EQ(location->playPlugin, 7);
    EXPECT_EQ(location->copiedPlugin, 7);
    // Setting the play plugin alone does not touch the copied one, which keeps the 7 from before.
    ASSERT_EQ(LMTrackLocationSetPlayPlugin(location, 12), 0);
    EXPECT_EQ(location->copiedPlugin, 7);
    ASSERT_EQ(LMTrackLocationSetPlugins(location, 18), 0);
    EXPECT_EQ(location->playPlugin, 4);
    EXPECT_EQ(location->copiedPlugin, 18);
    // An index of 200 or more other than 201 is remembered nowhere.
    for (uint32_t index : {200u, 230u, 300u}) {
        SCOPED_TRACE(index);
        ASSERT_EQ(LMTrackLocationSetPlugins(location, index), 0);
        ASSERT_EQ(LMTrackLocationSetPlayPlugin(location, index), 0);
        EXPECT_EQ(location->playPlugin, 4);
        EXPECT_EQ(location->copiedPlugin, 18);
    }

    struct Case {
        uint32_t attribute;
        uint32_t* word;
        uint32_t flag;
    };
    // Each row pairs an attribute bit with the word and flag that store it; some live on the
    // location and some on the track, so setting one through a location can affect its siblings.
    // Attribute 0x40, for example, is flag 0x40000 of the track.
    for (Case c : {Case{0x1, &location->flags, 0x800}, Case{0x2, &location->flags, 0x2000},
                   Case{0x40, &track->flags, 0x40000}, Case{0x2000000, &track->flags, 0x1000},
                   Case{0x8000000, &location->flags, 0x1000}, Case{0x10000000, &track->flags, 0x10000000}}) {
        SCOPED_TRACE(c.attribute);
        // The second argument gives the values and the third the bits to change. The same bit in
        // both sets it, and 0 with the bit in the third clears it.
        LMTrackLocationSetAttributes(location, c.attribute, c.attribute);
        EXPECT_EQ(*c.word & c.flag, c.flag);
        EXPECT_EQ(LMTrackLocationGetAttributes(location) & c.attribute, c.attribute);
        LMTrackLocationSetAttributes(location, 0, c.attribute);
        EXPECT_EQ(*c.word & c.flag, 0u);
    }
    LMTrackLocationSetAttributes(location, 0x4000000, 0x4000000);
    EXPECT_EQ(track->flags2 & 0x40, 0x40);
    // The marker is only ever set.
    LMTrackLocationSetAttributes(location, 0x20000000, 0x20000000);
    // The marker is a whole word of ones, not a single flag, and the clearing call further down
    // leaves it so.
    EXPECT_EQ(track->attributeMarker, 0xFFFFFFFFu);
    EXPECT_EQ(LMTrackLocationGetAttributes(location) & 0x20000000, 0x20000000u);
    LMTrackLocationSetAttributes(location, 0, 0x20000000);
    EXPECT_EQ(track->attributeMarker, 0xFFFFFFFFu);
    // Only setting the media-info bit makes the record.
    LMTrackLocationSetAttributes(location, 0, 0x80000000);
    EXPECT_EQ(location->mediaInfo->flags & 0x1, 0);
    LMTrackLocationSetAttributes(location, 0x80000000, 0x80000000);
    EXPECT_EQ(location->mediaInfo->flags & 0x11, 0x11);

    // Both bits are put in place first to show that marking the location used removes them: 0x60
    // becomes 0x10. Unmarking then takes away 0x10 as well and does not bring 0x60 back.
    location->flags |= 0x60;
    ASSERT_EQ(LMTrackLocationMarkUsed(location, true), 0);
    EXPECT_EQ(location->flags & 0x70, 0x10u);
    EXPECT_EQ(location->storeInfo->flags & 0x1, 1);
    EXPECT_EQ(LMTrackLocationGetUseTime(location), 0u);
    ASSERT_EQ(LMTrackLocationMarkUsed(location, false), 0);
    EXPECT_EQ(location->flags & 0x70, 0u);
}

TEST_F(LMTrackLocationTest, ChoosingTheLocationToUse) {
    LMTrack* single = newTrack();
    // State 2 stands for a finished search that found no preferred location. A track with a single
    // location returns it whatever the state.
    single->preferredState = 2;  // an answer that must not be consulted
    EXPECT_EQ(LMTrackGetUseLocation(single), single->locations);

    LMTrack* track = newTrack(kLMLocationSHRD);
    LMTrackLocation* shared = track->locations;
    LMTrackLocation* file = addLocation(track, kLMLocationFILE);
    // The file was added second and still wins, because a local location is chosen before a shared
    // one.
    EXPECT_EQ(LMTrackChoosePlaybackLocation(track), file);
    file->flags |= kLMLocationPreferred;
    EXPECT_EQ(LMTrackFindPreferredLocation(track), file);
    EXPECT_EQ(track->preferredState, 1);
    file->flags &= ~kLMLocationPreferred;
    // The search result is remembered as 1 for found and 2 for none. Going back to 0 makes the
    // next call look at the flags again.
    track->preferredState = 0;
    EXPECT_EQ(LMTrackFindPreferredLocation(track), nullptr);
    EXPECT_EQ(track->preferredState, 2);
    shared->flags |= kLMLocationPreferred;
    EXPECT_EQ(LMTrackFindPreferredLocation(track), nullptr);  // decided until the next reset
    // With no preferred location on record, the use location is the one the playback choice gives.
    EXPECT_EQ(LMTrackGetUseLocation(track), file);

    LMTrack* allShared = newTrack(kLMLocationSHRD);
    LMTrackLocation* first = allShared->locations;
    (void)addLocation(allShared, kLMLocationSHRD);
    // Without a local location the first shared one in the list is used.
    EXPECT_EQ(LMTrackChoosePlaybackLocation(allShared), first);
    EXPECT_EQ(LMTrackFirstLocalLocation(allShared), nullptr);
    EXPECT_EQ(LMTrackFirstSharedLocation(track), shared);

    // Resetting clears every preferred flag and takes the hold once.
    track->preferredState = 1;
    // The first call has a decision to undo and returns true; the second finds it already undone
    // and returns false. The hold it takes makes the database count as in use.
    EXPECT_TRUE(LMTrackResetPreferredLocation(track));
    EXPECT_EQ(shared->flags & kLMLocationPreferred, 0u);
    EXPECT_FALSE(LMTrackResetPreferredLocation(track));
    EXPECT_TRUE(LMDatabaseIsInUse(database));

    // A video with an HD alternate chooses among its local locations.
    LMTrack* video = newTrack(kLMLocationFILE);
    video->flags |= kLMTrackHasVideo;
    LMTrackLocation* plain = video->locations;
    LMTrackLocation* hd = addLocation(video, kLMLocationFILE);
    ASSERT_TRUE(LMTrackLocationEnsureMediaInfo(hd));
    hd->mediaInfo->videoQualityClass = 1;
    EXPECT_FALSE(LMTrackCanPlayAlternateVideo(video, false, false));  // no store or external ID
    // The ID goes on the plain location, yet it is the whole video that becomes able to play its
    // alternate.
    ASSERT_EQ(LMTrackLocationSetStoreSongID(plain, 5), 1);
    ASSERT_TRUE(LMTrackEnsureExtraInfo(video));
    video->extraInfo->storedKindCode = 9;
    EXPECT_TRUE(LMTrackCanPlayAlternateVideo(video, true, true));
    // Quality class 1 was set on this location alone, and a class that no location has gives null
    // instead of the nearest match.
    EXPECT_EQ(LMTrackFindLocationByQuality(video, 1), hd);
    EXPECT_EQ(LMTrackFindLocationByQuality(video, 2), nullptr);
    EXPECT_NE(LMTrackChoosePlaybackLocation(video), nullptr);
}

TEST_F(LMTrackLocationTest, StoreSongIDIndex) {
    LMTrack* a = newTrack(kLMLocationFILE);
    LMTrack* b = newTrack(kLMLocationSHRD);
    LMTrackLocation* first = a->locations;
    LMTrackLocation* second = b->locations;
    // The later location gets the ID first, so the order found below cannot be the order in which
    // the IDs were set.
    ASSERT_EQ(LMTrackLocationSetStoreSongID(second, 42), 1);
    ASSERT_EQ(LMTrackLocationSetStoreSongID(first, 42), 1);
    // The result tells whether anything changed: setting the stored ID again returns 0.
    EXPECT_EQ(LMTrackLocationSetStoreSongID(first, 42), 0);
    ASSERT_TRUE(LMTrackLocationEnsureMediaInfo(second));
    second->mediaInfo->videoQualityClass = 2;

    // Forgets the messages of the preparation, so the one 'tdsi' heard below belongs to the first
    // lookup, which builds the index.
    databaseLog.heard.clear();
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 42, 0, 100, 0, 0), first);  // the smaller ID
    ASSERT_EQ(databaseLog.codes(), std::vector<std::string>{"tdsi"});
    EXPECT_EQ(databaseLog.heard[0].argument1, reinterpret_cast<uintptr_t>(database));
    EXPECT_EQ(databaseLog.heard[0].argument2, 0u);
    EXPECT_EQ(LMTrackLocationFindNextByStoreSongID(first, 0, 100, 0, 0), second);
    EXPECT_EQ(LMTrackLocationFindNextByStoreSongID(second, 0, 100, 0, 0), nullptr);
    // An ID of 0 finds nothing, although locations without a store song ID exist.
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 0, 0, 100, 0, 0), nullptr);
    EXPECT_EQ(databaseLog.heard.size(), 1u);  // built once

    struct Filter {
        int shared;
        uint32_t quality;
        LMTrackLocation* found;
    };
    // The first number selects 0 for both sorts, 1 for local and 2 for shared locations. Quality
    // 100 accepts any class, while 2 finds the location given class 2 and 0 the one without a
    // class. Both filters must hold: a local location of class 2 does not exist, so the last row
    // finds nothing.
    for (Filter f : {Filter{2, 100, second}, Filter{1, 100, first}, Filter{0, 2, second}, Filter{0, 0, first},
                     Filter{1, 2, nullptr}}) {
        // Joins both filters into one number for the failure message: 2 and 100 show as 2100.
        SCOPED_TRACE(f.shared * 1000 + int(f.quality));
        EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 42, f.shared, f.quality, 0, 0), f.found);
    }
    second->storeInfo->storeItemVersion = 9;
    // The smaller ID would give `first`, but the last argument now asks for version 9, which was
    // set on `second` alone. The earlier lookups passed 0 and got either location.
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 42, 0, 100, 0, 9), second);

    // Keys follow changes, and detached locations leave the index.
    ASSERT_EQ(LMTrackLocationSetStoreSongID(first, 43), 1);
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 42, 0, 100, 0, 0), second);
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 43, 0, 100, 0, 0), first);
    LMTrackLocationDetach(second);
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 42, 0, 100, 0, 0), nullptr);
}

// Without memory an index answers nothing rather than wrongly: a build that runs out keeps
// nothing, and an index that cannot take a node is dropped; the next lookup builds it anew.
TEST_F(LMTrackLocationTest, IndexesShortOfMemoryAreBuiltAgain) {
    LMTrackLocation* first = newTrack()->locations;
    ASSERT_EQ(LMTrackLocationSetStoreSongID(first, 42), 1);
    databaseLog.heard.clear();
    // Preset to the location, so the null below must come from the lookup. The check stands after
    // the block, where allocations work again and the test framework can report.
    LMTrackLocation* found = first;
    {
        mctest::FailingNew failing(1);  // the index, not its node
        found = LMDatabaseFindLocationByStoreSongID(database, 42, 0, 100, 0, 0);
    }
    EXPECT_EQ(found, nullptr);
    // The 'tdsi' message belongs to a finished build, so the failed one sends nothing and the
    // successful one below sends it once.
    EXPECT_TRUE(databaseLog.heard.empty());
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(database, 42, 0, 100, 0, 0), first);
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tdsi"});

    LMTrackLocation* second = newTrack()->locations;
    int changed = 0;
    {
        mctest::FailingNew failing;
        changed = LMTrackLocationSetStoreSongID(second, 42);
    }
    // The location keeps its new ID although the index could not take it. Both are found next
    // because the index is rebuilt from the locations.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(LMTrackLocationFindNextByStoreSongID(first, 0, 100, 0, 0), second);
}

TEST_F(LMTrackLocationTest, ExternalIDKeysAndIndex) {
    // The first 8 bytes of the MD5 of the text's UTF-16LE units (`printf ABC | iconv -t UTF-16LE | md5sum`).
    EXPECT_EQ(LMUStrGetExternalIDKey(UStr(u"ABC")), 0x716774B53A92B985ull);
    // Empty and null text both have the key 0, and the lookup further down finds nothing for an
    // empty text.
    EXPECT_EQ(LMUStrGetExternalIDKey(UStr(u"")), 0u);
    EXPECT_EQ(LMUStrGetExternalIDKey(nullptr), 0u);

    LMTrackLocation* a = newTrack()->locations;
    LMTrackLocation* b = newTrack()->locations;
    ASSERT_EQ(LMTrackLocationSetExternalID(b, UStr(u"ABC")), 0);
    EXPECT_EQ(LMTrackLocationGetExternalIDKey(b), 0x716774B53A92B985ull);
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(database, UStr(u"ABC")), b);
    ASSERT_EQ(LMTrackLocationSetExternalID(a, UStr(u"ABC")), 0);  // the index is built: kept up
    // `a` received its text second but comes first, having been created before `b`; the search
    // then goes on from `a` to `b`.
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(database, UStr(u"ABC")), a);
    EXPECT_EQ(LMTrackLocationFindNextByExternalID(a), b);
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(database, UStr(u"")), nullptr);
}

TEST_F(LMTrackLocationTest, CloudKeysOfBothKinds) {
    LMTrack* track = newTrack(kLMLocationSHRD);
    LMTrackLocation* location = track->locations;
    // This value and the one just below it are not stored as cloud IDs but act as the removal
    // markers used further down.
    constexpr uint64_t kAllOnes = ~uint64_t(0);

    // Refusals change nothing.
    EXPECT_EQ(LMTrackLocationSetCloudKeys(location, 5, 0, 0, 2), kLMParamErr);  // no user
    EXPECT_EQ(LMTrackLocationSetCloudKeys(location, 0, 3, 0, 2), kLMParamErr);
    EXPECT_EQ(LMTrackLocationSetCloudKeys(location, 5, 0, 9, 0), kLMParamErr);  // IDs without a kind
    EXPECT_EQ(LMTrackLocationSetCloudKeys(location, 5, 0, 9, 5), 0);  // not a cloud kind
    EXPECT_EQ(LMTrackLocationSetCloudKeys(location, 0, 0, 0, 0), 0);  // no cloud keys to clear
    EXPECT_EQ(location->cloudInfo->flags & 0x1, 0);

    // The arguments are the cloud ID, a second ID, the user and the remote kind. The result is 1
    // when the keys changed and 0 when they were already stored.
    ASSERT_EQ(LMTrackLocationSetCloudKeys(location, 100, 7, 9, 2), 1);
    EXPECT_EQ(LMTrackLocationGetRemoteKind(location), 2u);
    EXPECT_EQ(LMTrackLocationSetCloudKeys(location, 100, 7, 9, 2), 0);  // the stored IDs again
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 2, 100, 0), location);
    // The kind is part of the lookup, so an ID stored under kind 2 is not found under kind 3.
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 3, 100, 0), nullptr);

    // Removal markers clear the IDs and leave a cloud status.
    struct Marker {
        uint64_t cloudID;
        uint32_t status;
    };
    for (Marker m : {Marker{kAllOnes, 4}, Marker{kAllOnes - 1, 7}}) {
        SCOPED_TRACE(m.status);
        // Each marker gets its own track, because the status it leaves is kept on the track and
        // would carry over to the next round.
        LMTrack* t = newTrack(kLMLocationSHRD);
        LMTrackLocation* l = t->locations;
        ASSERT_EQ(LMTrackLocationSetCloudKeys(l, 200, 0, 9, 2), 1);
        // The marker counts as a change: the call returns 1, both the cloud ID and the user ID
        // become 0, and the index no longer finds 200.
        ASSERT_EQ(LMTrackLocationSetCloudKeys(l, m.cloudID, 0, 9, 2), 1);
        EXPECT_EQ(LMTrackLocationGetCloudID(l), 0u);
        EXPECT_EQ(LMTrackLocationGetCloudUserID(l), 0u);
        EXPECT_EQ(t->cloudStatus, m.status);
        EXPECT_EQ(LMTrackLocationGetRemoteKind(l), 2u);  // kept by the status
        EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 2, 200, 0), nullptr);
    }

    // Kind 3 replaces kind 2 and keeps the track's status; a flavour narrows its lookups.
    track->cloudStatus = 5;
    ASSERT_EQ(LMTrackLocationSetCloudKeys(location, 300, 8, 9, 3), 1);
    EXPECT_EQ(LMTrackLocationGetRemoteKind(location), 3u);
    EXPECT_EQ(track->cloudStatus, 5u);
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 2, 100, 0), nullptr);
    // The last argument is compared with the second ID stored above: 8 matches and 6 does not.
    // Passing 0 leaves it out of the comparison, as the lookup of 100 stored with 7 showed.
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 3, 300, 8), location);
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 3, 300, 6), nullptr);
    // The same arguments returned 0 at the start of the test, when there was nothing to clear. Now
    // they remove the keys of kind 3 and report a change.
    ASSERT_EQ(LMTrackLocationSetCloudKeys(location, 0, 0, 0, 0), 1);  // clears the current kind
    EXPECT_EQ(LMTrackLocationGetRemoteKind(location), 0u);
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 3, 300, 0), nullptr);

    // A location moved to another track is found by its cloud IDs there; a detached one is not.
    ASSERT_EQ(LMTrackLocationSetCloudKeys(location, 400, 0, 9, 2), 1);
    // This lookup comes before the move, so the index already holds the location while it changes
    // tracks.
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 2, 400, 0), location);
    (void)addLocation(track, kLMLocationFILE);  // the old track keeps a location
    LMTrack* survivor = newTrack(kLMLocationFILE);
    ASSERT_EQ(LMTrackLocationMoveToTrack(location, survivor), 0);
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 2, 400, 0), location);
    // The same move is repeated for kind 3, so that both kinds are covered.
    LMTrackLocation* purchase = newTrack(kLMLocationSHRD)->locations;
    ASSERT_EQ(LMTrackLocationSetCloudKeys(purchase, 450, 0, 9, 3), 1);
    (void)addLocation(purchase->track, kLMLocationFILE);
    ASSERT_EQ(LMTrackLocationMoveToTrack(purchase, survivor), 0);
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 3, 450, 0), purchase);
    LMTrackLocationDetach(location);
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(database, 2, 400, 0), nullptr);
}

TEST_F(LMTrackLocationTest, CloudAvailabilityDrivesTheTrackCounts) {
    LMTrack* track = newTrack(kLMLocationSHRD);
    LMTrackLocation* cloud = track->locations;
    ASSERT_EQ(LMTrackLocationSetCloudKeys(cloud, 500, 0, 9, 3), 1);
    EXPECT_FALSE(LMTrackLocationIsAvailableCloud(cloud));  // not the main library
    // A shared location that is not available counts as kind 1 for its track, although the
    // location itself has keys of kind 3.
    EXPECT_EQ(LMTrackGetRemoteKind(track), 1u);
    database->flags |= kLMDatabaseMainLibrary;
    EXPECT_TRUE(LMTrackLocationIsAvailableCloud(cloud));
    EXPECT_FALSE(LMTrackLocationIsAvailableCloudClass(cloud));
    // This value decides the narrower class test: the location was already available, but it falls
    // into the class only once this field is 7.
    cloud->probeRefused = 7;
    EXPECT_TRUE(LMTrackLocationIsAvailableCloudClass(cloud));
    EXPECT_EQ(LMTrackGetRemoteKind(track), 3u);
    EXPECT_TRUE(LMTrackIsCloudOnly(track));

    LMTrackLocation* match = addLocation(track, kLMLocationSHRD);
    ASSERT_EQ(LMTrackLocationSetCloudKeys(match, 600, 0, 9, 2), 1);
    EXPECT_EQ(LMTrackGetRemoteKind(track), 2u);  // a matched copy comes first
    // Both locations are shared, yet the one of kind 2 is enough to keep the track from being
    // cloud only.
    EXPECT_FALSE(LMTrackIsCloudOnly(track));
    (void)addLocation(track, kLMLocationFILE);
    uint32_t local = 0, shared = 0, available = 0;
    // The total is one local and two shared locations. Available ones are counted among the
    // shared, so the three partial counts need not add up to the total.
    EXPECT_EQ(LMTrackCountLocations(track, &local, &shared, &available), 3u);
    EXPECT_EQ(local, 1u);
    EXPECT_EQ(shared, 2u);
    EXPECT_EQ(available, 2u);

    LMDatabase* other = makeDatabase("srvr");
    // The other database gets the same flag and the same kind of keys, which leaves its 'srvr'
    // kind as the reason for the refusal.
    other->flags |= kLMDatabaseMainLibrary;
    LMTrack* elsewhere = LMTrackCreate(other, kLMLocationSHRD, nullptr, nullptr, 0, 0);
    ASSERT_EQ(LMTrackLocationSetCloudKeys(elsewhere->locations, 700, 0, 9, 3), 1);
    EXPECT_FALSE(LMTrackLocationIsAvailableCloud(elsewhere->locations));  // only a 'lib ' library
}

}  // namespace
