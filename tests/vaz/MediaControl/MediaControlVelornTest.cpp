#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternalVelorn.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "platform/foundation/JSON.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include "tests/support/JumpingClock.h"
#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/DetailsListener.h"
#include "tests/vaz/support/RecordingListener.h"
#include "tests/vaz/support/RecordingPersistor.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/TestPlaylistHost.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;
using DURAdiroz::Log::Message;

namespace {

// The facade's playlist builder: it builds (unless told not to) a master playlist into the
// details, starts the player at 1500 kbit/s and finds a video stream by its nominal rate.
struct BuildingPlaylistHost : vaztest::TestPlaylistHost {
    bool buildMasterPlaylist(MovieDetails& details, std::shared_ptr<const Manifest> manifest) override {
        if (!builds || !manifest) return false;
        details.setObjectForKey("#EXTM3U", "index");
        details.setObjectForKey("dzhls://127.0.0.1/index.m3u8", MovieDetails::kUrl);
        return true;
    }
    int32_t defaultVideoKbps() override { return 1500; }
    uint32_t findVideoTrackIndex(const std::shared_ptr<const Manifest>&) override { return 0; }
    uint32_t findStreamIndex(const std::shared_ptr<const Manifest>& manifest, uint32_t track, uint32_t kbps) override {
        const auto& streams = manifest->getTracks().at(track)->getStreams();
        for (uint32_t i = 0; i < streams.size(); ++i)
            if (static_cast<uint32_t>(streams[i]->getNominalBitrate()) == kbps) return i;
        return 0xFFFFFFFF;
    }
    pf::Value audioList(duzuraz::HLSManager&) override { return pf::Value::array({"en", "fr"}); }
    pf::Value subtitleInformation(duzuraz::HLSManager&) override { return subtitles; }

    bool builds = true;
    pf::Value subtitles;
};

// The session with the speeds it sets kept, to show when playback is held and resumed.
struct ObservedSession : MediaControlInternalVelorn {
    void setPlaybackSpeed(unsigned speed) override {
        {
            std::lock_guard guard(mutex);
            speeds.push_back(speed);
        }
        MediaControlInternalVelorn::setPlaybackSpeed(speed);
    }
    std::vector<unsigned> takeSpeeds() {
        std::lock_guard guard(mutex);
        return std::exchange(speeds, {});
    }
    std::mutex mutex;
    std::vector<unsigned> speeds;
};

// A session over the stand-in authorization and persistor, the facade's playlist builder and
// playback manager, and title 42 in playback in the header cache.
class MediaControlVelornTest : public vaztest::LibraryFixture {
protected:
    MediaControlVelornTest() {
        startSystemData();
        zado::ZadoRegistry::setPlaydataPersistor(persistor);
        zado::ZadoRegistry::setAuthorizationManager(authorization);
        DuzurazPlaylistHost::setSharedInstance(playlists);
        DuzurazPlaybackHost::setSharedInstance(playback);
        record->manifest = vaztest::buildManifest(vaztest::standardManifest());
        (void)record->loadupMetadata();
        downloads->setMovieHeaderDownloaderInPlayback(record);
        session = std::make_unique<ObservedSession>();
        session->addListener(listener);
    }
    ~MediaControlVelornTest() override {
        session->close();
        session->removeListener(listener);
        session.reset();
        downloads->setMovieHeaderDownloaderInPlayback(nullptr);
        downloads->clearManifestCache();
        DuzurazPlaybackHost::setSharedInstance(nullptr);
        DuzurazPlaylistHost::setSharedInstance(nullptr);
        zado::ZadoRegistry::setAuthorizationManager(nullptr);
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
    }

