/*
 * Copies tracks between media databases and checks what the copy takes over, what it leaves behind
 * and which messages it sends, along with state merging, lookup by media, URL tracks, playlist
 * entries and store flavour texts. The tests share a fixture with a source and a destination
 * database, whose handler logs selected messages and answers two of them from fixture fields. A
 * test sets those fields, makes the call, then reads the returned location, the track counts, the
 * pending change bits and the log. The log grows until a test clears it, so counts and whole-log
 * comparisons depend on where that was last done.
 */
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackCopy.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/runtime/LMDate.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMMessageBroadcast.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using mctest::UStr;

namespace {

std::string code(LMFourCharCode c) { return mctest::fourCC(c); }

// A failed read is recorded by the expectation but does not stop the test, so the caller then
// compares whatever text the buffer holds.
std::u16string textOf(LMTrack* track, LMTrackText field) {
    UStr text;
    EXPECT_EQ(LMTrackGetText(track, field, text), 0);
    return text.text();
}

// Scans the 256 possible ids upwards, so the result is sorted. Comparing it with a one-element
// vector therefore proves both that the id is pending and that no other one is.
std::vector<uint32_t> changesOf(LMTrack* track) {
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < 256; ++id)
        if (LMBitSet256Contains(&track->pendingChanges, id)) ids.push_back(id);
    return ids;
}

// Two databases of a context whose handlers log what the copy asks them, and answer as a test
// sets.
class CopyTrackFixture : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        source = database(LMFourCC("musi"));
        destination = database(LMFourCC("lib "));
    }
    // The handler's refcon points at this fixture, so the handlers are replaced before a database
    // is disposed or the context is cleaned up. Only the temporary databases are disposed here by
    // hand.
    void TearDown() override {
        for (LMDatabase* d : made) LMDatabaseSetHandler(d, nullptr, 0);
        for (LMDatabase* d : temporary) LMDatabaseDispose(d);
        cleanup();
    }
    // Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning
    // void. Databases that a test adds get the same handler as the two from SetUp and are recorded
    // for TearDown.
    LMDatabase* database(LMFourCharCode kind) {
        LMDatabase* d = nullptr;
        EXPECT_EQ(LMDatabaseCreate(context, kind, &d), 0);
        LMDatabaseSetHandler(d, &CopyTrackFixture::handler, reinterpret_cast<uintptr_t>(this));
        made.push_back(d);
        if (kind == LMFourCC("temp")) temporary.push_back(d);
        return d;
    }
    // Static, because it is installed as a plain callback; the fixture comes back through refcon.
    // The five messages listed are logged first, then answered here or passed on, so logging a
    // tddt, tdul or tdrt does not replace the default handling.
    static OSStatus handler(LMDatabase* d, LMFourCharCode message, void* data, uintptr_t refcon) {
        auto* self = reinterpret_cast<CopyTrackFixture*>(refcon);
        const std::string name = code(message);
        auto* block = static_cast<LMDatabaseMessageBlock*>(data);
        if (name == "tdfi" || name == "tdat" || name == "tdul" || name == "tddt" || name == "tdrt") {
            // Anything that is not the source is logged as the destination, including further
            // databases that a test makes for itself.
            std::string entry = (d == self->source ? "source " : "destination ") + name;
            // For this message the first word of the block is taken as the track. The suffix makes
            // a different entry, so the deletion of one chosen track can be told from that of
            // another; count("destination tddt") does not include it.
            if (name == "tddt" && block) entry += reinterpret_cast<LMTrack*>(block->words[0]) == self->watched ? " watched" : "";
            self->log.push_back(entry);
        }
        if (name == "tdfi") {
            // With no match set, the copy goes on to attach a track of its own, as the log in
            // RefusalsLeaveTheDestinationUnchanged shows: tdfi, then tdat.
            if (!self->match) return -43;
            // The answer travels back in the message block: the matching location in one word, and
            // in the first byte of another whether the match is to be replaced instead of reused.
            block->words[kLMFindItemMatchWord] = reinterpret_cast<uintptr_t>(self->match);
            block->wordBytes(kLMFindItemReplaceWord)[0] = self->replaceMatch;
            return 0;
        }
        if (name == "tdat") return self->attachAnswer;
        if (name == "tdpl") return 0;  // a location keeps the state the test gave it
        return LMDatabaseDefaultHandler(d, message, data);
    }
    // No network is touched: the URL is just stored and the state set to 1 by hand. The default
    // URL is the same for all callers, so tests that need distinct media must pass their own.
    LMTrack* track(LMDatabase* d, const char* url = "http://h/a.mp3", uint64_t persistentID = 0) {
        LMTrack* t = LMTrackCreate(d, kLMLocationHTTP, nullptr, nullptr, 0, persistentID);
        EXPECT_NE(t, nullptr);
        EXPECT_EQ(LMTrackLocationSetLocationString(t->locations, url), 0);
        t->locations->state = 1;
        return t;
    }
    // The state is the caller's choice and independent of the disk, so a track can have state 0
    // although its file exists.
    LMTrack* fileTrack(LMDatabase* d, const std::string& name, uint8_t state) {
        LMTrack* t = LMTrackCreate(d, kLMLocationFILE, nullptr, nullptr, 0, 0);
        const std::string path = root.pathFor(name);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a reference to it is made.
        std::ofstream(path) << "x";
        EXPECT_EQ(LMFileRefFromPath(path.c_str(), &t->locations->payload.file.file), 0);
        t->locations->state = state;
        return t;
    }
    // A track as a library holds it: its kind and sort texts worked out, nothing pending.
    void settle(LMTrack* t) {
        (void)LMTrackGetMediaKind(t, 0);
        // Derived fields are brought up to date first, with no changes passed in, so that a later
        // call has no leftover work to report as a change.
        LMBitSet256 none{};
        LMTrackUpdateDerivedFields(t, &none, 0);
        // Cleared after the derived fields are updated, so changesOf later shows just what the
        // call under test changed.
        t->pendingChanges = LMBitSet256{};
        // Gives up the in-use hold that setting up the track may have taken, so the next change
        // has to ask for it again and logs tdrt. The flag is tested first so that a hold that is
        // not there is not released.
        if (t->database->flags & kLMDatabaseInUse) (void)LMDatabaseHoldInUse(t->database, false);
        // Last, since the steps above may send messages of their own.
        log.clear();
    }
    // Compares whole entries, not prefixes.
    int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }

    LMDatabase* source = nullptr;
    LMDatabase* destination = nullptr;
    // Those in temporary are in made as well; the second list just marks what TearDown must
    // dispose.
    std::vector<LMDatabase*> made, temporary;
    std::vector<std::string> log;
    // The handler's answer to tdfi; null means that the destination has no match.
    LMTrackLocation* match = nullptr;
    uint8_t replaceMatch = 0;
    // The handler's answer to tdat. Non-zero refuses the new track, and the copy then returns
    // null.
    OSStatus attachAnswer = 0;
    // Compared by address and not dereferenced by the handler, so it may still hold the address of
    // a track that has been deleted.
    LMTrack* watched = nullptr;
};

