// The system player's playback against the plain pipeline a user would build instead: the way
// from a set media request to playing a local HLS presentation beside a bare playbin reaching
// PLAYING on the same URL, the 0.2 s time update beside enqueueing its two notifications bare,
// the playback screen over a playing player beside a bare screen with the same picture, and the
// transport bar's progress update beside formatting its two times alone, a video the video
// cache prepared to its first frame beside the same video started cold, and the gap between two
// songs with the look-ahead beside the same songs without it, and image trick play at each level
// over cached frames beside the bare cache lookups of the same frames.
#include "media/engine/GXFPRange.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXBaseMediaAsset.h"
#include "media/trickplay/HNTrickPlayAsset.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "platform/services/KRXImage.h"
#include "tests/support/TestImages.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Image.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "bench/Compare.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/screens/KRXFeedFloatingButtonPanelControl.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "bench/HeadlessStage.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/model/GXChapter.h"
#include "ui/core/foundation/StringGXAdditions.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

#include <gst/gst.h>

#include <cmath>
#include <memory>

namespace {

using enginetest::EngineAsset;
using enginetest::EnginePlayer;

// A served six-second presentation of 1 s segments, made once.
struct LocalHLS {
    LocalHLS() {
        folder = root.path() + "/hls";
        if (!pf::createDirectory(folder, true) || vtest::TestMedia::hls(folder, 6).empty()) return;
        server = std::make_unique<vtest::MediaFileServer>(folder);
        url = server->url("/media.m3u8");
    }
    vtest::TestRoot root;
    std::string folder, url;
    std::unique_ptr<vtest::MediaFileServer> server;
};

// The plain pipeline: playbin3 lacks a plug-in for HLS on this box (its adaptive demuxers are
// not installed), so the reference is playbin, which the platform's engine is built on too.
constexpr const char* kReferenceBin = "playbin";

// The plain pipeline on the URL until it reports PLAYING, then torn down.
bool playbinReachesPlaying(const std::string& url) {
    GstElement* playbin = gst_element_factory_make(kReferenceBin, nullptr);
    if (!playbin) return false;
    g_object_set(playbin, "uri", url.c_str(), "audio-sink", gst_element_factory_make("fakesink", nullptr), "video-sink",
                 gst_element_factory_make("fakesink", nullptr), nullptr);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(playbin);
    bool playing = false;
    for (;;) {
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 20 * GST_SECOND, GstMessageType(GST_MESSAGE_STATE_CHANGED | GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (!message) break;
        bool done = GST_MESSAGE_TYPE(message) != GST_MESSAGE_STATE_CHANGED;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            fprintf(stderr, "%s: %s\n", kReferenceBin, error ? error->message : "?");
            if (error) g_error_free(error);
        }
        if (!done && GST_MESSAGE_SRC(message) == GST_OBJECT(playbin)) {
            GstState now;
            gst_message_parse_state_changed(message, nullptr, &now, nullptr);
            playing = done = now == GST_STATE_PLAYING;
        }
        gst_message_unref(message);
        if (done) break;
    }
    gst_object_unref(bus);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return playing;
}

// Bar: the player's own machinery adds to the pipeline's start what it must: the asset's keys
// are loaded (a probe of the presentation) before the item is queued.
void BM_SetMediaToPlayingOnALocalHLSPresentation(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    static LocalHLS hls;
    if (hls.url.empty()) {
        state.SkipWithError("the presentation could not be made");
        return;
    }
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
    // The play list asks the registered video player whether an item may play.
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    manager->_resetForTesting();
    manager->registerPlayerClass<HNAVPlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });
    auto video = pf::make<EngineAsset>(hls.url, GXMediaType::movie());
    bool failed = false, ours_failed = false;
    auto ours = [&] {
        pf::Ref<pf::Error> error;
        player->setMediaAtIndexInTrackList(0, {video}, &error);
        player->cueMediaWithError(&error);
        player->setStateWithError(kGXMediaPlayerStatePlaying, &error);
        if (!vtest::runMainLoopUntil([&] { return player->stateMachine()->currentState().value_or("") == HNAVState::Playing; }, 20))
            ours_failed = true;
        player->setStateWithError(kGXMediaPlayerStateStopped, &error);
    };
    auto reference = [&] {
        if (!playbinReachesPlaying(hls.url)) failed = true;
    };
    vbench::compareRounds(state, ours, reference, 2.5);
    if (failed || ours_failed) state.SkipWithError(ours_failed ? "ours did not reach playing" : "the reference did not reach playing");
    manager->_resetForTesting();
}
BENCHMARK(BM_SetMediaToPlayingOnALocalHLSPresentation)->Iterations(8)->Unit(benchmark::kMillisecond);