    // Opens title 42 with `params` and waits for the open's outcome.
    void open(const std::vector<std::pair<std::string, std::string>>& params, const std::string& outcome) {
        auto outcomes = [&] {
            const std::vector<std::string> calls = listener.calls();
            return std::count(calls.begin(), calls.end(), outcome);
        };
        const auto before = outcomes();
        systemData().setPlaybackSessionParams(params);
        ASSERT_EQ(session->open(42, 7, 1, reporter, nullptr), DZErr_OK);
        ASSERT_TRUE(vaztest::eventually([&] { return outcomes() > before; }));
    }
    // Opens, knows a duration of one minute and plays from the start.
    void openAndPlay() {
        open({}, "openComplete details");
        unsigned duration = 60000;
        session->openCompleted(duration);
        ASSERT_EQ(session->play(Ticks(true, 0, Ticks::kUnitMilliseconds), nullptr), DZErr_OK);
    }
    uint64_t currentMs() { return session->getCurrentPts().toMilliseconds(); }
    // The tags of the playback's one start record, which two positions send.
    decltype(Message::tags) startPlayTags() {
        session->updatePts(1000, false);
        session->updatePts(2000, false);
        const std::vector<Message> startplays = records(Message::StartPlay);
        EXPECT_EQ(startplays.size(), 1u);
        return startplays.empty() ? decltype(Message::tags)() : startplays[0].tags;
    }
    std::vector<Message> records(int type) {
        std::vector<Message> found;
        for (const auto& message : sink.messages())
            if (message.type == type) found.push_back(message);
        return found;
    }

    vaztest::RecordingSink sink;
    std::shared_ptr<vaztest::RecordingPersistor> persistor = std::make_shared<vaztest::RecordingPersistor>();
    std::shared_ptr<vaztest::TestAuthorizationManager> authorization =
        std::make_shared<vaztest::TestAuthorizationManager>();
    std::shared_ptr<BuildingPlaylistHost> playlists = std::make_shared<BuildingPlaylistHost>();
    std::shared_ptr<vaztest::TestPlaybackHost> playback = std::make_shared<vaztest::TestPlaybackHost>();
    std::shared_ptr<ContentHeaderDownloaderManager> downloads = ContentHeaderDownloaderManager::sharedInstance();
    std::shared_ptr<MovieHeaderDownloader> record =
        std::make_shared<MovieHeaderDownloader>(42, std::numeric_limits<uint64_t>::max());
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter =
        std::make_shared<DURAdiroz::Log::PlaybackReporter>(42, true);
    vaztest::DetailsListener listener;
    std::unique_ptr<ObservedSession> session;
};

}  // namespace

// The open tells the playback manager around the authorization and the playlists, and completes
// with the builder's details, the player's audio list and the start position.
TEST_F(MediaControlVelornTest, OpenCompletesWithThePlaylistDetails) {
    open({{"watchedDate", "2026-12-01"}, {"1080p", "true"}}, "openComplete details");
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"stateChanged 0", "audioTrackChanged 0", "stateChanged 3",
                                                          "openComplete details"}));
    EXPECT_EQ(playback->told,
              (std::vector<std::string>{"mediaWillAuthorize", "mediaWillBuildPlaylists", "mediaDidBuildPlaylists"}));
    const pf::Value details = listener.details();
    EXPECT_EQ(details["index"].stringValue(), "#EXTM3U");
    EXPECT_EQ(details["url"].stringValue(), "dzhls://127.0.0.1/index.m3u8");
    EXPECT_EQ(details["audio"], pf::Value::array({"en", "fr"}));
    EXPECT_FALSE(details.containsKey("defaultTrackCombinations")) << "an empty list is left out";
    EXPECT_EQ(details["bookmark"].intValue(-1), 0);
    EXPECT_EQ(details["watchedDate"].stringValue(), "2026-12-01");
}

