/*
 * Drives the radio tuner against a local directory peer and checks what reaches the library: one
 * source playlist, genres as groups under its root, and stations as tracks under their genre. The
 * fixture creates a context, finds the source and pumps idle passes or the main run loop until a
 * background worker has ended. An observer appends the end of a worker's run to one shared list,
 * so a test notes the list's size before an action and reads the entry at that index afterwards.
 * Replies of the peer are keyed by menu ID, with "1" for the directory itself. Genres exist only
 * after a directory load, which is why station tests begin with one.
 */
#include "mediacore/radiotuner/RadioTuner.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/radiotuner/LMSourceInfo.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMContextInterface.h"
#include "mediacore/runtime/LMDeferredCall.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/store/MusicStoreReachability.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/mediacore/radiotuner/RadioDirectoryPeer.h"
#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// The first unit holds the length and the characters follow it. A length of zero returns early, so
// no LMString is built from an empty range.
std::string text(const UniChar* ustr) {
    return ustr[0] ? LMString(ustr + 1, ustr[0]).getUTF8CString() : "";
}

struct WorkEnd {
    std::string work;
    OSStatus result;
    uint32_t records;
};
// The observer is a lambda without captures, so it reaches the list through this function. The
// list outlives a single test, and the fixture's constructor has to empty it.
std::vector<WorkEnd>& workEnds() {
    static std::vector<WorkEnd> ends;
    return ends;
}

