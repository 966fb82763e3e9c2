#include "vaz/app/zud/DzObject.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDZadoHandler.h"
#include "vaz/app/zud/bridge/MediaBridge.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/UserTransaction.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"

#include "tests/vaz/support/BridgeFixture.h"
#include "tests/vaz/support/ManifestBuilder.h"
#include "tests/vaz/support/RecordingMediaControl.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace duzuraz;
using duzuraz::mediacontrol::IMediaControl;
using duzuraz::zud::MediaBridge;
using duzuraz::zud::Response;
using duzuraz::zud::Variant;
using duzuraz::zud::ZUD;

namespace {

// A reporter that writes down the user's actions and the repositions it hears.
class RecordingReporter : public DURAdiroz::Log::PlaybackReporter {
public:
    RecordingReporter(unsigned movieId, bool stall, std::vector<std::string>* log)
        : PlaybackReporter(movieId, stall), mLog(log) {}
    void userPlay(const ase::AseTimeStamp& position) override {
        mLog->push_back("userPlay " + std::to_string(position.getTicks()));
        PlaybackReporter::userPlay(position);
    }
    void userPause() override { mLog->push_back("userPause"); }
    void userUnpause() override { mLog->push_back("userUnpause"); }
    void userStop(StopReason reason) override { mLog->push_back("userStop " + std::to_string(reason)); }
    void playbackReposition(const ase::AseTimeStamp& position, bool restart) override {
        mLog->push_back("reposition " + std::to_string(position.getTicks()) + "/" +
                        std::to_string(position.getTimescale()) + (restart ? " restart" : ""));
    }

private:
    std::vector<std::string>* mLog;
};

// The media object with recording reporters; `stalls` keeps the flag each one was made with.
class TestMediaBridge final : public MediaBridge {
public:
    TestMediaBridge(DzObject* parent, IMediaControl* engine) : MediaBridge(parent, nullptr, engine) {}
    std::vector<std::string> reporterLog;
    std::vector<bool> stalls;

protected:
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> createPlaybackReporter(uint32_t movieId, bool stall) override {
        stalls.push_back(stall);
        return std::make_shared<RecordingReporter>(movieId, stall, &reporterLog);
    }
};

// A media object over the recording engine, under a "vizo" of its own, inside a running bridge
// (so its responses reach the recording connection as the facade's would).
class MediaBridgeTest : public vaztest::BridgeFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(launch());
        playback = std::make_shared<vaztest::TestPlaybackHost>();
        DuzurazPlaybackHost::setSharedInstance(playback);
        attach();
        media = std::make_unique<TestMediaBridge>(&vizo, &engine);
        connection.clear();
    }
    void TearDown() override {
        media.reset();
        while (DURAdiroz::UserTransaction::depth() > 0) DURAdiroz::UserTransaction::End();
        DuzurazPlaybackHost::setSharedInstance(nullptr);
        mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
    }

    // One request as the facade's query carries it (decoded once by the core).
    Response invoke(const std::string& query) {
        duzuraz::zud::StringMap arguments;
        (void)arguments.setQuery("object=vizo.media&" + query, true);
        return media->invoke(duzuraz::zud::Request(&arguments));
    }
    static std::shared_ptr<config::SystemData> systemData() { return config::SystemDataRegistry::instance().get(); }
    std::vector<std::string> textsWith(const std::string& needle) {
        std::vector<std::string> out;
        for (const std::string& text : connection.texts())
            if (text.find(needle) != std::string::npos) out.push_back(text);
        return out;
    }
    Variant property(int index) {
        Variant value;
        EXPECT_TRUE(media->getProperty(index, &value));
        return value;
    }

    duzuraz::zud::DzObject vizo{duzuraz::zud::DzObject::Vizo, "vizo", nullptr, nullptr, nullptr};
    vaztest::RecordingMediaControl engine;
    std::shared_ptr<vaztest::TestPlaybackHost> playback;
    std::unique_ptr<TestMediaBridge> media;
};

std::string event(const std::string& data) {
    return "{\"data\":" + data + ",\"name\":\"IMediaControl\",\"object\":\"vizo.media\",\"type\":\"Event\"}";
}

}  // namespace