// The playback parameters choose where playback starts and tell the playback manager the network.
TEST_F(MediaControlVelornTest, OpenParameters) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> params;
        int64_t fetched;  // what the playback manager's bookmark lookup answers
        int64_t bookmark;
        std::vector<std::string> lookedUp;
    };
    const std::vector<Case> cases = {
        {{{"playbackBookmark", "-5"}}, -1, 0, {}},
        {{{"playbackBookmark", "600"}, {"bookmarkUrl", "http://bm.example/42"}}, 90, 600, {}},
        {{{"bookmarkUrl", "http://bm.example/42"}}, 90, 90, {"http://bm.example/42"}},
        {{{"bookmarkUrl", "http://bm.example/42"}}, -1, 0, {"http://bm.example/42"}},
        {{{"playbackBookmark", ""}, {"initialBitrateCap", "x"}}, 90, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params.front().first + "=" + c.params.front().second);
        playback->bookmark = c.fetched;
        playback->bookmarkUrls.clear();
        persistor->startTimes.clear();
        open(c.params, "openComplete details");
        EXPECT_EQ(listener.details()["bookmark"].intValue(-1), c.bookmark);
        EXPECT_EQ(currentMs(), static_cast<uint64_t>(c.bookmark) * 1000);
        ASSERT_EQ(persistor->startTimes.size(), 1u);
        EXPECT_EQ(persistor->startTimes[0].toMilliseconds(), static_cast<uint64_t>(c.bookmark) * 1000);
        EXPECT_EQ(playback->bookmarkUrls, c.lookedUp);
        session->close();
        ASSERT_TRUE(listener.waitFor("stateChanged 4"));
    }

    open({{"network", "%7B%22nettype%22%3A%22wifi%22%7D"}, {"audioEncoding", "ddplus"}}, "openComplete details");
    ASSERT_EQ(playback->networks.size(), 1u);
    EXPECT_EQ(playback->networks[0], pf::Value::dictionary({{"nettype", "wifi"}}));
    session->close();
    open({{"network", "%ZZ"}, {"network", "%5B1%5D"}}, "openComplete details");
    EXPECT_EQ(playback->networks.size(), 1u) << "neither bad escapes nor a list reach the playback manager";
}

// A master playlist that cannot be built fails the open as an authorization failure, reports the
// builder's code to the playback log, and forgets the title's cached headers.
TEST_F(MediaControlVelornTest, AFailedPlaylistFailsTheOpen) {
    playlists->builds = false;
    downloads->storeTrackId(7, {}, {}, {}, 42);
    ASSERT_NE(downloads->findMovieHeaderDownloaderForMovieId(42), nullptr);
    open({}, "error " + vaztest::RecordingListener::hex(DZErr_MC_AuthFailure));
    EXPECT_EQ(static_cast<uint32_t>(DZErr_MC_AuthFailure), 0xF0010001u);
    EXPECT_TRUE(listener.waitFor("stateChanged 4"));
    const std::vector<std::string> calls = listener.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "openComplete details"), 0);
    EXPECT_EQ(playback->told, (std::vector<std::string>{"mediaWillAuthorize", "mediaWillBuildPlaylists"}));
    EXPECT_EQ(downloads->findMovieHeaderDownloaderForMovieId(42), nullptr);

    const std::vector<Message> startplays = records(Message::StartPlay);
    ASSERT_EQ(startplays.size(), 1u);
    EXPECT_EQ(startplays[0].tags.at("errormsg"), "authorizeMovie:DZErr_MC_NoCDN");
    EXPECT_EQ(startplays[0].tags.at("zadoerr"), "0");
}

// Play time is counted from the player's positions into the play data of the playing video and
// audio streams; the video stream is the one the player starts with until it switches.
TEST_F(MediaControlVelornTest, PlayTimeIsCountedPerStream) {
    openAndPlay();
    session->streamSelected(1, 0);  // audio "a1"
    session->updatePts(5000, false);
    EXPECT_EQ(currentMs(), 5000u);
    ASSERT_EQ(session->stop(Ticks(true, 8000, Ticks::kUnitMilliseconds)), DZErr_OK);
    EXPECT_EQ(session->playTime(), 8000u);
    struct Expected {
        IMediaControl::StreamType type;
        std::string id;
        uint64_t duration, position;
    };
    const std::vector<Expected> expected = {{IMediaControl::VIDEO, "v2", 5000, 5000},
                                            {IMediaControl::AUDIO, "a1", 5000, 5000},
                                            {IMediaControl::VIDEO, "v2", 3000, 8000},
                                            {IMediaControl::AUDIO, "a1", 3000, 8000}};
    ASSERT_EQ(persistor->updates.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(persistor->updates[i].type, expected[i].type);
        EXPECT_EQ(persistor->updates[i].id, expected[i].id);
        EXPECT_EQ(persistor->updates[i].duration.toMilliseconds(), expected[i].duration);
        EXPECT_EQ(persistor->updates[i].position.toMilliseconds(), expected[i].position);
    }
}

