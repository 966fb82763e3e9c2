/*
 * Checks whether a playlist is hidden and whether it is withheld from sharing, and which playlists
 * mark their database's shared lists when their entries change. The answers are worked out when
 * asked for, from the playlist's kind and flags, its database, the context's settings and the
 * store services' site mode. The tests therefore change one of these on an existing playlist and
 * simply ask again.
 */
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMPlaylistPresentation.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/store/MusicStoreServices.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

using mctest::UStr;

namespace {

class SiteModeServices final : public MusicStoreServices {
public:
    // The object registers its own address, so it has to stay in place while it is installed. The
    // destructor sets null and does not bring back an earlier object, so two of these should not
    // overlap.
    explicit SiteModeServices(int32_t mode) : _mode(mode) { MusicStoreSetServices(this); }
    ~SiteModeServices() override { MusicStoreSetServices(nullptr); }
    int32_t siteMode(AppContext*) override { return _mode; }

private:
    int32_t _mode;
};

class LMPlaylistPresentationTest : public mctest::LibraryDatabaseTest {
protected:
    LMPlaylist* special(uint32_t kind, LMDatabase* in = nullptr) {
        LMPlaylistCreateBlock block{};
        block.database = in ? in : database;
        block.specialKind = kind;
        UStr name(u"Special");
        block.name = name;
        LMPlaylist* playlist = nullptr;
        EXPECT_EQ(LMDatabaseCreatePlaylist(&block, &playlist), 0);
        return playlist;
    }
    static LMPlaylistPresentation answer(LMPlaylist* playlist) {
        // Both answers start as true, so a field that the call failed to write would show up
        // wherever false is expected.
        LMPlaylistPresentation out{true, true};
        EXPECT_EQ(LMPlaylistGetPresentation(playlist, &out), 0);
        return out;
    }
    // Takes the database because the track has to be made in the same one as the playlist it will
    // be added to.
    LMTrack* trackIn(LMDatabase* d) { return LMTrackCreate(d, LMFourCC("FILE"), nullptr, nullptr, 0, 0); }
};

TEST_F(LMPlaylistPresentationTest, SpecialKindsAndFlagsDecide) {
    struct Case {
        uint32_t kind;
        uint32_t flags;
        bool hidden;
        bool notShared;
    };
    // The two answers are independent: kind 29 is hidden but may be shared, kind 23 is shown but
    // not shared, and kind 27 is both hidden and withheld. The last row hides because the playlist
    // is still empty.
    const Case cases[] = {
        {0, 0, false, false},     {200, 0, false, false},    {4, 0, false, false},   {23, 0, false, true},
        {27, 0, true, true},      {29, 0, true, false},      {53, 0, true, false},   {6, 0, false, true},
        {0, kLMPlaylistHidden, true, true}, {4, kLMPlaylistHidden, true, true},
        {0, kLMPlaylistShownWhileNonEmpty, true, false},
    };
    for (const Case& c : cases) {
        LMPlaylist* playlist = special(c.kind);
        playlist->flags |= c.flags;
        LMPlaylistPresentation a = answer(playlist);
        EXPECT_EQ(a.hidden, c.hidden) << c.kind << " " << c.flags;
        EXPECT_EQ(a.notShared, c.notShared) << c.kind << " " << c.flags;
    }
    LMPlaylist* unknownKind = nullptr;
    ASSERT_EQ(LMPlaylistCreate(database, LMFourCC("abcd"), 0, nullptr, &unknownKind), 0);
    EXPECT_TRUE(answer(unknownKind).hidden);
    LMPlaylist* secondWord = special(0);
    // The hidden bit in the second flag word hides without touching sharing, whereas
    // kLMPlaylistHidden in the first word sets both answers.
    secondWord->flags2 |= kLMPlaylist2Hidden;
    EXPECT_TRUE(answer(secondWord).hidden);
    EXPECT_FALSE(answer(secondWord).notShared);

    LMPlaylistPresentation cleared{true, true};
    // A null playlist is an error, yet the output is still written: hidden goes from true to
    // false, so a caller who ignores the result does not read an old value.
    EXPECT_EQ(LMPlaylistGetPresentation(nullptr, &cleared), kLMParamErr);
    EXPECT_FALSE(cleared.hidden);
}

TEST_F(LMPlaylistPresentationTest, AHideFlagHidesUntilPopulatedOutsideTheMainLibrary) {
    context->playlistHideFlags[kLMPlaylistHideFlagKind2] = 1;
    LMDatabase* other = makeDatabase("test");
    LMPlaylist* elsewhere = special(2, other);
    EXPECT_TRUE(answer(elsewhere).hidden);
    // Outside the main library one track is enough to show the playlist although its hide flag is
    // still set.
    ASSERT_NE(LMPlaylistAddTrack(elsewhere, trackIn(other), nullptr, 0), nullptr);
    EXPECT_FALSE(answer(elsewhere).hidden);

    database->flags |= kLMDatabaseMainLibrary;
    LMPlaylist* main = special(2);
    ASSERT_NE(LMPlaylistAddTrack(main, trackIn(database), nullptr, 0), nullptr);
    // In the main library the same flag hides the playlist even with a track in it, until the flag
    // itself is cleared.
    EXPECT_TRUE(answer(main).hidden);
    context->playlistHideFlags[kLMPlaylistHideFlagKind2] = 0;
    EXPECT_FALSE(answer(main).hidden);

    // Kind 10 also follows the context's own flag.
    LMPlaylist* kind10 = special(10, other);
    // Being empty does not hide a playlist by itself: this one has no tracks and is shown until
    // the context's flag is set.
    EXPECT_FALSE(answer(kind10).hidden);
    context->hideSpecialKind10 = 1;
    EXPECT_TRUE(answer(kind10).hidden);
}

TEST_F(LMPlaylistPresentationTest, LibraryPlaylistsFollowTheirDatabase) {
    LMPlaylist* library = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(database, UStr(u"Library"), true, &library), 0);
    EXPECT_FALSE(answer(library).hidden);  // not the main library
    database->flags |= kLMDatabaseMainLibrary;
    context->libraryShown = 0;
    EXPECT_TRUE(answer(library).hidden);
    context->libraryShown = 1;
    EXPECT_FALSE(answer(library).hidden);

