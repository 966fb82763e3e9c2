/*
 * Checks which state the player engine picks for fast-forward, rewind, an empty buffer and the
 * ends of an item, and which of its helpers then does the moving. The fixture tests put a
 * fake-backed item and a recording trick-play player into the engine, call one decision method
 * directly, and compare the returned state name with the externally announced state and the
 * recorder's rate and position. The last test reaches the same decisions through the public state
 * requests, with generated media served locally, so it has to run the main loop until each state
 * arrives.
 */
#include "media/player/HNAVPlayer.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "media/trickplay/HNSkipAssetVisualControl.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace S = HNAVState;

namespace {

using namespace enginetest;

// Media type and video flag are set separately, because the tests need a movie with video as well
// as a song without it.
class VideoAsset final : public GXBaseMediaAsset {
public:
    VideoAsset(pf::Ref<GXMediaType> t, bool v) : GXBaseMediaAsset(nullptr), type(std::move(t)), video(v) {}
    std::optional<std::string> assetID() const override { return std::string("v"); }
    std::optional<std::string> mediaURL() const override { return std::string("http://127.0.0.1:9/v.m4v"); }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    bool hasVideoContent() const override { return video; }
    pf::Ref<GXMediaType> type;
    bool video;
};

// A trick-play player that records what the engine asks of it.
class RecordingTrickPlayer final : public HNTrickPlayPlayer {
public:
    RecordingTrickPlayer() : HNTrickPlayPlayer(nullptr) {}
    float rate() const override { return _recordedRate; }
    void setRate(float rate) override { _recordedRate = rate; }
    pf::MediaTime currentTime() const override { return position; }
    void seekToTime(const pf::MediaTime& time) override { position = time; }
    // Only notes the requested start in seconds. A request to buffer ahead can thus be told from a
    // takeover: the list grows while the recorded rate stays 0.
    void bufferAheadFromTime(const pf::MediaTime& time) override { bufferedFrom.push_back(time.seconds()); }
    float _recordedRate = 0;
    pf::MediaTime position = pf::MediaTime::zero();
    std::vector<double> bufferedFrom;
};

// The using-declarations make these inherited members public so that tests can plant items and
// read results. Nothing is overridden, so the decisions under test are the engine's own.
class TrickPlayEngine final : public HNAVPlayer {
public:
    using HNAVPlayer::_aggregateBufferedRange;
    using HNAVPlayer::_currentItemRef;
    using HNAVPlayer::_externalPlayerState;
    using HNAVPlayer::_musicScrubber;
    using HNAVPlayer::_playerItemForAssetIsLookaheadItem;
    using HNAVPlayer::_playerRef;
    using HNAVPlayer::_setPlayerItem;
    using HNAVPlayer::_trickPlayPlayerRef;
};

class HNAVPlayerTrickPlayTest : public testing::Test {
protected:
    // A ready item of `seconds` (NaN: live) for the media, with a recording trick-play player.
    pf::Ref<PFPlayerItem> ready(pf::Ref<GXMediaType> type, double seconds, bool video = true, bool seekable = true) {
        auto asset = pf::make<VideoAsset>(std::move(type), video);
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {pf::IRef<GXMediaAsset>(asset)}));
        // Lets the engine build the item from the asset, which also makes a new fake pipeline; the
        // readiness call below relies on that fake being the last one made.
        auto item = player->_playerItemForAssetIsLookaheadItem(pf::IRef<GXMediaAsset>(asset), false);
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
        // Readiness is reported before the engine adopts the item, so its duration and seekability
        // are already known at that point. NaN cannot be a length and stands for live, which
        // becomes an indefinite duration.
        fakes.made().back()->becomeReady(std::isnan(seconds) ? pf::MediaTime::indefinite() : pf::MediaTime::makeWithSeconds(seconds), {},
                                         seekable);
        player->_setPlayerItem(item);
        // Each call installs a new recorder with rate 0 and no buffer requests, so a test that
        // calls this helper twice does not see values from its first item.
        trick = pf::make<RecordingTrickPlayer>();
        player->_trickPlayPlayerRef = pf::IRef<HNTrickPlayPlayer>(trick);
        return item;
    }
    void buffered(double start, double length) {
        // The second value is a length, not an end: a start of 20 with a length of 30 covers 20 to
        // 50 seconds.
        player->_aggregateBufferedRange = pf::MediaTimeRange::make(pf::MediaTime::makeWithSeconds(start, 1000),
                                                                   pf::MediaTime::makeWithSeconds(length, 1000));
    }
    static pf::MediaTime at(double seconds) { return pf::MediaTime::makeWithSeconds(seconds, 1000); }

    // Members are built in this order and destroyed in reverse, so the root, clock and fakes exist
    // before the player is made and outlive it. Keep the player below them.
    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::FakeMediaPipeline::Install fakes;
    RecordingSpeakers speakers;
    RecordingDeviceManager devices;
    pf::Ref<TrickPlayEngine> player = HNAVPlayer::make<TrickPlayEngine>();
    pf::Ref<RecordingTrickPlayer> trick;
};

}  // namespace

