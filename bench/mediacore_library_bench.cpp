// The library's hot paths against the containers a plain implementation would use: pooled
// texts (stored once per distinct text in counted pools) and the reading of a track's name.
#include "bench/Compare.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMTrack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::u16string> artistNames(int distinct, int total) {
    std::vector<std::u16string> all;
    for (int i = 0; i < total; ++i) {
        std::string name = "Artist " + std::to_string((i * 7919) % distinct);
        all.emplace_back(name.begin(), name.end());
    }
    return all;
}

// Artists of a library: few distinct texts added many times.
void BM_CountedPoolAddsRepeatedTexts(benchmark::State& state) {
    const std::vector<std::u16string> names = artistNames(200, 2000);
    uint64_t sink = 0;
    auto ours = [&] {
        LMStringPool pool;
        (void)LMStringPoolInitRecord(&pool, kLMStringPoolCounted);
        for (const std::u16string& name : names) {
            uint32_t key = 0;
            (void)LMStringPoolAddBytes(&pool, name.data(), int32_t(name.size() * 2), &key);
            sink += key;
        }
        (void)LMStringPoolDispose(&pool);
    };
    auto reference = [&] {
        std::unordered_map<std::u16string, std::pair<uint32_t, int32_t>> keys;
        for (const std::u16string& name : names) {
            auto [it, added] = keys.try_emplace(name, uint32_t(keys.size() + 1), 0);
            ++it->second.second;
            sink += it->second.first;
        }
    };
    vbench::compareRounds(state, ours, reference, 4.0);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_CountedPoolAddsRepeatedTexts);

// Names of a library: every add stored, then every text read back.
void BM_PoolStoresAndReadsNames(benchmark::State& state) {
    const std::vector<std::u16string> names = artistNames(10000, 10000);
    uint64_t sink = 0;
    auto ours = [&] {
        LMStringPool pool;
        (void)LMStringPoolInitRecord(&pool, 0);
        std::vector<uint32_t> keys(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            (void)LMStringPoolAddBytes(&pool, names[i].data(), int32_t(names[i].size() * 2), &keys[i]);
        UStr255 text;
        for (uint32_t key : keys) {
            (void)LMStringPoolGetUStr(&pool, key, text);
            sink += text[0];
        }
        (void)LMStringPoolDispose(&pool);
    };
    auto reference = [&] {
        std::vector<std::u16string> stored(names.begin(), names.end());
        UStr255 text;
        for (const std::u16string& name : stored) {
            text[0] = UniChar(std::min<size_t>(name.size(), 255));
            std::memcpy(text + 1, name.data(), text[0] * 2);
            sink += text[0];
        }
    };
    vbench::compareRounds(state, ours, reference, 2.0);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PoolStoresAndReadsNames);

// The name of every track of a 10,000-track database, as list views and the sharing server read it.
void BM_TrackNameAccess(benchmark::State& state) {
    AppContext* context = LMContextAlloc();
    LMDatabase* database = nullptr;
    (void)LMDatabaseCreate(context, LMFourCC("lib "), &database);
    const std::vector<std::u16string> names = artistNames(10000, 10000);
    struct PlainTrack {
        std::u16string name;
    };
    std::vector<PlainTrack> plain;
    for (const std::u16string& name : names) {
        LMTrack* track = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
        UStr255 text;
        text[0] = UniChar(name.size());
        std::memcpy(text + 1, name.data(), name.size() * 2);
        (void)LMTrackSetTextQuietly(track, LMTrackText::name, text);
        plain.push_back({name});
    }
    uint64_t sink = 0;
    auto ours = [&] {
        UStr255 text;
        for (LMTrack* track = database->firstTrack; track; track = track->next) {
            (void)LMTrackGetName(track, text);
            sink += text[0];
        }
    };
    auto reference = [&] {
        UStr255 text;
        for (const PlainTrack& track : plain) {
            text[0] = UniChar(std::min<size_t>(track.name.size(), 255));
            std::memcpy(text + 1, track.name.data(), text[0] * 2);
            sink += text[0];
        }
    };
    vbench::compareRounds(state, ours, reference, 3.0);
    benchmark::DoNotOptimize(sink);
    LMDatabaseDispose(database);
    LMContextFree(context);
}
BENCHMARK(BM_TrackNameAccess);

}  // namespace
