#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/StreamingConfigParameter.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"

#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/RecordingPersistor.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/RecordingListener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;
using duzuraz::util::EventDispatcher;

namespace {

class MediaControlEngineTest : public vaztest::LibraryFixture {
protected:
    MediaControlEngineTest() { startSystemData(); }
};

// An engine over the recording persistor and a stand-in authorization manager, with a
// recording listener.
class MediaControlSessionTest : public vaztest::LibraryFixture {
protected:
    MediaControlSessionTest() {
        startSystemData();
        zado::ZadoRegistry::setPlaydataPersistor(persistor);
        zado::ZadoRegistry::setAuthorizationManager(authorization);
        engine = std::make_unique<MediaControlInternal>();
        engine->addListener(listener);
    }
    ~MediaControlSessionTest() override {
        engine->close();
        engine->removeListener(listener);
        engine.reset();
        zado::ZadoRegistry::setAuthorizationManager(nullptr);
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
    }

    // Opens title 42 and waits until it is ready to play.
    void openTitle() {
        ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK);
        ASSERT_TRUE(listener.waitFor("openComplete null"));
    }
    // Waits until everything posted so far has been delivered, with a mark of its own.
    void drain() {
        const auto mark = static_cast<DZErrors>(++marks);
        ASSERT_EQ(engine->postListenerEvent(std::make_shared<WarningEvent>(mark)), DZErr_OK);
        ASSERT_TRUE(listener.waitFor("warning " + vaztest::RecordingListener::hex(mark)));
        marked = listener.count();
    }
    // What was delivered since the last `drain`, up to the next mark.
    std::vector<std::string> sinceMark() {
        const size_t from = marked;
        drain();
        std::vector<std::string> calls = listener.calls();
        return {calls.begin() + static_cast<long>(from), calls.end() - 1};
    }
    std::string failureRecord() { return systemData().playbackFailureRecord(); }
    // One playback of the open title, failing when asked.
    void playOnce(bool fail) {
        ASSERT_EQ(engine->play(Ticks(true, 0, Ticks::kUnitMilliseconds), nullptr), DZErr_OK);
        if (fail) engine->streamingFailure(1, 0, -5, 0, "gone");
        ASSERT_EQ(engine->stop(Ticks(true, 3000, Ticks::kUnitMilliseconds)), DZErr_OK);
    }

    std::shared_ptr<vaztest::RecordingPersistor> persistor = std::make_shared<vaztest::RecordingPersistor>();
    std::shared_ptr<vaztest::TestAuthorizationManager> authorization =
        std::make_shared<vaztest::TestAuthorizationManager>();
    vaztest::RecordingListener listener;
    std::unique_ptr<MediaControlInternal> engine;
    size_t marked = 0;
    int32_t marks = 0;
};

}  // namespace

// The device's deregistration forgets the stream download speed record; its registration, and a
// deregistration once the engine has gone, leave it alone.
TEST_F(MediaControlEngineTest, DeactivationClearsTheStreamDownloadSpeedRecord) {
    systemData().setStreamDownloadSpeedRecord("cdn7:5120");
    {
        MediaControlInternal engine;
        EventDispatcher::publish(EventDispatcher::Registered);
        EXPECT_EQ(systemData().streamDownloadSpeedRecord(), "cdn7:5120");
        EventDispatcher::publish(EventDispatcher::Deregistered);
        EXPECT_EQ(systemData().streamDownloadSpeedRecord(), "");
    }
    systemData().setStreamDownloadSpeedRecord("cdn8:4096");
    EventDispatcher::publish(EventDispatcher::Deregistered);
    EXPECT_EQ(systemData().streamDownloadSpeedRecord(), "cdn8:4096");
}

TEST_F(MediaControlEngineTest, TheEngineHasTheStreamingParametersFetched) {
    MediaControlInternal engine;
    const std::vector<std::string> files = systemData().serviceFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "streaming"), files.end());
}