constexpr int kUpdates = 2000;

// Bar: the time update, which looks through the asset's unskippable ranges in forward play,
// costs little more than the two notifications it enqueues.
void BM_TimeUpdateWithFiftyUnskippableRanges(benchmark::State& state) {
    vtest::FakeMediaPipeline::Install fakes;
    pf::Ref<EnginePlayer> player = HNAVPlayer::make<EnginePlayer>();
    auto asset = pf::make<EngineAsset>(std::string("http://127.0.0.1:9/bench.m4v"), GXMediaType::movie());
    pf::Value ranges = pf::Value::array();
    for (int i = 0; i < 50; ++i)
        ranges.append(pf::Value(pf::Ref<pf::Object>(pf::make<GXFPRange>(float(10000 + 100 * i), 30.f))));
    asset->metadata = pf::Value::dictionary({{"UnskippableRanges", ranges}});
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {asset}));
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(*asset->url)));
    player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
    fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(20000));
    player->_setPlayerItem(item);
    player->_externalPlayerState = kGXMediaPlayerStateFastForwardLevel1;

    double position = 0;
    auto ours = [&] {
        for (int i = 0; i < kUpdates; ++i) {
            position += 0.2;
            player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(position, 1000));
        }
        pf::RunLoop::main()->runOnce(0);
    };
    pf::Ref<pf::NotificationQueue> queue = pf::NotificationQueue::defaultQueue();
    auto reference = [&] {
        for (int i = 0; i < kUpdates; ++i) {
            queue->enqueueNotification(pf::make<pf::Notification>(GXMediaPlayerHighFrequencyPlaybackProgressChanged,
                                                                  pf::Ref<pf::Object>(player), pf::Value()));
            queue->enqueueNotification(
                pf::make<pf::Notification>(GXMPPlaybackProgressChanged, pf::Ref<pf::Object>(player), pf::Value()));
        }
        pf::RunLoop::main()->runOnce(0);
    };
    vbench::compareRounds(state, ours, reference, 5.0);
    player->_setPlayerItem(nullptr);
}
BENCHMARK(BM_TimeUpdateWithFiftyUnskippableRanges)->Iterations(20)->Unit(benchmark::kMillisecond);

// A player already playing, whose picture is a plain control.
class PicturePlayer final : public ScriptedPlayer {
public:
    pf::Ref<pf::Object> visuals() const override { return picture; }
    pf::Ref<GXControl> picture = GXControl::control();
};

