/*
 * Exercises the album index through its public calls and the messages the database sends. New
 * tracks sit in a root album until LMDatabaseRegroupAlbums sorts them into albums, or until a
 * recorded text change or LMTrackAlbumFieldsChanged moves a single track. Several tests write
 * flags and numbers straight into the track, which moves nothing by itself, so a pass or a
 * reported field set has to follow. Messages gather in databaseLog, and tests that look at one
 * step clear it just before that step. Reference counts tie the parts together: tracks hold their
 * album, and an album goes when its last holder lets go.
 */
#include "mediacore/library/LMAlbum.h"

#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMFoundationWrappers.h"

#include "tests/mediacore/library/IndexTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

using mctest::UStr;

namespace {

// Builds on the shared fixture, which already listens to the database, and adds helpers for the
// fields that decide which album a track belongs to.
class LMAlbumIndexTest : public mctest::IndexDatabaseTest {
protected:
    using Heard = std::vector<std::pair<std::string, uintptr_t>>;
    // Messages carry the album as an integer, so albums are compared by address. This also works
    // for an album that is already gone, as long as the pointer is not followed.
    static uintptr_t id(LMAlbum* album) { return reinterpret_cast<uintptr_t>(album); }
    // The album announcements, without the database's own.
    Heard albumsHeard() const {
        Heard all;
        // The prefix only narrows the log. The full codes then pick creation (tdaa), change of
        // content (tdma) and removal (tdra).
        for (const auto& entry : heard("td"))
            if (entry.first == "tdaa" || entry.first == "tdma" || entry.first == "tdra") all.push_back(entry);
        return all;
    }