// The library with the real tuner installed, its directory the TLS peer.
class RadioTunerTest : public mctest::ContextFixture {
protected:
    // Members are initialised before this body runs, so the notice counter exists when the
    // observer below is added. The base fixture's constructor has also finished, so the null
    // services set here replace any it may have set.
    RadioTunerTest() {
        RadioTunerSetServices(nullptr);
        workEnds().clear();
        RadioTunerSetWorkObserver([](const char* work, OSStatus result, uint32_t records) {
            workEnds().push_back({work, result, records});
        });
        _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kLMSourceInfoNotification, nullptr, nullptr, [this](pf::Notification*) { ++notices; });
    }
    // The notification block holds this fixture's address and must be gone before the counter is.
    // The work observer and the reachability override apply to the whole process and would
    // otherwise carry over into the next test.
    ~RadioTunerTest() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
        RadioTunerSetWorkObserver(nullptr);
        MusicStoreSetAssetHostReachableForTesting(std::nullopt);
    }
    // A failed assertion here makes gtest skip the test body, so tests use the source without
    // checking it for null. The peer is checked first, before a context exists that could ask it
    // for anything.
    void SetUp() override {
        ASSERT_TRUE(peer.store.isRunning());
        create();
        source = RadioTunerFindSource(context);
        ASSERT_NE(source, nullptr);
    }

    // Idle passes of the library and the main run loop until `done`.
    bool spin(const std::function<bool()>& done) {
        // The condition is asked before each pass, so one that already holds costs nothing. The
        // bound ends a wait that would hang: 20000 rounds of up to a millisecond in the run loop
        // are roughly twenty seconds, plus the idle work.
        for (int i = 0; i < 20000 && !done(); ++i) {
            LMContextIdle(context);
            pf::RunLoop::main()->runOnce(0.001);
        }
        return done();
    }
    // Until the running worker ended and its deferred step ran.
    bool settle() {
        bool idle = spin([&] { return !RadioTunerIsBusy(source); });
        // The busy state can end before the worker's deferred step has run on the main thread, so
        // a few idle passes follow in any case. The result tells only whether the worker ended in
        // time.
        for (int i = 0; i < 5; ++i) LMContextIdle(context);
        return idle;
    }
    // Without idle broadcasts, so that no station load starts after it.
    bool loadDirectory() {
        // The size is taken before the load, so an end left by an earlier load cannot satisfy the
        // wait. The result says that a worker ended, not that it succeeded: a directory answered
        // with status 500 also returns true.
        size_t before = workEnds().size();
        EXPECT_EQ(RadioTunerLoadSource(source), 0);
        for (int i = 0; i < 20000 && (workEnds().size() == before || RadioTunerIsBusy(source)); ++i)
            pf::RunLoop::main()->runOnce(0.001);
        // Deferred calls normally run at the end of an idle pass. None is made here, so they are
        // run by hand; otherwise the genres might not be in the library yet when the caller looks.
        LMDeferredCallRunPending(0);
        return workEnds().size() > before;
    }

    std::vector<LMPlaylistGroup*> genres() {
        std::vector<LMPlaylistGroup*> out;
        for (LMPlaylistEntry* e = source->root->firstChild; e; e = e->next)
            if (e->flags & kLMEntryGroup) out.push_back(static_cast<LMPlaylistGroup*>(e));
        return out;
    }
    std::vector<std::string> genreNames() {
        std::vector<std::string> names;
        for (LMPlaylistGroup* g : genres()) {
            UStr255 name{};
            LMPlaylistEntryGetName(g, name);
            names.push_back(text(name));
        }
        return names;
    }
    // Returns the first group of that name in list order, or null. Most callers dereference the
    // result at once, so they need a loaded directory that contains the name.
    LMPlaylistGroup* genre(const std::string& name) {
        for (LMPlaylistGroup* g : genres()) {
            UStr255 n{};
            LMPlaylistEntryGetName(g, n);
            if (text(n) == name) return g;
        }
        return nullptr;
    }
    // An object ID the tuner has no record for gives a default record, so callers can read fields
    // without testing an optional.
    RadioTunerGenre info(LMPlaylistEntry* g) { return RadioTunerGetGenre(source, g->objectID).value_or(RadioTunerGenre{}); }
    // "name | sort name | grouping | category | comment | kbps | url" of each station of a genre.
    std::vector<std::string> stations(LMPlaylistGroup* g) {
        std::vector<std::string> out;
        for (LMPlaylistEntry* e = g->firstChild; e; e = e->next) {
            LMTrack* t = e->track;
            // The buffers are zeroed for each track, so a text that a track lacks reads as empty
            // and not as the text of the track before it.
            UStr255 name{}, sort{}, grouping{}, category{}, comment{};
            LMTrackGetName(t, name);
            LMTrackGetSortText(t, LMTrackSortSlot::name, sort);
            LMTrackGetText(t, LMTrackText::grouping, grouping);
            LMTrackGetText(t, LMTrackText::category, category);
            LMTrackGetText(t, LMTrackText::comment, comment);
            char* url = nullptr;
            LMTrackGetFirstLocationURL(t, &url);
            out.push_back(text(name) + " | " + text(sort) + " | " + text(grouping) + " | " + text(category) + " | " +
                          text(comment) + " | " + std::to_string(t->locations->bitRate) + " | " + (url ? url : ""));
            // The URL comes back as memory the caller has to free. It is freed after its text was
            // copied into the line, and a null URL was written there as an empty last field.
            LMMemFree(url);
        }
        return out;
    }
    // Works for a genre that is not loaded yet. Asking for a loaded one starts no worker, so no
    // new end would arrive and the wait would run to its bound and return false.
    bool loadStations(LMPlaylistGroup* g) {
        size_t before = workEnds().size();
        EXPECT_EQ(RadioTunerLoadStationList(g), 0);
        bool ended = spin([&] { return workEnds().size() > before && !RadioTunerIsBusy(source); });
        settle();
        return ended;
    }

    mctest::RadioDirectoryPeer peer{root.path()};
    LMPlaylist* source = nullptr;
    std::atomic<int> notices{0};

private:
    pf::Ref<pf::Object> _observer;
};

}  // namespace