TEST_F(MediaBridgeTest, MissingArgumentsRefuseTheCommandAndCallNothing) {
    struct Case {
        const char* query;
        const char* log;
        bool openFailure;
    };
    const Case cases[] = {
        {"method=open&trackerId=2", "No movieId in media.open(...)", true},
        {"method=open&movieId=1", "No trackerId in media.open(...)", true},
        {"method=setVideoWindow&x=1&y=2&width=3&transitionDuration=5", "No height in media.setVideoWindow(...)", false},
    };
    for (const Case& c : cases) {
        playback->openFailures.clear();
        EXPECT_EQ(invoke(c.query).type(), ZUD::Error) << c.query;
        EXPECT_TRUE(logged(c.log)) << c.query;
        EXPECT_EQ(playback->openFailures, c.openFailure ? std::vector<int32_t>{-268435451} : std::vector<int32_t>{})
            << c.query;
        EXPECT_EQ(systemData()->xid(), 0u) << c.query << ": no transaction";
        EXPECT_EQ(DURAdiroz::UserTransaction::depth(), 0) << c.query;
    }
    EXPECT_TRUE(engine.recorded().empty());
    EXPECT_TRUE(media->reporterLog.empty());
}

TEST_F(MediaBridgeTest, OpenStoresItsParametersAndReadsThePlaybackType) {
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* arguments;
        Pairs params;
        PlaybackType type;
    };
    const Case cases[] = {
        {"&params=a%3D1%26b%3D2", {{"a", "1"}, {"b", "2"}}, 1},
        {"&params=a%3Dx%2526y", {{"a", "x&y"}}, 1},
        {"&params=k", {{"k", ""}}, 1},
        {"", {}, 1},
        {"&originator=2", {}, 2},
        {"&playbackType=3", {}, 3},
        {"&originator=2&playbackType=3", {}, 2},
    };
    host.host->stallIntrplay = true;
    for (const Case& c : cases) {
        const Response reply = invoke(std::string("method=open&movieId=70&trackerId=9") + c.arguments);
        EXPECT_EQ(reply.type(), ZUD::Method) << c.arguments;
        EXPECT_EQ(systemData()->playbackSessionParams(), c.params) << c.arguments;
        ASSERT_FALSE(engine.opens.empty());
        EXPECT_EQ(engine.opens.back().playbackType, c.type) << c.arguments;
        EXPECT_EQ(engine.opens.back().movieId, 70u);
        EXPECT_EQ(engine.opens.back().trackerId, 9u);
        EXPECT_NE(systemData()->xid(), 0u) << "the open's transaction runs";
        DURAdiroz::UserTransaction::End();
    }
    EXPECT_EQ(media->reporterLog, std::vector<std::string>(std::size(cases), "userPlay 0")) << "once per open";
    EXPECT_EQ(media->stalls, std::vector<bool>(std::size(cases), true));
    // Each open has a reporter and a "Zado" handler of its own.
    ASSERT_GE(engine.opens.size(), 2u);
    EXPECT_NE(engine.opens[0].reporter, engine.opens[1].reporter);
    EXPECT_EQ(media->playbackReporter(), engine.opens.back().reporter);
    EXPECT_NE(engine.opens[0].handler, engine.opens[1].handler);
    EXPECT_EQ(std::static_pointer_cast<zud::ZUDZadoHandler>(engine.opens[0].handler)->eventName(), "Zado");
    EXPECT_TRUE(playback->openFailures.empty());
    // The opens' transactions may report after the object is gone: then they reach nothing.
    media.reset();
    for (const auto& open : engine.opens)
        EXPECT_EQ(std::static_pointer_cast<zud::ZUDZadoHandler>(open.handler)->target(), nullptr);
}

