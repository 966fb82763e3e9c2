/*
 * Checks how a request for the radio's genres or for one genre's stations turns into a single app
 * notification. A test starts a request, which makes the tuner double log a load, then posts the
 * source's change notice itself to say that the load is done. The notice has the list built from
 * the playlist, and the result or an error is delivered later through the run loop and read from
 * the recorder. While one request waits, a different one is refused. Tests that damage entries do
 * so before the notice and repair them afterwards, because the playlist lives on until teardown.
 */
#include "mediacore/radiotuner/LMSourceInfo.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FailingNew.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using mctest::UStr;

namespace {

// A context with a radio source: a 'tune' database whose library playlist holds genre groups of
// station tracks, found by the tuner double. Loads finish when the test posts the notification.
class LMSourceInfoTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("tune"), &tuner), 0);
        // Wider than 32 bits, so a notice that cut the ID short would no longer match this
        // database.
        tuner->persistentID = 0x1234'5678'9ABC'DEF0ull;
        LMDatabasePublish(tuner);
        ASSERT_EQ(LMDatabaseCreateNamedPlaylist(tuner, UStr(u"Radio"), true, &playlist), 0);
        // The double hands out this playlist as the radio source; a test that builds another has
        // to set it again.
        radio.source = playlist;
    }
    void TearDown() override {
        // No request outlives its test: a waiting observer would take the next test's notices.
        finish();
        // The condition is never true, so this runs the loop for its full measure and lets a
        // delivery still under way come out here.
        runUntil([] { return false; }, 3);
    }

    // Uses EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    LMPlaylistGroup* genre(const char16_t* name) {
        LMPlaylistGroup* group = LMPlaylistInsertGroup(playlist, UStr(name), nullptr, 0, 0);
        EXPECT_NE(group, nullptr);
        return group;
    }
    // Makes an HTTP track and appends an entry for it. A null group puts the entry at the top
    // level, beside the genres. An empty comment or address is left unset instead of being stored
    // as an empty string.
    LMPlaylistEntry* station(LMPlaylistGroup* in, const char16_t* name, const char16_t* grouping, const char* url,
                             uint16_t bitRate, const char16_t* comment = u"") {
        LMTrack* track = LMTrackCreate(tuner, kLMLocationHTTP, nullptr, nullptr, 0, 0);
        EXPECT_EQ(LMTrackSetName(track, UStr(name)), 0);
        EXPECT_EQ(LMTrackSetText(track, LMTrackText::grouping, UStr(grouping)), 0);
        if (*comment) {
            EXPECT_EQ(LMTrackSetText(track, LMTrackText::comment, UStr(comment)), 0);
        }
        if (*url) {
            EXPECT_EQ(LMTrackLocationSetLocationString(track->locations, url), 0);
        }
        track->locations->bitRate = bitRate;
        // Entries go after the last one, so the order of the calls is the order in the playlist,
        // which the expected lists rely on.
        LMPlaylistEntryPosition at{in, kLMEntryAfterLast};
        LMPlaylistEntry* entry = LMPlaylistAddTrack(playlist, track, &at, 0);
        EXPECT_NE(entry, nullptr);
        return entry;
    }
    // The tuner's answer: its load finished.
    void finish() { LMSourceInfoPostChanged(tuner); }
    // The one app notification the request ended with.
    mctest::SeenNotification delivered() {
        // Waits for the first notification, then keeps the loop running a little so that a surplus
        // second one would be counted. A test that makes several requests must reset the recorder
        // in between, or the count is no longer one. With nothing seen it returns an empty
        // notification, so the caller's checks fail without reading past the end.
        EXPECT_TRUE(runUntil([] { return !recorder().seen().empty(); }));
        runUntil([] { return false; }, 3);
        std::vector<mctest::SeenNotification> seen = recorder().seen();
        EXPECT_EQ(seen.size(), 1u);
        return seen.empty() ? mctest::SeenNotification{} : seen.front();
    }
    // Notification words are unsigned and pointer-sized. Going through the signed type of that
    // size brings a negative status back as itself, for example -50.
    static int32_t signedWord(uintptr_t word) { return int32_t(intptr_t(word)); }

    LMDatabase* tuner = nullptr;
    LMPlaylist* playlist = nullptr;
};

