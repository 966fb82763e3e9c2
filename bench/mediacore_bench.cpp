#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMStrCompare.h"
#include "mediacore/runtime/LMString.h"

#include <benchmark/benchmark.h>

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