// A stream key that does not parse records no play data, yet the play time grows; positions past
// the end are the end; a reposition restarts the count where the player now is.
TEST_F(MediaControlVelornTest, PlayTimeWithABadKeyAndRepositions) {
    authorization->adjust = [](ase::Manifest& manifest) {
        manifest.getTracks()[0]->getStreams()[1]->setStreamKey("garbage");
    };
    openAndPlay();
    session->streamSelected(1, 1);
    session->updatePts(5000, false);
    EXPECT_EQ(session->playTime(), 5000u);
    EXPECT_TRUE(persistor->updates.empty());
    const std::vector<std::string> lines = sink.texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Bad StreamKey in Manifest: garbage"), 1);

    session->repositionReset();
    session->updatePts(20000, false);
    EXPECT_EQ(session->playTime(), 5000u) << "the jump is no play time";
    session->updatePts(90000, false);
    EXPECT_EQ(currentMs(), 60000u);
    EXPECT_EQ(session->playTime(), 45000u);
}

// A muxed track's play time is the video stream's alone.
TEST_F(MediaControlVelornTest, PlayTimeOfAMuxedTrack) {
    authorization->adjust = [](ase::Manifest& manifest) { manifest.getTracks()[0]->setMediaType(IMediaControl::MUXED); };
    openAndPlay();
    session->updatePts(4000, false);
    EXPECT_EQ(session->playTime(), 4000u);
    ASSERT_EQ(persistor->updates.size(), 1u);
    EXPECT_EQ(persistor->updates[0].type, IMediaControl::VIDEO);
    EXPECT_EQ(persistor->updates[0].id, "v2");
}

// Buffering reported after the player finished buffering once is a rebuffer and holds playback;
// before that it is the start's own.
TEST_F(MediaControlVelornTest, BufferingAfterACompletedBufferingIsARebuffer) {
    openAndPlay();
    session->updatePts(1000, false);
    session->updatePts(2000, false);
    ASSERT_TRUE(reporter->hasLoggedPlayStart());
    (void)session->takeSpeeds();

    session->buffering(2000, false);
    EXPECT_TRUE(session->takeSpeeds().empty());
    session->bufferingComplete(2000, 1.5);
    EXPECT_EQ(session->takeSpeeds(), std::vector<unsigned>{MediaControlInternal::kNormalSpeed});
    ASSERT_TRUE(listener.waitFor("bufferingComplete"));
    session->buffering(2500, false);
    EXPECT_EQ(session->takeSpeeds(), std::vector<unsigned>{0});
    EXPECT_EQ(currentMs(), 2500u);

    ASSERT_EQ(session->stop(Ticks(true, 2500, Ticks::kUnitMilliseconds)), DZErr_OK);
    ASSERT_EQ(session->play(Ticks(true, 2500, Ticks::kUnitMilliseconds), nullptr), DZErr_OK);
    (void)session->takeSpeeds();
    session->buffering(2600, false);
    EXPECT_TRUE(session->takeSpeeds().empty()) << "a new play starts without a completed buffering";
}