// The shape of one genre in a delivered list: its entry's object ID as a 32-bit number, then its
// name.
pf::Value genrePair(LMPlaylistEntry* entry, const char* name) { return pf::Value::array({int32_t(entry->objectID), name}); }

}  // namespace

// Three groups and one loose track are added in the order G1, Loose, G2, G3, and the list must
// read G3, G2, G1.
TEST_F(LMSourceInfoTest, TheGenreListHoldsTheGroupsInReverseAndSkipsPlainEntries) {
    LMPlaylistGroup* g1 = genre(u"G1");
    station(nullptr, u"Loose", u"", "http://127.0.0.1/loose", 64);  // a plain entry at the top
    LMPlaylistGroup* g2 = genre(u"G2");
    LMPlaylistGroup* g3 = genre(u"G3");
    ASSERT_EQ(LMSourceInfoObserverStart(context), 0);
    EXPECT_EQ(LMSourceInfoObserverStart(context), 0);  // already waiting: no second load
    // A station request while the genre request waits is refused, although G1 exists and could be
    // asked for otherwise.
    EXPECT_EQ(LMSourceInfoObserverQuery(context, int32_t(g1->objectID)), kLMParamErr);
    finish();
    mctest::SeenNotification seen = delivered();
    EXPECT_EQ(seen.kind(), kLMAppNotificationRadioCategories);
    ASSERT_EQ(seen.values.size(), 1u);
    EXPECT_EQ(seen.values[0], pf::Value::array({genrePair(g3, "G3"), genrePair(g2, "G2"), genrePair(g1, "G1")}));
    // The second start was answered with 0 but joined the first, so the tuner was asked to load
    // once.
    EXPECT_EQ(log.count("load radio source"), 1);

    // After the delivery the next request registers and loads again.
    recorder().reset();
    ASSERT_EQ(LMSourceInfoObserverStart(context), 0);
    finish();
    EXPECT_EQ(delivered().kind(), kLMAppNotificationRadioCategories);
    EXPECT_EQ(log.count("load radio source"), 2);
}

// An entry with object ID 0 cannot be listed. It is left out as long as one good entry remains,
// wherever it stands. An empty playlist is no failure and delivers an empty list.
TEST_F(LMSourceInfoTest, ABadGroupEntryIsSkippedAndTheGenreListFailsOnlyWhenEveryEntryIsBad) {
    struct Case {
        const char* name;
        std::vector<const char16_t*> genres;  // in playlist order; null: an entry that lost its object ID
        uintptr_t kind;
    };
    for (const Case& c : {Case{"bad entry between good ones", {u"A", nullptr, u"B"}, kLMAppNotificationRadioCategories},
                          Case{"good entries, then a bad one", {u"A", u"B", nullptr}, kLMAppNotificationRadioCategories},
                          Case{"a bad entry, then a good one", {nullptr, u"A"}, kLMAppNotificationRadioCategories},
                          Case{"only bad entries", {nullptr, nullptr}, kLMAppNotificationRadioCategoriesFailed},
                          Case{"no genres at all", {}, kLMAppNotificationRadioCategories}}) {
        SCOPED_TRACE(c.name);
        recorder().reset();
        // Each case gets a playlist of its own, so genres from earlier cases cannot show up in its
        // list.
        ASSERT_EQ(LMDatabaseCreateNamedPlaylist(tuner, UStr(u"Radio"), false, &playlist), 0);
        radio.source = playlist;
        std::vector<std::pair<LMPlaylistGroup*, uint32_t>> torn;  // with the object ID each had
        pf::Value::Array shown;  // the list holds the good genres last first
        for (const char16_t* name : c.genres) {
            LMPlaylistGroup* group = genre(name ? name : u"Torn down");
            // Good genres are put in front, which mirrors the reversed delivery: for A, null, B
            // the expected list is B, A. The names here are one letter long, so the first
            // character is the whole name.
            if (name) shown.insert(shown.begin(), genrePair(group, std::string(1, char(name[0])).c_str()));
            else torn.emplace_back(group, group->objectID);
        }
        // The IDs are taken away after the playlist is complete, and kept in `torn` so that the
        // end of the loop can put them back.
        for (const auto& [group, id] : torn) group->objectID = 0;
        ASSERT_EQ(LMSourceInfoObserverStart(context), 0);
        finish();
        mctest::SeenNotification seen = delivered();
        EXPECT_EQ(seen.kind(), c.kind);
        if (c.kind == kLMAppNotificationRadioCategoriesFailed) {
            // A failed genre list carries its error in word 2. A failed station list has the
            // genre's ID there and its error in word 3.
            EXPECT_EQ(signedWord(seen.word(2)), kLMParamErr);
        } else {
            ASSERT_EQ(seen.values.size(), 1u);
            EXPECT_EQ(seen.values[0], pf::Value(shown)) << seen.values[0].description();
        }
        for (const auto& [group, id] : torn) group->objectID = id;
    }
}