TEST(MediaControlRegistry, HoldsTheOneMediaControlUntilEmptied) {
    EXPECT_EQ(MediaControlRegistry::getMediaControl(), nullptr);
    auto control = std::make_shared<MediaControl>();
    std::weak_ptr<MediaControl> watch = control;
    MediaControlRegistry::setMediaControl(control);
    EXPECT_EQ(MediaControlRegistry::getMediaControl(), control);
    control.reset();
    EXPECT_FALSE(watch.expired());
    MediaControlRegistry::setMediaControl(nullptr);
    EXPECT_TRUE(watch.expired()) << "emptying the registry lets the last holder go";
    EXPECT_EQ(MediaControlRegistry::getMediaControl(), nullptr);
}

// The facade hands out its engine and lets abortOpen and the queries through while another
// caller has its turn (here a removal waiting for a delivery in progress).
TEST(MediaControl, AbortOpenAndQueriesNeedNoTurn) {
    MediaControl control;
    auto* engine = dynamic_cast<MediaControlInternal*>(control.getInternalMediaControl());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getInternalMediaControl(), nullptr);

    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
    vaztest::RecordingListener listener;
    listener.onCall = [&](const std::string&) {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    ASSERT_EQ(control.addListener(listener), DZErr_OK);
    ASSERT_EQ(engine->postListenerEvent(std::make_shared<UnderflowEvent>()), DZErr_OK);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    std::atomic<bool> removing{false}, removed{false};
    std::thread remover([&] {
        removing = true;
        EXPECT_EQ(control.removeListener(listener), DZErr_OK);
        removed = true;
    });
    ASSERT_TRUE(vaztest::eventually([&] { return removing.load(); }));

    control.abortOpen();
    EXPECT_TRUE(engine->isOpenAborted());
    EXPECT_EQ(control.getState(), IMediaControl::CLOSED);
    EXPECT_TRUE(control.getAudioTrackList(true).empty());
    EXPECT_FALSE(removed);

    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
    remover.join();
    control.close();
    EXPECT_FALSE(engine->isOpenAborted()) << "a close ends what the abort was about";
}

// The open authorizes the title on the event thread and ends ready to play, with the native audio
// track chosen; a second open is refused; the close ends the download manager's playback state.
TEST_F(MediaControlSessionTest, OpenAuthorizesAndEndsReadyToPlay) {
    openTitle();
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"stateChanged 0", "audioTrackChanged 0", "stateChanged 3",
                                                          "openComplete null"}));
    EXPECT_EQ(engine->getState(), IMediaControl::STOPPED);
    EXPECT_EQ(engine->getMovieID(), 42u);
    EXPECT_EQ(authorization->asked, std::vector<uint32_t>{42});
    EXPECT_EQ(authorization->prefetches, std::vector<bool>{false});
    EXPECT_EQ(engine->open(43, 7, 1, nullptr, nullptr), DZErr_InvalidStateTransition);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_InvalidStateTransition), 0xF000001Eu);

    const std::vector<IMediaControl::AudioTrackInfo> audio = engine->getAudioTrackList(false);
    EXPECT_TRUE(audio.empty()) << "the manifest's audio streams carry no channel counts";

    ContentHeaderDownloaderManager::sharedInstance()->setDownloadingState(true, 42);
    engine->close();
    bool downloading = true;
    uint32_t movie = 1;
    ContentHeaderDownloaderManager::sharedInstance()->getDownloadingState(downloading, movie);
    EXPECT_FALSE(downloading);
    EXPECT_EQ(movie, 0u);
    EXPECT_EQ(engine->getState(), IMediaControl::CLOSED);
    EXPECT_EQ(engine->getMovieID(), 0u);
    EXPECT_TRUE(listener.waitFor("stateChanged 4"));
}