// The playback's report starts with its first play and ends at its close; while the service has
// heartbeats on, one manager follows the playback between the two: each pause, stop and rebuffer
// asks the report for a suspend heartbeat, each unpause and end of buffering after the first for
// a resume. With heartbeats off nothing is asked.
TEST_F(MediaControlVelornTest, TheReportAndItsHeartbeatsFollowThePlaybackFromItsFirstPlayToItsClose) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "heartbeats on" : "heartbeats off");
        systemData().setSendHeartbeats(on);
        // No timed heartbeats: the sender only ever asks when told of a suspend or a resume.
        systemData().setHeartbeatInterval(0);
        persistor->starts.clear();
        persistor->ends.clear();
        persistor->heartbeatsAsked = 0;
        openAndPlay();
        ASSERT_EQ(persistor->starts.size(), 1u);
        EXPECT_EQ(persistor->starts[0].first, 42u);
        EXPECT_EQ(persistor->starts[0].second.toMilliseconds(), 0u);
        session->updatePts(1000, false);
        session->bufferingComplete(1000, 1.5);  // the first resume ends the first buffering: not sent
        EXPECT_EQ(persistor->heartbeatsAsked, 0);

        const int step = on ? 1 : 0;
        ASSERT_EQ(session->pause(Ticks(true, 2000, Ticks::kUnitMilliseconds)), DZErr_OK);
        EXPECT_EQ(persistor->heartbeatsAsked, step);
        ASSERT_EQ(session->unpause(Ticks(true, 2000, Ticks::kUnitMilliseconds)), DZErr_OK);
        EXPECT_EQ(persistor->heartbeatsAsked, 2 * step);
        session->buffering(2500, false);  // a rebuffer
        EXPECT_EQ(persistor->heartbeatsAsked, 3 * step);
        ASSERT_EQ(session->stop(Ticks(true, 3000, Ticks::kUnitMilliseconds)), DZErr_OK);
        EXPECT_EQ(persistor->heartbeatsAsked, 4 * step);
        // Playing again within the same open goes on with the same report.
        ASSERT_EQ(session->play(Ticks(true, 3000, Ticks::kUnitMilliseconds), nullptr), DZErr_OK);
        EXPECT_EQ(persistor->starts.size(), 1u);
        EXPECT_TRUE(persistor->ends.empty());

        session->close();
        ASSERT_EQ(persistor->ends.size(), 1u);
        EXPECT_EQ(persistor->ends[0].toMilliseconds(), 3000u);
        const int asked = persistor->heartbeatsAsked;
        // Closed: nothing follows the playback any more.
        EXPECT_EQ(session->pause(Ticks(true, 3000, Ticks::kUnitMilliseconds)), DZErr_InvalidStateTransition);
        session->close();
        EXPECT_EQ(persistor->heartbeatsAsked, asked);
        EXPECT_EQ(persistor->ends.size(), 1u);
    }
}

// The first completed buffering after the open reports the start-up timings of the header
// download and the master playlist; later ones do not.
TEST_F(MediaControlVelornTest, TheFirstBufferingReportsTheStartupTimings) {
    openAndPlay();
    downloads->setTimingStartDownloading(1000);
    downloads->setTimingFinishDownloading(1300);
    downloads->setTimingReturnMasterPlaylist(1500);
    session->bufferingComplete(0, 1.0);
    downloads->resetTimingValues();
    session->bufferingComplete(0, 1.0);
    auto tags = startPlayTags();
    EXPECT_EQ(tags["dravikcdns"], "300");
    EXPECT_EQ(tags["dravikbldp"], "200");
    EXPECT_GT(std::stoll(tags["dravikplay"]), 0);
}

// The start-up timings are durations of playing time: a step of the date between the open's
// reset of the instants and the first buffering's end changes none of them.
TEST_F(MediaControlVelornTest, TheStartupTimingsCountPlayingTimeWhenTheDateSteps) {
    openAndPlay();
    SystemClockBack back;
    auto jumping = JumpingClock::continuingCurrent();
    downloads->resetTimingValues();
    jumping->advance(0.4);
    jumping->jumpWallDate(-3600);
    session->bufferingComplete(0, 1.0);
    auto tags = startPlayTags();
    EXPECT_EQ(tags["dravikcdns"], "0");
    EXPECT_EQ(tags["dravikbldp"], "0");
    EXPECT_EQ(tags["dravikplay"], "400");
}