using CopyTrackTest = CopyTrackFixture;

TEST_F(CopyTrackTest, IntoItsOwnDatabaseAlwaysMakesANewTrack) {
    LMTrack* original = track(source);
    ASSERT_EQ(LMTrackSetName(original, UStr(u"Song")), 0);
    log.clear();
    // Read before the copy, which uses up this ID.
    const uint64_t next = source->nextPersistentID;
    LMTrackLocation* copy = LMDatabaseCopyTrack(original, nullptr, source, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->track, original);
    EXPECT_NE(copy->track->trackID, original->trackID);
    EXPECT_EQ(copy->track->persistentID, next);
    EXPECT_EQ(textOf(copy->track, LMTrackText::name), u"Song");
    // The whole log is compared: within one database the copy does not ask for a match with tdfi,
    // so it cannot end up returning the original.
    EXPECT_EQ(log, std::vector<std::string>{"source tdat"});
    EXPECT_EQ(source->trackCount, 2u);
}

TEST_F(CopyTrackTest, TheDestinationsOwnItemGetsThePlayState) {
    LMTrack* original = track(source);
    original->playCount = 5;
    LMTrack* own = track(destination);
    own->playCount = 3;
    // Both tracks are settled after their counts are set, so 3 and 5 are not pending and the only
    // difference left for the copy to carry over is the play count.
    settle(own);
    settle(original);
    match = own->locations;
    // The location returned is the match itself. Its count goes from 3 to 5, id 22 is the single
    // pending change, and no tdat follows because no track is attached.
    EXPECT_EQ(LMDatabaseCopyTrack(original, nullptr, destination, 0), own->locations);
    EXPECT_EQ(own->playCount, 5u);
    EXPECT_EQ(changesOf(own), std::vector<uint32_t>{22});
    EXPECT_EQ(destination->trackCount, 1u);
    EXPECT_EQ(count("destination tdat"), 0);

    // Asked to replace it, the copy deletes the match and makes its own.
    replaceMatch = 1;
    watched = own;
    LMTrackLocation* copy = LMDatabaseCopyTrack(original, nullptr, destination, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count("destination tddt watched"), 1);
    // Still one track: the match was deleted and the new copy took its place.
    EXPECT_EQ(destination->trackCount, 1u);
    EXPECT_EQ(copy->track->playCount, 5u);
}

TEST_F(CopyTrackTest, RefusalsLeaveTheDestinationUnchanged) {
    LMTrack* original = track(source);
    attachAnswer = -1;
    EXPECT_EQ(LMDatabaseCopyTrack(original, nullptr, destination, 0), nullptr);
    EXPECT_EQ(destination->trackCount, 0u);
    // The match is asked for before the attachment, and nothing is logged after the refused tdat.
    EXPECT_EQ(log, (std::vector<std::string>{"destination tdfi", "destination tdat"}));

    attachAnswer = 0;
    // The flag sits on the source, not on the database that would receive the track.
    source->flags |= kLMDatabaseRefusesCopies;
    log.clear();
    EXPECT_EQ(LMDatabaseCopyTrack(original, nullptr, destination, 0), nullptr);
    // The refusal comes before the destination is asked anything, so not even tdfi is logged.
    EXPECT_TRUE(log.empty());
    EXPECT_NE(LMDatabaseCopyTrack(original, nullptr, destination, kLMCopyDespiteRefusal), nullptr);
    EXPECT_EQ(destination->trackCount, 1u);
}