// Stations sharing a grouping become one group of name, comment and streams. The name and comment
// come from the first usable station, while the streams are listed last first: group x is called
// X1 with "first x", yet starts with x2. The groups are reversed as well: w, x, y are delivered as
// y, x, w.
TEST_F(LMSourceInfoTest, StationsAreGroupedByGroupingWithTheirCommentsURLsAndBitRates) {
    LMPlaylistGroup* jazz = genre(u"Jazz");
    station(jazz, u"X1", u"x", "http://127.0.0.1/x1", 128, u"first x");
    station(jazz, u"Y1", u"y", "http://127.0.0.1/y1", 64, u"only y");
    station(jazz, u"X2", u"x", "http://127.0.0.1/x2", 256);
    // A group whose first station cannot be made (its entry lost its object ID) is skipped; the
    // next of its grouping starts it.
    LMPlaylistEntry* tornDown = station(jazz, u"W1", u"w", "http://127.0.0.1/w1", 32);
    station(jazz, u"W2", u"w", "http://127.0.0.1/w2", 48);
    const int32_t id = int32_t(jazz->objectID);
    ASSERT_EQ(LMSourceInfoObserverQuery(context, id), 0);
    EXPECT_EQ(LMSourceInfoObserverQuery(context, id), 0);  // the same genre: one load, one delivery
    EXPECT_EQ(LMSourceInfoObserverQuery(context, id + 1000), kLMParamErr);
    // The genre list cannot be asked for either while a station request waits.
    EXPECT_EQ(LMSourceInfoObserverStart(context), kLMParamErr);
    EXPECT_EQ(log.count("load stations " + std::to_string(id)), 1);
    // Done after the request was accepted, so the damage meets the building of the list and not
    // the lookup of the genre.
    const uint32_t tornDownID = std::exchange(tornDown->objectID, 0);
    finish();
    // Put back before the delivery has been waited for. W1 must still be missing from the result,
    // which means that the list is built within the notice and only handed over later.
    tornDown->objectID = tornDownID;
    mctest::SeenNotification seen = delivered();
    ASSERT_EQ(seen.kind(), kLMAppNotificationRadioStations);
    ASSERT_EQ(seen.values.size(), 2u);
    EXPECT_EQ(seen.values[0], pf::Value(id));
    pf::Value x = pf::Value::array({"X1", "first x",
                                    pf::Value::array({pf::Value::array({"http://127.0.0.1/x2", 256}),
                                                      pf::Value::array({"http://127.0.0.1/x1", 128})})});
    pf::Value y = pf::Value::array({"Y1", "only y", pf::Value::array({pf::Value::array({"http://127.0.0.1/y1", 64})})});
    // W1 is left out, so W2 gives the group its name, and its missing comment appears as an empty
    // string.
    pf::Value w = pf::Value::array({"W2", "", pf::Value::array({pf::Value::array({"http://127.0.0.1/w2", 48})})});
    EXPECT_EQ(seen.values[1], pf::Value::array({y, x, w})) << seen.values[1].description();
}