    struct Case {
        const char* kind;
        bool hidden;
    };
    for (const Case& c : {Case{"KRXR", false}, Case{"srvr", false}, Case{"musi", true}, Case{"zzzz", true}}) {
        LMDatabase* d = nullptr;
        // Packs the four characters with the first in the highest byte, so "musi" becomes
        // 0x6D757369. The casts to uint8_t keep a negative char from spreading its sign bits over
        // the others.
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCharCode(uint8_t(c.kind[0])) << 24 | LMFourCharCode(uint8_t(c.kind[1])) << 16 |
                                                LMFourCharCode(uint8_t(c.kind[2])) << 8 | uint8_t(c.kind[3]),
                                   &d),
                  0);
        LMPlaylist* p = nullptr;
        ASSERT_EQ(LMDatabaseCreateNamedPlaylist(d, UStr(u"Library"), true, &p), 0);
        EXPECT_EQ(answer(p).hidden, c.hidden) << c.kind;
    }
    LMDatabase* radio = makeDatabase("tune");
    LMPlaylist* stations = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(radio, UStr(u"Radio"), true, &stations), 0);
    EXPECT_FALSE(answer(stations).hidden);
    context->hideRadioDatabase = 1;
    EXPECT_TRUE(answer(stations).hidden);
}

TEST_F(LMPlaylistPresentationTest, TheEducationPlaylistShowsOnlyInItsSiteMode) {
    LMPlaylist* playlist = special(43);
    EXPECT_TRUE(answer(playlist).hidden);
    // Installed after the first answer and kept to the end of the test, so the same playlist is
    // seen both without and with the site mode.
    SiteModeServices education(101);
    EXPECT_FALSE(answer(playlist).hidden);
    EXPECT_TRUE(answer(playlist).notShared);
    LMDatabase* store = makeDatabase("musi");
    LMPlaylist* storeLibrary = nullptr;
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(store, UStr(u"Store"), true, &storeLibrary), 0);
    // The library playlist of a "musi" database is otherwise hidden, as the test before shows.
    // Site mode 101 turns that around too.
    EXPECT_FALSE(answer(storeLibrary).hidden);
}

TEST_F(LMPlaylistPresentationTest, SharedListsChangeOnlyForOfferedPlaylistsOfSharingDatabases) {
    LMDatabase* server = makeDatabase("srvr");
    LMDatabase* other = makeDatabase("test");
    LMPlaylist* inServer = special(0, server);
    LMPlaylist* inOther = special(0, other);
    // Kind 27 is withheld from sharing, so it does not count even though its database is one that
    // shares.
    LMPlaylist* notOffered = special(27, server);
    EXPECT_TRUE(LMPlaylistAffectsSharedLists(inServer));
    EXPECT_FALSE(LMPlaylistAffectsSharedLists(inOther));
    EXPECT_FALSE(LMPlaylistAffectsSharedLists(notOffered));
    LMPlaylist* mine = special(0);
    EXPECT_FALSE(LMPlaylistAffectsSharedLists(mine));
    // The same playlist starts to count once its database is the main library, with no change to
    // the playlist itself.
    database->flags |= kLMDatabaseMainLibrary;
    EXPECT_TRUE(LMPlaylistAffectsSharedLists(mine));

    struct Case {
        LMPlaylist* playlist;
        uint8_t expected;
    };
    for (const Case& c : {Case{inServer, 2}, Case{inOther, 0}, Case{notOffered, 0}, Case{mine, 2}}) {
        LMDatabase* d = c.playlist->database;
        // Reset before the insertion and again before the removal, so that each edit has to leave
        // its own mark. Two of the cases also use the same server database, where the mark of the
        // first would otherwise carry over.
        d->sharedLists = 0;
        LMPlaylistEntry* entry = LMPlaylistAddTrack(c.playlist, trackIn(d), nullptr, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(d->sharedLists, c.expected);
        d->sharedLists = 0;
        ASSERT_EQ(LMPlaylistEntryRemove(entry), 0);
        EXPECT_EQ(d->sharedLists, c.expected);
    }
}

}  // namespace