// What each state answers: the refusals change nothing and post nothing.
TEST_F(MediaControlSessionTest, StatesAnswerTheirRequests) {
    const Ticks at(true, 1000, Ticks::kUnitMilliseconds);
    EXPECT_EQ(engine->stop(at), DZErr_OK) << "closed";
    EXPECT_EQ(engine->pause(at), DZErr_InvalidStateTransition);
    EXPECT_EQ(engine->play(at, nullptr), DZErr_InvalidStateTransition);
    EXPECT_EQ(engine->selectAudioTrack(0), DZErr_NotAllowed);
    EXPECT_EQ(static_cast<uint32_t>(DZErr_NotAllowed), 0xF0000026u);
    drain();
    EXPECT_EQ(listener.calls(), std::vector<std::string>{"warning 0x00000001"}) << "nothing posted while closed";

    openTitle();
    drain();
    EXPECT_EQ(engine->stop(at), DZErr_OK) << "stopped";
    EXPECT_EQ(engine->unpause(at), DZErr_InvalidStateTransition);
    EXPECT_EQ(engine->selectAudioTrack(1), DZErr_Bad) << "one audio track";
    EXPECT_EQ(engine->selectAudioTrack(0), DZErr_OK);
    EXPECT_EQ(sinceMark(), std::vector<std::string>{"audioTrackChanged 0"});

    EXPECT_EQ(engine->play(at, nullptr), DZErr_OK);
    EXPECT_EQ(engine->getCurrentPts(), at);
    EXPECT_EQ(engine->unpause(at), DZErr_OK) << "playing";
    EXPECT_EQ(engine->pause(at), DZErr_OK);
    EXPECT_EQ(engine->pause(at), DZErr_OK) << "paused";
    EXPECT_EQ(engine->unpause(at), DZErr_OK);
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"stateChanged 1", "updatePts 1000/1", "stateChanged 2",
                                                     "updatePts 1000/1", "stateChanged 1"}));
    engine->close();
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"updatePts 1000/1", "stateChanged 3", "stateChanged 4"}))
        << "a close while playing stops first, where it is";
}

// A close while the authorization is held ends the open at once: the transaction is aborted, the
// state is CLOSED, and the open's one outcome is the abort, after CLOSED; a stop meanwhile is
// refused.
TEST_F(MediaControlSessionTest, CloseDuringTheOpenAbortsTheAuthorization) {
    authorization->hold = true;
    ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK);
    ASSERT_TRUE(authorization->waitUntilHolding());
    EXPECT_EQ(engine->getState(), IMediaControl::OPENING);
    EXPECT_EQ(engine->stop(Ticks(true, 0, Ticks::kUnitMilliseconds)), DZErr_InvalidStateTransition);
    EXPECT_EQ(engine->selectAudioTrack(0), DZErr_NotAllowed);
    engine->close();
    EXPECT_TRUE(authorization->wasAborted());
    EXPECT_EQ(engine->getState(), IMediaControl::CLOSED);
    drain();
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"stateChanged 0", "stateChanged 4", "error 0xf000003a",
                                                          "warning 0x00000001"}));
    // The engine opens again afterwards.
    authorization->hold = false;
    openTitle();
}

// The playback record hears of the stop of a closed open, unless the open was given up first.
TEST_F(MediaControlSessionTest, ClosedOpenEndsItsPlaybackRecordUnlessGivenUp) {
    authorization->hold = true;
    for (const bool givenUp : {false, true}) {
        vaztest::RecordingSink sink;
        auto reporter = std::make_shared<DURAdiroz::Log::PlaybackReporter>(42, false);
        authorization->holding = authorization->aborted = false;
        ASSERT_EQ(engine->open(42, 7, 1, reporter, nullptr), DZErr_OK);
        ASSERT_TRUE(authorization->waitUntilHolding());
        if (givenUp) engine->abortOpen();
        engine->close();
        int endplays = 0;
        for (const auto& message : sink.messages()) endplays += message.type == DURAdiroz::Log::Message::EndPlay;
        EXPECT_EQ(endplays, givenUp ? 0 : 1) << (givenUp ? "given up" : "closed");
        EXPECT_FALSE(engine->isOpenAborted()) << "the close ends what the abort was about";
    }
}