TEST_F(LMSourceInfoTest, AStationListLeavesOutItsBadStationsButFailsWhenAStationCouldNotBeMade) {
    // Stations visit in grouping order: a before b. A bad station's location was detached; an
    // undecodable one's location is not UTF-8, so it makes no string. A station that could not be
    // made for want of memory spoils the whole list, whatever else made it in.
    enum Kind { good, bad, undecodable };
    // One station to be made: its name, which also ends its address, the grouping it belongs to
    // and what is wrong with it.
    struct Station {
        const char16_t* name;
        const char16_t* grouping;
        Kind kind;
    };
    struct Case {
        const char* name;
        std::vector<Station> stations;
        uintptr_t kind;
        OSStatus error;
        // Each group is written as its name, a colon and the last parts of its addresses, with " |
        // " between groups. "B1: B1 | A1: A1" is therefore two groups of one station each.
        const char* shown;  // the groups delivered, "name: urls" each
        int unmade = -1;    // the station record, in the order they are made, there is no memory for
    };
    // Bad and undecodable stations cost only themselves, unless none is left, which fails with
    // kLMParamErr. Lack of memory fails the whole list with kLMMemFullErr, whether it strikes the
    // first record (0) or the second (1).
    for (const Case& c : {
             Case{"good stations, then a bad one",
                  {{u"A1", u"a", good}, {u"A2", u"a", good}, {u"B1", u"b", bad}},
                  kLMAppNotificationRadioStations, 0, "A1: A2 A1"},
             Case{"a bad station joining a group", {{u"A1", u"a", good}, {u"A2", u"a", bad}, {u"B1", u"b", good}},
                  kLMAppNotificationRadioStations, 0, "B1: B1 | A1: A1"},
             Case{"an undecodable station, then a good one", {{u"A1", u"a", undecodable}, {u"B1", u"b", good}},
                  kLMAppNotificationRadioStations, 0, "B1: B1"},
             Case{"an undecodable station joining a group",
                  {{u"A1", u"a", good}, {u"A2", u"a", undecodable}, {u"B1", u"b", good}},
                  kLMAppNotificationRadioStations, 0, "B1: B1 | A1: A1"},
             Case{"only bad stations", {{u"A1", u"a", bad}, {u"B1", u"b", bad}}, kLMAppNotificationRadioStationsFailed,
                  kLMParamErr, ""},
             Case{"a station that could not be made, then a good one", {{u"A1", u"a", good}, {u"B1", u"b", good}},
                  kLMAppNotificationRadioStationsFailed, kLMMemFullErr, "", 0},
             Case{"a good station, then one that could not be made", {{u"A1", u"a", good}, {u"B1", u"b", good}},
                  kLMAppNotificationRadioStationsFailed, kLMMemFullErr, "", 1},
         }) {
        SCOPED_TRACE(c.name);
        recorder().reset();
        LMPlaylistGroup* list = genre(u"Mixed");
        std::vector<LMPlaylistEntry*> detached;
        for (const Station& each : c.stations) {
            std::string name(each.name, each.name + std::char_traits<char16_t>::length(each.name));
            // The byte 0xFF occurs nowhere in valid UTF-8, so the whole address cannot be decoded.
            std::string url = "http://127.0.0.1/" + name + (each.kind == undecodable ? "\xff" : "");
            LMPlaylistEntry* entry = station(list, each.name, each.grouping, url.c_str(), 64);
            if (each.kind == bad) detached.push_back(entry);
        }
        // Detaching means clearing the location's pointer back to its track. The entry still finds
        // the location, but the location no longer belongs to a track.
        for (LMPlaylistEntry* entry : detached) entry->track->locations->track = nullptr;
        const int32_t id = int32_t(list->objectID);
        ASSERT_EQ(LMSourceInfoObserverQuery(context, id), 0);
        if (c.unmade >= 0) {
            // Limited to allocations of this record's size and to this block, so that other
            // allocations and the later delivery are not hit. The count starts at 0.
            auto failing = mctest::FailingNew::nothrowOfSize(sizeof(LMTunerStationInfo), c.unmade);
            finish();
        } else {
            finish();
        }
        mctest::SeenNotification seen = delivered();
        // Repaired before the next ASSERT, which leaves the test when it fails and would otherwise
        // leave broken tracks to teardown.
        for (LMPlaylistEntry* entry : detached) entry->track->locations->track = entry->track;
        ASSERT_EQ(seen.kind(), c.kind);
        if (c.kind == kLMAppNotificationRadioStationsFailed) {
            EXPECT_EQ(signedWord(seen.word(2)), id);
            EXPECT_EQ(signedWord(seen.word(3)), c.error);
            continue;
        }
        ASSERT_EQ(seen.values.size(), 2u);
        std::string shown;
        // In a delivered group element 0 is the name and element 2 the list of streams; in a
        // stream element 0 is the address. The common beginning of the addresses is cut off for
        // comparison.
        for (const pf::Value& group : seen.values[1].arrayValue()) {
            shown += (shown.empty() ? "" : " | ") + group[size_t(0)].stringValue() + ":";
            for (const pf::Value& stream : group[size_t(2)].arrayValue())
                shown += " " + stream[size_t(0)].stringValue().substr(std::string("http://127.0.0.1/").size());
        }
        EXPECT_EQ(shown, c.shown) << seen.values[1].description();
    }
}