// Rate -2 is level one and -16 is level two; whatever matches neither is level three. The -20 case
// shows that a rate is not rounded to the nearest level, since it lies far closer to -16 than to
// -64.
TEST_F(HNAVPlayerTrickPlayTest, RatesMatchLevelsExactlyAndOthersAreTheThird) {
    struct Case {
        float rate;
        const char* state;
        int32_t announced;
    };
    const Case cases[] = {
        {-2, S::Rewind1PFPlayer, kGXMediaPlayerStateRewindLevel1},
        {-16, S::Rewind2PFPlayer, kGXMediaPlayerStateRewindLevel2},
        {-20, S::Rewind3PFPlayer, kGXMediaPlayerStateRewindLevel3},
        {-64, S::Rewind3PFPlayer, kGXMediaPlayerStateRewindLevel3},
    };
    ready(GXMediaType::movie(), 600);
    for (const Case& c : cases) {
        EXPECT_EQ(player->_startRewindFromTimeRate(at(100), c.rate), c.state) << c.rate;
        EXPECT_EQ(player->_externalPlayerState, c.announced);
        EXPECT_EQ(player->_playerRef->actionAtItemEnd(), 2);
    }
}

TEST_F(HNAVPlayerTrickPlayTest, ADownloadedMovieNearItsBufferEndGoesToTheTrickPlayPlayer) {
    ready(GXMediaType::movie(), 600);
    buffered(0, 100);
    // With the buffer ending at 100, position 99 leaves one second ahead, too little for the queue
    // player, so the trick-play player takes over at the same position and rate.
    EXPECT_EQ(player->_startFastForwardFromTimeRate(at(99), 2), S::FFW1TrickPlayPlayer);
    EXPECT_EQ(trick->rate(), 2);
    EXPECT_EQ(trick->currentTime().seconds(), 99);
    EXPECT_EQ(player->_externalPlayerState, kGXMediaPlayerStateFastForwardLevel1);

    // Clearing the recorded rate lets the next check prove that the trick-play player was not
    // started again.
    trick->setRate(0);
    EXPECT_EQ(player->_startFastForwardFromTimeRate(at(70), 2), S::FFW1PFPlayer);
    EXPECT_EQ(trick->rate(), 0);
    // With 30 seconds still ahead the queue player keeps the job, but the other player is told to
    // buffer from the end of the range, 100, not from the position, 70. The single entry also
    // shows that the takeover at 99 made no such request.
    EXPECT_EQ(trick->bufferedFrom, std::vector<double>{100});
}

TEST_F(HNAVPlayerTrickPlayTest, AnItemThatCannotPlayFastGoesToTheTrickPlayPlayer) {
    // The last argument makes the item not seekable, and that alone rules out fast play on the
    // queue player in both directions.
    ready(GXMediaType::movie(), 600, true, false);
    EXPECT_EQ(player->_startFastForwardFromTimeRate(at(10), 16), S::FFW2TrickPlayPlayer);
    EXPECT_EQ(player->_startRewindFromTimeRate(at(10), -64), S::Rewind3TrickPlayPlayer);
    EXPECT_EQ(trick->rate(), -64);
    EXPECT_TRUE(player->_shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty());
    EXPECT_TRUE(player->_shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty());
}

