// Costs of the playback engine's hot paths: events on the player's wired machine against a bare
// machine with two handlers, and the play list's walk past invalid items and its shuffle against
// the standard library doing the same work on the same assets.
#include "media/model/GXMediaUtilities.h"
#include "media/player/HNAVPlayerStateMachine.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "ui/core/foundation/GXStateMachine.h"

#include "bench/Compare.h"
#include "tests/media/doubles/RecordingPlayerOperations.h"
#include "tests/media/doubles/TestMediaObjects.h"

#include <algorithm>
#include <random>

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

}  // namespace