TEST_F(LMSourceInfoTest, StationRequestsThatCannotBeAnsweredFail) {
    LMPlaylistGroup* jazz = genre(u"Jazz");
    LMPlaylistEntry* plain = station(nullptr, u"Loose", u"", "http://127.0.0.1/loose", 64);

    // An entry that is not a group when the list is built: kind 26 with the genre and -50.
    ASSERT_EQ(LMSourceInfoObserverQuery(context, int32_t(plain->objectID)), 0);
    finish();
    mctest::SeenNotification seen = delivered();
    EXPECT_EQ(seen.kind(), kLMAppNotificationRadioStationsFailed);
    EXPECT_EQ(signedWord(seen.word(2)), int32_t(plain->objectID));
    EXPECT_EQ(signedWord(seen.word(3)), kLMParamErr);

    // A genre without any station that can be played: every candidate bad.
    recorder().reset();
    LMPlaylistEntry* broken = station(jazz, u"Z1", u"z", "http://127.0.0.1/z1", 32);
    broken->track->locations->track = nullptr;  // its location was detached
    ASSERT_EQ(LMSourceInfoObserverQuery(context, int32_t(jazz->objectID)), 0);
    finish();
    seen = delivered();
    EXPECT_EQ(seen.kind(), kLMAppNotificationRadioStationsFailed);
    EXPECT_EQ(signedWord(seen.word(3)), kLMParamErr);
    // Makes the track whole again before the playlist is torn down.
    broken->track->locations->track = broken->track;

    // An unknown genre or a load that does not start: refused at once, nothing waits.
    recorder().reset();
    EXPECT_EQ(LMSourceInfoObserverQuery(context, 999999), kLMParamErr);
    // The double now refuses to load, and its status must reach the caller unchanged.
    radio.loadStatus = -36;
    EXPECT_EQ(LMSourceInfoObserverQuery(context, int32_t(jazz->objectID)), -36);
    // Getting -36 here also shows that the failed station request is not waiting: if it were, this
    // call would be refused with kLMParamErr, as in the station test above.
    EXPECT_EQ(LMSourceInfoObserverStart(context), -36);
    radio.loadStatus = 0;
    finish();
    runUntil([] { return false; }, 20);
    // The notice just posted finds no request to finish, so the longer run of the loop brings
    // nothing.
    EXPECT_TRUE(recorder().seen().empty());
    EXPECT_EQ(LMSourceInfoObserverQuery(nullptr, 1), kLMParamErr);
    EXPECT_EQ(LMSourceInfoObserverStart(nullptr), kLMParamErr);
}