TEST_F(HNAVPlayerTrickPlayTest, ASongIsScrubbedWhateverTheRate) {
    ready(GXMediaType::song(), 200, false);
    // The scrubber has a single level: 2, 16 and 64 all give the first fast-forward state, and -16
    // below gives the first rewind state.
    for (float rate : {2.f, 16.f, 64.f}) {
        EXPECT_EQ(player->_startFastForwardFromTimeRate(at(10), rate), S::FFW1MusicScrubber);
        EXPECT_EQ(player->_externalPlayerState, kGXMediaPlayerStateFastForwardLevel1);
    }
    EXPECT_EQ(player->_startRewindFromTimeRate(at(10), -16), S::Rewind1MusicScrubber);
    EXPECT_EQ(player->_externalPlayerState, kGXMediaPlayerStateRewindLevel1);
    ASSERT_TRUE(player->_musicScrubber);
    // The scrubber was created by the start calls above; cancelling has to release it, not merely
    // stop it.
    player->_cancelMusicScrub();
    EXPECT_FALSE(player->_musicScrubber);
}

TEST_F(HNAVPlayerTrickPlayTest, BufferEmptyOnAStreamThatCanMoveFastKeepsTheState) {
    ready(GXMediaType::streamingVideo(), 600);
    // The handler answers with the name of the state to go to, so getting the current name back
    // means that no transition takes place.
    std::string current = player->stateMachine()->currentState().value_or("");
    EXPECT_EQ(player->_handleBufferEmptyDuringAVPlayerPlaybackWithRate(16), current);
    EXPECT_EQ(player->_handleBufferEmptyDuringAVPlayerPlaybackWithRate(-16), current);
    EXPECT_FALSE(player->_shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty());
    // At normal or slower speed an empty buffer does interrupt playback: the engine announces
    // loading and remembers playing as the state to return to.
    for (float rate : {0.5f, 1.f}) {
        EXPECT_EQ(player->_handleBufferEmptyDuringAVPlayerPlaybackWithRate(rate), S::WaitingForSufficientBuffer);
        EXPECT_EQ(player->_externalPlayerState, kGXMediaPlayerStateLoading);
        EXPECT_EQ(player->_resumeState(), kGXMediaPlayerStatePlaying);
    }
}

TEST_F(HNAVPlayerTrickPlayTest, TheEndOfAClipInTrickPlayReturnsToTheQueuePlayerPaused) {
    auto item = ready(GXMediaType::movie(), 10);
    player->_enterTrickPlayAtRateFromTime(16, at(2));
    EXPECT_EQ(trick->rate(), 16);
    EXPECT_EQ(player->_hitEndWhileGoingForwardUsingTrickPlayPlayer(), S::WaitingForSeekAfterTrickPlayExit);
    EXPECT_EQ(trick->rate(), 0);
    EXPECT_EQ(player->_resumeState(), kGXMediaPlayerStatePaused);
    EXPECT_EQ(player->_externalPlayerState, kGXMediaPlayerStateLoading);
    // The clip is 10 seconds long and trick play began at 2, yet the seek goes to 5: neither the
    // end nor the entry point is used.
    EXPECT_DOUBLE_EQ(player->_timeBeingSeekedTo().seconds(), 5);
}

TEST_F(HNAVPlayerTrickPlayTest, RewindingIntoALiveStreamsStartPlaysOn) {
    ready(GXMediaType::liveVideo(), std::nan(""));
    EXPECT_EQ(player->_hitBeginningWhileGoingBackwardUsingAVPlayer(), player->_startPlayback());
    // A finite item takes the other branch: it seeks to 0 and then plays on, whereas hitting the
    // end of a clip in trick play resumes paused.
    ready(GXMediaType::movie(), 100);
    EXPECT_EQ(player->_hitBeginningWhileGoingBackwardUsingAVPlayer(), S::WaitingForSeekAfterSettingElapsedTime);
    EXPECT_EQ(player->_resumeState(), kGXMediaPlayerStatePlaying);
    EXPECT_DOUBLE_EQ(player->_timeBeingSeekedTo().seconds(), 0);
}