// Ratings are clamped to 0 to 100 on the way: -5 becomes 0, 127 becomes 100 and 60 stays. The
// other two rows check that each option sets its own bit and leaves the other's clear.
TEST_F(CopyTrackTest, RatingsAndOptionsOfTheCopy) {
    struct Row {
        int8_t rating;
        uint32_t options;
        int8_t rated;
        uint16_t flags2;
        uint32_t locationFlag;
    };
    const Row rows[] = {{-5, 0, 0, 0, 0},
                        {127, 0, 100, 0, 0},
                        {60, kLMCopyMarkTrack, 60, 0x80, 0},
                        {60, kLMCopyMetadataSource, 60, 0, kLMLocationLendsMetadata}};
    for (const Row& row : rows) {
        // The rows share one URL. Since match stays null, the handler reports no match and a row
        // is not merged into the copy made by the row before it.
        LMTrack* original = track(source);
        original->rating = row.rating;
        LMTrackLocation* copy = LMDatabaseCopyTrack(original, nullptr, destination, row.options);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->track->rating, row.rated) << int(row.rating);
        EXPECT_EQ(copy->track->flags2 & 0x80, row.flags2);
        EXPECT_EQ(copy->flags & kLMLocationLendsMetadata, row.locationFlag);
    }
}

TEST_F(CopyTrackTest, TemporaryAndLibraryDestinations) {
    LMTrack* original = track(source);
    original->playCount = 4;
    original->datePlayed = 100;
    original->skipCount = 2;
    original->lastSkipDate = 50;
    original->locations->dateAdded = 1000;
    ASSERT_EQ(LMTrackLocationSetPlugins(original->locations, 7), 0);

    LMTrackLocation* scratch = LMDatabaseCopyTrack(original, nullptr, database(LMFourCC("temp")), 0);
    ASSERT_NE(scratch, nullptr);
    LMTrack* t = scratch->track;
    // Carried over, the four values would add up to 4 + 100 + 2 + 50 = 156. A temporary
    // destination starts them at zero but takes the plugin, while the library copy below does the
    // reverse.
    EXPECT_EQ(t->playCount + t->datePlayed + t->skipCount + t->lastSkipDate, 0u);
    EXPECT_EQ(scratch->playPlugin, 7);
    EXPECT_EQ(scratch->copiedPlugin, 7);

    // Taken before the copy, so a date added of now passes and the source's 1000 does not.
    const uint32_t before = LMGetDateTime();
    LMTrackLocation* kept = LMDatabaseCopyTrack(original, nullptr, destination, 0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->track->playCount, 4u);
    EXPECT_EQ(kept->playPlugin, 0);
    EXPECT_EQ(kept->copiedPlugin, 0);
    EXPECT_GE(kept->dateAdded, before);
    // The new track has its own identity, but remembers where it came from by the source
    // database's ID and the original's.
    EXPECT_EQ(kept->track->originDatabaseID, source->persistentID);
    EXPECT_EQ(kept->track->secondaryID, original->persistentID);
}

TEST_F(CopyTrackTest, PersistentIDsBetweenLibraryAndPlayer) {
    struct Row {
        LMFourCharCode from;
        LMFourCharCode to;
        uint8_t cloudState;
        bool taken;  // the destination already has a track with the ID
        bool kept;
    };
    constexpr LMFourCharCode music = LMFourCC("musi"), player = LMFourCC("plyr"), library = LMFourCC("lib ");
    // The ID survives from music to player unless the cloud state has 0x80, and from player to
    // library unless a track there already has it. From music straight to a library it is not
    // kept.
    const Row rows[] = {{music, player, 0x00, false, true},
                        {music, player, 0x80, false, false},
                        {player, library, 0x00, false, true},
                        {player, library, 0x00, true, false},
                        {music, library, 0x00, false, false}};
    uint64_t id = 0x1234500;
    for (const Row& row : rows) {
        // A fresh ID for each row, starting at 0x1234501, as the databases of earlier rows still
        // exist in the same context.
        ++id;
        LMDatabase* from = database(row.from);
        LMDatabase* to = database(row.to);
        LMTrack* original = track(from, "http://h/a.mp3", id);
        original->cloudState = row.cloudState;
        // The other track has a different URL, so the ID is the only thing that collides.
        if (row.taken) (void)track(to, "http://h/other.mp3", id);
        LMTrackLocation* copy = LMDatabaseCopyTrack(original, nullptr, to, kLMCopyNoLookup);
        ASSERT_NE(copy, nullptr);
        // Compares two booleans, so a row fails both when an ID is lost and when it is wrongly
        // kept.
        EXPECT_EQ(copy->track->persistentID == id, row.kept) << code(row.from) << " to " << code(row.to);
    }
}

TEST_F(CopyTrackTest, AFileMustBeUsableToBeCopied) {
    // The file is on disk despite its name; state 0 is what makes it unusable.
    LMTrack* unusable = fileTrack(source, "Gone.mp3", 0);
    EXPECT_EQ(LMDatabaseCopyTrack(unusable, nullptr, destination, 0), nullptr);
    // The refusal comes late: a track has already been made in the destination and is deleted
    // again, which is why tddt is logged while the track count ends at 0.
    EXPECT_EQ(count("destination tddt"), 1);
    EXPECT_EQ(destination->trackCount, 0u);
    EXPECT_EQ(count("destination tdul"), 0);

    LMTrack* usable = fileTrack(source, "Here.mp3", 1);
    LMTrackLocation* copy = LMDatabaseCopyTrack(usable, nullptr, destination, 0);
    ASSERT_NE(copy, nullptr);
    // The copy refers to the same file; the file itself is not duplicated.
    EXPECT_TRUE(LMFileRefEqual(&copy->payload.file.file, &usable->locations->payload.file.file));
    // The log was not cleared, so this one tdul also confirms that the failed copy above sent
    // none.
    EXPECT_EQ(count("destination tdul"), 1);
}

