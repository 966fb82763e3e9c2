#include "bench/Compare.h"
#include "bench/LibrarySortFixture.h"
#include "mediacore/net/LMGzip.h"
#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMString.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>

#include <cstring>
#include <string>
#include <vector>

// The many small writes of a DMAP response: a tag, a length and a value, appended in turn.
static void BM_ChunkBufferSmallAppends(benchmark::State& state) {
    const uint8_t field[12] = {'m', 'i', 'i', 'd', 0, 0, 0, 4, 0, 0, 1, 2};
    for (auto _ : state) {
        LMChunkBuffer buffer;
        (void)LMChunkBufferInit(&buffer);
        uint64_t written = 0;
        for (int i = 0; i < 10000; ++i)
            (void)LMChunkBufferWrite(&buffer, LMChunkBufferGetLength(&buffer), field, sizeof field, &written);
        benchmark::DoNotOptimize(LMChunkBufferGetLength(&buffer));
        (void)LMChunkBufferDispose(&buffer);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ChunkBufferSmallAppends);

static std::vector<std::u16string> names() {
    std::vector<std::u16string> all;
    for (int i = 0; i < 1000; ++i) all.push_back(u"Track Name " + std::u16string(1, char16_t('A' + i % 26)) + u" Live");
    return all;
}

// Sorting plain ASCII names stays on the fast path; accented names go to the collator.
static void BM_UniCompareASCIINames(benchmark::State& state) {
    std::vector<std::u16string> all = names();
    for (auto _ : state) {
        int sum = 0;
        for (size_t i = 1; i < all.size(); ++i)
            sum += LMUniCompare(reinterpret_cast<const UniChar*>(all[i - 1].data()), int64_t(all[i - 1].size()),
                                reinterpret_cast<const UniChar*>(all[i].data()), int64_t(all[i].size()), 0x01);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size() - 1));
}
BENCHMARK(BM_UniCompareASCIINames);

static void BM_UniCompareAccentedNames(benchmark::State& state) {
    std::vector<std::u16string> all = names();
    for (auto& name : all) name[0] = u'\u00c9';
    for (auto _ : state) {
        int sum = 0;
        for (size_t i = 1; i < all.size(); ++i)
            sum += LMUniCompare(reinterpret_cast<const UniChar*>(all[i - 1].data()), int64_t(all[i - 1].size()),
                                reinterpret_cast<const UniChar*>(all[i].data()), int64_t(all[i].size()), 0x01);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(all.size() - 1));
}
BENCHMARK(BM_UniCompareAccentedNames);

// Copies share buffers: two atomic increments, no allocation.
static void BM_LMStringCopy(benchmark::State& state) {
    LMString name("A track name long enough to matter");
    for (auto _ : state) {
        LMString copy = name;
        benchmark::DoNotOptimize(copy.getUniChars());
    }
}
BENCHMARK(BM_LMStringCopy);

// A property-list body of the store: repetitive XML, the kind the HTTP paths compress.
static pf::Bytes plistBody() {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>";
    for (int i = 0; i < 4000; ++i)
        text += "<dict><key>item-id</key><integer>" + std::to_string(100000 + i * 37) +
                "</integer><key>title</key><string>Track " + std::to_string(i) + "</string></dict>";
    text += "</array></plist>";
    return pf::Bytes(text.begin(), text.end());
}

template <typename Work> static double secondsPerRound(Work work, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Our member writer against zlib's own one-shot compressor at the same level; the ratio should
// stay near 1 (the header and CRC are all we add).
static void BM_GzipCompressAgainstZlib(benchmark::State& state) {
    pf::Bytes body = plistBody();
    pf::Value data(body);
    std::vector<uint8_t> out(compressBound(uLong(body.size())));
    double reference = secondsPerRound([&] {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(compress2(out.data(), &length, body.data(), uLong(body.size()), 1));
    }, 20);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LMGzipCompressData(nullptr, data));
        ++rounds;
    }
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["ratio"] = ours / reference;
    state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}
BENCHMARK(BM_GzipCompressAgainstZlib)->Unit(benchmark::kMillisecond);

// Gunzip (checks and the copy into a data object included) against zlib's uncompress.
static void BM_GunzipAgainstZlib(benchmark::State& state) {
    pf::Bytes body = plistBody();
    pf::Value gz = LMGzipCompressData(nullptr, pf::Value(body));
    std::vector<uint8_t> zlibForm(compressBound(uLong(body.size())));
    uLongf zlibLength = uLongf(zlibForm.size());
    compress2(zlibForm.data(), &zlibLength, body.data(), uLong(body.size()), 1);
    std::vector<uint8_t> out(body.size());
    double reference = secondsPerRound([&] {
        uLongf length = uLongf(out.size());
        benchmark::DoNotOptimize(uncompress(out.data(), &length, zlibForm.data(), zlibLength));
    }, 20);
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LMGunzipData(nullptr, gz));
        ++rounds;
    }
    double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["ratio"] = ours / reference;
    state.SetBytesProcessed(state.iterations() * int64_t(body.size()));
}
BENCHMARK(BM_GunzipAgainstZlib)->Unit(benchmark::kMillisecond);

// Sorting 100,000 tracks by artist, album, disc, track and ID: the library's quicksort with
// cleared comparison caches against SQLite building an index on the same rows under a collation
// that calls the library's text comparison; then the sort with artist and album ordinals against
// stepping an indexed ORDER BY. Targets: cold ÷ index below 1, ordinals ÷ ORDER BY at most 4.
static void BM_LibrarySortAgainstSQLite(benchmark::State& state) {
    static vbench::LibrarySortFixture fixture;
    fixture.clearCaches();
    std::vector<uint32_t> cold = vbench::LibrarySortFixture::idsOf(fixture.sortLibrary());
    fixture.createIndex();
    std::vector<uint32_t> indexed = fixture.selectOrdered();
    fixture.assignOrdinals();
    std::vector<uint32_t> withOrdinals = vbench::LibrarySortFixture::idsOf(fixture.sortLibrary());
    if (cold != indexed || cold != withOrdinals || cold.size() != fixture.tracks.size()) {
        state.SkipWithError("the library and SQLite orders differ");
        return;
    }
    if (fixture.queryPlan().find("COVERING INDEX") == std::string::npos) {
        state.SkipWithError("ORDER BY does not scan the covering index");
        return;
    }
    std::vector<double> coldTimes, indexTimes, ordinalTimes, orderByTimes;
    for (auto _ : state) {
        fixture.clearCaches();
        coldTimes.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(fixture.sortLibrary()); }));
        indexTimes.push_back(vbench::secondsOf([&] { fixture.createIndex(); }));
        fixture.assignOrdinals();
        ordinalTimes.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(fixture.sortLibrary()); }));
        orderByTimes.push_back(vbench::secondsOf([&] { benchmark::DoNotOptimize(fixture.selectOrdered()); }));
    }
    const double c = vbench::median(coldTimes), i = vbench::median(indexTimes);
    const double o = vbench::median(ordinalTimes), q = vbench::median(orderByTimes);
    state.counters["cold_ms"] = c * 1e3;
    state.counters["create_index_ms"] = i * 1e3;
    state.counters["ordinals_ms"] = o * 1e3;
    state.counters["order_by_ms"] = q * 1e3;
    state.counters["cold_vs_index"] = i > 0 ? c / i : 0;
    state.counters["ordinals_vs_order_by"] = q > 0 ? o / q : 0;
}
BENCHMARK(BM_LibrarySortAgainstSQLite)->Unit(benchmark::kMillisecond)->Iterations(3);
