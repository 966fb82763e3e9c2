/*
 * Exercises the artist index, which keeps tracks in entries by artist in the same way albums hold
 * them. New tracks wait in a catch-all entry until LMDatabaseGroupArtists moves them all or
 * LMTrackUpdateArtist moves one. Later changes arrive either through LMTrackSetText, which can
 * move the track, or through LMArtistTrackChanged with a set of field numbers, which re-sorts or
 * renames its entry. Messages starting with t2 tell of entries added, changed and removed, and the
 * tests check their order as well as their presence.
 */
#include "mediacore/library/LMArtist.h"

#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMTrack.h"

#include "tests/mediacore/library/IndexTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using mctest::UStr;

namespace {

class LMArtistIndexTest : public mctest::IndexDatabaseTest {
protected:
    using Heard = std::vector<std::pair<std::string, uintptr_t>>;
    // Turns an entry into the integer form in which messages carry it. It stays usable for
    // comparison after the entry is gone.
    static uintptr_t id(LMArtist* artist) { return reinterpret_cast<uintptr_t>(artist); }
};

TEST_F(LMArtistIndexTest, NewTracksWaitInTheCatchAllEntryUntilGrouped) {
    LMTrack* a1 = track(u"Abba", u"Gold");
    LMTrack* a2 = track(u"abba", u"Arrival");  // one entry whatever the letter case
    LMTrack* b = track(u"Blur", u"Parklife");
    LMTrack* c = track(u"Blur", u"Compilation", u"Various");  // the album artist names the entry
    EXPECT_TRUE(codes("t2").empty()) << "the catch-all entry is made without an announcement";
    ASSERT_NE(database->catchAllArtist, nullptr);
    EXPECT_EQ(a1->artistGroup, database->catchAllArtist);
    EXPECT_EQ(database->catchAllArtist->trackCount, 4u);

    LMDatabaseGroupArtists(database);
    // Abba in two spellings, Blur, and Various from the album artist make three entries out of
    // four tracks.
    ASSERT_EQ(database->artistCount, 3u);
    EXPECT_EQ(a1->artistGroup, a2->artistGroup);
    EXPECT_NE(b->artistGroup, c->artistGroup);
    EXPECT_EQ(keyText(2, c->artistGroup->nameKey), u"Various");
    // The second Blur track is filed under its album artist, so it does not count here.
    EXPECT_EQ(b->artistGroup->trackCount, 1u);
    EXPECT_EQ(database->catchAllArtist, nullptr) << "forgotten once its last track left";
    // Entries are announced as they come; their changes once, at the end of the pass.
    Heard expected;
    // The expected messages are read off the entry list: three t2aa followed by three t2ma, even
    // though Abba received two tracks.
    for (LMArtist* e = database->firstArtist; e; e = e->next) expected.emplace_back("t2aa", id(e));
    for (LMArtist* e = database->firstArtist; e; e = e->next) expected.emplace_back("t2ma", id(e));
    EXPECT_EQ(heard("t2"), expected);
    EXPECT_EQ(a1->artistGroup->referenceCount, 2) << "one reference per track";
}

TEST_F(LMArtistIndexTest, AFrozenIndexOrOneWithoutCatchAllIsLeftAlone) {
    // No track has been added so far, so there is nothing to group and the call must leave the
    // index empty.
    LMDatabaseGroupArtists(database);  // no catch-all entry yet
    EXPECT_EQ(database->artistCount, 0u);
    LMTrack* t = track(u"Abba", u"Gold");
    database->flags |= kLMDatabaseArtistIndexFrozen;
    LMDatabaseGroupArtists(database);
    // Success here means that the frozen index was respected: the call answers 0 and the track
    // stays in the catch-all entry.
    EXPECT_EQ(LMTrackUpdateArtist(t), 0);
    // A recorded change of artist would normally move the track. The freeze holds it back and also
    // keeps the log free of messages.
    ASSERT_EQ(LMTrackSetText(t, LMTrackText::artist, UStr(u"Blur")), 0);
    EXPECT_EQ(t->artistGroup, database->catchAllArtist);
    EXPECT_EQ(database->artistCount, 0u);
    EXPECT_TRUE(codes("t2").empty());
}

TEST_F(LMArtistIndexTest, ChangingTheArtistMovesTheTrackAndAnnouncesBothEntries) {
    LMTrack* t = track(u"A", u"Album");
    LMDatabaseGroupArtists(database);
    LMArtist* a = t->artistGroup;
    ASSERT_NE(a, nullptr);
    databaseLog.heard.clear();

    ASSERT_EQ(LMTrackSetText(t, LMTrackText::artist, UStr(u"B")), 0);
    LMArtist* b = t->artistGroup;
    ASSERT_NE(b, a);
    EXPECT_EQ(keyText(2, b->nameKey), u"B");
    // B is created, A loses its track and is removed because it is empty, and then B gains the
    // track. The old entry therefore goes before the new one reports its change, and a is only an
    // address from here on.
    EXPECT_EQ(heard("t2"), (Heard{{"t2aa", id(b)}, {"t2ma", id(a)}, {"t2ra", id(a)}, {"t2ma", id(b)}}));
    EXPECT_EQ(database->artistCount, 1u);
    EXPECT_EQ(database->firstArtist, b);

    // Into an entry that stays: only its change is announced.
    LMTrack* other = track(u"B", u"Other");
    // Groups this one track without a pass over the database, so entry B now has two tracks.
    ASSERT_EQ(LMTrackUpdateArtist(other), 0);
    ASSERT_EQ(other->artistGroup, b);
    databaseLog.heard.clear();
    ASSERT_EQ(LMTrackSetText(t, LMTrackText::artist, UStr(u"b")), 0);
    EXPECT_EQ(t->artistGroup, b) << "the same artist under the matching collation";
    // Going from B to b finds the same entry, so the track neither leaves nor joins and the log
    // stays empty.
    EXPECT_TRUE(codes("t2").empty());
}

TEST_F(LMArtistIndexTest, WhileBusyOrRegroupingNothingIsAnnounced) {
    LMTrack* t = track(u"A", u"Album");
    ASSERT_EQ(LMTrackUpdateArtist(t), 0);
    LMArtist* a = t->artistGroup;
    LMTrack* u2 = track(u"A", u"Album");
    databaseLog.heard.clear();
    // In state 4 tracks can still be added and removed, but the entry says nothing about it.
    database->state = 4;
    ASSERT_EQ(LMArtistAddTrack(u2, a), 0);
    EXPECT_EQ(LMArtistRemoveTrack(u2), 0);
    EXPECT_TRUE(codes("t2").empty());
    database->state = 0;
    ASSERT_EQ(LMArtistAddTrack(u2, a), 0);
    // Exactly one message: the additions and removals made while busy are not announced
    // afterwards.
    EXPECT_EQ(codes("t2"), std::vector<std::string>{"t2ma"});
}

TEST_F(LMArtistIndexTest, EntriesKeepAlbumOrderAndTakeTheirFirstTracksNames) {
    LMTrack* late = track(u"The Artist", u"Zebra");
    LMTrack* second = track(u"The Artist", u"Apple");
    LMTrack* first = track(u"the artist", u"Apple");
    second->trackNumber = 2;
    first->trackNumber = 1;
    // Albums are grouped first because entries keep their tracks in album order, and the tracks
    // must have their albums for that.
    LMDatabaseRegroupAlbums(database);
    LMDatabaseGroupArtists(database);
    LMArtist* entry = late->artistGroup;
    ASSERT_EQ(entry->trackCount, 3u);
    ASSERT_EQ(first->album, second->album);
    ASSERT_NE(first->album, late->album);
    // Apple comes before Zebra, and within Apple track 1 comes before track 2, whatever the order
    // in which the tracks were made.
    EXPECT_EQ(artistTracks(entry), (std::vector<LMTrack*>{first, second, late}));
    // The lower-case spelling belongs to the track now in front, so it names the entry although
    // The Artist was added earlier. The sort name in pool 76 drops the article.
    EXPECT_EQ(keyText(2, entry->nameKey), u"the artist");
    EXPECT_EQ(keyText(76, entry->sortNameKey), u"artist");

    // A new track number re-sorts; the first track's new spelling renames the entry.
    first->trackNumber = 3;
    // Field 11 reports the direct write to the track number. With 3 against 2 the two Apple tracks
    // change places.
    LMBitSet256 changes = setOf({11});
    LMArtistTrackChanged(first, &changes);
    EXPECT_EQ(artistTracks(entry), (std::vector<LMTrack*>{second, first, late}));
    // Only the letter case differs, so the track stays in its entry. The entry takes on the new
    // spelling because this track is now its first.
    ASSERT_EQ(LMTrackSetText(second, LMTrackText::artist, UStr(u"THE ARTIST")), 0);
    EXPECT_EQ(second->artistGroup, entry);
    changes = setOf({4, 80});  // as the merge of media information records it
    LMArtistTrackChanged(second, &changes);
    EXPECT_EQ(keyText(2, entry->nameKey), u"THE ARTIST");
}

TEST_F(LMArtistIndexTest, AnAlbumRatingChangeOnATrackEntryIsAnnounced) {
    LMTrack* t = track(u"A", u"Album");
    ASSERT_EQ(LMTrackUpdateArtist(t), 0);
    databaseLog.heard.clear();
    LMBitSet256 changes = setOf({90});
    LMArtistTrackChanged(t, &changes);
    // The log pairs a code with the second argument, which is 0 for this message. The entry
    // travels in the first argument and is checked separately below.
    EXPECT_EQ(heard("ARac"), (Heard{{"ARac", 0}}));
    ASSERT_EQ(databaseLog.heard.size(), 1u);
    EXPECT_EQ(databaseLog.heard[0].argument1, id(t->artistGroup));
    // Changes the origin of the same entry and repeats the same report, so the origin alone
    // accounts for the silence.
    t->artistGroup->origin = 3;
    LMArtistTrackChanged(t, &changes);
    EXPECT_EQ(databaseLog.heard.size(), 1u) << "entries of other origins stay quiet";
}

TEST_F(LMArtistIndexTest, MadeEntriesCarryTheirIdentityAndRefuseBadRecords) {
    const uint32_t external[2] = {7, 9};
    uint32_t name = 0;
    // The creation call takes a pool key and not a text, so the name has to be in pool 2 first.
    ASSERT_EQ(LMStringPoolAddUStr(&database->stringPools[2], UStr(u"Named"), &name), 0);
    LMArtist* entry = nullptr;
    ASSERT_EQ(LMArtistCreate(database, name, 0, 0x1234, 6, external, &entry), 0);
    EXPECT_EQ(LMArtistGetPersistentID(entry), 0x1234u);
    EXPECT_EQ(LMArtistGetSecondID(entry), 0u);
    // The second value of the array reached the entry, which shows that both external IDs were
    // taken over and not just the first.
    EXPECT_EQ(entry->externalIDsCopy[1], 9u);
    EXPECT_EQ(codes("t2"), std::vector<std::string>{"t2aa"});

    LMTrack* t = track(u"Other", u"Album");
    EXPECT_EQ(LMArtistAddTrack(nullptr, entry), kLMParamErr);
    EXPECT_EQ(LMArtistAddTrack(t, nullptr), kLMParamErr);
    EXPECT_EQ(LMDatabaseFindOrCreateArtist(nullptr, t, nullptr, &entry), kLMParamErr);
    // A refused search clears the output, even though entry pointed to a valid entry before the
    // call.
    EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(LMArtistCreate(nullptr, 0, 0, 0, 0, nullptr, &entry), kLMParamErr);
    EXPECT_EQ(LMArtistGetPersistentID(nullptr), 0u);
    EXPECT_EQ(LMDatabaseGetCatchAllArtist(nullptr), nullptr);

    // A track without any artist gets an entry of its own, without names.
    LMTrack* nameless = newTrack(u"Song");
    ASSERT_EQ(LMTrackUpdateArtist(nameless), 0);
    // The missing name does not change the kind: the entry counts as a named one with key 0.
    EXPECT_EQ(nameless->artistGroup->kind, uint32_t(kLMArtistKindNamed));
    EXPECT_EQ(nameless->artistGroup->nameKey, 0u);
}

TEST_F(LMArtistIndexTest, FieldSets) {
    EXPECT_TRUE(LMBitSet256Contains(LMArtistGroupingFieldSet(), 71));
    // Field 80 is absent here but present in the order set below, so the two sets must not be used
    // for one another.
    EXPECT_FALSE(LMBitSet256Contains(LMArtistGroupingFieldSet(), 80));
    for (uint32_t field : {24u, 11u, 34u, 71u, 81u, 4u, 80u, 31u, 60u, 62u, 63u, 3u})
        EXPECT_TRUE(LMBitSet256Contains(LMArtistOrderFieldSet(), field)) << field;
    EXPECT_FALSE(LMBitSet256Contains(LMArtistOrderFieldSet(), 2));
}

}  // namespace