    // The caller receives a reference of its own, so the album outlives its tracks until
    // LMAlbumRelease is called. EXPECT is used because ASSERT cannot return from a function that
    // yields a value.
    LMAlbum* emptyAlbum() {
        LMAlbum* album = nullptr;
        EXPECT_EQ(LMAlbumCreate(database, 0, 0, 0, false, 0, 0, nullptr, &album), 0);
        return album;
    }
    // Extra info is made on demand, so it must exist before the key of the URL can be stored in
    // it. A failed ASSERT here leaves the helper but not the calling test.
    void setURL(LMTrack* t, const char* url) {
        ASSERT_TRUE(LMTrackEnsureExtraInfo(t));
        ASSERT_EQ(LMStringPoolAddBytes(&database->stringPools[13], url, int32_t(std::strlen(url)), &t->extraInfo->podcastURL), 0);
    }
    // The kind comes first because the show name counts for grouping on this kind of track. The
    // season lives in show info, which has to be made before it is written.
    void setShow(LMTrack* t, std::u16string_view show, uint32_t season) {
        setKind(t, 0x40);
        setText(t, LMTrackText::showName, show);
        ASSERT_TRUE(LMTrackEnsureShowInfo(t));
        t->showInfo->seasonNumber = season;
    }
    // Counts distinct album pointers, so a test can say how many albums a group of tracks ended in
    // without naming them: two tracks sharing one album give 1.
    size_t albumsOf(std::initializer_list<LMTrack*> tracks) {
        std::set<LMAlbum*> albums;
        for (LMTrack* t : tracks) albums.insert(t->album);
        return albums.size();
    }
};

TEST_F(LMAlbumIndexTest, NewTracksWaitInTheRootUntilRegrouped) {
    LMTrack* a = track(u"Blur", u"Parklife");
    LMTrack* b = track(u"Blur", u"parklife");
    LMTrack* c = track(u"Oasis", u"Parklife");  // another artist: another album
    ASSERT_NE(database->albumRoot, nullptr);
    EXPECT_EQ(a->album, database->albumRoot);
    EXPECT_EQ(database->albumRoot->trackCount, 3u);
    EXPECT_EQ(database->albumRoot->referenceCount, 3) << "the tracks hold it";
    EXPECT_TRUE(codes("td").empty());

    LMDatabaseRegroupAlbums(database);
    // Blur's two spellings of Parklife fall together and Oasis stands apart, so three tracks make
    // two albums.
    EXPECT_EQ(database->albumCount, 2u);
    EXPECT_EQ(a->album, b->album);
    EXPECT_NE(a->album, c->album);
    EXPECT_EQ(database->albumRoot, nullptr) << "let go with its last track";
    // Pool 1 holds the album names and pool 2 the artists. The key keeps the spelling of the first
    // track, not the lower-case one of the second.
    EXPECT_EQ(keyText(1, a->album->key1), u"Parklife");
    EXPECT_EQ(keyText(2, a->album->key2), u"Blur");
    EXPECT_EQ(a->album->referenceCount, 2) << "one per track once the pass let go of it";
    for (const auto& [code, album] : albumsHeard()) EXPECT_NE(album, 0u) << code;
    EXPECT_EQ(codes("tdaa").size(), 2u);
}

TEST_F(LMAlbumIndexTest, CompilationsGroupByNameAndAlbumArtist) {
    // Neither a compilation: two albums; marked as compilations without album artist: one.
    LMTrack* x = track(u"X", u"Hits");
    // The second track has the same album name but another artist, which is enough to part the two
    // while neither is marked as a compilation.
    LMTrack* y = track(u"Y", u"Hits");
    LMDatabaseRegroupAlbums(database);
    EXPECT_EQ(albumsOf({x, y}), 2u);
    for (LMTrack* t : {x, y}) t->flags |= kLMTrackCompilation;
    // Writing the flag does not move the track. Reporting field 31, a member of the grouping set,
    // makes the index look again for the right album, one track at a time.
    LMBitSet256 changes = setOf({31});
    for (LMTrack* t : {x, y}) LMTrackAlbumFieldsChanged(t, &changes);
    EXPECT_EQ(albumsOf({x, y}), 1u);
    EXPECT_TRUE(LMAlbumIsVariousArtists(x->album));
    EXPECT_EQ(x->album->key2, 0u) << "no grouping artist all tracks share";

    // Album artists V and W make two compilations of one name.
    LMTrack* v = track(u"A", u"Mix", u"V");
    LMTrack* w = track(u"B", u"Mix", u"W");
    LMTrack* v2 = track(u"C", u"Mix", u"V");
    for (LMTrack* t : {v, w, v2}) t->flags |= kLMTrackCompilation;
    LMDatabaseRegroupAlbums(database);
    // V and V2 have different track artists, A and C, yet share an album because both name V as
    // album artist. W stays alone, so three tracks give two albums.
    EXPECT_EQ(albumsOf({v, w, v2}), 2u);
    EXPECT_EQ(v->album, v2->album);
    EXPECT_FALSE(LMAlbumIsVariousArtists(v->album)) << "one album artist";
}

TEST_F(LMAlbumIndexTest, ShowsCollectionsBooksAndAnAlbumNameChange) {
    LMTrack* s1 = track(u"", u"Season 1");
    LMTrack* s2 = track(u"", u"Season 2");
    setShow(s1, u"The Show", 1);
    setShow(s2, u"The Show", 2);
    // A feed joins its collection whatever its album name; without a feed the name decides.
    LMTrack* p1 = track(u"", u"Feed A");
    LMTrack* p2 = track(u"", u"Other name");
    LMTrack* p3 = track(u"", u"feed a");
    LMTrack* p4 = track(u"", u"Feed A");
    for (LMTrack* t : {p1, p2, p3, p4}) setKind(t, 0x4);
    setURL(p1, "http://feeds.example/a");
    // Same address as the first feed in upper case: the two must match although their album names
    // differ.
    setURL(p2, "HTTP://FEEDS.EXAMPLE/A");
    LMTrack* b1 = track(u"Writer", u"Book");
    LMTrack* b2 = track(u"Writer", u"Book");
    // Both books have the same writer and name, which would put ordinary tracks into one album.
    for (LMTrack* t : {b1, b2}) setKind(t, 0x400000);
    LMDatabaseRegroupAlbums(database);

    // The album names differ and so do the seasons, but the show name alone joins them. Pool 14
    // holds that name.
    ASSERT_EQ(s1->album, s2->album);
    EXPECT_EQ(s1->album->kind, uint32_t(kLMAlbumKindShow));
    EXPECT_EQ(keyText(14, s1->album->key1), u"The Show");
    EXPECT_EQ(s1->album->key2, 1u) << "the season of the album's first track";
    EXPECT_EQ(p1->album, p2->album);
    EXPECT_EQ(p1->album->kind, uint32_t(kLMAlbumKindPodcast));
    EXPECT_EQ(p3->album, p4->album);
    EXPECT_NE(p3->album, p1->album);
    EXPECT_NE(b1->album, b2->album) << "every book is an album of its own";

    // A recorded album name moves the track; the album it left goes.
    LMAlbum* old = p4->album;
    LMTrack* m = track(u"Band", u"First");
    // This second pass groups the new track while the earlier albums are already in place. The
    // last check of the test shows that p4 kept its album through it.
    LMDatabaseRegroupAlbums(database);
    LMAlbum* first = m->album;
    databaseLog.heard.clear();
    // Unlike the quiet setText of the fixture, this call records the change, so the track moves at
    // once without a pass.
    ASSERT_EQ(LMTrackSetText(m, LMTrackText::albumName, UStr(u"Second")), 0);
    ASSERT_NE(m->album, first);
    EXPECT_EQ(keyText(1, m->album->key1), u"Second");
    // The album it left is held until the move is done.
    EXPECT_EQ(albumsHeard(), (Heard{{"tdaa", id(m->album)}, {"tdma", id(first)}, {"tdma", id(m->album)},
                                    {"tdra", id(first)}}));
    EXPECT_EQ(p4->album, old);
}

TEST_F(LMAlbumIndexTest, AlbumOrderPutsZeroNumbersLastExtrasBehindAndPodcastsNewestFirst) {
    LMAlbum* album = emptyAlbum();
    struct Row {
        uint16_t disc, number;
        uint32_t kind;
    };
    // Given as disc, number and kind, in an order that differs from the expected one, so that the
    // sort has to do the work.
    const Row rows[] = {{1, 2, 1}, {1, 0, 1}, {0, 0, 0x10000}, {1, 1, 1}, {2, 1, 1}, {1, 5, 1}};
    std::vector<LMTrack*> tracks;
    for (const Row& r : rows) {
        // Artist and album name are alike in all rows, which leaves the disc, the number and the
        // kind to decide the order.
        LMTrack* t = track(u"A", u"");
        t->discNumber = r.disc;
        t->trackNumber = r.number;
        setKind(t, r.kind);
        ASSERT_EQ(LMAlbumAddTrack(t, album), 0);
        tracks.push_back(t);
    }
    // Disc 1: 1, 2, 5, then 0; disc 2; the extras item behind them all.
    EXPECT_EQ(albumTracks(album), (std::vector<LMTrack*>{tracks[3], tracks[0], tracks[5], tracks[1], tracks[4], tracks[2]}));
    EXPECT_EQ(album->sorted, 1);
    // This track was disc 2 track 1 and now ties with tracks[3] at disc 1 track 1. The tie leaves
    // tracks[3] in front, and the moved track comes next, ahead of track 2.
    tracks[4]->discNumber = 1;
    // Field 24 belongs to the track order set, so reporting it re-sorts the album after the direct
    // write.
    LMBitSet256 changes = setOf({24});
    LMTrackAlbumFieldsChanged(tracks[4], &changes);
    EXPECT_EQ(album->firstTrack, tracks[3]) << "disc 1 track 1 stays first";
    EXPECT_EQ(album->firstTrack->albumNext, tracks[4]);

    // A podcast collection puts its newest episode first.
    LMTrack* older = track(u"", u"Cast");
    LMTrack* newer = track(u"", u"Cast");
    for (auto [t, date] : {std::pair{older, 100u}, std::pair{newer, 200u}}) {
        setKind(t, 0x4);
        // The release date is kept in the store info of the location, which must be made before
        // the date can be set.
        ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(t->locations));
        t->locations->storeInfo->dateReleased = date;
    }
    LMDatabaseRegroupAlbums(database);
    ASSERT_EQ(older->album, newer->album);
    EXPECT_EQ(albumTracks(older->album), (std::vector<LMTrack*>{newer, older}));
    // The comparison of two tracks agrees with the order inside the album: a negative result puts
    // the newer episode first.
    EXPECT_LT(LMTrackCompareByAlbum(newer, older, 10001), 0);
}

