/*
 * Tests playlists in a library database: creating and naming them, their tree of entries and
 * groups, offers of files, moves, removals and the messages these send. The fixture's helpers
 * build playlists and tracks in the inherited database, and each test then calls the library
 * functions or sends a four-character message and compares the order of entries, the counts and
 * the logged message codes. The logs for the database, the handler and the context fill from the
 * start of a test, so tests clear them or take a starting count before the step they measure.
 * Objects are linked both ways, a track to its entries and an entry to its playlist, so many tests
 * save an ID before a deletion and look the object up again afterwards.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMLibraryFolders.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMSharedList.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using mctest::MessageLog;
using mctest::UStr;

namespace {

class LMPlaylistTest : public mctest::LibraryDatabaseTest {
protected:
    // Goes through the database-level creation call, using the fixture's database unless another
    // is given. A failed creation is reported by a non-fatal check, because gtest's fatal checks
    // need a function returning void, so a caller that goes on to dereference the result should
    // guard against null itself.
    LMPlaylist* named(const char16_t* name, bool library = false, LMDatabase* in = nullptr) {
        LMPlaylist* playlist = nullptr;
        UStr text(name);
        EXPECT_EQ(LMDatabaseCreateNamedPlaylist(in ? in : database, text, library, &playlist), 0);
        return playlist;
    }
    // Skips the database-level call and its naming, and passes the creation flags through
    // unchanged: 0x02 asks for a library playlist, and 0x01 is used below for a playlist that
    // keeps groups when entries are copied into it. What comes back uses the default handler,
    // where a playlist from named() as the library uses the standard one.
    LMPlaylist* plain(uint32_t createFlags = 0) {
        LMPlaylist* playlist = nullptr;
        EXPECT_EQ(LMPlaylistCreate(database, LMFourCC("file"), createFlags, nullptr, &playlist), 0);
        return playlist;
    }
    LMTrack* track() { return LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0); }
    static std::u16string nameOf(LMPlaylist* playlist) {
        UStr out;
        EXPECT_EQ(LMPlaylistGetName(playlist, out), 0);
        return out.text();
    }
    // Holds track entries only. Groups are left out, but the tracks inside them appear where the
    // group stands, so a tree of a, G(b, H(c)), d reads as a, b, c, d.
    static std::vector<LMPlaylistEntry*> order(LMPlaylist* playlist) {
        std::vector<LMPlaylistEntry*> all;
        for (LMPlaylistEntry* e = LMPlaylistFirstTrackEntry(playlist); e; e = LMPlaylistNextTrackEntry(e)) all.push_back(e);
        return all;
    }
    // Follows the chain that starts at the track, not at a playlist, so it counts entries across
    // playlists: a track in two playlists gives 2.
    static int entryCount(LMTrack* track) {
        int n = 0;
        for (LMPlaylistEntry* e = track->entries; e; e = e->nextOfTrack) ++n;
        return n;
    }
    // Takes an ID because a pointer to a deleted track can't be examined. Tests must therefore
    // save trackID before the step that may delete the track.
    bool trackAlive(uint32_t id) { return LMDatabaseFindTrackByID(database, id) != nullptr; }
};

// Pins the exact starting values, so a changed default shows up here. The library playlist and an
// ordinary one differ in flags, presentation hint and view flags, and a database has one library
// playlist, which it can return directly.
TEST_F(LMPlaylistTest, CreationFlagsFieldsAndHandlers) {
    LMPlaylist* library = named(u"Library", true);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->flags, 0x0108u);
    EXPECT_EQ(library->flags2, 0x200u);
    EXPECT_EQ(library->presentationHint, 0);
    EXPECT_EQ(library->viewSettings.viewFlags, 0x029D);
    EXPECT_EQ(library->handler, &LMPlaylistStandardHandler);
    EXPECT_EQ(LMDatabaseGetLibraryPlaylist(database), library);
    EXPECT_TRUE(LMBitSet256Contains(&library->defaultFields, 90));

    LMPlaylist* ordinary = named(u"Mix");
    EXPECT_EQ(ordinary->presentationHint, 20);
    EXPECT_EQ(ordinary->viewSettings.viewFlags, 0x079F);
    EXPECT_EQ(ordinary->flags & kLMPlaylistLibrary, 0u);

    // A second library playlist is an ordinary one.
    LMPlaylist* second = plain(0x02);
    EXPECT_EQ(second->flags & kLMPlaylistLibrary, 0u);
    EXPECT_EQ(second->handler, &LMPlaylistDefaultHandler);

    // The flag is set on the database before the playlist is created, and the new playlist then
    // starts without field 90 among its defaults. This playlist lives in the other database, so
    // the fixture's count stays at 3: the library, Mix and the second one.
    LMDatabase* other = makeDatabase("test");
    other->flags |= 0x400000;
    LMPlaylist* trimmed = named(u"Trim", false, other);
    EXPECT_FALSE(LMBitSet256Contains(&trimmed->defaultFields, 90));
    EXPECT_EQ(database->playlistCount, 3);
}

// Creation has two separate effects: the handler gets tdnp, and the database broadcasts tdap with
// the new playlist as its second argument. While a main library's context is not initialised only
// the broadcast is held back.
TEST_F(LMPlaylistTest, PublishTellsTheHandlerAndBroadcastsUnlessTheMainLibraryIsNotReady) {
    LMPlaylist* playlist = named(u"A");
    EXPECT_EQ(handler.count("tdnp"), 1);
    EXPECT_EQ(databaseLog.heard.back().code, "tdap");
    EXPECT_EQ(databaseLog.heard.back().argument2, reinterpret_cast<uintptr_t>(playlist));

    database->flags |= kLMDatabaseMainLibrary;
    context->initialised = 0;
    // Without this the tdap sent for the first playlist would still be in the log and the loop
    // below would fail on it.
    databaseLog.heard.clear();
    named(u"B");
    EXPECT_EQ(handler.count("tdnp"), 2);
    for (const auto& m : databaseLog.heard) EXPECT_NE(m.code, "tdap");
    // The database is still a main library here, so the broadcast for the third playlist shows
    // that the context's state, not the flag alone, held the second one back.
    context->initialised = 1;
    named(u"C");
    EXPECT_EQ(databaseLog.heard.back().code, "tdap");
}

TEST_F(LMPlaylistTest, NamesDropControlUnitsAndUnnamedOnesAreNumbered) {
    LMPlaylist* playlist = named(u"A");
    // Every unit is a control unit, so the call succeeds and leaves an empty name rather than
    // refusing it or keeping the old one.
    UStr controls(u"\x01\x02\x1f");
    ASSERT_EQ(LMPlaylistSetName(playlist, controls), 0);
    EXPECT_EQ(nameOf(playlist), u"");
    UStr mixed(u"a\tb");
    ASSERT_EQ(LMPlaylistSetName(playlist, mixed), 0);
    EXPECT_EQ(nameOf(playlist), u"ab");

    // A creation block without a name gets a default one. The first is left without a number and
    // counting starts at 2.
    std::vector<std::u16string> names;
    for (int i = 0; i < 3; ++i) {
        LMPlaylistCreateBlock block{};
        block.database = database;
        LMPlaylist* unnamed = nullptr;
        ASSERT_EQ(LMDatabaseCreatePlaylist(&block, &unnamed), 0);
        names.push_back(nameOf(unnamed));
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"untitled playlist", u"untitled playlist 2", u"untitled playlist 3"}));

    // Names are compared without regard to case and within one database: the three playlists above
    // don't count here, but Untitled Playlist already takes the default, so the next one gets
    // number 2.
    LMDatabase* other = makeDatabase("test");
    named(u"Untitled Playlist", false, other);
    LMPlaylistCreateBlock block{};
    block.database = other;
    LMPlaylist* next = nullptr;
    ASSERT_EQ(LMDatabaseCreatePlaylist(&block, &next), 0);
    EXPECT_EQ(nameOf(next), u"untitled playlist 2");

    // A numbered template without a placeholder still ends the search.
    UStr base(u"Mix"), numbered(u"Mix again"), out;
    // This takes the base name Mix, case aside, so a number is needed. The template would give Mix
    // again for every number, and the result is the base with a number instead.
    named(u"mix");
    ASSERT_EQ(LMDatabaseMakeUniquePlaylistName(database, base, numbered, out), 0);
    EXPECT_EQ(out.text(), u"Mix 2");
}

// A special playlist can be looked up by a code that differs from its kind: kinds 10 and 11 both
// answer to 1053, kinds 31 and 34 to 1054, while 7 answers to itself. Of these kinds only 10 and
// 31 count as shared.
TEST_F(LMPlaylistTest, LookupsByKindSharingAndReferences) {
    struct Case {
        uint32_t kind;
        uint32_t lookup;
    };
    for (const Case& c : {Case{11, 1053}, Case{10, 1053}, Case{34, 1054}, Case{31, 1054}, Case{7, 7}}) {
        // A new database for each case keeps the lookup from finding the playlist of an earlier
        // case, which matters since two pairs of cases share a lookup code.
        LMDatabase* d = makeDatabase("test");
        LMPlaylistCreateBlock block{};
        block.database = d;
        block.specialKind = c.kind;
        UStr name(u"Special");
        block.name = name;
        LMPlaylist* playlist = nullptr;
        ASSERT_EQ(LMDatabaseCreatePlaylist(&block, &playlist), 0);
        EXPECT_EQ(LMDatabaseFindPlaylistBySpecialKind(d, c.lookup, nullptr), playlist) << c.kind;
        // The name is an optional extra condition. Null accepts the playlist whatever it is
        // called, a name in another case still matches, and a different name rules out a playlist
        // of the right kind.
        UStr upper(u"SPECIAL"), wrong(u"Other");
        EXPECT_EQ(LMDatabaseFindPlaylistBySpecialKind(d, c.lookup, upper), playlist);
        EXPECT_EQ(LMDatabaseFindPlaylistBySpecialKind(d, c.lookup, wrong), nullptr);
        EXPECT_EQ(LMPlaylistIsSharedSpecial(playlist), c.kind == 10 || c.kind == 31) << c.kind;
    }
    LMPlaylist* kind10 = plain();
    kind10->specialKind = 10;
    EXPECT_FALSE(LMPlaylistIsSharedSpecial(kind10));  // a 'lib ' database that is not the main library
    // The same playlist changes its answer without being touched, so sharing is worked out from
    // the database's flags at the time of the call and is not stored at creation.
    database->flags |= kLMDatabaseMainLibrary;
    EXPECT_TRUE(LMPlaylistIsSharedSpecial(kind10));

    LMPlaylist* playlist = named(u"Refs");
    LMTrack* t = track();
    LMPlaylistEntry* entry = LMPlaylistAddTrack(playlist, t, nullptr, 0);
    ASSERT_NE(entry, nullptr);
    // A reference holds IDs instead of pointers, in a fixed order: database, track, location,
    // playlist, entry. The context can resolve it to the entry or just to the playlist, searching
    // from the IDs alone.
    LMPlaylistRef ref;
    LMPlaylistEntryGetRef(entry, &ref);
    EXPECT_EQ(ref.words[0], database->objectID);
    EXPECT_EQ(ref.words[1], t->trackID);
    ASSERT_NE(t->locations, nullptr);
    EXPECT_EQ(ref.words[2], t->locations->locationID);
    EXPECT_EQ(ref.words[3], playlist->objectID);
    EXPECT_EQ(ref.words[4], entry->objectID);
    EXPECT_EQ(LMContextFindEntryByRef(context, &ref), entry);
    EXPECT_EQ(LMContextFindPlaylistByRef(context, &ref), playlist);
    EXPECT_EQ(LMContextFindPlaylistByID(context, playlist->objectID), playlist);
}

// The playlists are made, and the track added to them, in the reverse of the expected preference,
// so the first entry found would be the wrong answer. Hiding the winner each time uncovers the
// next choice: library, then special kind, then ordinary.
TEST_F(LMPlaylistTest, BestEntryPrefersTheVisibleLibraryThenSpecialKinds) {
    LMPlaylist* ordinary = named(u"Ordinary");
    LMPlaylist* special = named(u"Special");
    special->specialKind = 4;
    LMPlaylist* library = named(u"Library", true);
    LMTrack* t = track();
    LMPlaylistEntry* inOrdinary = LMPlaylistAddTrack(ordinary, t, nullptr, 0);
    LMPlaylistEntry* inSpecial = LMPlaylistAddTrack(special, t, nullptr, 0);
    LMPlaylistEntry* inLibrary = LMPlaylistAddTrack(library, t, nullptr, 0);
    EXPECT_EQ(LMTrackGetBestEntry(t), inLibrary);
    library->flags |= kLMPlaylistHidden;
    EXPECT_EQ(LMTrackGetBestEntry(t), inSpecial);
    // Either hidden flag, the one in flags or the one in flags2, takes a playlist out of the
    // choice. Once all three are hidden the answer is null although the track still has three
    // entries.
    special->flags2 |= kLMPlaylist2Hidden;
    EXPECT_EQ(LMTrackGetBestEntry(t), inOrdinary);
    ordinary->flags |= kLMPlaylistHidden;
    EXPECT_EQ(LMTrackGetBestEntry(t), nullptr);
}

// The file class source is a plain function that is handed nothing but the file, so the class a
// test wants has to reach it through this variable, set just before each offer.
uint32_t offeredClass = 0;
uint32_t offeredFileClass(const void*) { return offeredClass; }

TEST_F(LMPlaylistTest, StandardHandlerAnswersOffers) {
    // The source stays installed until it is set back to null at the end of this test; otherwise
    // the next test's files would be judged by offeredClass instead of their own type and name.
    // The checks in between are non-fatal so that the reset is reached after a failure too, and a
    // fatal one added here would skip it.
    LMSetPlaylistFileClassSource(offeredFileClass);
    LMPlaylist* library = named(u"Library", true);
    LMPlaylist* ordinary = named(u"Mix");
    // Packs four characters with the first in the highest byte, so "CD  " becomes 0x43442020. The
    // cast to an unsigned byte keeps a character above 127 from spreading its sign into the higher
    // bytes.
    auto code = [](const char* text) {
        return LMFourCharCode(uint8_t(text[0])) << 24 | LMFourCharCode(uint8_t(text[1])) << 16 |
               LMFourCharCode(uint8_t(text[2])) << 8 | uint8_t(text[3]);
    };
    auto offer = [&](LMPlaylist* target, const char* kind, const char* type, uint32_t fileClass) {
        offeredClass = fileClass;
        LMPlaylistOfferBlock block{target, code(kind), type ? code(type) : 0u, nullptr};
        return LMPlaylistSendMessage(target, LMFourCC("plai"), reinterpret_cast<uintptr_t>(&block));
    };
    EXPECT_EQ(offer(ordinary, "CD  ", nullptr, 0), 0);
    EXPECT_TRUE(ordinary->flags2 & kLMPlaylist2LastOfferCD);
    // The default handler answers this same message with 0, as a later test checks, so the result
    // also shows which handler the playlist has.
    EXPECT_EQ(LMPlaylistSendMessage(ordinary, LMFourCC("plaf"), 0), -50);
    struct Case {
        const char* kind;
        const char* type;
        uint32_t fileClass;
        LMPlaylist* target;
        OSStatus expected;
        bool setsCD;
    };
    // The order of the cases matters, because each offer sets the disc flag afresh. The HTTP case
    // clears what the CD offer above set, and the refused 0x20000 case on the ordinary playlist
    // clears what class 128 set, so a refusal updates the flag too. Class 3 is refused although 2
    // is accepted, so containing the bit of an accepted class is not enough.
    const Case cases[] = {
        {"HTTP", nullptr, 0, ordinary, 0, false},   {"MBUF", nullptr, 0, ordinary, -50, false},
        {"FILE", "fold", 0, ordinary, 0, false},     {"FILE", nullptr, 2, ordinary, 0, false},
        {"FILE", nullptr, 0x1000, ordinary, 0, false}, {"FILE", nullptr, 0x1000000, ordinary, 0, false},
        {"FILE", nullptr, 128, ordinary, 0, true},   {"FILE", nullptr, 0x20000, library, 0, false},
        {"FILE", nullptr, 0x20000, ordinary, -50, false}, {"FILE", nullptr, 0, ordinary, -50, false},
        {"FILE", nullptr, 3, ordinary, -50, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offer(c.target, c.kind, c.type, c.fileClass), c.expected)
            << c.kind << " " << c.fileClass;
        EXPECT_EQ(bool(c.target->flags2 & kLMPlaylist2LastOfferCD), c.setsCD) << c.kind << " " << c.fileClass;
    }
    // With this special kind the ordinary playlist accepts class 0x20000, which it refused in the
    // table above.
    ordinary->specialKind = 6;
    EXPECT_EQ(offer(ordinary, "FILE", nullptr, 0x20000), 0);
    LMSetPlaylistFileClassSource(nullptr);
}

// Without a class given by a test, an offered file is judged by its own type code and name, so
// a list, a ringtone or a plain media file is answered as the import of files answers it.
TEST_F(LMPlaylistTest, AnOfferedFileIsJudgedByItsOwnTypeAndName) {
    LMPlaylist* library = named(u"Library", true);
    LMPlaylist* ordinary = named(u"Mix");
    vtest::TestRoot files;
    const std::string folder = files.pathFor("Offered");
    std::filesystem::create_directories(folder);
    // Writes a real file so that a file reference can be made from its path. The content is the
    // same each time, which leaves the name and the type code given with the offer as the only
    // differences. The upper-case extension of the list checks that case doesn't matter.
    auto fileAt = [&](const char* name) {
        std::ofstream(folder + "/" + name) << "content";
        LMFileRef ref{};
        EXPECT_EQ(LMFileRefFromPath((folder + "/" + name).c_str(), &ref), 0) << name;
        return ref;
    };
    const LMFileRef list = fileAt("Party.PLS"), tone = fileAt("Bell.m4r"), song = fileAt("Song.mp3");
    auto offer = [&](LMPlaylist* target, const LMFileRef* file, LMFourCharCode type) {
        LMPlaylistOfferBlock block{target, LMFourCC("FILE"), type, file};
        return LMPlaylistSendMessage(target, LMFourCC("plai"), reinterpret_cast<uintptr_t>(&block));
    };
    EXPECT_EQ(offer(ordinary, &list, 0), 0);
    EXPECT_EQ(offer(ordinary, &tone, 0), -50);
    EXPECT_EQ(offer(ordinary, &song, 0), -50);
    EXPECT_EQ(offer(ordinary, &song, LMFourCC("CDTK")), 0);
    EXPECT_TRUE(ordinary->flags2 & kLMPlaylist2LastOfferCD) << "a disc track's file counts as a disc";
    EXPECT_EQ(offer(library, &tone, 0), 0) << "a ringtone goes to the library of a library database";

    // A location offered to a playlist of another database is judged by its file the same way.
    LMTrack* t = track();
    LMTrackLocation* location = LMTrackLocationCreate(t, kLMLocationFILE, 0);
    ASSERT_NE(location, nullptr);
    // Replaces the file inside the location directly, so the same location can be offered first as
    // a list and then as a song, with 0 and -50 as the answers.
    location->payload.file.file = list;
    LMDatabase* other = makeDatabase("lib ");
    ASSERT_NE(other, nullptr);
    LMPlaylist* elsewhere = named(u"Elsewhere", false, other);
    // This message takes a pair of pointers, the target playlist and the location, in place of the
    // offer block used above. The array has to outlive both sends, since only its address is
    // passed.
    uintptr_t words[2] = {reinterpret_cast<uintptr_t>(elsewhere), reinterpret_cast<uintptr_t>(location)};
    EXPECT_EQ(LMPlaylistSendMessage(elsewhere, LMFourCC("plal"), reinterpret_cast<uintptr_t>(words)), 0);
    location->payload.file.file = song;
    EXPECT_EQ(LMPlaylistSendMessage(elsewhere, LMFourCC("plal"), reinterpret_cast<uintptr_t>(words)), -50);
}

TEST_F(LMPlaylistTest, DefaultHandlerAnswersAndViewSettings) {
    LMPlaylist* playlist = plain();
    struct Case {
        const char* selector;
        OSStatus expected;
    };
    // The default handler tells apart messages it knows, answered with 0 or -4, from a code it
    // doesn't know, answered with -50.
    for (const Case& c : {Case{"plai", -4}, Case{"plaf", 0}, Case{"plID", -4}, Case{"pidl", 0}, Case{"zzzz", -50}}) {
        LMFourCharCode code = LMFourCharCode(uint8_t(c.selector[0])) << 24 | LMFourCharCode(uint8_t(c.selector[1])) << 16 |
                              LMFourCharCode(uint8_t(c.selector[2])) << 8 | uint8_t(c.selector[3]);
        EXPECT_EQ(LMPlaylistSendMessage(playlist, code, 0), c.expected) << c.selector;
    }

    LMPlaylistCreateBlock block{};
    block.database = database;
    LMPlaylist* locked = nullptr;
    ASSERT_EQ(LMDatabaseCreatePlaylist(&block, &locked), 0);
    locked->locked = 1;
    // A locked playlist has default settings of its own: no fields, and view flags 0x0200 in place
    // of the 0x079F it was created with.
    LMPlaylistViewSettings settings{};
    ASSERT_EQ(LMPlaylistGetDefaultViewSettings(locked, &settings), 0);
    EXPECT_FALSE(LMBitSet256IsNonEmpty(&settings.fields));
    EXPECT_EQ(settings.viewFlags, 0x0200);
    LMPlaylistViewSettings changed{};
    changed.viewFlags = 1;
    // On a locked playlist the call returns 0 but stores nothing, so a caller can't tell from the
    // result whether the settings were taken.
    ASSERT_EQ(LMPlaylistSetViewSettings(locked, &changed), 0);
    EXPECT_EQ(locked->viewSettings.viewFlags, 0x079F);
}

TEST_F(LMPlaylistTest, MoveToPositionNeedsTheManualOrder) {
    LMPlaylist* playlist = named(u"Mix");
    LMTrack* a = track();
    LMTrack* b = track();
    LMPlaylistEntry* ea = LMPlaylistAddTrack(playlist, a, nullptr, 0);
    LMPlaylistEntry* eb = LMPlaylistAddTrack(playlist, b, nullptr, 0);
    LMPlaylistEntrySetMark(eb, 1);
    // A null group stands for the playlist's root and a null entry for the place before the first
    // one, so this position means the front of the playlist.
    LMPlaylistEntryPosition first{nullptr, nullptr};
    // Under another sort key a position chosen by hand would have no meaning, so the move is
    // refused and the order stays. The mark stays as well, which is why the second message needs
    // no new one. Key 0 is accepted and becomes 1 after the move.
    playlist->currentSortKey = 4;
    EXPECT_EQ(LMPlaylistSendMessage(playlist, LMFourCC("plrt"), reinterpret_cast<uintptr_t>(&first)), -50);
    EXPECT_EQ(order(playlist), (std::vector<LMPlaylistEntry*>{ea, eb}));
    playlist->currentSortKey = 0;
    EXPECT_EQ(LMPlaylistSendMessage(playlist, LMFourCC("plrt"), reinterpret_cast<uintptr_t>(&first)), 0);
    EXPECT_EQ(playlist->currentSortKey, 1u);
    EXPECT_EQ(order(playlist), (std::vector<LMPlaylistEntry*>{eb, ea}));
}

TEST_F(LMPlaylistTest, DisposalDetachesOrDeletesTracksAndMovesChildrenUp) {
    LMPlaylist* folder = named(u"Folder");
    // Each child is placed last inside the folder, so child1 comes before child2. The order
    // matters below, where both take the folder's place.
    LMPlaylistPosition inside{folder, kLMPlaylistAfterLast};
    LMPlaylist* child1 = nullptr;
    LMPlaylist* child2 = nullptr;
    ASSERT_EQ(LMPlaylistCreate(database, LMFourCC("file"), 0, &inside, &child1), 0);
    ASSERT_EQ(LMPlaylistCreate(database, LMFourCC("file"), 0, &inside, &child2), 0);
    LMPlaylist* after = named(u"After");
    LMTrack* kept = track();
    LMTrack* shared = track();
    const uint32_t keptID = kept->trackID, sharedID = shared->trackID;
    LMPlaylistAddTrack(folder, kept, nullptr, 0);
    LMPlaylistAddTrack(folder, shared, nullptr, 0);
    LMPlaylistAddTrack(after, shared, nullptr, 0);

    const uint32_t folderID = folder->objectID;
    databaseLog.heard.clear();
    MessageLog playlistLog;
    playlistLog.listen(&folder->sender);
    const int32_t before = database->playlistCount;
    // With false the tracks outlive the playlist: kept has no entries left and still exists,
    // whereas removing a last entry through LMPlaylistEntryRemove deletes the track. The folder's
    // pointer must not be used after this, so its ID was saved above.
    LMPlaylistDispose(folder, false);
    EXPECT_EQ(database->playlistCount, before - 1);
    EXPECT_TRUE(trackAlive(keptID));
    EXPECT_EQ(kept->entries, nullptr);
    EXPECT_EQ(playlistLog.codes(), (std::vector<std::string>{"dpls", "died"}));
    ASSERT_GE(databaseLog.heard.size(), 2u);
    EXPECT_EQ(databaseLog.heard.front().code, "tdrp");
    EXPECT_EQ(databaseLog.heard.back().code, "tdrP");
    // The last broadcast comes once the playlist is gone and so carries its ID, which a listener
    // can still compare, and not its pointer.
    EXPECT_EQ(databaseLog.heard.back().argument2, folderID);
    // The children took the folder's place, before the playlist that followed it.
    EXPECT_EQ(database->rootPlaylist, child1);
    EXPECT_EQ(child1->nextSibling, child2);
    EXPECT_EQ(child2->nextSibling, after);
    EXPECT_EQ(child1->parent, nullptr);

    // The playlist's hold on its entry filter goes with it.
    SearchCriteriaList* filter = nullptr;
    ASSERT_EQ(LMSharedListCreate(0, &filter), 0);
    // The added reference is the test's own. It keeps the filter alive through the disposal, so
    // the count can be read afterwards; it is then 1, and the release below gives that one up.
    filter->referenceCount += 1;
    child1->entryFilter = filter;
    LMPlaylistAddTrack(child1, kept, nullptr, 0);
    // With true a track whose last entry was in this playlist is deleted along with it. The
    // folder's disposal had left kept without entries, so the one just added is its only one.
    LMPlaylistDispose(child1, true);
    EXPECT_FALSE(trackAlive(keptID));
    EXPECT_EQ(filter->referenceCount.load(), 1);
    SearchCriteriaListRelease(filter);
    LMPlaylistDispose(after, true);  // the last entry of `shared` goes with it
    EXPECT_FALSE(trackAlive(sharedID));
    // The same disposal can be asked for by message. It takes away the last of the four playlists
    // made here, which brings the count to 0.
    EXPECT_EQ(LMPlaylistSendMessage(child2, LMFourCC("plde"), 0), 0);
    EXPECT_EQ(database->playlistCount, 0);
}

TEST_F(LMPlaylistTest, AddingEntriesBroadcastsAndUniqueTracksAreKeptOnce) {
    LMPlaylist* library = named(u"Library", true);
    LMTrack* t = track();
    MessageLog log;
    log.listen(&library->sender);
    databaseLog.heard.clear();
    LMPlaylistEntry* first = LMPlaylistAddTrack(library, t, nullptr, 0);
    // A library playlist holds a track once. The second call returns the existing entry instead of
    // null, and it sends nothing, so each log has a single message.
    LMPlaylistEntry* again = LMPlaylistAddTrack(library, t, nullptr, 0);
    EXPECT_EQ(first, again);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"apli"});
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"mtpp"});
    EXPECT_EQ(LMPlaylistGetTrackCount(library), 1);
    EXPECT_NE(library->contentsChanged, 0);

    LMDatabase* other = makeDatabase("test");
    // An entry can only join a playlist and a track of the same database; for a track of another
    // one the result is null.
    LMTrack* foreign = LMTrackCreate(other, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
    EXPECT_EQ(LMPlaylistAddTrack(library, foreign, nullptr, 0), nullptr);
}

TEST_F(LMPlaylistTest, ShownWhileNonEmptyTellsTheContextAtFirstAndLastEntry) {
    LMPlaylist* playlist = named(u"Sometimes");
    playlist->flags |= kLMPlaylistShownWhileNonEmpty;
    LMTrack* a = track();
    LMTrack* b = track();
    // Counts from a starting value because the context's log may already hold such messages from
    // the setup.
    auto rfsc = [&] {
        long n = 0;
        for (const auto& m : contextLog.heard) n += m.code == "rfsc";
        return n;
    };
    const long start = rfsc();
    LMPlaylistEntry* ea = LMPlaylistAddTrack(playlist, a, nullptr, 0);
    LMPlaylistEntry* eb = LMPlaylistAddTrack(playlist, b, nullptr, 0);
    // The message marks the change between empty and not empty, when the playlist appears or
    // disappears. Entries 0 to 1 sends one, 1 to 2 and 2 to 1 send none, and 1 to 0 sends the
    // second.
    EXPECT_EQ(rfsc() - start, 1);
    LMPlaylistEntryRemove(ea);
    EXPECT_EQ(rfsc() - start, 1);
    LMPlaylistEntryRemove(eb);
    EXPECT_EQ(rfsc() - start, 2);
}

// A track lives as long as it has an entry somewhere. Removing the first of two leaves it alone,
// and removing the second makes the database ask its handler to delete it, seen as a single tddt.
TEST_F(LMPlaylistTest, RemovingTheLastEntryOfATrackDeletesIt) {
    LMPlaylist* one = named(u"One");
    LMPlaylist* two = named(u"Two");
    LMTrack* t = track();
    const uint32_t id = t->trackID;
    LMPlaylistEntry* e1 = LMPlaylistAddTrack(one, t, nullptr, 0);
    LMPlaylistEntry* e2 = LMPlaylistAddTrack(two, t, nullptr, 0);
    EXPECT_EQ(entryCount(t), 2);
    ASSERT_EQ(LMPlaylistEntryRemove(e1), 0);
    EXPECT_EQ(handler.count("tddt"), 0);
    EXPECT_EQ(entryCount(t), 1);
    EXPECT_EQ(LMPlaylistEntryRemove(e1), -50);  // already removed
    ASSERT_EQ(LMPlaylistEntryRemove(e2), 0);
    EXPECT_EQ(handler.count("tddt"), 1);
    EXPECT_FALSE(trackAlive(id));
}

// Works in the other direction from the test above: the track is deleted first and its entry
// disappears from the playlist, while the entry of the other track stays.
TEST_F(LMPlaylistTest, DeletingATrackTakesItsEntriesAlong) {
    LMPlaylist* one = named(u"One");
    LMTrack* t = track();
    LMPlaylistAddTrack(one, t, nullptr, 0);
    LMPlaylistAddTrack(one, track(), nullptr, 0);
    ASSERT_EQ(LMTrackRequestDelete(t), 0);
    EXPECT_EQ(LMPlaylistGetTrackCount(one), 1);
}

// Builds the tree a, G(b, H(c)), d and uses it for each step in turn, so the later expectations
// depend on the moves made earlier: after the move of a the order is G, d, a.
TEST_F(LMPlaylistTest, GroupsMoveCopyAndWalk) {
    LMPlaylist* playlist = named(u"Groups");
    LMTrack* ta = track();
    LMTrack* tb = track();
    LMTrack* tc = track();
    LMTrack* td = track();
    LMPlaylistEntry* a = LMPlaylistAddTrack(playlist, ta, nullptr, 0);
    UStr name(u"G"), inner(u"H");
    LMPlaylistGroup* g = LMPlaylistInsertGroup(playlist, name, nullptr, 0, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->flags, 0x32u);
    LMPlaylistEntryPosition inG{g, kLMEntryAfterLast};
    LMPlaylistEntry* b = LMPlaylistAddTrack(playlist, tb, &inG, 0);
    LMPlaylistGroup* h = LMPlaylistInsertGroup(playlist, inner, &inG, 0, 0);
    LMPlaylistEntryPosition inH{h, kLMEntryAfterLast};
    LMPlaylistEntry* c = LMPlaylistAddTrack(playlist, tc, &inH, 0);
    LMPlaylistEntry* d = LMPlaylistAddTrack(playlist, td, nullptr, 0);
    EXPECT_EQ(order(playlist), (std::vector<LMPlaylistEntry*>{a, b, c, d}));
    // Counts cover the whole subtree and not just direct children: the root has 4 tracks and 2
    // groups, and G has 2 tracks because c inside H is included.
    EXPECT_EQ(playlist->root->trackCount, 4);
    EXPECT_EQ(playlist->root->groupCount, 2);
    EXPECT_EQ(g->trackCount, 2);
    EXPECT_EQ(LMPlaylistFindEntryByID(playlist, c->objectID), c);
    EXPECT_EQ(LMPlaylistFindEntryByID(playlist, 0), nullptr);

    // Moves.
    MessageLog log;
    log.listen(&playlist->sender);
    // H lies inside G, so this move would put a group below itself and cut both off from the root.
    // It is refused, while a move to the place where G already stands succeeds and sends nothing.
    EXPECT_EQ(LMPlaylistEntryMove(g, &inH), -50);
    LMPlaylistEntryPosition afterItself{playlist->root, g};
    EXPECT_EQ(LMPlaylistEntryMove(g, &afterItself), 0);
    EXPECT_TRUE(log.heard.empty());
    LMPlaylistEntryPosition afterD{nullptr, d};
    EXPECT_EQ(LMPlaylistEntryMove(a, &afterD), 0);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"mpli"});
    EXPECT_EQ(order(playlist), (std::vector<LMPlaylistEntry*>{b, c, d, a}));
    EXPECT_EQ(LMPlaylistFindEntryByID(playlist, a->objectID), a);

    // A walk that skips a group's children.
    std::vector<LMPlaylistEntry*> seen;
    struct Walk {
        std::vector<LMPlaylistEntry*>* seen;
        LMPlaylistEntry* skip;
    } walk{&seen, g};
    // The walk calls the visitor in more than one phase for an entry; this one records phase 2
    // only, so an entry is listed once. Returning the skip code at G leaves out b, H and c, and
    // the walk carries on with d and a.
    auto visitor = [](LMPlaylistEntry* e, int phase, void* data) -> OSStatus {
        auto* w = static_cast<Walk*>(data);
        if (phase != 2) return 0;
        w->seen->push_back(e);
        return e == w->skip ? kLMPlaylistWalkSkipChildren : 0;
    };
    ASSERT_EQ(LMPlaylistEntryWalk(playlist->root, visitor, &walk), 0);
    EXPECT_EQ(seen, (std::vector<LMPlaylistEntry*>{g, d, a}));

    // Copies: flat without kept groups, whole with them.
    LMPlaylist* flat = named(u"Flat");
    LMTrack* tx = track();
    LMPlaylistEntry* x = LMPlaylistAddTrack(flat, tx, nullptr, 0);
    LMPlaylistEntryPosition first{nullptr, nullptr};
    // Null is not a failure here. The playlist keeps no groups, so there is no copied group to
    // return, yet the two tracks in G have been added at the front, ahead of x, in their old
    // order.
    EXPECT_EQ(LMPlaylistCopyEntry(g, flat, &first, 0), nullptr);
    std::vector<LMPlaylistEntry*> copied = order(flat);
    ASSERT_EQ(copied.size(), 3u);
    EXPECT_EQ(copied[0]->track, tb);
    EXPECT_EQ(copied[1]->track, tc);
    EXPECT_EQ(copied[2], x);
    EXPECT_EQ(flat->root->groupCount, 0);

    // This playlist was created with 0x01 and keeps groups, so the copy is a whole subtree: G with
    // its name, and H inside it, which makes two groups.
    LMPlaylist* keeping = plain(0x01);
    auto* copy = static_cast<LMPlaylistGroup*>(LMPlaylistCopyEntry(g, keeping, nullptr, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->flags & 0x32u, 0x32u);
    EXPECT_EQ(copy->trackCount, 2);
    EXPECT_EQ(keeping->root->groupCount, 2);
    UStr copiedName;
    ASSERT_EQ(LMPlaylistEntryGetName(copy, copiedName), 0);
    EXPECT_EQ(copiedName.text(), u"G");

    // Removing a group removes its subtree; tracks that lose their last entry go.
    const uint32_t cID = tc->trackID;
    // G takes b, H and c with it, leaving d and a under the root.
    ASSERT_EQ(LMPlaylistEntryRemove(g), 0);
    EXPECT_EQ(playlist->root->trackCount, 2);
    EXPECT_EQ(playlist->root->groupCount, 0);
    EXPECT_TRUE(trackAlive(cID));  // still in the two copies
}

// The marked entries are apart from each other, so they can't be moved as one run. They must
// arrive at the front in their old relative order, 1, 3, 5, with the others following in theirs.
TEST_F(LMPlaylistTest, SeparatelyMarkedEntriesMoveInOrder) {
    LMPlaylist* playlist = named(u"Marks");
    std::vector<LMPlaylistEntry*> e;
    for (int i = 0; i < 6; ++i) e.push_back(LMPlaylistAddTrack(playlist, track(), nullptr, 0));
    for (int i : {1, 3, 5}) LMPlaylistEntrySetMark(e[size_t(i)], 1);
    LMPlaylistEntryPosition first{nullptr, nullptr};
    ASSERT_EQ(LMPlaylistMoveMarkedEntries(playlist, &first), 0);
    EXPECT_EQ(order(playlist), (std::vector<LMPlaylistEntry*>{e[1], e[3], e[5], e[0], e[2], e[4]}));
    EXPECT_EQ(playlist->root->trackCount, 6);
    // The playlist's temp group must be empty again afterwards; an entry left there would be
    // missing from the playlist.
    EXPECT_EQ(playlist->temp->firstChild, nullptr);

    // A marked group cannot take the marked entries.
    UStr name(u"G");
    LMPlaylistGroup* g = LMPlaylistInsertGroup(playlist, name, nullptr, 0, 0);
    LMPlaylistEntrySetMark(g, 1);
    LMPlaylistEntryPosition inG{g, nullptr};
    EXPECT_EQ(LMPlaylistMoveMarkedEntries(playlist, &inG), -50);
}

TEST_F(LMPlaylistTest, EntryBlockSizeFollowsTheLength) {
    struct Case {
        int32_t count;
        uint32_t block;
    };
    // The values fit a tenth of the count held between 25 and 2000: 249 would give 24 and is
    // raised to 25, 1000 gives 100, and 30000 would give 3000 and is cut to 2000.
    for (const Case& c : {Case{0, 25}, Case{249, 25}, Case{250, 25}, Case{1000, 100}, Case{30000, 2000}})
        EXPECT_EQ(LMPlaylistEntryBlockCount(c.count), c.block) << c.count;
}

// Removing a marked entry from the library takes the track out of the other playlists as well and
// deletes it. Playlist two held only that track and ends up empty, while library and one keep the
// other.
TEST_F(LMPlaylistTest, PendingRemovalsSpreadFromTheLibrary) {
    LMPlaylist* library = named(u"Library", true);
    LMPlaylist* one = named(u"One");
    LMPlaylist* two = named(u"Two");
    LMTrack* going = track();
    LMTrack* staying = track();
    const uint32_t goingID = going->trackID;
    LMPlaylistEntry* le = LMPlaylistAddTrack(library, going, nullptr, 0);
    LMPlaylistAddTrack(library, staying, nullptr, 0);
    LMPlaylistAddTrack(one, going, nullptr, 0);
    LMPlaylistAddTrack(one, staying, nullptr, 0);
    LMPlaylistAddTrack(two, going, nullptr, 0);
    MessageLog oneLog, twoLog;
    oneLog.listen(&one->sender);
    twoLog.listen(&two->sender);
    // Drops the messages sent while the playlists were filled, so the count of tdpp below belongs
    // to the removal alone.
    handler.messages.clear();

    LMPlaylistEntrySetMark(le, 1);
    ASSERT_EQ(LMPlaylistNoteModified(library, 0), 0);
    EXPECT_FALSE(trackAlive(goingID));
    EXPECT_EQ(LMPlaylistGetTrackCount(library), 1);
    EXPECT_EQ(LMPlaylistGetTrackCount(one), 1);
    EXPECT_EQ(LMPlaylistGetTrackCount(two), 0);
    EXPECT_EQ(handler.count("tdpp"), 3);  // the library's, then one each
    for (MessageLog* log : {&oneLog, &twoLog}) {
        auto codes = log->codes();
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "cpld"), 1);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), "dpli"), 1);
    }

    // A marked track keeps its entries.
    LMPlaylistEntry* kept = LMPlaylistFirstTrackEntry(library);
    // The mark on the track itself, unlike the one on its entry, protects it. The call still
    // returns 0, removes nothing, and must clear the pending flag so that a later pass doesn't
    // take the entry.
    staying->mark = 1;
    LMPlaylistEntrySetMark(kept, 1);
    ASSERT_EQ(LMPlaylistNoteModified(library, 0), 0);
    EXPECT_EQ(LMPlaylistGetTrackCount(library), 1);
    EXPECT_EQ(LMPlaylistGetTrackCount(one), 1);
    EXPECT_EQ(kept->flags & kLMEntryRemovalPending, 0u);
}

TEST_F(LMPlaylistTest, DatabaseBroadcastsReachThePlaylist) {
    LMPlaylist* playlist = named(u"Mix");
    LMTrack* t = track();
    LMPlaylistEntry* entry = LMPlaylistAddTrack(playlist, t, nullptr, 0);
    MessageLog log;
    log.listen(&playlist->sender);
    LMBitSet256 changed{};
    LMBitSet256Add(&changed, 4);
    // A change to a track is turned into cpli on the playlist, with the playlist's own entry for
    // that track as the first argument. Of the two codes sent after it, ALac is passed on and PLac
    // is not.
    LMMessageBroadcast(&database->sender, LMFourCC("mtri"), reinterpret_cast<uintptr_t>(t),
                       reinterpret_cast<uintptr_t>(&changed));
    LMMessageBroadcast(&database->sender, LMFourCC("ALac"), 7);
    LMMessageBroadcast(&database->sender, LMFourCC("PLac"), 7);
    ASSERT_EQ(log.codes(), (std::vector<std::string>{"cpli", "ALac"}));
    EXPECT_EQ(log.heard[0].argument1, reinterpret_cast<uintptr_t>(entry));
}

}  // namespace

namespace {

// Deleting the local file would normally end the track. Here the location with cloud keys remains,
// so the track survives as cloud-only and keeps its entries in both playlists.
TEST_F(LMPlaylistTest, ACloudOnlyTrackKeepsItsEntries) {
    LMPlaylist* library = named(u"Library", true);
    LMPlaylist* mine = named(u"Mine");
    LMTrack* t = track();
    LMTrackLocation* cloud = LMTrackLocationCreate(t, kLMLocationSHRD, 0);
    ASSERT_NE(cloud, nullptr);
    database->flags |= kLMDatabaseMainLibrary;
    ASSERT_EQ(LMTrackLocationSetCloudKeys(cloud, 11, 0, 77, 3), 1);
    LMPlaylistAddTrack(library, t, nullptr, 0);
    LMPlaylistAddTrack(mine, t, nullptr, 0);
    const uint32_t id = t->trackID;
    // The track was created with a location of its own and the cloud one was added later, so the
    // head of the list is the local file.
    ASSERT_EQ(LMTrackLocationRequestDelete(t->locations), 0);  // the local file
    ASSERT_TRUE(trackAlive(id));
    EXPECT_TRUE(LMTrackIsCloudOnly(t));
    EXPECT_EQ(LMPlaylistGetTrackCount(library), 1);
    EXPECT_EQ(LMPlaylistGetTrackCount(mine), 1);
}

TEST_F(LMPlaylistTest, DiscLocationsAreShownByTheLibraryPlaylistsName) {
    named(u"Audio CD", true);
    LMTrack* t = LMTrackCreate(database, LMFourCC("CD  "), nullptr, nullptr, 0, 0);
    ASSERT_NE(t, nullptr);
    UStr text;
    LMDatabaseMessageBlock block{};
    block.words[0] = reinterpret_cast<uintptr_t>(t->locations);
    // The answer is written into the caller's buffer, whose address goes in the second word. The
    // first word names the location being described, and for a disc the text is the library
    // playlist's name.
    block.words[1] = reinterpret_cast<uintptr_t>(static_cast<UniChar*>(text));
    ASSERT_EQ(LMDatabaseSendMessage(database, LMFourCC("tdls"), &block), 0);
    EXPECT_EQ(text.text(), u"Audio CD");
}

}  // namespace

namespace {

TEST_F(LMPlaylistTest, MarkedAdditionsReachTheLibraryAndRenamesFollowTheFlags) {
    LMPlaylist* library = named(u"Library", true);
    LMPlaylist* mine = named(u"Mine");
    LMTrack* fresh = track();
    LMTrack* known = track();
    LMPlaylistAddTrack(library, known, nullptr, 0);
    LMPlaylistEntry* a = LMPlaylistAddTrack(mine, fresh, nullptr, 0);
    LMPlaylistEntry* b = LMPlaylistAddTrack(mine, known, nullptr, 0);
    LMPlaylistEntrySetMark(a, 1);
    LMPlaylistEntrySetMark(b, 1);
    // Adds the tracks of the marked entries to the library playlist. The library goes from 1 track
    // to 2 because only fresh is new to it.
    ASSERT_EQ(LMPlaylistSendMessage(mine, LMFourCC("plam"), 0), 0);
    EXPECT_EQ(LMPlaylistGetTrackCount(library), 2);
    EXPECT_EQ(entryCount(known), 2);  // already in the library: not added again

    // A group is renamed as an entry; the change is announced with field 2.
    UStr groupName(u"Old"), newName(u"New");
    LMPlaylistGroup* g = LMPlaylistInsertGroup(mine, groupName, nullptr, 0, 0);
    MessageLog log;
    log.listen(&mine->sender);
    // A rename takes the entry and the new name as a pair of addresses. The array is kept because
    // the same pair is sent again below, when the name already matches.
    uintptr_t words[2] = {reinterpret_cast<uintptr_t>(g), reinterpret_cast<uintptr_t>(static_cast<UniChar*>(newName))};
    ASSERT_EQ(LMPlaylistSendMessage(mine, LMFourCC("plri"), reinterpret_cast<uintptr_t>(words)), 0);
    UStr now;
    ASSERT_EQ(LMPlaylistEntryGetName(g, now), 0);
    EXPECT_EQ(now.text(), u"New");
    ASSERT_FALSE(log.heard.empty());
    EXPECT_EQ(log.heard[0].code, "cpli");
    EXPECT_TRUE(LMBitSet256Contains(&log.heard[0].fields, 2));
    EXPECT_EQ(log.codes(), (std::vector<std::string>{"cpli", "cpcn", "cpld"}));
    databaseLog.heard.clear();
    log.heard.clear();
    // The same name again changes nothing.
    ASSERT_EQ(LMPlaylistSendMessage(mine, LMFourCC("plri"), reinterpret_cast<uintptr_t>(words)), 0);
    EXPECT_TRUE(log.heard.empty());
    LMPlaylistNoteContentChanged(mine);
    EXPECT_EQ(log.codes(), std::vector<std::string>{"cpld"});
    // The database log was cleared before the repeated rename, so this single tdpm also shows that
    // the repeat told the database nothing.
    EXPECT_EQ(databaseLog.codes(), std::vector<std::string>{"tdpm"});

    // A track entry renames its track as a metadata edit does: a name taken from the file is
    // the user's own afterwards, and a locked name stays.
    UStr oldName(u"Old"), lockedName(u"Locked");
    ASSERT_EQ(LMTrackSetName(fresh, oldName), 0);
    ASSERT_EQ(LMTrackSetName(known, lockedName), 0);
    // Flag 0x10 marks a name taken from the file and is cleared by the rename, since the name is
    // now the user's. Flag 0x20 locks the name: the message still returns 0, but the track stays
    // Locked.
    fresh->flags |= 0x10;
    known->flags |= 0x20;
    for (LMPlaylistEntry* entry : {a, b}) {
        uintptr_t rename[2] = {reinterpret_cast<uintptr_t>(entry),
                               reinterpret_cast<uintptr_t>(static_cast<UniChar*>(newName))};
        EXPECT_EQ(LMPlaylistSendMessage(mine, LMFourCC("plri"), reinterpret_cast<uintptr_t>(rename)), 0);
    }
    UStr freshName, knownName;
    ASSERT_EQ(LMTrackGetName(fresh, freshName), 0);
    ASSERT_EQ(LMTrackGetName(known, knownName), 0);
    EXPECT_EQ(freshName.text(), u"New");
    EXPECT_EQ(fresh->flags & 0x10, 0u);
    EXPECT_EQ(knownName.text(), u"Locked");
}

}  // namespace