// A station text consists of parts separated by "###". The first part with content gives the name,
// and a usable "s=" number gives a sort name made of "A.", the number padded to five digits, and
// the name: "s=12" with "Rock Hits" becomes "A.00012 Rock Hits".
TEST(RadioTunerStationText, NamesAndSortNamesComeFromTheTextsParts) {
    struct Case {
        const char* text;
        const char* name;
        const char* sortName;
    };
    for (const Case& c : {Case{"Rock Hits###AAC+###s=12", "Rock Hits", "A.00012 Rock Hits"},
                          Case{"Rock#Hits###MP3", "Rock Hits", ""},
                          Case{"###Jazz###s=0x1F", "Jazz", "A.00031 Jazz"},
                          Case{"Talk###s=0", "Talk", ""},
                          Case{"Talk###s=", "Talk", ""},
                          Case{"News\r\n###s=5", "News", ""},
                          Case{"Soul###HE-AAC###s=99999999999", "Soul", ""},
                          Case{"", "", ""}}) {
        SCOPED_TRACE(c.text);
        std::string name, sortName;
        RadioTunerParseStationText(c.text, &name, &sortName);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(sortName, c.sortName);
    }
    // The scheme is compared without regard to case, and schemes other than http and https are
    // refused along with the empty string.
    for (const char* url : {"http://h/a", "HTTPS://h/a"}) EXPECT_TRUE(RadioTunerIsPlayableURL(url)) << url;
    for (const char* url : {"file:///etc/passwd", "rtsp://x", "", "javascript:alert(1)"})
        EXPECT_FALSE(RadioTunerIsPlayableURL(url)) << url;
    EXPECT_TRUE(RadioTunerIsPlayableURL("http://h/" + std::string(246, 'x')));
    EXPECT_FALSE(RadioTunerIsPlayableURL("http://h/" + std::string(247, 'x')));
}

TEST_F(RadioTunerTest, TheContextMakesOneSourceThatRefusesOtherPlaylists) {
    int sources = 0;
    for (LMDatabase* d = LMContextGetFirstDatabase(context); d; d = LMDatabaseGetNext(d))
        for (LMPlaylist* p = LMDatabaseGetFirstPlaylist(d); p; p = LMPlaylistGetNext(p))
            sources += p->kindCode == LMFourCC("tune");
    EXPECT_EQ(sources, 1);
    EXPECT_EQ(source->database->kind, LMFourCC("tune"));
    LMPlaylist* other = nullptr;
    // The second playlist lives in the tuner's own database, so the refusal below rests on the
    // playlist itself and not on where it is stored.
    ASSERT_EQ(LMDatabaseCreateNamedPlaylist(source->database, mctest::UStr(u"Other"), false, &other), 0);
    EXPECT_EQ(RadioTunerLoadSource(other), kLMParamErr);
    EXPECT_EQ(RadioTunerLoadStationList(nullptr), kLMParamErr);
    EXPECT_EQ(LMPlaylistSendMessage(source, LMFourCC("plrt"), 0), kLMParamErr);
}

TEST_F(RadioTunerTest, TheRootReplyBecomesGenresAndAReloadMergesByName) {
    ASSERT_TRUE(loadDirectory());
    EXPECT_EQ(genreNames(), (std::vector<std::string>{"Rock", "Jazz", "Pop"}));
    EXPECT_TRUE(RadioTunerIsDirectoryLoaded(source));
    // A load is announced once as a whole, not once for each of the three genres.
    EXPECT_EQ(notices.load(), 1);
    EXPECT_EQ(info(genre("Rock")).tuningID, 2u);
    EXPECT_EQ(info(genre("Rock")).stationCount, 3u);
    EXPECT_EQ(info(genre("Pop")).tuningID, 40000u);  // the whole menu ID, beyond 16 bits' sign
    for (LMPlaylistGroup* g : genres()) EXPECT_EQ(info(g).marks & kRadioTunerGenreFromReply, 0);

    // Rock and Pop were requested; the next directory reply is [Rock, Pop, Blues].
    uint32_t rockID = genre("Rock")->objectID, popID = genre("Pop")->objectID;
    // The message takes the genre's address as its argument and marks the genre as requested. No
    // idle pass runs between here and the reload, so no station worker starts and the marks can be
    // compared afterwards.
    for (const char* name : {"Rock", "Pop"})
        ASSERT_EQ(LMPlaylistSendMessage(source, LMFourCC("pllf"), reinterpret_cast<uintptr_t>(genre(name))), 0);
    peer.answerWithFixture("1", "root-reload.xml");
    // The directory counts as loaded at this point. Clearing that state makes the next load ask
    // the peer again, where the reply without Jazz is now waiting.
    RadioTunerSetDirectoryNotLoadedForTesting(source);
    ASSERT_TRUE(loadDirectory());
    EXPECT_EQ(genreNames(), (std::vector<std::string>{"Rock", "Pop", "Blues"}));
    EXPECT_EQ(genre("Rock")->objectID, rockID);
    EXPECT_EQ(genre("Pop")->objectID, popID);
    EXPECT_TRUE(info(genre("Rock")).marks & kRadioTunerGenreRequested);
    EXPECT_TRUE(info(genre("Pop")).marks & kRadioTunerGenreRequested);
    EXPECT_FALSE(info(genre("Blues")).marks & kRadioTunerGenreRequested);
    EXPECT_EQ(info(genre("Blues")).tuningID, 4u);

    // A failed load keeps the genres and leaves the directory to be read again.
    vtest::HTTPReply broken;
    broken.status = 500;
    peer.answer("1", broken);
    RadioTunerSetDirectoryNotLoadedForTesting(source);
    ASSERT_TRUE(loadDirectory());
    EXPECT_EQ(genreNames(), (std::vector<std::string>{"Rock", "Pop", "Blues"}));
    EXPECT_FALSE(RadioTunerIsDirectoryLoaded(source));
    // The HTTP status itself is kept as the error.
    EXPECT_EQ(RadioTunerGetLastError(source), 500);
}

