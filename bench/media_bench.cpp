// Costs of the playback engine's hot paths: events on the player's wired machine against a bare
// machine with two handlers, and the play list's walk past invalid items and its shuffle against
// the standard library doing the same work on the same assets. Then the image cache: its start-up
// scan against a bare lstat walk of the folder, its record lookups beside a writer against a map
// under one mutex, and reading a cached picture against decoding the file directly. Last, the
// system player's position, duration and buffered range of a ready item against reading the
// item's own time and loaded ranges.
#include "media/engine/KRXPlayerMediaTime.h"
#include "media/images/GXImageManager.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/HNAVPlayerStateMachine.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "bench/Compare.h"
#include "tests/media/doubles/RecordingPlayerOperations.h"
#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/media/doubles/TestMediaObjects.h"

#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaPipeline.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXImage.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kEventPairs = 1000;

void BM_PlayPauseOnTheWiredMachine(benchmark::State& state) {
    auto ops = pf::make<RecordingPlayerOperations>();
    auto wired = pf::make<GXStateMachine>("HNAVPlayer State Machine", HNAVState::Uninitialized, true);
    HNAVPlayerStateMachine::_initializeStateMachine(wired, ops);
    ops->results["_setMediaAtIndexInTrackList"] = HNAVState::Paused;
    wired->postEvent(HNAVEvent::SetMedia);

    auto bare = pf::make<GXStateMachine>("Bench two handlers", HNAVState::Paused, true);
    bare->setIgnoreRecursiveEvents(true);
    bare->registerTransitionFromStateOnEventToState(HNAVState::Paused, HNAVEvent::Play, HNAVState::Playing);
    bare->registerTransitionFromStateOnEventToState(HNAVState::Playing, HNAVEvent::Pause, HNAVState::Paused);

    auto run = [](GXStateMachine* machine, RecordingPlayerOperations* recorder) {
        return [machine, recorder] {
            for (int i = 0; i < kEventPairs; ++i) {
                machine->postEvent(HNAVEvent::Play);
                machine->postEvent(HNAVEvent::Pause);
            }
            if (recorder) recorder->calls.clear();
        };
    };
    vbench::compareRounds(state, run(wired.get(), ops.get()), run(bare.get(), nullptr), 3.0);
    GXStateMachine::deregisterStateMachine(wired);
}
BENCHMARK(BM_PlayPauseOnTheWiredMachine)->Iterations(30)->Unit(benchmark::kMillisecond);

HNAVPlaylist::MediaList songs(int count, int invalidCount) {
    HNAVPlaylist::MediaList list;
    for (int i = 0; i < count; ++i) {
        auto asset = pf::make<TestAsset>();
        asset->identifier = std::to_string(i);
        asset->type = i < invalidCount ? GXMediaType::movie() : GXMediaType::song();
        list.push_back(asset);
    }
    return list;
}

void BM_ForwardMovePastInvalidItems(benchmark::State& state) {
    FakePlayerManager manager;
    manager.player->types = {GXMediaType::song()};
    HNAVPlaylist::MediaList list = songs(25002, 25001);  // the current one, 25,000 invalid, one valid
    auto playlist = HNAVPlaylist::initWithIndexInMediaList(0, list);
    auto ours = [&] { benchmark::DoNotOptimize(playlist->_nextSequentialIndexInDirection(0)); };
    auto reference = [&] {
        auto found = std::find_if(list.begin() + 1, list.end(),
                                  [](const HNAVPlaylist::Asset& a) { return GXMediaUtilities::isAssetValidForPlayback(*a); });
        benchmark::DoNotOptimize(found);
    };
    vbench::compareRounds(state, ours, reference, 1.5);
}
BENCHMARK(BM_ForwardMovePastInvalidItems)->Iterations(30)->Unit(benchmark::kMillisecond);