TEST_F(HNAVPlayerTrickPlayTest, AnHLSPresentationWithoutIFramePlaylistsFastPlaysWithTheTrickPlayPlayer) {
    struct Case {
        const char* name;
        const char* playlist;
        bool fastPlay;
    };
    const Case cases[] = {
        {"a media playlist alone", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\na.ts\n#EXT-X-ENDLIST\n", false},
        {"a master with I-frame playlists",
         "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nlow.m3u8\n"
         "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=10000,URI=\"iframes.m3u8\"\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = ready(GXMediaType::movie(), 600);
        EXPECT_TRUE(item->canPlayFastForward()) << "a file, before any playlist";
        auto fake = fakes.made().back();
        (void)fake->loadContext()->readPlaylist(pf::URL::URLWithString("http://127.0.0.1:9/v.m3u8"), c.playlist);
        // The item answers from what it knew before until it hears that its loads changed; from
        // here on the playlist just read decides whether fast play is possible.
        fake->loadsChanged();
        EXPECT_EQ(item->canPlayFastForward(), c.fastPlay);
        EXPECT_EQ(item->canPlayFastReverse(), c.fastPlay);
        // The whole item counts as buffered, leaving 590 seconds ahead of position 10, so a short
        // buffer cannot be the reason for choosing the trick-play player.
        buffered(0, 600);
        EXPECT_EQ(player->_startFastForwardFromTimeRate(at(10), 16), c.fastPlay ? S::FFW2PFPlayer : S::FFW2TrickPlayPlayer);
    }
}

// Real playback: a generated HLS presentation served on the loopback, played through GStreamer
// into trick play and back.

#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"

namespace {

// The URL is passed in because it comes from the server that the test starts.
class StreamedVideo final : public GXBaseMediaAsset {
public:
    explicit StreamedVideo(std::string u) : GXBaseMediaAsset(nullptr), url(std::move(u)) {}
    std::optional<std::string> assetID() const override { return std::string("streamed"); }
    std::optional<std::string> mediaURL() const override { return url; }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    bool hasVideoContent() const override { return true; }
    std::string url;
};

}  // namespace

TEST(HNAVPlayerTrickPlayPlaybackTest, AStreamWithoutIFramePlaylistsGoesIntoTrickPlayAndBack) {
    vtest::TestRoot root;
    const std::string folder = root.path() + "/hls";
    std::filesystem::create_directories(folder);
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 8).empty());
    // Declared before the player, so the files are still being served while the player is
    // destroyed.
    vtest::MediaFileServer server(root.path());
    pf::Ref<TrickPlayEngine> player = HNAVPlayer::make<TrickPlayEngine>();
    // Reads the state machine afresh on each call, so the waits below see every change the main
    // loop brings about.
    auto state = [&] { return player->stateMachine()->currentState().value_or(""); };

    pf::Ref<pf::Error> error;
    auto video = pf::make<StreamedVideo>(server.url("/hls/media.m3u8"));
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {pf::IRef<GXMediaAsset>(video)}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return state() == S::Playing; }, 15)) << state();
    ASSERT_TRUE(player->_trickPlayPlayerRef);
    // This is the precondition for the rest: since the queue player cannot go fast on this stream,
    // the level-two request below must end in the trick-play state.
    EXPECT_FALSE(player->_currentItemRef->canPlayFastForward());

    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStateFastForwardLevel2, &error));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return state() == S::FFW2TrickPlayPlayer; }, 5)) << state();
    EXPECT_EQ(player->_trickPlayPlayerRef->rate(), 16);
    // The queue player has to stand still while the other one runs at 16, and the trick-play
    // player is back at rate 0 once normal playback returns.
    EXPECT_EQ(player->_playerRef->rate(), 0);
    EXPECT_TRUE(pf::dynamicCast<HNSkipAssetVisualControl>(player->visuals()));

    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return state() == S::Playing; }, 15)) << state();
    EXPECT_EQ(player->_trickPlayPlayerRef->rate(), 0);
    // Tears the engine down while the server and the folder still exist, without telling
    // listeners.
    player->_stopAndTearDownEverythingWithReasonNotifyListeners(0, false);
}