TEST_F(RadioTunerTest, StationsBecomeTracksUnderTheirGenre) {
    ASSERT_TRUE(loadDirectory());
    int before = notices.load();
    ASSERT_TRUE(loadStations(genre("Rock")));
    // One track is made for each stream URL, not for each station. The three URLs of "Rock Hits"
    // give three tracks that share name, sort name, grouping and comment and differ in bit rate
    // and URL; "Rock Classics" has one URL and therefore one track.
    EXPECT_EQ(stations(genre("Rock")),
              (std::vector<std::string>{
                  "Rock Hits | A.00012 Rock Hits | E-ROCK-1 | Rock | All the rock hits, all day | 64 | http://127.0.0.1/rock64",
                  "Rock Hits | A.00012 Rock Hits | E-ROCK-1 | Rock | All the rock hits, all day | 128 | http://127.0.0.1/rock128",
                  "Rock Hits | A.00012 Rock Hits | E-ROCK-1 | Rock | All the rock hits, all day | 256 | https://127.0.0.1/rock256",
                  "Rock Classics |  | E-ROCK-2 | Rock | Classic rock | 96 | http://127.0.0.1/classics"}));
    EXPECT_TRUE(info(genre("Rock")).marks & kRadioTunerGenreLoaded);
    EXPECT_EQ(notices.load(), before + 1);
    EXPECT_EQ(RadioTunerGetContextReadiness(context), 20u);


    // Loading a loaded genre only announces it again; the readiness is raised once.
    size_t ends = workEnds().size();
    ASSERT_EQ(RadioTunerLoadStationList(genre("Rock")), 0);
    EXPECT_TRUE(spin([&] { return notices.load() == before + 2; }));
    EXPECT_EQ(workEnds().size(), ends);


    // Only http and https URLs of at most 255 characters become tracks; ISO-8859-1 reads as é.
    ASSERT_TRUE(loadStations(genre("Jazz")));
    EXPECT_EQ(stations(genre("Jazz")),
              std::vector<std::string>{"Caf\xC3\xA9 Jazz | A.00003 Caf\xC3\xA9 Jazz | E-JAZZ-1 | Jazz | Smooth | 128 | "
                                       "http://127.0.0.1/cafe"});
}