// Bar: the playback screen put over a playing player (its start sequence skipped, its controls
// built, its fade, the player told to play) reaches its first composed frame within twice the
// time of pushing a bare screen showing the same picture.
void BM_PresentCuedPlayerToFirstFrame(benchmark::State& state) {
    vbench::HeadlessStage stage("media_playback_bench");
    vimmera::UIHarness& ui = *stage.ui;
    auto player = pf::make<PicturePlayer>();
    player->state = kGXMediaPlayerStatePlaying;
    player->visual = true;
    auto present = [&](const pf::Ref<GXController>& screen) {
        double seconds = vbench::secondsOf([&] {
            ui.pushController(screen);
            ui.runUntilIdle();
            benchmark::DoNotOptimize(ui.screenshot());
        });
        ui.stack().removeController(screen);
        ui.settle();
        return seconds;
    };
    vbench::compareMeasuredRounds(
        state,
        [&] {
            // Taking the screen down stops a movie's player.
            player->state = kGXMediaPlayerStatePlaying;
            auto screen = pf::make<GXMediaPlayerController>(pf::Ref<GXMediaPlayer>(player));
            double seconds = present(screen);
            if (screen->state() != GXMediaPlayerController::State::Playing) state.SkipWithError("the screen did not play");
            return seconds;
        },
        [&] {
            auto screen = pf::make<GXViewController>();
            screen->setView(player->picture);
            return present(screen);
        },
        2.0);
}
BENCHMARK(BM_PresentCuedPlayerToFirstFrame)->Iterations(30)->Unit(benchmark::kMillisecond);

// A film of two hours with a chapter every ten minutes.
class ChapteredPlayer final : public ScriptedPlayer {
public:
    ChapteredPlayer() {
        for (int i = 0; i < 12; ++i) {
            auto chapter = pf::make<GXChapter>();
            chapter->setName("Chapter " + std::to_string(i + 1));
            chapter->setStartTime(600.0 * i);
            list.push_back(chapter);
        }
    }
    std::vector<pf::Ref<GXChapter>> chapters() const override { return list; }
    pf::Ref<GXChapter> chapterAtIndex(int64_t i) const override {
        return i >= 0 && i < int64_t(list.size()) ? list[size_t(i)] : nullptr;
    }
    int64_t currentChapterIndex() const override { return int64_t(elapsed / 600); }
    std::vector<pf::Ref<GXChapter>> list;
};

// Bar: a visible transport bar with chapter marks takes each 0.2 s progress notification (new
// times, fraction, chapter name, layout asked for) within three times the cost of formatting its
// two time strings alone.
void BM_TransportBarProgressUpdate(benchmark::State& state) {
    vbench::HeadlessStage stage("media_playback_bench");
    auto player = pf::make<ChapteredPlayer>();
    player->length = 7200;
    player->state = kGXMediaPlayerStatePaused;
    auto bar = pf::make<GXTransportControl>(true);
    bar->setFrame(GXTransportControl::defaultFrameWithBounds({1920, 1080}));
    bar->setShowChapterMarks(true);
    bar->setDataProvider(pf::IRef<GXTransportDataProvider>(player), player.get());
    stage.show(bar);
    if (bar->isTransportHidden()) state.SkipWithError("the bar did not show");
    double position = 0;
    auto ours = [&] {
        for (int i = 0; i < kUpdates; ++i) {
            position += 0.2;
            player->elapsed = position;
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackProgressChanged, player.get());
        }
    };
    double shown = 0;
    auto reference = [&] {
        for (int i = 0; i < kUpdates; ++i) {
            shown += 0.2;
            benchmark::DoNotOptimize(timeStringForSeconds(std::round(shown)));
            benchmark::DoNotOptimize(timeStringForSeconds(7200));
        }
    };
    vbench::compareRounds(state, ours, reference, 3.0);
    bar->setDataProvider(nullptr, nullptr);
}
BENCHMARK(BM_TransportBarProgressUpdate)->Iterations(20)->Unit(benchmark::kMillisecond);