TEST_F(LMAlbumIndexTest, MembershipIsAnnouncedAndTheLastTrackTakesTheAlbumAlong) {
    LMAlbum* album = emptyAlbum();
    EXPECT_EQ(albumsHeard(), (Heard{{"tdaa", id(album)}}));
    LMTrack* t = track(u"A", u"Name");
    LMTrack* u2 = track(u"A", u"Name");
    databaseLog.heard.clear();
    ASSERT_EQ(LMAlbumAddTrack(t, album), 0);
    ASSERT_EQ(LMAlbumAddTrack(u2, album), 0);
    LMAlbumRelease(album);  // the tracks keep it
    // Two additions give two change messages. The release between them and this check adds none,
    // because the tracks still hold the album.
    EXPECT_EQ(albumsHeard(), (Heard{{"tdma", id(album)}, {"tdma", id(album)}}));
    EXPECT_EQ(album->trackCount, 2u);
    // The album was created with zero keys, so its name can only have come from the tracks added
    // to it.
    EXPECT_EQ(keyText(1, album->key1), u"Name") << "keys follow the first track";
    databaseLog.heard.clear();
    ASSERT_EQ(LMAlbumRemoveTrack(t), 0);
    ASSERT_EQ(LMAlbumRemoveTrack(u2), 0);
    // Both removals announce a change, and the second one also ends the album. Its pointer serves
    // as an address only after this.
    EXPECT_EQ(albumsHeard(), (Heard{{"tdma", id(album)}, {"tdma", id(album)}, {"tdra", id(album)}}));
    EXPECT_EQ(database->albumCount, 0u);
    EXPECT_EQ(t->album, nullptr);

    EXPECT_EQ(LMAlbumAddTrack(nullptr, album), kLMParamErr);
    EXPECT_EQ(LMAlbumAddTrack(t, nullptr), kLMParamErr);
    EXPECT_EQ(LMAlbumCreate(nullptr, 0, 0, 0, false, 0, 0, nullptr, &album), kLMParamErr);
    // A refused creation also clears the output, so no caller goes on with an older pointer.
    EXPECT_EQ(album, nullptr);
    EXPECT_EQ(LMDatabaseCopyAlbumIndex(nullptr), nullptr);
    EXPECT_EQ(LMAlbumFindOrCreate(database, nullptr, false, &album), kLMParamErr);
}