TEST_F(RadioTunerTest, ManyURLsOnePieceAtATimeAndUTF8ReadTheSame) {
    // The directory names three genres whose stations are the fixtures of 8 (21 URLs) and 7
    // (UTF-8), and Rock's trickled byte by byte.
    vtest::HTTPReply root = mctest::RadioDirectoryPeer::fixtureReply("root.xml");
    std::string& body = root.body;
    // Genres keep their names and ask for other fixtures. The "<" in the searched text keeps "3"
    // from matching a longer number, and 14 and 18 are the lengths of the replaced texts. If the
    // fixture changed and the text were not found, replace would throw and not go on with wrong
    // data.
    body.replace(body.find("<kb:menu_id>3<"), 14, "<kb:menu_id>8<");
    body.replace(body.find("<kb:menu_id>40000<"), 18, "<kb:menu_id>7<");
    peer.answer("1", root);
    ASSERT_TRUE(loadDirectory());
    ASSERT_TRUE(loadStations(genre("Jazz")));
    std::vector<std::string> many = stations(genre("Jazz"));

    // The 21 URLs of the fixture give 20 tracks, and the last of them is s19.
    ASSERT_EQ(many.size(), 20u);
    EXPECT_EQ(many.back(), "Many Streams |  | E-MANY | Jazz |  | 20 | http://127.0.0.1/s19");
    ASSERT_TRUE(loadStations(genre("Pop")));
    EXPECT_EQ(stations(genre("Pop")),
              std::vector<std::string>{"Caf\xC3\xA9 Ol\xC3\xA9 |  | E-UTF8-1 | Pop |  | 128 | http://127.0.0.1/utf8"});
    // One byte at a time puts read boundaries inside tags, texts and URLs. The result has to equal
    // that of a reply read in larger pieces, so a parser that expected whole tokens in one buffer
    // would fail here.
    peer.server->setTrickle(1, 0);
    ASSERT_TRUE(loadStations(genre("Rock")));
    peer.server->setTrickle(0, 0);
    EXPECT_EQ(stations(genre("Rock")).size(), 4u);
    EXPECT_EQ(stations(genre("Rock"))[2],
              "Rock Hits | A.00012 Rock Hits | E-ROCK-1 | Rock | All the rock hits, all day | 256 | https://127.0.0.1/rock256");
}

TEST_F(RadioTunerTest, AFailedGenreLeavesTheRestForTheNextIdleRun) {
    ASSERT_TRUE(loadDirectory());
    vtest::HTTPReply broken;
    broken.status = 503;
    peer.answer("3", broken);  // Jazz
    // All three are asked for before a worker starts.
    for (const char* name : {"Rock", "Jazz", "Pop"})
        ASSERT_EQ(LMPlaylistSendMessage(source, LMFourCC("pllf"), reinterpret_cast<uintptr_t>(genre(name))), 0);
    size_t ends = workEnds().size();
    ASSERT_TRUE(spin([&] { return workEnds().size() > ends; }));
    settle();
    // The failure of Jazz ends the worker's whole run with its HTTP status. Rock, which came
    // before it, stays loaded, and Pop, which came after it, is neither loaded nor marked empty by
    // that run.
    ASSERT_EQ(workEnds()[ends].result, 503);
    EXPECT_TRUE(info(genre("Rock")).marks & kRadioTunerGenreLoaded);
    EXPECT_TRUE(info(genre("Jazz")).marks & kRadioTunerGenreFailed);
    EXPECT_TRUE(info(genre("Jazz")).noStations);
    EXPECT_FALSE(info(genre("Pop")).noStations);
    // The next idle run loads Pop.
    ASSERT_TRUE(spin([&] { return info(genre("Pop")).marks & kRadioTunerGenreLoaded; }));
    settle();
    EXPECT_EQ(stations(genre("Pop")).size(), 1u);
    // One request in total shows that the failed run never got as far as asking for Pop.
    EXPECT_EQ(peer.requestsFor("40000"), 1u);

    // The load message alone does not ask again for a genre marked empty; the load function
    // clears the mark first.
    LMPlaylistGroup* jazz = genre("Jazz");
    // The message still returns 0 for a genre marked empty, so the missing requested mark is the
    // only sign that nothing will be loaded.
    ASSERT_EQ(LMPlaylistSendMessage(source, LMFourCC("pllf"), reinterpret_cast<uintptr_t>(jazz)), 0);
    EXPECT_FALSE(info(jazz).marks & kRadioTunerGenreRequested);
    peer.answerWithFixture("3", "stations-3.xml");
    ASSERT_TRUE(loadStations(jazz));
    EXPECT_FALSE(info(jazz).noStations);
    EXPECT_TRUE(info(jazz).marks & kRadioTunerGenreLoaded);
    EXPECT_EQ(stations(jazz).size(), 1u);
}