// The player's position reaches the listeners on its own thread before its report returns; the
// position a pause takes is posted with the pause, for the event thread.
TEST_F(MediaControlVelornTest, ThePlayersPositionIsDeliveredAtOnceOnItsThread) {
    openAndPlay();
    std::mutex lock;
    std::vector<std::pair<std::string, std::thread::id>> heard;
    vaztest::RecordingListener positions;
    positions.onCall = [&](const std::string& line) {
        if (line.rfind("updatePts", 0) != 0) return;
        std::lock_guard guard(lock);
        heard.emplace_back(line, std::this_thread::get_id());
    };
    session->addListener(positions);
    const auto heardHere = [&](const std::string& line) {
        std::lock_guard guard(lock);
        return std::find(heard.begin(), heard.end(), std::make_pair(line, std::this_thread::get_id())) != heard.end();
    };
    // A report that comes while the event thread is still delivering the play's events is handed
    // to it; one that comes with no delivery under way is delivered by the reporting thread. A
    // handed-over one is heard before the next try, so that the event thread has caught up, however
    // long it was held off.
    bool deliveredHere = false;
    for (uint32_t ms = 1000; ms < 1100 && !deliveredHere; ++ms) {
        session->updatePts(ms, false);
        const std::string line = "updatePts " + std::to_string(ms) + "/1";
        deliveredHere = heardHere(line);
        if (!deliveredHere) {
            ASSERT_TRUE(positions.waitFor(line));
        }
    }
    EXPECT_TRUE(deliveredHere) << "the listeners heard the player's position before its report returned";

    ASSERT_EQ(session->pause(Ticks(true, 2000, Ticks::kUnitMilliseconds)), DZErr_OK);
    ASSERT_TRUE(positions.waitFor("updatePts 2000/1"));
    {
        std::lock_guard guard(lock);
        EXPECT_NE(heard.back().second, std::this_thread::get_id()) << "the pause's from the event thread";
    }
    session->removeListener(positions);
}

// A listener that stops the playback on hearing the player's position: the stop's own position is
// posted with the stop, not delivered inside it, where the facade's lock is held and a listener
// that stops again would wait for itself.
TEST_F(MediaControlVelornTest, AStopAListenerAsksForPostsItsPosition) {
    openAndPlay();
    const std::thread::id reporter = std::this_thread::get_id();
    std::atomic<bool> stopping{false};
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> heardInsideTheStop{false};
    vaztest::RecordingListener stopper;
    stopper.onCall = [&](const std::string& line) {
        if (line == "updatePts 1500/1" && stopping) heardInsideTheStop = true;
        // Only a position delivered by the reporting thread itself, at once.
        if (line.rfind("updatePts 1", 0) != 0 || line == "updatePts 1500/1" || std::this_thread::get_id() != reporter ||
            stopAsked.exchange(true))
            return;
        stopping = true;
        EXPECT_EQ(session->stop(Ticks(true, 1500, Ticks::kUnitMilliseconds)), DZErr_OK);
        stopping = false;
    };
    session->addListener(stopper);
    // Tried again, each handed-over one heard first, until one is delivered by this thread.
    for (uint32_t ms = 1000; ms < 1100 && !stopAsked; ++ms) {
        session->updatePts(ms, false);
        ASSERT_TRUE(stopper.waitFor("updatePts " + std::to_string(ms) + "/1"));
    }
    ASSERT_TRUE(stopAsked.load());
    ASSERT_TRUE(stopper.waitFor("updatePts 1500/1"));
    EXPECT_FALSE(heardInsideTheStop.load()) << "the stop's position was delivered inside the stop";
    session->removeListener(stopper);
}

// The player's network goes into the system data and, when it names a type, into the playback log.
TEST_F(MediaControlVelornTest, NetworkSelection) {
    open({}, "openComplete details");
    session->networkSelection(R"({"nettype":"wifi","netspec":"ac"})");
    EXPECT_EQ(systemData().netType(), "wifi");
    session->networkSelection(R"({"nettype":"","netspec":"lte"})");
    session->networkSelection("not json");
    session->networkSelection("[1]");
    EXPECT_EQ(systemData().netType(), "");
    const std::vector<Message> selections = records(Message::NetworkSel);
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_EQ(selections[0].tags.at("nettype"), "wifi");
    EXPECT_EQ(selections[0].tags.at("netspec"), "ac");
    for (const char* absent : {"mcc", "mnc", "carrier"}) {
        const auto found = selections[0].tags.find(absent);
        EXPECT_TRUE(found == selections[0].tags.end() || found->second.empty()) << absent;
    }
}