TEST_F(MediaBridgeTest, AnOpenTheEngineRefusesEndsItsTransactionAndTellsTheManager) {
    engine.openResult = DZErr_InvalidStateTransition;
    EXPECT_EQ(invoke("method=open&movieId=1&trackerId=2").type(), ZUD::Method);
    EXPECT_EQ(playback->openFailures, std::vector<int32_t>{-268435426});
    EXPECT_EQ(DURAdiroz::UserTransaction::depth(), 0);
    EXPECT_EQ(systemData()->xid(), 0u);

    // The object keeps the open's handler while anything else may call it, and no longer.
    std::weak_ptr<zado::IZadoHandler> handler = engine.opens.at(0).handler;
    engine.opens.clear();
    EXPECT_FALSE(handler.expired());
    (void)invoke("method=prefetch&movieid=1");
    EXPECT_TRUE(handler.expired());
}

TEST_F(MediaBridgeTest, CommandsReachTheEngineAndTheReporter) {
    engine.currentAudioTrack = 1;
    engine.currentPts = Ticks(true, 900000, Ticks::kUnit90kHz);
    struct Case {
        const char* query;
        std::vector<std::string> calls;
        std::vector<std::string> reported;
    };
    const Case beforeOpen[] = {
        {"method=pause", {"pause 0:0"}, {}},
        {"method=play&track=1", {"play 0:0"}, {}},
        {"method=play&track=2&ms=40", {"selectAudioTrack 2", "play 1:40"}, {}},
        {"method=prefetch", {}, {}},
        {"method=prefetch&movieid=7&duration=30", {"prefetchMovie 7 30"}, {}},
        {"method=setVideoWindow&x=1&y=2&width=3&height=4&transitionDuration=5", {"setVideoWindow 1,2,3,4 5"}, {}},
        {"method=bringToFront", {"bringVideoToFront"}, {}},
        {"method=transitionPlaybackType", {"transitionPlaybackType"}, {}},
    };
    for (const Case& c : beforeOpen) {
        engine.clear();
        const Response reply = invoke(c.query);
        EXPECT_EQ(reply.type(), ZUD::Method) << c.query;
        EXPECT_TRUE(reply.value().isNull()) << c.query;
        EXPECT_EQ(engine.recorded(), c.calls) << c.query;
        EXPECT_TRUE(media->reporterLog.empty()) << c.query << ": no reporter before an open";
    }
    ASSERT_EQ(engine.prefetches.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<zud::ZUDZadoHandler>(engine.prefetches[0].handler)->eventName(), "cache.zado");
    EXPECT_EQ(std::static_pointer_cast<zud::ZUDZadoHandler>(engine.playHandlers.at(0))->eventName(), "Zado");

    (void)invoke("method=open&movieId=1&trackerId=2");
    media->reporterLog.clear();
    const Case afterOpen[] = {
        {"method=reposition", {"repositionReset"}, {"reposition 0/1000 restart"}},
        {"method=unpause&ms=5", {"unpause 1:5"}, {"userUnpause"}},
        {"method=stop", {"stop 0:0"}, {"userStop 0"}},
    };
    for (const Case& c : afterOpen) {
        engine.clear();
        media->reporterLog.clear();
        EXPECT_EQ(invoke(c.query).type(), ZUD::Method) << c.query;
        EXPECT_EQ(engine.recorded(), c.calls) << c.query;
        EXPECT_EQ(media->reporterLog, c.reported) << c.query;
    }

    // The position in milliseconds, or null while it is not known.
    EXPECT_EQ(invoke("method=getCurrentPts").value().value<int>(), 10000);
    engine.currentPts = Ticks();
    const Response unknown = invoke("method=getCurrentPts");
    EXPECT_EQ(unknown.type(), ZUD::Method);
    EXPECT_TRUE(unknown.value().isNull());
    EXPECT_EQ(invoke("method=nosuch").type(), ZUD::Error);
}