TEST_F(RadioTunerTest, AGenreWhoseLoadEndedEmptyIsMarkedSo) {
    vtest::HTTPReply root = mctest::RadioDirectoryPeer::fixtureReply("root.xml");
    root.body.replace(root.body.find("<kb:menu_id>3<"), 14, "<kb:menu_id>9<");  // Jazz: no stations
    peer.answer("1", root);
    ASSERT_TRUE(loadDirectory());
    ASSERT_TRUE(loadStations(genre("Jazz")));
    // An empty reply sets the same empty mark as a failure does. The loaded mark tells the two
    // apart, since a failed genre carries the failed mark.
    EXPECT_TRUE(info(genre("Jazz")).noStations);
    EXPECT_TRUE(info(genre("Jazz")).marks & kRadioTunerGenreLoaded);
    EXPECT_TRUE(stations(genre("Jazz")).empty());
}

TEST_F(RadioTunerTest, ARefreshOfAnEmptySourceAsksWhetherTheStoreIsReachable) {
    // The override takes 0 for unreachable and 1 for reachable; the fixture's destructor removes
    // it with nullopt.
    MusicStoreSetAssetHostReachableForTesting(0);
    ASSERT_EQ(LMPlaylistSendMessage(source, LMFourCC("plrv"), 0), 0);
    // These passes give a load every chance to start. The refresh returned 0 although the store is
    // unreachable, so the request count is what shows that nothing was asked.
    for (int i = 0; i < 20; ++i) LMContextIdle(context);
    EXPECT_EQ(peer.requestsFor("1"), 0u);
    MusicStoreSetAssetHostReachableForTesting(1);
    size_t ends = workEnds().size();
    ASSERT_EQ(LMPlaylistSendMessage(source, LMFourCC("plrv"), 0), 0);
    ASSERT_TRUE(spin([&] { return workEnds().size() > ends; }));
    settle();
    EXPECT_EQ(genreNames().size(), 3u);
    // Not empty any more: a further refresh asks nothing.
    ASSERT_EQ(LMPlaylistSendMessage(source, LMFourCC("plrv"), 0), 0);
    for (int i = 0; i < 20; ++i) LMContextIdle(context);
    EXPECT_EQ(peer.requestsFor("1"), 1u);
}

TEST_F(RadioTunerTest, ClosingTheSourceWhileAWorkerWaitsCancelsIt) {
    ASSERT_TRUE(loadDirectory());
    // Rock's reply never comes: the source closes while its worker waits for it.
    vtest::HTTPReply hang;
    hang.hang = true;
    peer.answer("2", hang);
    ASSERT_EQ(RadioTunerLoadStationList(genre("Rock")), 0);
    size_t ends = workEnds().size();
    // Waiting for the request to arrive as well as for the busy state makes sure that the worker
    // is already waiting for a reply when the source closes.
    ASSERT_TRUE(spin([&] { return RadioTunerIsBusy(source) && peer.requestsFor("2") == 1; }));
    // The worker's end is checked directly after this call without pumping anything, so disposal
    // itself has to stop the worker and wait for it. The source pointer must not be used from here
    // on.
    LMDatabaseDispose(source->database);
    ASSERT_EQ(workEnds().size(), ends + 1);
    EXPECT_EQ(workEnds()[ends].work, "stations");
    EXPECT_EQ(workEnds()[ends].result, -128);
    EXPECT_EQ(workEnds()[ends].records, 0u);
    EXPECT_EQ(RadioTunerFindSource(context), nullptr);
    for (int i = 0; i < 5; ++i) LMContextIdle(context);  // the worker's deferred step finds nothing
}

