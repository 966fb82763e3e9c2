#include "tests/Duzuraz/support/PlaybackFixture.h"
#include "tests/vaz/support/Gate.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using duzuraztest::PlaybackOpen;

namespace {

class PlaybackCommands : public PlaybackOpen {
protected:
    // A title open (state 2) with the recording media control, nothing recorded yet.
    void openPlaying(const pf::Value& details = pf::Value::dictionary({{"url", "dzhls://127.0.0.1/index.m3u8"}}),
                     std::shared_ptr<duzuraz::mediacontrol::MovieHeaderDownloader> downloader = nullptr) {
        installMediaControl();
        openRunning();
        playback->mediaOpenComplete(details, std::move(downloader));
        drainMainLoop();
        ASSERT_EQ(playback->state(), 2);
        (void)core->takeCalls();
    }
};

TEST_F(PlaybackCommands, CommandsGoToTheMediaObjectInMillisecondsWhilePlaying) {
    openPlaying();
    playback->play(-3.0);
    playback->play(1.5);
    playback->pause(2.9999);
    facade->mediaUnpause(4.0);
    facade->mediaReposition(61.25);
    facade->mediaStop(7.0);
    EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"play 0", "play 1500", "pause 2999", "unpause 4000",
                                                           "reposition 61250", "stop 7000"}));

    // Ending with a reason reports a playback failure and stops nothing.
    facade->mediaEndReason(9.0, std::string("x"));
    EXPECT_EQ(playback->state(), 3);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"startplayFailure 4026597385 x"});
    playback->play(1.0);
    facade->mediaEndReason(9.0, std::nullopt);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{}) << "only while playing";

    resetPlayback();
    openPlaying();
    facade->mediaEndReason(12.5, std::nullopt);
    EXPECT_EQ(playback->state(), 3);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"stop 12500"});

    // Nothing while opening.
    resetPlayback();
    openRunning();
    (void)core->takeCalls();
    playback->play(1.0);
    playback->pause(1.0);
    playback->stop(1.0);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{});
}

TEST_F(PlaybackCommands, CloseByState) {
    // Opening: the open is abandoned before the media object closes.
    installMediaControl();
    openRunning();
    (void)core->takeCalls();
    facade->mediaClose();
    EXPECT_EQ(playback->state(), 4);
    EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"abortOpen", "close"}));
    playback->mediaDidClose();
    EXPECT_EQ(playback->state(), 0);

    for (int32_t from : {2, 3}) {
        playback->setState(from);
        playback->close();
        EXPECT_EQ(playback->state(), 4) << from;
        EXPECT_EQ(core->takeCalls(), std::vector<std::string>{"close"}) << from;
    }

    // Closing already: refused at once; idle: refused once 0.2 s showed no open starting.
    clearPosted();
    playback->close();
    drainMainLoop();
    EXPECT_EQ(count(DuzurazDidFailMediaCloseNotification), 1u);
    EXPECT_EQ(playback->state(), 0);
    const auto began = std::chrono::steady_clock::now();
    playback->close();
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(200));
    drainMainLoop();
    EXPECT_EQ(count(DuzurazDidFailMediaCloseNotification), 2u);
    EXPECT_EQ(errorOf(first(DuzurazDidFailMediaCloseNotification))->code(), 146);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{});
}

TEST_F(PlaybackCommands, CloseRightAfterAnOpenCatchesIt) {
    installMediaControl();
    for (int round = 0; round < 5; ++round) {
        clearPosted();
        facade->mediaOpenParams("zide:///play?movieid=7", pf::Value::dictionary());
        playback->close();
        drainMainLoop();
        if (count(DuzurazDidFailMediaCloseNotification) == 0) {
            // The admission came within the close's look: the open is abandoned, then closed.
            EXPECT_EQ(playback->state(), 4) << round;
            std::vector<std::string> calls = core->takeCalls();
            ASSERT_GE(calls.size(), 2u) << round;
            EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
                      (std::vector<std::string>{"abortOpen", "close"}));
        } else {
            ASSERT_TRUE(core->waitForOpens(static_cast<size_t>(round) + 1));
        }
        playback->mediaDidClose();
        resetPlayback();
        (void)core->takeCalls();
    }
}

// The scripted bridge, whose taking of the tokens from the cookies (the open's last step before
// its request) waits until the test lets it go.
class HoldingAccountBridge final : public duzuraztest::ScriptedAccountBridge {
public:
    void setActivationTokens(const pf::Value& tokens) override {
        gate.enterAndWait();
        ScriptedAccountBridge::setActivationTokens(tokens);
    }
    vaztest::Gate gate;
};