// Bar: a video the cache has prepared (paused at its start, likely to keep up) shows its first
// frame, once played, within half the time the same video takes cold: a new item on a new queue
// player, played at once.
void BM_CachePreparedVideoToFirstFrame(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    static LocalHLS hls;
    if (hls.url.empty()) {
        state.SkipWithError("the presentation could not be made");
        return;
    }
    KRXVideoCacheManager cache;
    KRXVideoCacheManager::setPlayableAlertPoster([](const pf::IRef<GXMediaAsset>&) {});
    auto library = pf::make<KRXDataClient>("library", 2);
    const pf::URL url = pf::URL::URLWithString(hls.url);
    bool failed = false;
    auto toFirstFrame = [&](PFPlayer& player, const PFPlayerLayer& layer) {
        return vbench::secondsOf([&] {
            player.play();
            if (!vtest::runMainLoopUntil([&] { return layer.isReadyForDisplay(); }, 20)) failed = true;
        });
    };
    int64_t id = 0;
    vbench::compareMeasuredRounds(
        state,
        [&] {
            auto item = pf::make<KRXDataItem>(library);
            item->setValueWithoutTransactionForProperty(pf::Value(kKRXDataTypeMovie), kKRXDataPropertyMediaType);
            item->setValueWithoutTransactionForProperty(hls.url, kKRXDataPropertyMediaItemPlaybackURL);
            item->setValueWithoutTransactionForProperty(++id, kKRXDataPropertyID);
            cache.startCachingItem(item);
            if (!vtest::runMainLoopUntil([&] { return cache.isItemReadyToPlay(item.get()); }, 20)) failed = true;
            pf::Ref<PFQueuePlayer> player = cache.currentPlayer();
            pf::Ref<PFPlayerLayer> layer = cache.currentPlayerLayer();
            double seconds = player && layer ? toFirstFrame(*player, *layer) : 0;
            cache.stopCaching();
            return seconds;
        },
        [&] {
            auto player = pf::make<PFQueuePlayer>();
            auto layer = PFPlayerLayer::playerLayerWithPlayer(player);
            auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(url));
            player->insertItemAfterItem(item, nullptr);
            return toFirstFrame(*player, *layer);
        },
        0.5);
    if (failed) state.SkipWithError("a video never showed its first frame");
    KRXVideoCacheManager::setPlayableAlertPoster(nullptr);
}
BENCHMARK(BM_CachePreparedVideoToFirstFrame)->Iterations(8)->Unit(benchmark::kMillisecond);

// The system player with its look-ahead machine left unwired: the next song is loaded only once
// the current one has ended.
class PlayerWithoutLookahead final : public HNAVPlayer {
public:
    void _initializeLookaheadStateMachine(const pf::Ref<GXStateMachine>& machine) override {
        GXStateMachine::registerStateMachine(machine);
    }
};

// Two served one-second songs, made once.
struct TwoSongs {
    TwoSongs() {
        if (vtest::TestMedia::m4a(root.path(), "a.m4a", 1, "A").empty() ||
            vtest::TestMedia::m4a(root.path(), "b.m4a", 1, "B").empty())
            return;
        server = std::make_unique<vtest::MediaFileServer>(root.path());
    }
    vtest::TestRoot root;
    std::unique_ptr<vtest::MediaFileServer> server;
};

// Seconds from the player's move to the second song until it plays, or a negative number when
// it never does.
double gapBetweenTwoSongs(const pf::Ref<HNAVPlayer>& player, const TwoSongs& songs) {
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    manager->_resetForTesting();
    manager->registerPlayerClass<HNAVPlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });
    auto a = pf::make<EngineAsset>(songs.server->url("/a.m4a"), GXMediaType::song());
    auto b = pf::make<EngineAsset>(songs.server->url("/b.m4a"), GXMediaType::song());
    std::optional<double> changedAt;
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Ref<pf::Object> token = center->addObserverForNameObjectQueueUsingBlock(
        GXMPCurrentAssetChanged, player.get(), nullptr, [&](pf::Notification*) {
            if (!changedAt) changedAt = pf::Clock::currentUptime();
        });
    pf::Ref<pf::Error> error;
    player->setMediaAtIndexInTrackList(0, {a, b}, &error);
    player->cueMediaWithError(&error);
    player->setStateWithError(kGXMediaPlayerStatePlaying, &error);
    bool playing = vtest::runMainLoopUntil(
        [&] {
            return changedAt && player->media().object().get() == static_cast<pf::Object*>(b.get()) &&
                   player->stateMachine()->currentState().value_or("") == HNAVState::Playing;
        },
        20);
    double gap = playing ? pf::Clock::currentUptime() - *changedAt : -1;
    center->removeObserver(token.get());
    player->setStateWithError(kGXMediaPlayerStateStopped, &error);
    manager->_resetForTesting();
    return gap;
}