// Closes racing the preparation on the event thread: every open ends closed with exactly one
// outcome, completed or aborted, and the next open starts clean.
TEST_F(MediaControlSessionTest, EveryOpenHasOneOutcomeWhateverTheCloseMeets) {
    constexpr int kOpens = 60;
    for (int i = 0; i < kOpens; ++i) {
        ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK) << i;
        engine->close();
        ASSERT_EQ(engine->getState(), IMediaControl::CLOSED);
    }
    drain();
    const std::vector<std::string> calls = listener.calls();
    auto count = [&](const std::string& line) { return std::count(calls.begin(), calls.end(), line); };
    EXPECT_EQ(count("openComplete null") + count("error 0xf000003a"), kOpens);
    EXPECT_EQ(count("stateChanged 4"), kOpens);
    EXPECT_EQ(count("stateChanged 0"), kOpens);
}

// A listener that closes the open as it starts: the preparation never runs, and the open's one
// outcome is the abort. A failure thrown inside the preparation is the open's outcome too.
TEST_F(MediaControlSessionTest, OpenEndedOnTheEventThreadOrByAThrow) {
    bool closeOnOpening = true;
    listener.onCall = [&](const std::string& line) {
        if (line == "stateChanged 0" && closeOnOpening) {
            closeOnOpening = false;
            engine->close();
        }
    };
    ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK);
    ASSERT_TRUE(listener.waitFor("error 0xf000003a"));
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"stateChanged 0", "stateChanged 4", "error 0xf000003a"}));
    EXPECT_TRUE(authorization->asked.empty());

    authorization->throwing = "no answer";
    ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK);
    ASSERT_TRUE(listener.waitFor("exception no answer"));
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"stateChanged 0", "exception no answer", "stateChanged 4"}));

    authorization->throwing.clear();
    openTitle();
}

// A refused authorization is posted in the media-control category, once, and closes the engine.
TEST_F(MediaControlSessionTest, RefusedAuthorizationIsPostedAndCloses) {
    struct Case {
        DZErrors answer;
        const char* posted;
    };
    for (const Case& c : {Case{DZErr_ZADOResponseFailed, "error 0xf0010002"}, Case{DZErr_Bad, "error 0xf0010001"},
                          Case{DZErr_ZADOResponseCryptoFailure, "error 0xf0010002"}}) {
        authorization->result = c.answer;
        drain();
        ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK);
        ASSERT_TRUE(listener.waitForCount(marked + 3));
        EXPECT_EQ(sinceMark(), (std::vector<std::string>{"stateChanged 0", c.posted, "stateChanged 4"}))
            << std::hex << c.answer;
        EXPECT_EQ(engine->getState(), IMediaControl::CLOSED);
    }
}

// The playback record of a refused open names the service's error and where it failed.
TEST_F(MediaControlSessionTest, RefusedAuthorizationIsReported) {
    vaztest::RecordingSink sink;
    authorization->result = DZErr_ZADOResponseFailed;
    authorization->zadoError = 1009;
    auto reporter = std::make_shared<DURAdiroz::Log::PlaybackReporter>(42, false);
    ASSERT_EQ(engine->open(42, 7, 1, reporter, nullptr), DZErr_OK);
    ASSERT_TRUE(listener.waitFor("stateChanged 4"));
    std::map<std::string, std::string> tags;
    for (const auto& message : sink.messages())
        if (message.tags.count("errormsg")) tags = message.tags;
    EXPECT_EQ(tags["errormsg"], "authorizeMovie:DZErr_ZADOResponseFailed");
    EXPECT_EQ(tags["zadoerr"], "1009");
}

// The stored count of failed playbacks in a row: one more per failing playback, however often it
// fails, and back to 0 after a good one.
TEST_F(MediaControlSessionTest, CountsFailedPlaybacksInARow) {
    openTitle();
    playOnce(true);
    EXPECT_EQ(failureRecord(), "1");
    engine->streamingFailure(1, 0, -5, 0, "again");
    playOnce(true);
    EXPECT_EQ(failureRecord(), "2") << "one count per playback";
    playOnce(false);
    EXPECT_EQ(failureRecord(), "0");
    systemData().setPlaybackFailureRecord("");
    playOnce(true);
    EXPECT_EQ(failureRecord(), "1");
    EXPECT_TRUE(listener.waitFor("error 0xf001000b"));
}