TEST_F(RadioTunerTest, ClosingTheSourceWhileAWorkerParsesHandsOverNoFurtherRecord) {
    ASSERT_TRUE(loadDirectory());
    // Rock's reply is longer than two of the client's buffers and its second half is held back:
    // the worker has taken the records of the first buffer while the rest is still on its way,
    // and stays so until the test goes on (a reply that only came slowly could be read whole
    // before the test looked).
    vtest::HTTPReply many = mctest::RadioDirectoryPeer::fixtureReply("stations-2.xml");
    std::string records;
    for (int i = 0; i < 600; ++i)
        records += "<kb:station_record><kb:station>S" + std::to_string(i) +
                   "</kb:station><kb:station_url_record><kb:url>http://127.0.0.1/s" + std::to_string(i) +
                   "</kb:url></kb:station_url_record></kb:station_record>\n";
    // The records go in before the closing tag, so the reply stays well formed and the fixture's
    // own stations come first.
    many.body.insert(many.body.find("</kb:stations>"), records);
    // The body is cut in half below, and each half must be longer than one buffer. Otherwise the
    // worker might not fill a buffer from the first half and would have no record to take while
    // the rest is held back.
    ASSERT_GT(many.body.size(), 2 * kRadioDirectoryBufferSize);
    peer.answer("2", many);
    peer.server->holdBodiesAfter(many.body.size() / 2);
    ASSERT_EQ(RadioTunerLoadStationList(genre("Rock")), 0);
    size_t ends = workEnds().size();
    ASSERT_TRUE(spin([&] { return RadioTunerIsBusy(source) && RadioTunerGetRecordsTaken(source) > 0; }));
    uint32_t taken = RadioTunerGetRecordsTaken(source);
    // The rest comes as the source closes: the worker takes none of it.
    peer.server->releaseBodies();
    LMDatabaseDispose(source->database);
    ASSERT_EQ(workEnds().size(), ends + 1);
    EXPECT_EQ(workEnds()[ends].result, -128);
    EXPECT_EQ(workEnds()[ends].records, taken);
    // The 600 added stations and the four tracks of Rock's own reply would make 604, so a lower
    // count shows that the load stopped part of the way.
    EXPECT_LT(taken, 604u);
    EXPECT_EQ(RadioTunerFindSource(context), nullptr);
    for (int i = 0; i < 5; ++i) LMContextIdle(context);  // the worker's deferred step finds nothing
}

TEST_F(RadioTunerTest, TheSourceInformationListsReadTheLoadedGenresAndStations) {
    ASSERT_EQ(LMSourceInfoObserverStart(context), 0);
    // The test has not loaded the directory itself; starting the observer is enough to bring the
    // genre list.
    ASSERT_TRUE(spin([&] { return !recorder().seen().empty(); }));
    mctest::SeenNotification genresSeen = recorder().seen().front();
    ASSERT_EQ(genresSeen.kind(), kLMAppNotificationRadioCategories);
    auto pair = [&](const char* name) { return pf::Value::array({int32_t(genre(name)->objectID), name}); };
    // The pairs of object ID and name arrive in the reverse of the directory's order, which is
    // Rock, Jazz, Pop.
    EXPECT_EQ(genresSeen.values.at(0), pf::Value::array({pair("Pop"), pair("Jazz"), pair("Rock")}));

    // Emptying the recorder before the query keeps the genre list from satisfying the next wait.
    recorder().reset();
    ASSERT_EQ(LMSourceInfoObserverQuery(context, int32_t(genre("Rock")->objectID)), 0);
    ASSERT_TRUE(spin([&] { return !recorder().seen().empty(); }));
    mctest::SeenNotification stationsSeen = recorder().seen().front();
    ASSERT_EQ(stationsSeen.kind(), kLMAppNotificationRadioStations);
    ASSERT_EQ(stationsSeen.values.size(), 2u);
    const pf::Value& groups = stationsSeen.values[1];
    ASSERT_EQ(groups.count(), 2u);
    // One group per station (its grouping, the ESID), with its comment and its stream URLs.
    bool sawHits = false;
    for (size_t i = 0; i < groups.count(); ++i) {
        if (groups[i][0].stringValue() != "Rock Hits") continue;
        sawHits = true;
        EXPECT_EQ(groups[i][1].stringValue(), "All the rock hits, all day");
        EXPECT_EQ(groups[i][2].count(), 3u);
    }
    EXPECT_TRUE(sawHits);
}