// Bar: with the look-ahead the second song is already loaded and queued when the first ends, so
// the way from the move to the second song until it plays takes at most half the time it takes
// when the song is loaded only then.
void BM_GapBetweenTwoSongsWithTheLookahead(benchmark::State& state) {
    gst_init(nullptr, nullptr);
    static TwoSongs songs;
    if (!songs.server) {
        state.SkipWithError("the songs could not be made");
        return;
    }
    bool failed = false;
    auto measure = [&](pf::Ref<HNAVPlayer> player) {
        double gap = gapBetweenTwoSongs(player, songs);
        if (gap < 0) failed = true;
        return std::max(gap, 0.0);
    };
    vbench::compareMeasuredRounds(
        state, [&] { return measure(HNAVPlayer::make<EnginePlayer>()); },
        [&] { return measure(HNAVPlayer::make<PlayerWithoutLookahead>()); }, 0.5);
    if (failed) state.SkipWithError("a second song never played");
}
BENCHMARK(BM_GapBetweenTwoSongsWithTheLookahead)->Iterations(4)->Unit(benchmark::kMillisecond);

// Buttons: the floating-button panel follows 10,000 progress updates over a 100 s video whose page
// declares 20 two-button sets (one every 5 s, shown for 2 s, so 40 of the updates show or hide a
// set) within twenty times the cost of scanning the same windows for the last one holding each
// time.
void BM_FloatingButtonsFollowTheTime(benchmark::State& state) {
    vbench::HeadlessStage stage("media_playback_bench");
    constexpr int kSets = 20, kCalls = 10000;
    std::string xml = "<sets>";
    for (int i = 0; i < kSets; ++i)
        xml += "<floatingButtons presentationTime=\"" + std::to_string(i * 5) +
               "\" presentationDuration=\"2\" position=\"upRight\"><floatingButton><title>One</title></floatingButton>"
               "<floatingButton><title>Two</title></floatingButton></floatingButtons>";
    auto document = KRXXMLDocument::initWithDataError(xml + "</sets>", nullptr);
    pf::Value sets = pf::Value::array();
    std::vector<std::pair<double, double>> windows;
    for (const auto& child : document->rootElement()->childElements())
        if (auto set = pf::dynamicCast<KRXFeedVideoFloatingButtonsElement>(
                KRXFeedElementFactory::elementWithXMLElementMerchantParent(*child, nullptr, nullptr))) {
            sets.append(pf::Value(set));
            windows.emplace_back(set->presentationTime(), set->presentationDuration());
        }
    if (windows.size() != size_t(kSets)) state.SkipWithError("the sets did not build");
    auto panel = pf::make<KRXFeedFloatingButtonPanelControl>();
    panel->setButtonSets(sets);
    stage.show(panel);
    auto ours = [&] {
        for (int i = 0; i < kCalls; ++i) panel->playbackElapsedTimeChanged(i * 0.01);
    };
    auto reference = [&] {
        for (int i = 0; i < kCalls; ++i) {
            const double t = i * 0.01;
            int shown = -1;
            for (int w = 0; w < kSets; ++w)
                if (windows[size_t(w)].second > 0 && t >= windows[size_t(w)].first &&
                    t < windows[size_t(w)].first + windows[size_t(w)].second)
                    shown = w;
            benchmark::DoNotOptimize(shown);
        }
    };
    vbench::compareRounds(state, ours, reference, 20.0);
}
BENCHMARK(BM_FloatingButtonsFollowTheTime)->Iterations(10)->Unit(benchmark::kMillisecond);