// Collects the atri announcements sent to it. The receiver is registered by address with this
// object as refcon, so it must be disposed before the object goes out of scope.
struct Seen {
    LMMessageReceiverRecord receiver{};
    std::vector<std::vector<uintptr_t>> added;
    static void proc(LMFourCharCode c, uintptr_t a, uintptr_t b, uintptr_t d, void* refcon) {
        if (c == LMFourCC("atri")) static_cast<Seen*>(refcon)->added.push_back({a, b, d});
    }
};

// Every record the source has is the copy's own, with its texts in the destination's pools and
// its keys in the destination's indexes.
TEST_F(CopyTrackTest, ACopyOwnsEveryRecordAndIsAnnounced) {
    LMTrack* original = track(source);
    ASSERT_EQ(LMTrackSetName(original, UStr(u"Song")), 0);
    ASSERT_EQ(LMTrackSetText(original, LMTrackText::artist, UStr(u"Artist")), 0);
    ASSERT_EQ(LMTrackSetText(original, LMTrackText::contentDescription, UStr(u"About")), 0);
    ASSERT_EQ(LMTrackSetText(original, LMTrackText::showName, UStr(u"Show")), 0);
    ASSERT_TRUE(LMTrackEnsurePlayInfo(original));
    original->playInfo->bookmark = 42;
    LMTrackLocation* l = original->locations;
    ASSERT_EQ(LMTrackLocationSetExternalIDText(l, UStr(u"X1")), 0);
    ASSERT_EQ(LMTrackLocationSetStoreSongID(l, 777), 1);
    ASSERT_TRUE(LMTrackLocationEnsureMediaInfo(l));
    l->mediaInfo->field98 = 9;
    ASSERT_EQ(LMTrackLocationSetCloudKeys(l, 55, 0, 9, 2), 1);
    // Writes the text straight into pool 21 of the source, with its length of 5 given explicitly.
    // The store record is used without an Ensure call, so the setters above must already have made
    // it.
    ASSERT_EQ(LMStringPoolReplaceBytes(&source->stringPools[21], "1:128", 5, &l->storeInfo->flavorText), 0);

    Seen seen;
    ASSERT_EQ(LMMessageReceiverInit(&seen.receiver, &Seen::proc, &seen), 0);
    ASSERT_EQ(LMMessageSenderAddReceiver(&destination->sender, &seen.receiver), 0);
    LMTrackLocation* copy = LMDatabaseCopyTrack(original, nullptr, destination, 0);
    ASSERT_NE(copy, nullptr);
    LMTrack* t = copy->track;
    // The announcement need not arrive before the copy returns, so the loop is run until one is
    // there. The size check after it then rules out a second one received by that time.
    EXPECT_TRUE(runUntil([&] { return !seen.added.empty(); }));
    ASSERT_EQ(seen.added.size(), 1u);
    // The new track comes first and the original last, so a receiver can tell what was copied from
    // what.
    EXPECT_EQ(seen.added[0], (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(t), 0,
                                                    reinterpret_cast<uintptr_t>(original)}));
    LMMessageReceiverDispose(&seen.receiver);

    // Different addresses show that no record is shared, so a change to one track cannot reach the
    // other. The values read afterwards show that the contents came along.
    EXPECT_NE(t->extraInfo, original->extraInfo);
    EXPECT_NE(t->showInfo, original->showInfo);
    EXPECT_NE(t->playInfo, original->playInfo);
    EXPECT_NE(copy->storeInfo, l->storeInfo);
    EXPECT_NE(copy->mediaInfo, l->mediaInfo);
    EXPECT_NE(copy->cloudInfo, l->cloudInfo);
    EXPECT_EQ(t->playInfo->bookmark, 42u);
    EXPECT_EQ(copy->mediaInfo->field98, 9);
    EXPECT_EQ(textOf(t, LMTrackText::name), u"Song");
    EXPECT_EQ(textOf(t, LMTrackText::artist), u"Artist");
    EXPECT_EQ(textOf(t, LMTrackText::contentDescription), u"About");
    EXPECT_EQ(textOf(t, LMTrackText::showName), u"Show");
    const uint8_t* url = nullptr;
    int32_t length = 0;
    ASSERT_EQ(LMTrackLocationGetURLText(copy, &url, &length), 0);
    // The string is built from pointer and length, without relying on a terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(url), size_t(length)), "http://h/a.mp3");
    UStr flavour;
    // With false, just a stored text is returned, so this reads the copied text and not one worked
    // out from the track.
    ASSERT_EQ(LMTrackLocationGetStoreFlavour(copy, flavour, false), 0);
    EXPECT_EQ(flavour.text(), u"1:128");
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(destination, UStr(u"X1")), copy);
    EXPECT_EQ(LMDatabaseFindLocationByStoreSongID(destination, 777, 0, 100, 0, 0), copy);
    // The lookup uses 55 and 2 from the cloud keys set on the source, and must give the copy's
    // location, not the original's.
    EXPECT_EQ(LMDatabaseFindLocationByCloudID(destination, 2, 55, 0), copy);
    // The source keeps its own.
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(source, UStr(u"X1")), l);
    EXPECT_EQ(textOf(original, LMTrackText::name), u"Song");

    LMTrackLocation* withoutCloud = LMDatabaseCopyTrack(original, nullptr, destination, kLMCopyNoLookup | kLMCopyNoCloudInfo);
    ASSERT_NE(withoutCloud, nullptr);
    // The source has cloud ID 55, so 0 here means the option kept it out of the copy.
    EXPECT_EQ(LMTrackLocationGetCloudID(withoutCloud), 0u);
}