// A waiting request is matched by the persistent ID in the notice. Neither the right name nor a
// notice from another database of the same context is enough.
TEST_F(LMSourceInfoTest, OnlyANoticeOfTheRadioSourceEndsTheWait) {
    genre(u"G1");
    ASSERT_EQ(LMSourceInfoObserverStart(context), 0);
    auto center = pf::NotificationCenter::defaultCenter();
    // A library database's notice, and one without a persistent ID, leave the request waiting.
    LMDatabase* library = nullptr;
    ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &library), 0);
    library->persistentID = 0x77;
    LMDatabasePublish(library);
    LMSourceInfoPostChanged(library);
    center->postNotificationNameObjectUserInfo(kLMSourceInfoNotification, LMSourceInfoSources(),
                                               pf::Value::dictionary({{kLMSourceInfoNameKey, "Radio"}}));
    // Runs longer than the usual 3, since the absence of a delivery can only be shown by giving it
    // time to appear.
    runUntil([] { return false; }, 20);
    EXPECT_TRUE(recorder().seen().empty());
    // A notice without a name is still the radio source's.
    center->postNotificationNameObjectUserInfo(
        kLMSourceInfoNotification, nullptr,
        pf::Value::dictionary({{kLMSourceInfoPersistentIDKey, int64_t(tuner->persistentID)}}));
    // The notice was also posted without an object, so the ID in its dictionary was enough to end
    // the wait.
    EXPECT_EQ(delivered().kind(), kLMAppNotificationRadioCategories);
}

TEST_F(LMSourceInfoTest, TheNoticeNamesTheDatabaseAndItsLibraryUnlessTheNameIsEmpty) {
    // Filled by the block below through a reference, so the observer must be removed while this
    // vector still exists. Teardown posts another notice after the test body has ended.
    std::vector<pf::Value> infos;
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Ref<pf::Object> token = center->addObserverForNameObjectQueueUsingBlock(
        kLMSourceInfoNotification, LMSourceInfoSources(), nullptr,
        [&](pf::Notification* notification) { infos.push_back(notification->userInfo()); });
    finish();
    // With an empty name the key is left out of the dictionary altogether, as the second
    // comparison shows, instead of holding an empty string.
    ASSERT_EQ(LMPlaylistSetName(playlist, UStr(u"")), 0);
    finish();
    center->removeObserver(token.get());
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], pf::Value::dictionary({{kLMSourceInfoPersistentIDKey, int64_t(tuner->persistentID)},
                                               {kLMSourceInfoNameKey, "Radio"}}));
    EXPECT_EQ(infos[1], pf::Value::dictionary({{kLMSourceInfoPersistentIDKey, int64_t(tuner->persistentID)}}));
}

// Uses no fixture, as the refusal has to come before any context or database is needed.
TEST(LMSourceInfoBuiltIn, WithoutARadioSourceTheRequestIsRefusedAndNothingWaits) {
    // Tuner services that made no source.
    struct NoSource final : RadioTunerServices {
        LMPlaylist* findSource(AppContext*) override { return nullptr; }
        OSStatus loadSource(LMPlaylist*) override { return kLMParamErr; }
        OSStatus loadStationList(LMPlaylistEntry*) override { return kLMParamErr; }
    } noSource;
    RadioTunerSetServices(&noSource);
    // A null database is accepted here and has no effect on the requests that follow.
    LMSourceInfoPostChanged(nullptr);
    int anything = 0;
    // The address belongs to a plain int, so the requests must be turned down without reading a
    // context through it.
    auto* context = reinterpret_cast<AppContext*>(&anything);
    EXPECT_EQ(LMSourceInfoObserverStart(context), kLMParamErr);
    EXPECT_EQ(LMSourceInfoObserverQuery(context, 5), kLMParamErr);
    EXPECT_EQ(LMSourceInfoObserverStart(context), kLMParamErr);  // not left waiting for the first
    // The services are set for the whole process, and `noSource` lives on this test's stack; left
    // in place, the pointer would dangle for the tests that follow.
    RadioTunerSetServices(nullptr);
}