// Image trick play over 500 frames already in the trick-play cache: each update moves the
// position, looks its frames up (4 at level 1, 2 at level 2, 1 at level 3) and shows one. The
// reference looks the same frames up in the cache bare.
class TrickPlayBenchAsset final : public GXBaseMediaAsset {
public:
    explicit TrickPlayBenchAsset(pf::Value c) : GXBaseMediaAsset(nullptr), config(std::move(c)) {}
    std::optional<std::string> assetID() const override { return std::string("frames"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    bool hasVideoContent() const override { return true; }
    pf::Value trickPlayConfig() const override { return config; }
    pf::Value config;
};

class TrickPlayBenchOwner final : public HNAVPlayer {
public:
    double duration() const override { return 1e9; }
};

void BM_ImageTrickPlayOverCachedFrames(benchmark::State& state) {
    constexpr int kFrames = 500, kUpdates = 200;  // the fastest level stays within the frames
    const int level = int(state.range(0));
    const float rates[] = {2, 16, 64};
    const int lookupsPerUpdate[] = {4, 2, 1};
    vtest::TestRoot root;
    GXImageManager::_resetSharedManagersForTesting();
    auto clock = pf::ManualClock::install();
    pf::Ref<GXImageManager> cache = GXImageManager::trickPlayManager();
    pf::Value config = pf::Value::dictionary({{"frameTimeDifferenceInSeconds", 1.0},
                                              {"trickplay-url", "http://127.0.0.1:9/frames/"},
                                              {"trickplay-count", int64_t(kFrames)}});
    auto media = pf::make<TrickPlayBenchAsset>(config);
    auto asset = pf::make<HNImageTrickPlayAsset>(pf::IRef<GXMediaAsset>(media));
    pf::Ref<KRXImage> picture = KRXImage::initWithData(vtest::markedJPEG(64, 36));
    std::vector<std::string> names;
    for (const pf::URL& url : *asset->frames()) {
        names.push_back(cache->imageNameFromURL(url).value_or(url.absoluteString()));
        cache->writeImage(picture, names.back(), false);
    }
    auto owner = HNAVPlayer::make<TrickPlayBenchOwner>();
    pf::Ref<HNTrickPlayPlayer> trick = HNTrickPlayPlayer::trickPlayerWithAsset(asset);
    trick->setAVPlayer(owner.get());
    const float rate = rates[level - 1];
    const double step = 1.0 / std::min(std::fabs(double(rate)), 30.0);
    auto ours = [&] {
        trick->seekToTime(pf::MediaTime::makeWithSeconds(0, 1000));
        trick->setRate(rate);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kUpdates; ++i) {
            clock->advance(step);
            trick->_updatePlayer();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        trick->setRate(0);
        return seconds;
    };
    auto reference = [&] {
        auto start = std::chrono::steady_clock::now();
        size_t found = 0;
        for (int i = 0; i < kUpdates; ++i)
            for (int k = 0; k < lookupsPerUpdate[level - 1]; ++k) {
                const std::string& name = names[size_t(i + k) % names.size()];
                if (cache->isImageAvailable(name) && cache->imageNamed(name)) ++found;
            }
        benchmark::DoNotOptimize(found);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // An update also posts its progress and checks the ends, a fixed cost beside one lookup.
    vbench::compareMeasuredRounds(state, ours, reference, 6.0);
    state.counters["updates_per_second"] = state.counters["ours_ms"] > 0 ? kUpdates / (state.counters["ours_ms"] / 1e3) : 0;
    state.counters["lookups_per_update"] = lookupsPerUpdate[level - 1];
    trick->invalidate();
    pf::Clock::setCurrent(nullptr);
    GXImageManager::_resetSharedManagersForTesting();
}
BENCHMARK(BM_ImageTrickPlayOverCachedFrames)->Arg(1)->Arg(2)->Arg(3)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