// A close that takes an open before the open's request went to the library: the library hears
// the abort and the close only, never an open that would run on with the manager idle, and the
// open ends once, as an aborted one.
TEST_F(PlaybackCommands, ACloseBeforeTheOpensRequestKeepsTheRequestBack) {
    installMediaControl();
    auto holding = std::make_shared<HoldingAccountBridge>();
    DuzurazAccountBridge::setShared(holding);
    facade->setCookiesDirty(true);
    facade->mediaOpenParams("zide:///play?movieid=7", pf::Value::dictionary());
    ASSERT_TRUE(holding->gate.waitUntilEntered());
    EXPECT_EQ(playback->state(), 1);
    facade->mediaClose();
    EXPECT_EQ(playback->state(), 4);
    holding->gate.open();
    ASSERT_TRUE(runUntil([&] { return count(DuzurazDidFailMediaOpenNotification) > 0; }));
    drainMainLoop();
    EXPECT_EQ(count(DuzurazDidFailMediaOpenNotification), 1u);
    EXPECT_EQ(lastFailure()->code(), 139);
    ASSERT_TRUE(underlying(lastFailure()));
    EXPECT_EQ(static_cast<uint32_t>(underlying(lastFailure())->code()), static_cast<uint32_t>(duzuraz::DZErr_Aborted));
    EXPECT_TRUE(core->opens().empty());
    EXPECT_EQ(core->takeCalls(), (std::vector<std::string>{"abortOpen", "close"}));
    EXPECT_FALSE(playback->playbackCommandInProgress());
    EXPECT_EQ(playback->state(), 4) << "the close's outcome sets the state";
    playback->mediaDidClose();
    EXPECT_EQ(playback->state(), 0);
    DuzurazAccountBridge::setShared(bridge);
}

TEST_F(PlaybackCommands, PlaylistsAreServedWhileOpenAndTheChoiceReported) {
    auto downloader = duzuraztest::titleDownloader();
    const std::string master = "#EXTM3U\n#EXT-X-VERSION:6\n";
    const std::string key = facade->masterM3u8Prefix().value_or("index");
    const pf::Value details = pf::Value::dictionary({{"url", "dzhls://127.0.0.1/" + key + ".m3u8"}, {key, master}});

    installMediaControl();
    openRunning();
    EXPECT_EQ(playback->playlistForRequestedM3u8("/" + key + ".m3u8"), std::nullopt) << "opening";
    playback->mediaOpenComplete(details, downloader);
    (void)core->takeCalls();

    auto host = std::make_shared<DuzurazPlaybackManagerHost>();
    EXPECT_EQ(host->playlistForRequestedM3u8("/" + key + ".m3u8"), master);
    EXPECT_EQ(host->playlistForRequestedM3u8("/" + key + ".m3u8?x=1"), master);
    EXPECT_EQ(host->playlistForRequestedM3u8(key + ".m3u8"), std::nullopt) << "no slash";
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{});

    const struct {
        std::string path;
        std::vector<std::string> calls;
        uint32_t kbps;
    } choices[] = {
        {"/video_3000000_70001046.m3u8", {"streamSelected 2 1"}, 3000},
        {"/video_1750000_70001045.m3u8?a=b", {"streamSelected 2 0"}, 1750},
        {"/audio_en_96000_70001043.m3u8", {"streamSelected 1 0"}, 1750},
        {"/webvtt_en_70001044.m3u8", {}, 1750},
        {"/audio_en_96000.m3u8", {}, 1750},
        {"/video.m3u8", {}, 1750},
    };
    for (const auto& c : choices) {
        host->selectedPlaylist(c.path);
        EXPECT_EQ(core->takeCalls(), c.calls) << c.path;
        EXPECT_EQ(playback->lastKnownMappedVideoBitrate(), c.kbps) << c.path;
    }

    playback->setState(1);
    host->selectedPlaylist("/video_3000000_70001046.m3u8");
    EXPECT_EQ(host->playlistForRequestedM3u8("/" + key + ".m3u8"), std::nullopt);
    EXPECT_EQ(core->takeCalls(), std::vector<std::string>{});
}

TEST_F(PlaybackCommands, PrefetchTakesTheFirstItemAndCompletesOnce) {
    const struct {
        pf::Value params;
        std::vector<std::string> calls;
    } cases[] = {
        {pf::Value::dictionary({{"preCacheItems", pf::Value::array({pf::Value::dictionary({{"movieid", 123}, {"duration", 600}}),
                                                                     pf::Value::dictionary({{"movieid", 5}})})}}),
         {"prefetch " + pf::Value::dictionary({{"movieid", "123"}, {"duration", "600"}}).description()}},
        {pf::Value::dictionary({{"preCacheItems", pf::Value::dictionary({{"movieid", "77"}, {"duration", true}})}}),
         {"prefetch " + pf::Value::dictionary({{"movieid", "77"}, {"duration", "1"}}).description()}},
        {pf::Value::dictionary({{"preCacheItems", pf::Value::dictionary({{"movieid", "77"}, {"duration", pf::Value::array()}})}}),
         {"prefetch " + pf::Value::dictionary({{"movieid", "77"}}).description()}},
        {pf::Value::dictionary({{"preCacheItems", pf::Value::array()}}), {}},
        {pf::Value::dictionary(), {}},
        {pf::Value::dictionary({{"preCacheItems", pf::Value::array({pf::Value::dictionary({{"duration", 600}})})}}), {}},
        {pf::Value::dictionary({{"preCacheItems", pf::Value::array({"123"})}}), {}},
    };
    for (const auto& c : cases) {
        int completions = 0;
        facade->mediaAsyncWithParamsCompletion(c.params, [&](const pf::Value& a, const pf::Value& b) {
            ++completions;
            EXPECT_TRUE(a.isNull() && b.isNull());
        });
        EXPECT_EQ(completions, 1) << c.params.description();
        EXPECT_EQ(core->takeCalls(), c.calls) << c.params.description();
    }
    facade->mediaTrickplay(true);
    EXPECT_TRUE(playback->trickplay());
    EXPECT_EQ(facade->mediaHlsFlags(), facade->hlsFlags());
}

}  // namespace