TEST_F(MediaBridgeTest, ASecondCloseIsRefusedWhileTheFirstRunsAndTheFirstEndsOnce) {
    (void)invoke("method=open&movieId=1&trackerId=2");
    engine.holdClose = true;
    EXPECT_EQ(invoke("method=close").type(), ZUD::Method) << "answered before the engine closed";
    ASSERT_TRUE(engine.waitForClose());
    EXPECT_EQ(invoke("method=close").type(), ZUD::Error);
    EXPECT_TRUE(logged("MediaBridge::invoke(\"close\") called before previous close finished"));
    EXPECT_EQ(playback->closeFailures, 1);
    connection.clear();
    engine.releaseClose();
    ASSERT_TRUE(playback->waitUntil([&] { return playback->closes > 0; }));
    // The update was sent before the manager heard of the close.
    const std::vector<std::string> updates = textsWith("\"type\":\"PropertyUpdate\"");
    ASSERT_EQ(updates.size(), 1u);
    for (const char* name : {"audioTrackList", "currentAudioTrack", "currentSubtitleTrack", "duration", "subtitleTrackList"})
        EXPECT_NE(updates[0].find(std::string("\"") + name + "\""), std::string::npos) << name;
    EXPECT_EQ(updates[0].find("\"state\""), std::string::npos);
    EXPECT_EQ(systemData()->xid(), 0u) << "the close ended the open's transaction";
    media.reset();
    EXPECT_EQ(playback->closes, 1);
}

TEST_F(MediaBridgeTest, DestructionWaitsForTheCloseInProgress) {
    (void)invoke("method=play");
    auto handler = std::static_pointer_cast<zud::ZUDZadoHandler>(engine.playHandlers.at(0));
    engine.holdClose = true;
    ASSERT_EQ(invoke("method=close").type(), ZUD::Method);
    ASSERT_TRUE(engine.waitForClose());
    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
        media.reset();
        destroyed = true;
    });
    // Destruction silences the handlers first, then waits.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (handler->target() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_EQ(handler->target(), nullptr);
    for (const std::string& call : engine.recorded()) EXPECT_NE(call, "removeListener") << "not before the close";
    EXPECT_FALSE(destroyed);
    engine.releaseClose();
    destroyer.join();
    const std::vector<std::string> calls = engine.recorded();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "removeListener");
    EXPECT_EQ(calls.back(), "stop 0:0");
    EXPECT_EQ(playback->closes, 1);
}

TEST_F(MediaBridgeTest, EngineNoticesBecomeEvents) {
    media->updatePts(Ticks(true, 900000, Ticks::kUnit90kHz));
    EXPECT_TRUE(connection.texts().empty()) << "throttled at first";
    EXPECT_TRUE(media->setProperty(MediaBridge::Throttled, Variant("false")));
    connection.clear();

    IMediaControl::StreamInfo info;
    info.streamType = IMediaControl::VIDEO;
    info.bitsPerSecond = 1024000;
    info.frameWidth = 640;
    media->updatePts(Ticks(true, 900000, Ticks::kUnit90kHz));
    media->updatePts(Ticks());
    media->warning(static_cast<DZErrors>(static_cast<int32_t>(0xF0010001u)));
    media->subtitlesDidStartLoad();
    media->subtitlesDidFinishLoad(nullptr);
    media->subtitlesDidFailWithError(1, DZErr_MalformedData);
    media->streamSelected(info, Ticks(true, 2000, Ticks::kUnitMilliseconds), 3);
    media->buffering(40);
    media->videoWindowChanged(Rect{1, 2, 3, 4});
    media->showSubtitle(5, 0, "Hi");
    media->sendMediaControlEvent(nullptr);
    media->error(DZErr_MalformedData);
    EXPECT_EQ(DURAdiroz::UserTransaction::depth(), 0) << "no transaction to end";

    const std::vector<std::string> expected = {
        event("{\"pts\":10000,\"type\":\"updatepts\"}"),
        event("{\"pts\":null,\"type\":\"updatepts\"}"),
        event("{\"error\":-268369919,\"type\":\"warning\"}"),
        event("{\"rebuffer\":3,\"startPts\":2000,\"streamInfo\":{\"bitsPerSecond\":1024000,\"displayAspectRatioX\":0,"
              "\"displayAspectRatioY\":0,\"frameHeight\":0,\"frameWidth\":640,\"isHighDefinition\":false,"
              "\"streamType\":1},\"type\":\"streamselected\"}"),
        event("{\"percentage\":40,\"type\":\"buffering\"}"),
        event("{\"height\":4,\"type\":\"videowindowchanged\",\"width\":3,\"x\":1,\"y\":2}"),
        event("{\"reserved\":0,\"subtitleID\":5,\"text\":\"Hi\",\"type\":\"showsubtitle\"}"),
        event("{\"type\":null}"),
        event("{\"error\":-268435425,\"type\":\"error\"}"),
    };
    EXPECT_EQ(connection.texts(), expected);
}