using CopyTrackMergeStateTest = CopyTrackFixture;

TEST_F(CopyTrackMergeStateTest, OnlyWhatDiffersIsCopied) {
    LMTrack* from = track(source);
    LMTrack* to = track(destination);
    settle(from);
    settle(to);
    // Two tracks without differences: the merge returns false, sends no tdrt and leaves the
    // database out of use, so a pointless merge costs no hold.
    EXPECT_FALSE(LMTrackLocationMergeState(from->locations, to->locations));
    EXPECT_EQ(count("destination tdrt"), 0);
    EXPECT_EQ(destination->flags & kLMDatabaseInUse, 0u);

    from->playCount = 5;
    EXPECT_TRUE(LMTrackLocationMergeState(from->locations, to->locations));
    EXPECT_EQ(to->playCount, 5u);
    EXPECT_EQ(changesOf(to), std::vector<uint32_t>{22});
    EXPECT_EQ(count("destination tdrt"), 1);

    to->rating = 40;
    from->rating = -5;
    // The play counts now agree. Clearing the bits leaves id 25 of the rating as the one change
    // the next merge can add.
    to->pendingChanges = LMBitSet256{};
    EXPECT_TRUE(LMTrackLocationMergeState(from->locations, to->locations));
    // The source's -5 is merged as 0, the same clamping as in a full copy, and it counts as a
    // change because the rating here was 40.
    EXPECT_EQ(to->rating, 0);
    EXPECT_EQ(changesOf(to), std::vector<uint32_t>{25});
    EXPECT_EQ(count("destination tdrt"), 1);  // the hold is held
}

TEST_F(CopyTrackMergeStateTest, MetadataFollowsOnlyALendingLocation) {
    LMTrack* from = track(source);
    LMTrack* to = track(destination);
    ASSERT_EQ(LMTrackSetText(from, LMTrackText::artist, UStr(u"New")), 0);
    ASSERT_EQ(LMTrackSetText(to, LMTrackText::artist, UStr(u"Old")), 0);
    EXPECT_FALSE(LMTrackLocationMergeState(from->locations, to->locations));
    EXPECT_EQ(textOf(to, LMTrackText::artist), u"Old");

    // The flag that matters is on the receiving location; the source's location is left alone.
    to->locations->flags |= kLMLocationLendsMetadata;
    to->pendingChanges = LMBitSet256{};
    EXPECT_TRUE(LMTrackLocationMergeState(from->locations, to->locations));
    EXPECT_EQ(textOf(to, LMTrackText::artist), u"New");
    // Tests one id instead of the full set, so other ids may be pending as well.
    EXPECT_TRUE(LMBitSet256Contains(&to->pendingChanges, 4));
}

using TrackLookupTest = CopyTrackFixture;

// Lets a temporary spec be passed by address. The temporary lives until the end of the full
// expression, so the pointer is good for the call it is written in and must not be kept.
const LMTrackLocationSpec* ptr(const LMTrackLocationSpec& spec) { return &spec; }

// The URL is copied without its terminator; the length tells where it ends. The caller must keep
// it within the payload's buffer, as nothing here checks the size.
LMTrackLocationSpec urlSpec(const std::string& url) {
    LMLocationURLPayload payload{};
    payload.length = uint32_t(url.size());
    std::memcpy(payload.url, url.data(), url.size());
    LMTrackLocationSpec spec{};
    EXPECT_EQ(LMTrackLocationSpecMake(kLMLocationHTTP, &payload, &spec), 0);
    return spec;
}

TEST_F(TrackLookupTest, AFileIsFoundWithinItsSizeWindow) {
    const std::string path = root.pathFor("Big.mp3");
    // 150000 bytes on disk, which the sizes recorded below are compared with.
    std::ofstream(path) << std::string(150000, 'x');
    LMLocationFilePayload file{};
    ASSERT_EQ(LMFileRefFromPath(path.c_str(), &file.file), 0);
    LMTrackLocationSpec spec{};
    ASSERT_EQ(LMTrackLocationSpecMake(kLMLocationFILE, &file, &spec), 0);
    // The locations share one file reference, state and kind, so the recorded size alone decides
    // whether a lookup finds them.
    auto located = [&](uint64_t size) {
        LMTrack* t = LMTrackCreate(destination, kLMLocationFILE, nullptr, nullptr, 0, 0);
        t->locations->payload.file.file = file.file;
        t->locations->size = size;
        t->locations->state = 1;
        return t->locations;
    };
    (void)located(302401);
    // A recorded size of 302401 is 152401 away from the real one and is passed over, though the
    // reference is the same.
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationFILE, &spec), nullptr);
    LMTrackLocation* near = located(200000);
    // 200000 is only 50000 away and is found, with the first location still in the database.
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationFILE, &spec), near);
    // The kind must agree too; the same spec under another kind finds nothing.
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationMFIL, &spec), nullptr);
}