void BM_ShuffleOfFiftyThousand(benchmark::State& state) {
    FakePlayerManager manager;
    manager.player->types = {GXMediaType::song()};
    HNAVPlaylist::MediaList list = songs(50000, 0);
    std::mt19937_64 engine(7);
    auto ours = [&] {
        auto playlist = HNAVPlaylist::initWithIndexInMediaList(0, list);
        playlist->setShuffleEnabledPreservingNowPlaying(true, false);
        benchmark::DoNotOptimize(playlist->currentMedia());
    };
    auto reference = [&] {
        HNAVPlaylist::MediaList copy = list;
        std::shuffle(copy.begin(), copy.end(), engine);
        benchmark::DoNotOptimize(copy.front());
    };
    vbench::compareRounds(state, ours, reference, 2.0);
}
BENCHMARK(BM_ShuffleOfFiftyThousand)->Iterations(30)->Unit(benchmark::kMillisecond);

// The image cache's folder lives under a temporary box root of the benchmark's own.
const std::string& benchRoot() {
    static std::string root = [] {
        char pattern[] = "/tmp/vimmera-media-bench-XXXXXX";
        std::string path = ::mkdtemp(pattern) ? pattern : "/tmp";
        pf::setBoxRoot(path);
        return path;
    }();
    return root;
}

std::string filledCacheFolder(int files) {
    benchRoot();
    std::string folder = cachePath() + "/BenchScan";
    if (pf::contentsOfDirectory(folder).value_or(std::vector<std::string>()).size() == size_t(files)) return folder;
    (void)pf::createDirectory(folder, true, nullptr, 0700);
    for (int i = 0; i < files; ++i) {
        int fd = ::open((folder + "/image" + std::to_string(i) + ".jpg").c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd >= 0) ::close(fd);
    }
    return folder;
}

void BM_ImageCacheScanOfTwentyThousandFiles(benchmark::State& state) {
    const std::string folder = filledCacheFolder(20000);
    auto ours = [&folder] {
        auto manager = GXImageManager::create(folder, false, 100, GXImageManager::kNoCountLimit, 1, 100, false);
        benchmark::DoNotOptimize(manager->cacheCount());
    };
    auto reference = [&folder] {
        uint64_t total = 0;
        std::vector<std::string> names = pf::contentsOfDirectory(folder).value_or(std::vector<std::string>());
        for (const auto& name : names) {
            struct stat info {};
            if (::lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) total += info.st_size;
        }
        benchmark::DoNotOptimize(total);
    };
    vbench::compareRounds(state, ours, reference, 3.0);
}
BENCHMARK(BM_ImageCacheScanOfTwentyThousandFiles)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ImageRecordLookupsBesideAWriter(benchmark::State& state) {
    const std::string folder = filledCacheFolder(20000);
    auto manager = GXImageManager::create(folder, false, 100, GXImageManager::kNoCountLimit, 1, 100, false);
    std::map<std::string, uint64_t> plain;
    std::mutex plainLock;
    for (int i = 0; i < 20000; ++i) plain["image" + std::to_string(i)] = 0;
    constexpr int kLookups = 20000;
    auto readersAndWriter = [](const std::function<void(int)>& read, const std::function<void()>& write) {
        std::atomic<bool> done{false};
        std::thread writer([&] {
            while (!done.load()) write();
        });
        std::vector<std::thread> readers;
        for (int r = 0; r < 4; ++r)
            readers.emplace_back([&read, r] {
                for (int i = 0; i < kLookups; ++i) read((i * 7 + r) % 20000);
            });
        for (auto& reader : readers) reader.join();
        done = true;
        writer.join();
    };
    auto ours = [&] {
        readersAndWriter([&](int i) { benchmark::DoNotOptimize(manager->isImageWritten("image" + std::to_string(i))); },
                         [&] { benchmark::DoNotOptimize(manager->cachedPathForImageID("image1")); });
    };
    auto reference = [&] {
        readersAndWriter(
            [&](int i) {
                std::string name = "image" + std::to_string(i);
                std::lock_guard lock(plainLock);
                benchmark::DoNotOptimize(plain[name] += 1);
            },
            [&] {
                std::lock_guard lock(plainLock);
                benchmark::DoNotOptimize(plain["image1"] += 1);
            });
    };
    vbench::compareRounds(state, ours, reference, 3.0);
}
BENCHMARK(BM_ImageRecordLookupsBesideAWriter)->Iterations(10)->Unit(benchmark::kMillisecond);