// Opens between verbose download logging: the first of the process logs, the next divisor - 1
// do not, and then one logs again.
TEST(MediaControlEngine, VerboseDownloadLoggingOneOpenInDivisor) {
    uint32_t counter = 0x0FFFFFFF;
    std::vector<int> quiet;
    for (int open = 1; open <= 201; ++open)
        if (MediaControlInternal::countVerboseOpen(counter, 100)) quiet.push_back(open);
    ASSERT_EQ(quiet.size(), 198u);
    EXPECT_EQ(quiet.front(), 2);
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 101), 0);
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 201), 0);
    EXPECT_EQ(std::count(quiet.begin(), quiet.end(), 100), 1);
}

TEST_F(MediaControlSessionTest, TheGapBetweenTheFirstTwoCdnWeightsIsAStreamingParameter) {
    authorization->cdnWeights = {30, 70, 5};
    openTitle();
    EXPECT_EQ(engine->streamingConfig()->queryParameter("bandwidthGapBetweenDomains"), "40");
    EXPECT_EQ(engine->streamingConfig()->queryParameter("socketReceiveBufferSize"), "131072");
}

// Buffering progress in percent; none without a total; the end of buffering posts 100 and
// completes.
TEST_F(MediaControlSessionTest, BufferingReportsBecomeListenerEvents) {
    openTitle();
    drain();
    engine->bufferingStatus(200, 50);
    engine->bufferingStatus(0, 5);
    engine->bufferingStatus(3, 2);
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"buffering 25", "buffering 66"}));
    ASSERT_EQ(engine->play(Ticks(true, 0, Ticks::kUnitMilliseconds), nullptr), DZErr_OK);
    engine->endBuffering(1500);
    EXPECT_EQ(engine->getCurrentPts(), Ticks(true, 1500, Ticks::kUnitMilliseconds));
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"stateChanged 1", "buffering 100", "bufferingComplete"}));
}

// A stream switch of the player, told to the listeners with the stream's figures; a switch on a
// track that is neither audio nor video changes nothing.
TEST_F(MediaControlSessionTest, StreamSwitchesReachTheListeners) {
    authorization->spec.tracks.push_back({2, {{"49156 t1", 1}}});
    openTitle();
    drain();
    engine->streamSelected(0, 0, vaztest::ms(2000), 0, 3);
    engine->streamSelected(1, 1, vaztest::ms(2500), 0, 0);
    engine->streamSelected(2, 0, vaztest::ms(2500), 0, 0);
    engine->streamSelected(0, 9, vaztest::ms(2500), 0, 0);
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"streamSelected 1 3072000 sd 0x0 1:1 2000/1 3",
                                                     "streamSelected 0 1536000 sd 0x0 1:1 2500/1 0"}));
}

// Selecting no subtitles after a track posts the change; the same choice again posts nothing.
TEST_F(MediaControlSessionTest, SubtitleSelectionPostsChangesOnly) {
    authorization->timedTextTracks = 2;
    openTitle();
    drain();
    EXPECT_EQ(engine->selectSubtitleTrack(2, false, "x"), DZErr_Bad);
    EXPECT_EQ(engine->selectSubtitleTrack(-2, false, "x"), DZErr_Bad);
    EXPECT_EQ(engine->selectSubtitleTrack(1, false, "sub-1"), DZErr_OK);
    EXPECT_EQ(engine->getCurrentSubtitleTrack(), 1);
    EXPECT_EQ(engine->selectSubtitleTrack(-1, false, ""), DZErr_OK);
    EXPECT_EQ(engine->selectSubtitleTrack(-1, false, ""), DZErr_OK);
    EXPECT_EQ(engine->getCurrentSubtitleTrack(), -1);
    EXPECT_EQ(engine->getSubtitleTrackList(false).size(), 2u);
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"subtitleTrackChanged 1", "subtitleTrackChanged -1"}));

    // Drawn by the listeners, a subtitle reaches them at once; drawn by the device, it waits in
    // the device's queue, and what does not fit is dropped with a line.
    const xml::DfxpParser::Subtitle subtitle{5, 1000, 2000, "hello"};
    EXPECT_EQ(engine->selectSubtitleTrack(0, false, "sub-0"), DZErr_OK);
    EXPECT_EQ(sinceMark(), std::vector<std::string>{"subtitleTrackChanged 0"});
    engine->showSubtitle(subtitle);
    engine->removeSubtitle(subtitle);
    EXPECT_EQ(sinceMark(), (std::vector<std::string>{"showSubtitle 5 0 hello", "removeSubtitle 5"}));
    EXPECT_EQ(engine->selectSubtitleTrack(0, true, "sub-0"), DZErr_OK) << "the device takes over";
    vaztest::RecordingSink sink;
    for (int i = 0; i < 16; ++i) engine->showSubtitle(subtitle);
    const std::vector<std::string> lines = sink.texts();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Subtitle Device Queue overflow"), 1);
    EXPECT_EQ(sinceMark(), std::vector<std::string>{"subtitleTrackChanged 0"});
}