TEST_F(LMAlbumIndexTest, RegroupingABusyDatabaseAnnouncesEachAlbumOnceAtTheEnd) {
    for (int i = 0; i < 3; ++i) track(u"A", u"One");
    track(u"B", u"Two");
    // With this flag set the pass returns without making albums, and the tracks stay where they
    // are.
    database->flags |= kLMDatabaseAlbumRegroupOff;
    LMDatabaseRegroupAlbums(database);
    EXPECT_EQ(database->albumCount, 0u);
    database->flags &= ~kLMDatabaseAlbumRegroupOff;

    // State 4 marks the database as busy, which holds the messages back until the pass is over.
    database->state = 4;
    LMDatabaseRegroupAlbums(database);
    EXPECT_EQ(database->albumCount, 2u);
    Heard expected;
    // The expected messages follow the database's own album list: for two albums, two tdaa and
    // then two tdma, although album One received three tracks.
    for (LMAlbum* a = database->firstAlbum; a; a = a->next) expected.emplace_back("tdaa", id(a));
    for (LMAlbum* a = database->firstAlbum; a; a = a->next) expected.emplace_back("tdma", id(a));
    EXPECT_EQ(albumsHeard(), expected);
}

TEST_F(LMAlbumIndexTest, SharedKeysTakeTheFirstNonZeroAndEndAtADifference) {
    struct Case {
        std::vector<std::u16string> artists;
        bool shared;
    };
    // Zero keys before the first name are skipped, so empty, A, A gives A. Once a name is taken, a
    // zero counts as a difference, so A, empty, A gives 0, just as A, B does.
    for (const Case& c : {Case{{u"", u"A", u"A"}, true}, Case{{u"A", u"", u"A"}, false}, Case{{u"A", u"B"}, false}}) {
        LMAlbum* album = emptyAlbum();
        for (const std::u16string& artist : c.artists) ASSERT_EQ(LMAlbumAddTrack(track(artist, u"X"), album), 0);
        if (c.shared) EXPECT_EQ(keyText(2, album->key2), u"A");
        else EXPECT_EQ(album->key2, 0u);
        // The test's reference goes here; the tracks keep the album, and the next case starts with
        // a new one.
        LMAlbumRelease(album);
    }
}