// Bar: reading a cached poster fits well inside one 16 ms frame.
void BM_CachedPosterReadAgainstDecodingTheFile(benchmark::State& state) {
    benchRoot();
    auto manager = GXImageManager::create(cachePath() + "/BenchRead", true, 100, GXImageManager::kNoCountLimit, 1,
                                          100, false);
    std::vector<uint32_t> pixels(600 * 600);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    manager->writeImage(KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(600, 600, pixels.data()), false),
                        "poster", false);
    const std::string path = *manager->cachedPathForImageID("poster");
    auto ours = [&] { benchmark::DoNotOptimize(manager->imageNamed("poster")); };
    auto reference = [&] { benchmark::DoNotOptimize(pf::Image::imageWithContentsOfFile(path)); };
    vbench::compareRounds(state, ours, reference, 1.3);
}
BENCHMARK(BM_CachedPosterReadAgainstDecodingTheFile)->Iterations(30)->Unit(benchmark::kMillisecond);

// An engine that stands ready at 1.5 s of a minute: the player's reads cost what they cost
// without a decoder behind them.
class StillPipeline final : public pf::MediaPipeline {
public:
    void detach() override {}
    void prepare() override {}
    void setRate(double) override {}
    pf::MediaTime currentTime() const override { return pf::MediaTime::makeWithSeconds(1.5); }
    void seekToTime(pf::MediaTime, pf::MediaTime, pf::MediaTime) override {}
    void setVolume(float) override {}
    void setMuted(bool) override {}

private:
    ~StillPipeline() override = default;
};

constexpr int kTimeReads = 100000;

void BM_SystemPlayerTimesOfAReadyItem(benchmark::State& state) {
    pf::MediaPipelineClient* client = nullptr;
    pf::MediaPipeline::setFactory([&](PFPlayerItem*, pf::MediaPipelineClient* c) {
        client = c;
        return pf::Ref<pf::MediaPipeline>(pf::make<StillPipeline>());
    });
    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("http://127.0.0.1:9/bench.mp4")));
    auto queue = PFQueuePlayer::queuePlayerWithItems({item});
    if (!client) {
        state.SkipWithError("the item made no engine");
        return;
    }
    client->pipelineDidBecomeReady(pf::MediaTime::makeWithSeconds(60), {}, true);
    auto player = HNAVPlayer::make<ScriptedHNAVPlayer>();
    player->handOver(queue, item);
    player->_cachedPlayerTimeValue = item->currentTime();
    player->_aggregateBufferedRange = KRXLatestTimeRange(item->loadedTimeRanges());

    double sink = 0;
    auto ours = [&] {
        for (int i = 0; i < kTimeReads; ++i) sink += player->elapsedTime() + player->duration() + player->bufferedRange().duration;
    };
    auto reference = [&] {
        for (int i = 0; i < kTimeReads; ++i) {
            const auto& ranges = item->loadedTimeRanges();
            sink += item->currentTime().seconds() + item->duration().seconds() +
                    (ranges.empty() ? 0 : ranges.back().duration.seconds());
        }
    };
    vbench::compareRounds(state, ours, reference, 3.0);
    benchmark::DoNotOptimize(sink);
    player = nullptr;
    queue = nullptr;
    pf::MediaPipeline::setFactory(nullptr);
}
BENCHMARK(BM_SystemPlayerTimesOfAReadyItem)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