TEST_F(TrackLookupTest, URLsDiscsAndReferences) {
    LMTrack* a = track(destination, "http://h/a");
    LMTrack* b = track(destination, "http://h/b");
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationHTTP, ptr(urlSpec("http://h/a"))), a->locations);
    // URLs are compared as written: a scheme in capitals or a trailing slash makes a different
    // one.
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationHTTP, ptr(urlSpec("HTTP://h/a"))), nullptr);
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationHTTP, ptr(urlSpec("http://h/a/"))), nullptr);

    // A reference naming a location of this database wins over the media.
    LMTrackLocationSpec named = urlSpec("http://h/a");
    // The spec now contradicts itself, with the URL of one track and the reference of the other,
    // to show which is tried first.
    LMTrackLocationGetRef(b->locations, named.reference);
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationHTTP, &named), b->locations);
    // The source database holds neither the referenced location nor the URL, so both ways of
    // looking fail.
    EXPECT_EQ(LMDatabaseFindLocationBySpec(source, kLMLocationHTTP, &named), nullptr);

    LMTrack* disc = LMTrackCreate(destination, kLMLocationCD, nullptr, nullptr, 0, 0);
    ASSERT_EQ(LMFileRefFromPath(root.pathFor("").c_str(), &disc->locations->payload.disc.disc), 0);
    disc->locations->payload.disc.trackNumber = 3;
    LMTrackLocationSpec discSpec{};
    ASSERT_EQ(LMTrackLocationSpecMake(kLMLocationCD, &disc->locations->payload.disc, &discSpec), 0);
    // A disc location is passed over while its state is 0, even if disc and track number agree; at
    // state 1 the same spec finds it.
    disc->locations->state = 0;
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationCD, &discSpec), nullptr);
    disc->locations->state = 1;
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationCD, &discSpec), disc->locations);
    // Same disc, another track: the number is part of the match.
    discSpec.disc.trackNumber = 4;
    EXPECT_EQ(LMDatabaseFindLocationBySpec(destination, kLMLocationCD, &discSpec), nullptr);

    LMTrackLocationSpec spec{};
    EXPECT_EQ(LMTrackLocationSpecMake(LMFourCC("XXXX"), nullptr, &spec), kLMParamErr);
}

// A play spec without a track is found by its media in whichever database has it.
TEST_F(TrackLookupTest, TheContextWalksItsDatabases) {
    LMTrack* t = track(destination, "http://h/stream");
    LMPlaySpec play{};
    play.kind = kLMLocationHTTP;
    std::strcpy(play.url, "http://h/stream");
    uint8_t reference[32] = {};
    EXPECT_EQ(LMContextFindLocationForPlaySpec(context, reference, kLMLocationHTTP, &play), t->locations);
    // Same kind but a URL that neither database has, so the walk ends with null.
    std::strcpy(play.url, "http://h/other");
    EXPECT_EQ(LMContextFindLocationForPlaySpec(context, reference, kLMLocationHTTP, &play), nullptr);
}

TEST_F(TrackLookupTest, StoreTextsOfALocation) {
    LMTrackLocation* l = track(destination)->locations;
    ASSERT_EQ(LMTrackLocationSetExternalIDText(l, UStr(u"X1")), 0);
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(destination, UStr(u"X1")), l);
    UStr text;
    ASSERT_EQ(LMTrackLocationGetExternalIDText(l, text), 0);
    EXPECT_EQ(text.text(), u"X1");
    ASSERT_EQ(LMTrackLocationSetExternalIDText(l, UStr(u"")), 0);
    // Replacing the text also takes the old key out of the index; otherwise X1 would still lead to
    // this location.
    EXPECT_EQ(LMDatabaseFindLocationByExternalID(destination, UStr(u"X1")), nullptr);

    // Twenty digits go into the pool, but the read returns the first 15 with a terminator: a
    // longer stored text is cut to fit the caller's buffer and is not an error.
    ASSERT_EQ(LMStringPoolReplaceBytes(&destination->stringPools[20], "12345678901234567890", 20,
                                       &l->storeInfo->versionText), 0);
    char version[kLMVersionTextMax + 1];
    ASSERT_EQ(LMTrackLocationGetVersionText(l, version), 0);
    EXPECT_STREQ(version, "123456789012345");
}

using TrackLookupURLTest = CopyTrackFixture;