// Subtitles of an audio language, from the player's subtitle information: a forced-narrative
// track needs the forced flag and the language without its mark.
TEST_F(MediaControlVelornTest, SubtitleLookups) {
    auto subtitle = [](const char* language, bool cc, int index) {
        pf::Value entry = pf::Value::dictionary({{"bcp47", language}, {"cc", cc}});
        if (index >= 0) entry.setObjectForKey(index, "trackIndex");
        return entry;
    };
    auto audio = [](const char* language, pf::Value subtitles) {
        return pf::Value::dictionary({{"audio", pf::Value::dictionary({{"bcp47", language}})}, {"subtitles", subtitles}});
    };
    const pf::Value full = pf::Value::array(
        {audio("en", pf::Value::array({subtitle("fr-x-fn", false, 4), subtitle("fr", false, 2), subtitle("fr", true, 3),
                                       subtitle("de", false, -1)})),
         audio("es", pf::Value::array({subtitle("fr", false, 9)}))});
    const pf::Value forcedOnly = pf::Value::array({audio("en", pf::Value::array({subtitle("fr-x-fn", false, 4)}))});

    struct Case {
        const pf::Value* information;
        const char* audioLanguage;
        const char* subtitleLanguage;
        bool forced, cc;
        int32_t index;
    };
    const std::vector<Case> cases = {
        {&full, "en", "fr", true, false, 4},  {&full, "en", "fr", false, false, 2}, {&full, "en", "fr", false, true, 3},
        {&full, "en", "de", false, false, -1}, {&full, "es", "fr", false, false, 9}, {&full, "it", "fr", false, false, -1},
        {&forcedOnly, "en", "fr", true, false, 4}, {&forcedOnly, "en", "fr", false, false, -1},
        {&forcedOnly, "en", "fr-x-fn", true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.audioLanguage) + "/" + c.subtitleLanguage + (c.forced ? " forced" : "") +
                     (c.cc ? " cc" : ""));
        playlists->subtitles = *c.information;
        EXPECT_EQ(session->getSubtitleIndex(c.audioLanguage, "", c.subtitleLanguage, c.forced, c.cc), c.index);
    }

    playlists->subtitles = full;
    bool forced = false;
    EXPECT_EQ(session->getSubtitlesForLanguage("en", forced), (std::vector<std::string>{"fr", "de"}));
    EXPECT_TRUE(forced);
    EXPECT_EQ(session->getSubtitlesForLanguage("es", forced), std::vector<std::string>{"fr"});
    EXPECT_FALSE(forced);
    playlists->subtitles = pf::Value::array({audio("es", pf::Value::array({pf::Value::dictionary({{"cc", false}})}))});
    EXPECT_EQ(session->getSubtitlesForLanguage("es", forced), std::vector<std::string>{""});
    EXPECT_TRUE(forced) << "a subtitle without a language counts as forced";

    downloads->setMovieHeaderDownloaderInPlayback(nullptr);
    EXPECT_EQ(session->getSubtitleIndex("en", "", "fr", false, false), -1);
    EXPECT_TRUE(session->getSubtitlesForLanguage("en", forced).empty());
}

namespace {

const char* const kAuthorization = R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT", "expiration": 2000000000},
    "cdns": [{"id": 20, "name": "edge", "rank": 1}],
    "video": [{"downloadables": [{"id": "v1", "bitrate": 3000, "profile": "profile-7", "urls": [[20, "http://e/v1"]]},
                                 {"id": "v2", "bitrate": 1500, "profile": "profile-7", "urls": [[20, "http://e/v2"]]}]}],
    "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [{"id": "a", "bitrate": 96,
               "profile": "heaac-2-dash", "urls": [[20, "http://e/a"]]}]}]}]}})";