TEST_F(LMAlbumIndexTest, NamesFallBackToALoneFilmOrUnknown) {
    struct Case {
        uint32_t kind;
        uint32_t options;
        std::u16string name;
        int answer;
    };
    // With the fallback option, a lone track of kind 0x2 lends its title and the answer is 2. Kind
    // 0x1 gives Unknown with answer 6. Without the option the name stays empty and the answer is
    // 0.
    for (const Case& c : {Case{0x2, kLMAlbumNameFallback, u"The Film", 2}, Case{0x1, kLMAlbumNameFallback, u"Unknown", 6},
                          Case{0x2, 0, u"", 0}}) {
        LMAlbum* album = emptyAlbum();
        LMTrack* t = newTrack(u"The Film");
        setKind(t, c.kind);
        ASSERT_EQ(LMAlbumAddTrack(t, album), 0);
        UStr name;
        EXPECT_EQ(LMAlbumGetNameText(album, c.options, name), c.answer);
        EXPECT_EQ(name.text(), c.name);
        LMAlbumRelease(album);
    }
    // The album's own name, or its first track's sort form.
    LMTrack* t = track(u"A", u"The Album");
    LMDatabaseRegroupAlbums(database);
    UStr name;
    EXPECT_EQ(LMAlbumGetName(name, t->album, 0), 0);
    EXPECT_EQ(name.text(), u"The Album");
    // Taking the name from the tracks yields the sort form, so The Album loses its article.
    EXPECT_EQ(LMAlbumGetNameText(t->album, kLMAlbumNameFromTracks, name), 0);
    EXPECT_EQ(name.text(), u"Album");
}

TEST_F(LMAlbumIndexTest, AlbumsCompareByKeyFieldsVariousArtistsLastThenByObjectID) {
    LMTrack* various1 = track(u"Someone", u"Comp", u"");
    LMTrack* various2 = track(u"Else", u"Comp", u"");
    for (LMTrack* t : {various1, various2}) t->flags |= kLMTrackCompilation;
    LMTrack* zappa = track(u"Zappa", u"Hot Rats");
    LMTrack* abba1 = track(u"Abba", u"Gold");
    LMTrack* abba2 = track(u"Abba", u"Arrival");
    LMTrack* twin = track(u"Abba", u"Arrival");
    // Without the flag this track would join abba2 and there would be no pair of albums that tie
    // on their key fields.
    twin->flags |= kLMTrackCompilation;  // the same name and artist, another album
    LMDatabaseRegroupAlbums(database);
    ASSERT_TRUE(LMAlbumIsVariousArtists(various1->album));
    ASSERT_NE(twin->album, abba2->album);
    // Abba's two albums come first, ordered by name, then Zappa. Comp would come early by its name
    // but is last because it has various artists.
    LMAlbum* order[] = {abba2->album, abba1->album, zappa->album, various1->album};
    // Checks neighbours in both directions, and again with the reversed option, which must turn
    // the sign.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        EXPECT_LT(LMAlbumCompare(order[i], order[i + 1], 10002), 0) << i;
        EXPECT_GT(LMAlbumCompare(order[i + 1], order[i], 10002), 0) << i;
        EXPECT_GT(LMAlbumCompare(order[i], order[i + 1], 10002, kLMAlbumCompareReversed), 0) << i;
    }
    LMAlbum* x = abba2->album;
    LMAlbum* y = twin->album;
    // Name and artist are equal, so the object ID decides and the lower one comes first.
    EXPECT_EQ(LMAlbumCompare(x, y, 10002), x->objectID < y->objectID ? -1 : 1);
    EXPECT_EQ(LMAlbumCompare(x, x, 10002), 0);
    // Under order 10000 the same pair counts as equal, so no tie-break by object ID applies there.
    EXPECT_EQ(LMAlbumCompare(x, y, 10000), 0);
    // A missing album sorts behind an existing one.
    EXPECT_EQ(LMAlbumCompare(nullptr, x, 10002), 1);
    EXPECT_LT(LMTrackCompareByAlbum(abba1, zappa, 10002), 0);
}

TEST_F(LMAlbumIndexTest, FieldSets) {
    for (uint32_t field : {71u, 81u, 4u, 80u, 31u, 60u, 62u, 63u})
        EXPECT_TRUE(LMBitSet256Contains(LMAlbumGroupingFieldSet(), field)) << field;
    // Field 7 separates the two sets: the variant with the year has it in addition to the plain
    // grouping fields, as 71 shows.
    EXPECT_FALSE(LMBitSet256Contains(LMAlbumGroupingFieldSet(), 7));
    EXPECT_TRUE(LMBitSet256Contains(LMAlbumGroupingFieldSetWithYear(), 7));
    EXPECT_TRUE(LMBitSet256Contains(LMAlbumGroupingFieldSetWithYear(), 71));
    for (uint32_t field : {24u, 11u, 34u}) EXPECT_TRUE(LMBitSet256Contains(LMAlbumTrackOrderFieldSet(), field));
}

}  // namespace