TEST_F(TrackLookupURLTest, AURLBecomesAStreamTrackOnce) {
    struct Row {
        std::string url;
        uint32_t options;
        LMFourCharCode kind;
        const char16_t* name;  // null: no track
        uint32_t flag;
    };
    // The name is the last part of the path, without the query and with escapes decoded, so
    // My%20Song.mp3?x=1 gives "My Song.mp3". If nothing follows the last slash, the whole URL is
    // the name. An MBUF kind or a URL of 513 bytes is turned down and adds no track.
    const Row rows[] = {
        {"http://h/dir/My%20Song.mp3?x=1", 0, kLMLocationHTTP, u"My Song.mp3", 0},
        {"http://h/", 0, kLMLocationHTTP, u"http://h/", 0},
        {"http://h/flagged.mp3", kLMURLTrackFlagged, kLMLocationHTTP, u"flagged.mp3", 0x8},
        {"http://h/shared", 0, kLMLocationSHRD, u"shared", 0},
        {"http://h/buffer", 0, kLMLocationMBUF, nullptr, 0},
        {"http://h/" + std::string(504, 'a'), 0, kLMLocationHTTP, nullptr, 0},  // 513 bytes
    };
    for (const Row& row : rows) {
        const uint32_t before = destination->trackCount;
        LMTrackLocation* l = LMDatabaseAddURLTrack(destination, int32_t(row.url.size()), row.url.data(), row.options, row.kind);
        if (!row.name) {
            EXPECT_EQ(l, nullptr) << row.url;
            EXPECT_EQ(destination->trackCount, before);
            continue;
        }
        ASSERT_NE(l, nullptr) << row.url;
        EXPECT_EQ(l->kind, row.kind);
        EXPECT_EQ(l->state, 1);
        EXPECT_EQ(textOf(l->track, LMTrackText::name), row.name);
        EXPECT_EQ(l->track->flags & 0x8, row.flag);
    }
    const std::string url = "http://h/dir/My%20Song.mp3?x=1";
    // Finds the track that the first row of the table made, by its full URL including query and
    // escapes.
    LMTrackLocation* first = LMDatabaseFindLocationBySpec(destination, kLMLocationHTTP, ptr(urlSpec(url)));
    ASSERT_NE(first, nullptr);
    // Adding the URL a second time returns the existing location instead of a new track.
    EXPECT_EQ(LMDatabaseAddHTTPTrack(destination, int32_t(url.size()), url.data(), 0), first);
    // A source that never looks makes one each time.
    destination->flags |= kLMDatabaseReadOnlySource;
    EXPECT_NE(LMDatabaseAddHTTPTrack(destination, int32_t(url.size()), url.data(), 0), first);
}