TEST_F(MediaBridgeTest, AStateChangeAnnouncesTheTransactionOnlyWhenItChanged) {
    engine.state = IMediaControl::STOPPED;
    media->stateChanged(IMediaControl::STOPPED);
    std::vector<std::string> texts = connection.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"state\":3"), std::string::npos);
    EXPECT_EQ(texts[0].find("\"xid\""), std::string::npos);
    EXPECT_EQ(texts[1], event("{\"state\":3,\"type\":\"statechanged\"}"));

    (void)invoke("method=open&movieId=1&trackerId=2");
    connection.clear();
    engine.state = IMediaControl::OPENING;
    media->stateChanged(IMediaControl::OPENING);
    texts = connection.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[1].find("\"xid\":\"" + std::to_string(systemData()->xid()) + "\""), std::string::npos) << texts[1];
    EXPECT_EQ(texts[2], event("{\"state\":0,\"type\":\"statechanged\"}"));

    // An exception ends the open's transaction before it is reported.
    media->exception("boom");
    EXPECT_EQ(systemData()->xid(), 0u);
    EXPECT_EQ(property(MediaBridge::Xid).value<std::string>(), "0");
}

TEST_F(MediaBridgeTest, PropertiesReadTheEngineAndRefuseWhatCannotBeWritten) {
    EXPECT_TRUE(property(MediaBridge::Duration).isNull()) << "nothing open";
    engine.duration = Ticks(true, 50000000, Ticks::kUnit100ns);
    EXPECT_EQ(property(MediaBridge::Duration).value<int>(), 5000);

    IMediaControl::AudioTrackInfo stereo;
    stereo.language = "en";
    stereo.languageDescription = "English";
    stereo.trackType = IMediaControl::PRIMARY;
    stereo.codec = 3;
    stereo.channels = 2;
    IMediaControl::AudioTrackInfo other = stereo;
    other.codec = 7;
    other.trackType = static_cast<IMediaControl::AudioTrackType>(5);
    engine.audioTracks = {stereo, other};
    EXPECT_EQ(property(MediaBridge::AudioTrackList).toString(),
              "[{\"channels\":2,\"codecName\":\"DDPLUS\",\"isNative\":false,\"language\":\"en\",\"languageDescription\":"
              "\"English\",\"trackType\":\"PRIMARY\",\"url\":\"duzuraz://audioTrack/index=0\"},"
              "{\"channels\":2,\"codecName\":\"\",\"isNative\":false,\"language\":\"en\",\"languageDescription\":"
              "\"English\",\"trackType\":\"\",\"url\":\"duzuraz://audioTrack/index=1\"}]");

    const struct {
        int32_t type;
        const char* name;
    } subtitleTypes[] = {{0, "PRIMARY"}, {1, "ASSISTIVE"}, {2, "PRIMARY"}};
    engine.subtitleTracks.clear();
    for (const auto& t : subtitleTypes) {
        IMediaControl::SubtitleTrackInfo track;
        track.trackType = t.type;
        engine.subtitleTracks.push_back(track);
    }
    const std::string subtitles = property(MediaBridge::SubtitleTrackList).toString();
    for (size_t i = 0; i < std::size(subtitleTypes); ++i) {
        const std::string row = std::string("\"trackType\":\"") + subtitleTypes[i].name +
                                "\",\"url\":\"duzuraz://timedText/index=" + std::to_string(i) + "\"";
        EXPECT_NE(subtitles.find(row), std::string::npos) << row << " in " << subtitles;
    }

    const Variant codes = property(MediaBridge::ErrorCodes);
    EXPECT_EQ(codes.map().at("DZErr_OK").value<int>(), 1);
    EXPECT_EQ(codes.map().at("DZErr_MalformedData").value<int>(), -268435425);
    EXPECT_EQ(codes.map().at("DZErr_InvalidStateTransition").value<int>(), -268435426);
    EXPECT_GT(codes.map().size(), 3u) << "the media-control and ZADO names";
    EXPECT_EQ(property(MediaBridge::Xid).value<std::string>(), "0");

    // Writes.
    engine.clear();
    EXPECT_FALSE(media->setProperty(MediaBridge::State, Variant(1)));
    EXPECT_FALSE(media->setProperty(MediaBridge::Xid, Variant("1")));
    EXPECT_FALSE(media->setProperty(MediaBridge::Throttled, Variant("x")));
    EXPECT_TRUE(property(MediaBridge::Throttled).value<bool>());
    EXPECT_EQ(textsWith("\"throttled\":true").size(), 1u) << "announced though refused";
    EXPECT_TRUE(engine.recorded().empty());

    connection.clear();
    EXPECT_TRUE(media->setProperty(MediaBridge::CurrentAudioTrack, Variant(1)));
    EXPECT_EQ(engine.recorded(), std::vector<std::string>{"selectAudioTrack 1"});
    EXPECT_TRUE(connection.texts().empty()) << "the engine's notice announces it";
    media->audioTrackChanged(1);
    EXPECT_EQ(textsWith("\"currentAudioTrack\"").size(), 1u);
}