// The session opening a title that the ZADO stub authorizes through the real authorization
// manager; the header download only keeps what it was asked.
class MediaControlVelornOpenTest : public vaztest::ZadoStubFixture {
protected:
    MediaControlVelornOpenTest() {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
        IMovieHeaderDownload::setShared(download);
        DuzurazPlaybackHost::setSharedInstance(playback);
        DuzurazPlaylistHost::setSharedInstance(playlists);
        zado::ZadoRegistry::setPlaydataPersistor(persistor);
        zado::ZadoRegistry::setAuthorizationManager(authorization);
        session = std::make_unique<MediaControlInternalVelorn>();
        session->addListener(listener);
    }
    ~MediaControlVelornOpenTest() override {
        session->close();
        session->removeListener(listener);
        session.reset();
        zado::ZadoRegistry::setAuthorizationManager(nullptr);
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
        DuzurazPlaylistHost::setSharedInstance(nullptr);
        DuzurazPlaybackHost::setSharedInstance(nullptr);
        IMovieHeaderDownload::setShared(nullptr);
        ContentHeaderDownloaderManager::sharedInstance()->clearManifestCache();
    }

    vaztest::ScopedTestHost host;
    vaztest::RecordingSink sink;
    std::shared_ptr<vaztest::RecordingDownload> download = std::make_shared<vaztest::RecordingDownload>();
    std::shared_ptr<vaztest::TestPlaybackHost> playback = std::make_shared<vaztest::TestPlaybackHost>();
    std::shared_ptr<BuildingPlaylistHost> playlists = std::make_shared<BuildingPlaylistHost>();
    std::shared_ptr<vaztest::RecordingPersistor> persistor = std::make_shared<vaztest::RecordingPersistor>();
    std::shared_ptr<zado::ZadoAuthorizationManager> authorization = std::make_shared<zado::ZadoAuthorizationManager>();
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter =
        std::make_shared<DURAdiroz::Log::PlaybackReporter>(42, true);
    vaztest::DetailsListener listener;
    std::unique_ptr<MediaControlInternalVelorn> session;
};

}  // namespace

// Authorized by the service, the title opens with the builder's master playlist; refused, the
// open fails with the service's refusal and reports its error code.
TEST_F(MediaControlVelornOpenTest, OpensATitleTheServiceAuthorizes) {
    stub.script("authorization", {*pf::JSONObjectWithData(kAuthorization)});
    ASSERT_EQ(session->open(42, 7, 1, reporter, nullptr), DZErr_OK);
    ASSERT_TRUE(listener.waitFor("openComplete details"));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"stateChanged 0", "audioTrackChanged 0", "stateChanged 3",
                                                          "openComplete details"}));
    EXPECT_EQ(download->asked, std::vector<uint32_t>{42});
    const std::vector<std::string> told = playback->told;
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), "mediaWillAuthorize");
    EXPECT_EQ(std::vector<std::string>(told.end() - 2, told.end()),
              (std::vector<std::string>{"mediaWillBuildPlaylists", "mediaDidBuildPlaylists"}));
    const pf::Value details = listener.details();
    EXPECT_EQ(details["url"].stringValue(), "dzhls://127.0.0.1/index.m3u8");
    EXPECT_EQ(details["index"].stringValue(), "#EXTM3U");
    EXPECT_EQ(details["bookmark"].intValue(-1), 0);
    session->close();
    ASSERT_TRUE(listener.waitFor("stateChanged 4"));

    stub.script("authorization", {*pf::JSONObjectWithData(R"({"error": {"code": 556, "description": "d", "actionid": 3}})")});
    reporter = std::make_shared<DURAdiroz::Log::PlaybackReporter>(43, true);
    ASSERT_EQ(session->open(43, 7, 1, reporter, nullptr), DZErr_OK);  // 42 is in the header cache
    ASSERT_TRUE(listener.waitFor("error " + vaztest::RecordingListener::hex(DZErr_MC_AuthFailureZADO)));
    const std::vector<std::string> calls = listener.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "openComplete details"), 1);
    std::vector<Message> startplays;
    for (const auto& message : sink.messages())
        if (message.type == Message::StartPlay) startplays.push_back(message);
    ASSERT_EQ(startplays.size(), 2u) << "the first playback's at its close, then the failure's";
    EXPECT_EQ(startplays.back().tags.at("zadoerr"), "556");
    EXPECT_EQ(startplays.back().tags.at("errormsg"), "authorizeMovie:DZErr_ZADOResponseFailed");
}