TEST_F(TrackLookupURLTest, APlaylistAddsTheURLsOneTrack) {
    LMPlaylist* playlist = nullptr;
    ASSERT_EQ(LMPlaylistCreate(destination, LMFourCC("file"), 0, nullptr, &playlist), 0);
    LMPlaylistEntry* one = LMPlaylistAddTrackForURL(playlist, "http://h/radio", nullptr);
    LMPlaylistEntry* two = LMPlaylistAddTrackForURL(playlist, "http://h/radio", nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Two entries were added, but they stand for one track: the second call found what the first
    // had made.
    EXPECT_EQ(one->track, two->track);
    EXPECT_EQ(destination->trackCount, 1u);
}

// An entry copied into another database's playlist stands for the track's copy there.
TEST_F(CopyTrackTest, APlaylistOfAnotherDatabaseGetsTheCopy) {
    LMPlaylist* from = nullptr;
    LMPlaylist* to = nullptr;
    ASSERT_EQ(LMPlaylistCreate(source, LMFourCC("file"), 0, nullptr, &from), 0);
    ASSERT_EQ(LMPlaylistCreate(destination, LMFourCC("file"), 0, nullptr, &to), 0);
    LMTrack* original = track(source);
    ASSERT_EQ(LMTrackSetName(original, UStr(u"Song")), 0);
    LMPlaylistEntry* entry = LMPlaylistAddTrack(from, original, nullptr, 0);
    ASSERT_NE(entry, nullptr);
    LMPlaylistEntry* copy = LMPlaylistCopyEntry(entry, to, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    // The entry cannot point at the original, which belongs to the source; the track is copied
    // first and the entry refers to that copy.
    EXPECT_EQ(copy->track->database, destination);
    EXPECT_EQ(textOf(copy->track, LMTrackText::name), u"Song");
    attachAnswer = -1;
    // If the destination refuses the track, no entry is made either, and the playlist keeps the
    // one it had.
    EXPECT_EQ(LMPlaylistCopyEntry(entry, to, nullptr, 0), nullptr);
    EXPECT_EQ(LMPlaylistGetTrackCount(to), 1);
}

// In a local library another quality of the same video takes the copy's location.
TEST_F(CopyTrackTest, AnotherQualityOfTheVideoTakesTheCopy) {
    // Makes videos that agree in kind, media kind and store song ID 99 and differ in quality
    // class, which is what lets them count as two qualities of one film.
    auto video = [&](LMDatabase* d, const std::string& name, uint32_t qualityClass) {
        LMTrack* t = fileTrack(d, name, 1);
        EXPECT_TRUE(LMTrackEnsureExtraInfo(t));
        t->extraInfo->storedKindCode = 6;
        t->extraInfo->storedMediaKind = 0x2;
        EXPECT_EQ(LMTrackLocationSetStoreSongID(t->locations, 99), 1);
        EXPECT_TRUE(LMTrackLocationEnsureMediaInfo(t->locations));
        t->locations->mediaInfo->videoQualityClass = qualityClass;
        return t;
    };
    LMTrack* high = video(destination, "Film 720.m4v", 1);
    LMTrack* standard = video(source, "Film.m4v", 0);
    // The complement is computed as int, so it is cast back to the width of the options; the mask
    // 0xFD clears just this bit.
    destination->options &= uint8_t(~0x2);
    LMTrackLocation* plain = LMDatabaseCopyTrack(standard, nullptr, destination, kLMCopyNoLookup);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->track, high);  // only a local library looks
    (void)LMTrackRequestDelete(plain->track);

    // The separate copy was deleted above, so the high quality track is what the next copy should
    // join.
    destination->options |= 0x2;
    LMTrackLocation* merged = LMDatabaseCopyTrack(standard, nullptr, destination, kLMCopyNoLookup);
    ASSERT_NE(merged, nullptr);
    // The new location hangs on the existing track, which now has both qualities: class 1 from
    // before and class 0 found below.
    EXPECT_EQ(merged->track, high);
    EXPECT_EQ(LMTrackFindLocationByQuality(high, 0), merged);
}

using TrackLookupFlavourTest = CopyTrackFixture;

TEST_F(TrackLookupFlavourTest, DerivedFromKindQualityAndBitRate) {
    struct Row {
        uint8_t kindCode;
        uint16_t bitRate;
        uint32_t qualityClass;
        uint32_t width, height;  // a video entry of the track information when non-zero
        uint64_t secondReservedID;
        const char16_t* flavour;
    };
    // Audio splits at a bit rate of 200: 200 still gives 1:128, 201 gives 2:256. For video the
    // quality class comes first, and with class 0 the size of the video entry is used, so 1280 by
    // 720 also gives 7:720p. At 640 by 480 the bit rate picks the number, 4 for 128 and 6 for 256.
    // Kind 25 depends on the second store ID being non-zero.
    const Row rows[] = {
        {1, 200, 0, 0, 0, 0, u"1:128"},         {1, 201, 0, 0, 0, 0, u"2:256"},
        {14, 128, 0, 0, 0, 0, u"1:128"},        {6, 128, 2, 0, 0, 0, u"18:1080p"},
        {6, 128, 1, 0, 0, 0, u"7:720p"},        {6, 128, 0, 1280, 720, 0, u"7:720p"},
        {10, 128, 0, 640, 480, 0, u"4:640x480LC-128"}, {6, 256, 0, 640, 480, 0, u"6:640x480LC-256"},
        {6, 128, 0, 320, 240, 0, u"3:320x240"}, {6, 128, 0, 0, 0, 0, u""},
        {25, 0, 0, 0, 0, 1, u"pluspub"},        {25, 0, 0, 0, 0, 0, u"pub"},
        {3, 128, 0, 0, 0, 0, u""},
    };
    for (const Row& row : rows) {
        LMTrack* t = track(destination);
        LMTrackLocation* l = t->locations;
        ASSERT_TRUE(LMTrackEnsureExtraInfo(t));
        t->extraInfo->storedKindCode = row.kindCode;
        t->extraInfo->storedMediaKind = row.kindCode == 6 || row.kindCode == 10 ? 0x2 : 0x1;
        l->bitRate = row.bitRate;
        ASSERT_TRUE(LMTrackLocationEnsureMediaInfo(l));
        ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(l));
        l->storeInfo->storeIDs[1] = row.secondReservedID;
        l->mediaInfo->videoQualityClass = row.qualityClass;
        l->mediaInfo->flags |= 0x8;  // the track information is read
        if (row.width) {
            const uint32_t entry[5] = {row.width, row.height, 0, 0, LMFourCC("avc1")};
            // The first entry is left zero and the video goes second, so the size is found only if
            // the reader looks past the first entry.
            const uint32_t audio[5] = {0, 0, 0, 0, 0};
            const uint32_t entries = 2;
            // The entry count sits at byte 4 and the entries start at byte 8,
            // kLMTrackInfoEntrySize apart. The 20 bytes copied per entry are just its leading
            // fields.
            std::memcpy(l->mediaInfo->trackInfo + 4, &entries, 4);
            std::memcpy(l->mediaInfo->trackInfo + 8, audio, sizeof audio);
            std::memcpy(l->mediaInfo->trackInfo + 8 + kLMTrackInfoEntrySize, entry, sizeof entry);
        }
        UStr flavour;
        ASSERT_EQ(LMTrackLocationGetStoreFlavour(l, flavour, true), 0);
        EXPECT_EQ(flavour.text(), row.flavour) << int(row.kindCode) << " " << row.bitRate << " " << row.height;
        // Asked again without deriving, the same location has no flavour. This also shows that the
        // call above did not store the text it worked out.
        ASSERT_EQ(LMTrackLocationGetStoreFlavour(l, flavour, false), 0);
        EXPECT_EQ(flavour.text(), u"");
    }
    LMTrackLocation* stored = track(destination)->locations;
    ASSERT_TRUE(LMTrackEnsureExtraInfo(stored->track));
    // Kind 1 would yield an audio flavour from the bit rate, as in the table, so the text stored
    // next has something to override.
    stored->track->extraInfo->storedKindCode = 1;
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(stored));
    ASSERT_EQ(LMStringPoolReplaceBytes(&destination->stringPools[21], "9:own", 5, &stored->storeInfo->flavorText), 0);
    UStr flavour;
    ASSERT_EQ(LMTrackLocationGetStoreFlavour(stored, flavour, true), 0);
    // A stored text wins over a derived one, even when deriving is allowed.
    EXPECT_EQ(flavour.text(), u"9:own");
}

}  // namespace