TEST_F(MediaBridgeTest, SubtitleSelectionPassesTheTracksDownloadableId) {
    IMediaControl::SubtitleTrackInfo english;
    english.trackId = "T2";
    engine.subtitleTracks = {english};
    engine.currentSubtitleTrack = 0;
    vaztest::ManifestSpec spec;
    spec.tracks = {{2, {{"33 1111", 0}}}, {2, {{"33 2222", 0}, {"33 3333", 0}}}};
    auto manifest = vaztest::buildManifest(spec);
    manifest->getTracks()[0]->setTrackId("T1");
    manifest->getTracks()[1]->setTrackId("T2");
    auto record = std::make_shared<mediacontrol::MovieHeaderDownloader>(1, ~uint64_t(0));
    record->manifest = manifest;
    mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(record);

    EXPECT_TRUE(media->setProperty(MediaBridge::OverrideNativeSubtitles, Variant(false)));
    EXPECT_EQ(textsWith("\"overrideNativeSubtitles\":false").size(), 1u);
    EXPECT_TRUE(media->setProperty(MediaBridge::CurrentSubtitleTrack, Variant(-1)));
    EXPECT_TRUE(media->setProperty(MediaBridge::CurrentSubtitleTrack, Variant(4)));
    EXPECT_FALSE(media->setProperty(MediaBridge::OverrideNativeSubtitles, Variant("maybe")));
    EXPECT_EQ(engine.recorded(), (std::vector<std::string>{"selectSubtitleTrack 0 true '2222'",
                                                           "selectSubtitleTrack -1 true ''",
                                                           "selectSubtitleTrack 4 true ''"}));
    EXPECT_FALSE(property(MediaBridge::OverrideNativeSubtitles).value<bool>());
}

// The real bridge and engine, against the ZADO stand-in.
TEST_F(MediaBridgeTest, TheBridgesMediaObjectOpensAndClosesThroughTheEngine) {
    media.reset();
    const std::string described = send("object=vizo&method=describe").value().toString();
    EXPECT_NE(described.find("\"name\":\"vizo.media\""), std::string::npos);
    const Response methods = send("object=vizo.media&method=describe");
    for (const char* name : {"bringToFront", "sendToBack", "open", "play", "pause", "unpause", "stop", "close",
                             "setVideoWindow", "getCurrentPts", "transitionPlaybackType"})
        EXPECT_NE(methods.value().toString().find(std::string("\"name\":\"") + name + "\""), std::string::npos) << name;
    EXPECT_EQ(methods.value().toString().find("\"reposition\""), std::string::npos);

    EXPECT_EQ(send("object=vizo.media&method=open&movieId=80000001&trackerId=1").type(), ZUD::Method);
    ASSERT_TRUE(connection.waitFor("\"type\":\"statechanged\""));
    EXPECT_EQ(send("object=vizo.media&method=close").type(), ZUD::Method);
    ASSERT_TRUE(playback->waitUntil([&] { return playback->closes > 0; }));
    EXPECT_EQ(playback->closes, 1);
}
