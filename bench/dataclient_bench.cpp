// The data-client model's hot paths: writing DMAP replies and answering library queries. Each is
// measured beside a plain reference doing the same work on bare structs, and reports the ratio.
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

struct Track {
    int64_t id;
    std::string name;
    std::string artist;
    bool isSong;
};

std::vector<Track> makeTracks(int count) {
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i) {
        // Names in a scrambled order so that sorting has work to do.
        int scrambled = (i * 7919) % count;
        tracks.push_back({i + 1, "Track " + std::to_string(scrambled), "Artist " + std::to_string(i % 97),
                          i % 5 != 0});
    }
    return tracks;
}

template <typename Work> double secondsPerRound(Work work, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// The reference writer: the same bytes, pushed straight into a vector.
struct PlainWriter {
    std::vector<uint8_t> bytes;
    void be32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s));
    }
    void tag(const char* code, uint32_t length) {
        bytes.insert(bytes.end(), code, code + 4);
        be32(length);
    }
    size_t open(const char* code) {
        size_t at = bytes.size();
        tag(code, 0);
        return at;
    }
    void close(size_t at) {
        uint32_t length = uint32_t(bytes.size() - at - 8);
        for (int i = 0; i < 4; ++i) bytes[at + 4 + i] = uint8_t(length >> (24 - 8 * i));
    }
    void int32(const char* code, uint32_t v) {
        tag(code, 4);
        be32(v);
    }
    void int64(const char* code, uint64_t v) {
        tag(code, 8);
        be32(uint32_t(v >> 32));
        be32(uint32_t(v));
    }
    void text(const char* code, const std::string& s) {
        tag(code, uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

size_t writeWithBuffer(const std::vector<Track>& tracks) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t adbs = buffer->addHeader("adbs");
    buffer->addInt32DataToAdd("mstt", 200);
    size_t mlcl = buffer->addHeader("mlcl");
    for (const auto& track : tracks) {
        size_t mlit = buffer->addHeader("mlit");
        buffer->addInt32DataToAdd("miid", int32_t(track.id));
        buffer->addInt64DataToAdd("mper", track.id);
        buffer->addStrDataToAdd("minm", track.name);
        buffer->addStrDataToAdd("asar", track.artist);
        (void)buffer->updateHeaderAtOffset(mlit);  // offsets come from addHeader just above
    }
    (void)buffer->updateHeaderAtOffset(mlcl);
    (void)buffer->updateHeaderAtOffset(adbs);
    return buffer->length();
}

size_t writePlain(const std::vector<Track>& tracks) {
    PlainWriter writer;
    writer.bytes.reserve(256);
    size_t adbs = writer.open("adbs");
    writer.int32("mstt", 200);
    size_t mlcl = writer.open("mlcl");
    for (const auto& track : tracks) {
        size_t mlit = writer.open("mlit");
        writer.int32("miid", uint32_t(track.id));
        writer.int64("mper", uint64_t(track.id));
        writer.text("minm", track.name);
        writer.text("asar", track.artist);
        writer.close(mlit);
    }
    writer.close(mlcl);
    writer.close(adbs);
    return writer.bytes.size();
}

void BM_DMAPReplyOf1000Items(benchmark::State& state) {
    auto tracks = makeTracks(1000);
    double reference = secondsPerRound([&] { benchmark::DoNotOptimize(writePlain(tracks)); }, 200);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(writeWithBuffer(tracks));
        ++rounds;
    }
    double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["reference_us"] = reference * 1e6;
    state.counters["ratio"] = measured / reference;
}
BENCHMARK(BM_DMAPReplyOf1000Items)->Unit(benchmark::kMicrosecond);

// The reference query: filter songs whose name contains "1", sort by name ignoring case, take 100.
size_t queryPlain(const std::vector<Track>& tracks) {
    std::vector<const Track*> found;
    for (const auto& track : tracks) {
        if (track.isSong && strcasestr(track.name.c_str(), "1")) found.push_back(&track);
    }
    std::stable_sort(found.begin(), found.end(), [](const Track* a, const Track* b) {
        return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
    });
    return std::min<size_t>(found.size(), 100);
}

void BM_ItemsQueryOver10000Items(benchmark::State& state) {
    auto tracks = makeTracks(10000);
    auto library = pf::make<KRXDataLibrary>();
    for (const auto& track : tracks) {
        library->addItem(pf::Value::dictionary(
            {{kKRXDataPropertyID, track.id},
             {kKRXDataPropertyName, track.name},
             {kKRXDataPropertyArtistName, track.artist},
             {kKRXDataPropertyMediaType, track.isSong ? kKRXDataTypeSong : kKRXDataTypeMusicVideo}}));
    }
    auto client = pf::make<KRXLibraryDataClient>("Bench", 2, library);
    auto query = pf::make<KRXDataQuery>(1);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyMediaType, 0, kKRXDataTypeSong));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyName, 6, "1"));
    query->setGroupingProperty(kKRXDataPropertyName);
    query->setRange(KRXDataQueryMakeRange(0, 100));
    benchmark::DoNotOptimize(client->resultsForQuery(*query));  // builds the catalogue once
    double reference = secondsPerRound([&] { benchmark::DoNotOptimize(queryPlain(tracks)); }, 20);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(client->resultsForQuery(*query));
        ++rounds;
    }
    double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["ratio"] = measured / reference;
}
BENCHMARK(BM_ItemsQueryOver10000Items)->Unit(benchmark::kMillisecond);

}  // namespace