// The audio tracks as offered: language fields, type, codec and channels from the manifest, a
// track with a bad language left out; the last native audio track is the open's choice.
TEST_F(MediaControlSessionTest, AudioTracksAndTheirFigures) {
    authorization->spec.tracks = {{1, {{"11 v1", 3000}}},
                                  {0, {{"24585 a1", 96}}},
                                  {0, {{"24591 b1", 192}}},
                                  {0, {{"24585 c1", 96}}},
                                  {3, {{"16 m1", 2000}}}};
    authorization->adjust = [](ase::Manifest& manifest) {
        struct Track {
            const char* language;
            ase::ManifestTrack::Kind kind;
            bool native;
            int32_t channels;
            const char* id;
        };
        const Track tracks[] = {{"en| en| eng| English", ase::ManifestTrack::KIND_PRIMARY, false, 2, "A1"},
                                {"fr| fr| fra| Francais", ase::ManifestTrack::KIND_COMMENTARY, true, 6, "B1"},
                                {"xx", ase::ManifestTrack::KIND_PRIMARY, false, 2, "C1"},
                                {"de| de| deu| Deutsch", ase::ManifestTrack::KIND_NONE, true, 0, "M1"}};
        for (size_t i = 0; i < 4; ++i) {
            ase::ManifestTrack& track = *manifest.getTracks()[i + 1];
            track.setLanguage(tracks[i].language);
            track.setKind(tracks[i].kind);
            track.setNative(tracks[i].native);
            track.setTrackId(tracks[i].id);
            if (tracks[i].channels) track.getStreams()[0]->getChannelCounts().push_back(tracks[i].channels);
        }
    };
    vaztest::RecordingSink sink;
    ASSERT_EQ(engine->open(42, 7, 1, nullptr, nullptr), DZErr_OK);
    ASSERT_TRUE(listener.waitFor("openComplete null"));
    EXPECT_TRUE(listener.waitFor("audioTrackChanged 1"));
    EXPECT_EQ(engine->getCurrentAudioTrack(), 1);

    const std::vector<IMediaControl::AudioTrackInfo> audio = engine->getAudioTrackList(false);
    ASSERT_EQ(audio.size(), 3u);
    struct Expected {
        const char* language;
        const char* description;
        IMediaControl::AudioTrackType type;
        int32_t codec, channels;
        bool native;
        const char* tag;
    };
    const Expected expected[] = {{"en", "English", IMediaControl::PRIMARY, 2, 2, false, "A1"},
                                 {"fr", "Francais", IMediaControl::COMMENTARY, 3, 6, true, "B1"},
                                 {"de", "Deutsch", IMediaControl::UNKNOWN, 2, 2, true, "M1"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(audio[i].language, expected[i].language);
        EXPECT_EQ(audio[i].languageDescription, expected[i].description);
        EXPECT_EQ(audio[i].trackType, expected[i].type) << i;
        EXPECT_EQ(audio[i].codec, expected[i].codec) << i;
        EXPECT_EQ(audio[i].channels, expected[i].channels) << i;
        EXPECT_EQ(audio[i].isNative, expected[i].native) << i;
        EXPECT_EQ(audio[i].trackTag, expected[i].tag);
    }
    const std::vector<std::string> lines = sink.texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Bad language found in ManifestTrack: xx"), lines.end());
    EXPECT_EQ(engine->selectAudioTrack(2), DZErr_OK) << "three audio tracks, whatever the list offers";
    EXPECT_EQ(engine->selectAudioTrack(3), DZErr_Bad);

    uint32_t x = 0, y = 0;
    engine->getDisplayAspectRatio(x, y);
    EXPECT_EQ(x, 1u);
    EXPECT_EQ(y, 1u);
    EXPECT_EQ(engine->bringVideoToFront(), DZErr_NotAllowed) << "the box keeps its planes";
}

// A title prefetched is authorized ahead of its playback, nothing of the playback changing.
TEST_F(MediaControlSessionTest, PrefetchAuthorizesAheadOfPlayback) {
    engine->prefetchMovie(77, 5400, nullptr);
    EXPECT_EQ(authorization->asked, std::vector<uint32_t>{77});
    EXPECT_EQ(authorization->prefetches, std::vector<bool>{true});
    EXPECT_EQ(engine->getState(), IMediaControl::CLOSED);
    EXPECT_EQ(listener.count(), 0u);
}

// A device whose content profiles break a rule keeps the engine from playing.
TEST_F(MediaControlSessionTest, ABrokenCapabilityRefusesToOpen) {
    vaztest::ScopedTestHost host;
    host.host->profiles = std::map<std::string, std::vector<int64_t>>{{"video", {23}}};
    MediaControlInternal refusing;
    EXPECT_EQ(refusing.configurationError(), "myType != UNKNOWN_VIDEO_CODEC");
    EXPECT_EQ(refusing.open(42, 7, 1, nullptr, nullptr), DZErr_Bad);
    EXPECT_EQ(refusing.getState(), IMediaControl::CLOSED);
}

TEST(MediaControlEngine, CapabilityRules) {
    struct Case {
        std::vector<int32_t> video, audio;
        std::string broken;
    };
    const std::vector<Case> cases = {
        {{11, 12, 13}, {24585, 24591}, ""},
        {{11}, {24580}, "myType == containerType"},
        {{11, 11}, {24585}, "res == profiles.end()"},
        {{23}, {}, "myType != UNKNOWN_VIDEO_CODEC"},
        {{2, 4}, {}, "myType == videoCodecType"},
        {{12, 15}, {}, "myType == containerType"},
        {{}, {24592}, "myAudioCodecType != UNKNOWN_AUDIO_CODEC"},
        {{}, {}, ""},
    };
    for (const Case& c : cases) {
        device::ISystem::Capability capability;
        capability.videoProfiles = c.video;
        capability.audioProfiles = c.audio;
        EXPECT_EQ(MediaControlInternal::checkCapability(capability), c.broken) << ::testing::PrintToString(c.video);
    }
    device::ISystem::Capability repeatedText;
    repeatedText.subtitleProfiles = {49156, 49156};
    EXPECT_EQ(MediaControlInternal::checkCapability(repeatedText), "res == profiles.end()");
}

TEST(MediaControlEngine, PositionsInMilliseconds) {
    struct Case {
        Ticks position;
        int32_t duration;
        uint32_t ms;
    };
    const std::vector<Case> cases = {
        {Ticks(true, 500, 0), 5000, 1000},
        {Ticks(true, 1000, 1), 5000, 1000},
        {Ticks(true, 90000, 2), 5000, 1000},
        {Ticks(true, 10000000, 3), 5000, 1000},
        {Ticks(true, 1000, 4), 5000, 0},
        {Ticks(false, 1000, 1), 5000, 0},
        {Ticks(true, 9000, 1), 5000, 5000},
        {Ticks(true, 9000, 1), -1, 9000},
        {Ticks(true, uint64_t{1} << 40, 1), 5000, 5000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaControlInternal::positionMs(c.position, c.duration), c.ms)
            << c.position.value << " at unit " << c.position.unit << ", duration " << c.duration;
}
