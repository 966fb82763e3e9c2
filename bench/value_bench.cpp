#include "platform/base/Value.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

pf::Value makeDictionary(int entries) {
    pf::Value dict = pf::Value::dictionary();
    for (int i = 0; i < entries; ++i) dict.setObjectForKey(i, "key" + std::to_string(i));
    return dict;
}

const pf::Value& sharedDictionary() {
    static const pf::Value dict = makeDictionary(10000);
    return dict;
}

// A copy shares storage, so it should cost the same for 10 or 10,000 entries.
void BM_CopyDictionary(benchmark::State& state) {
    const pf::Value& dict = sharedDictionary();
    for (auto _ : state) {
        pf::Value copy = dict;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyDictionary);

// The first change of a copy pays for one full copy of the entries.
void BM_CopyThenMutate(benchmark::State& state) {
    const pf::Value& dict = sharedDictionary();
    for (auto _ : state) {
        pf::Value copy = dict;
        copy.setObjectForKey(1, "key42");
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyThenMutate);

// Changes after the first find the storage unshared and copy nothing.
void BM_MutateUnshared(benchmark::State& state) {
    pf::Value copy = sharedDictionary();
    copy.setObjectForKey(0, "key0");
    int64_t n = 0;
    for (auto _ : state) copy.setObjectForKey(++n, "key42");
    benchmark::DoNotOptimize(copy);
}
BENCHMARK(BM_MutateUnshared);

void BM_Lookup(benchmark::State& state) {
    const pf::Value& dict = sharedDictionary();
    std::string keys[64];
    for (int i = 0; i < 64; ++i) keys[i] = "key" + std::to_string(i * 151);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dict[keys[i++ & 63]].intValue());
    }
}
BENCHMARK(BM_Lookup);

void BM_LookupMissing(benchmark::State& state) {
    const pf::Value& dict = sharedDictionary();
    for (auto _ : state) benchmark::DoNotOptimize(dict["absent"].isNull());
}
BENCHMARK(BM_LookupMissing);

}  // namespace
