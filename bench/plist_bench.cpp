// Property-list read and write of a 10,000-entry dictionary, XML and binary, through our layer
// (pf::Value <-> bytes) and through libplist's own nodes, so the cost of the conversion shows.
#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kEntries = 10000;

// Cycles through four kinds of value by i % 4, so a quarter of the entries are integers, a quarter
// reals, a quarter strings and a quarter small arrays: key-5 holds 2.5, key-6 holds "value number
// 6" and key-7 holds the array 7, true, "x".
pf::Value sampleDictionary() {
    pf::Value::Dictionary entries;
    for (int i = 0; i < kEntries; ++i) {
        std::string key = "key-" + std::to_string(i);
        switch (i % 4) {
        case 0: entries.emplace(key, pf::Value(i)); break;
        case 1: entries.emplace(key, pf::Value(i * 0.5)); break;
        case 2: entries.emplace(key, pf::Value("value number " + std::to_string(i))); break;
        default: entries.emplace(key, pf::Value::array({i, true, "x"})); break;
        }
    }
    return pf::Value(std::move(entries));
}

// Mirrors sampleDictionary entry for entry in libplist nodes. The two must change together, or the
// write benchmarks would no longer encode the same content. The caller owns the returned
// dictionary and frees it with plist_free.
plist_t sampleNode() {
    plist_t dict = plist_new_dict();
    for (int i = 0; i < kEntries; ++i) {
        std::string key = "key-" + std::to_string(i);
        plist_t item;
        switch (i % 4) {
        case 0: item = plist_new_uint(uint64_t(i)); break;
        case 1: item = plist_new_real(i * 0.5); break;
        case 2: item = plist_new_string(("value number " + std::to_string(i)).c_str()); break;
        default:
            item = plist_new_array();
            // Appending hands the new node to the array, and plist_dict_set_item hands the array
            // to the dictionary, so freeing the dictionary releases the whole tree.
            plist_array_append_item(item, plist_new_uint(uint64_t(i)));
            plist_array_append_item(item, plist_new_bool(1));
            plist_array_append_item(item, plist_new_string("x"));
            break;
        }
        plist_dict_set_item(dict, key.c_str(), item);
    }
    return dict;
}

pf::PropertyListFormat formatOf(const benchmark::State& state) {
    return state.range(0) ? pf::PropertyListFormat::Binary : pf::PropertyListFormat::XML;
}

void OurWrite(benchmark::State& state) {
    // Built before the loop, so only the encoding is timed.
    const pf::Value value = sampleDictionary();
    for (auto _ : state) benchmark::DoNotOptimize(pf::dataWithPropertyList(value, formatOf(state)));
}

void OurRead(benchmark::State& state) {
    const pf::Bytes data = *pf::dataWithPropertyList(sampleDictionary(), formatOf(state));
    for (auto _ : state) benchmark::DoNotOptimize(pf::propertyListWithData(data));
}

void LibplistWrite(benchmark::State& state) {
    plist_t node = sampleNode();
    for (auto _ : state) {
        // libplist allocates a new buffer on every pass, so it is freed inside the loop and that
        // release counts towards the time.
        char* bytes = nullptr;
        uint32_t length = 0;
        if (state.range(0)) plist_to_bin(node, &bytes, &length);
        else plist_to_xml(node, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        free(bytes);
    }
    plist_free(node);
}

void LibplistRead(benchmark::State& state) {
    // The bytes come from our own writer, as in OurRead, so both readers parse identical input.
    const pf::Bytes data = *pf::dataWithPropertyList(sampleDictionary(), formatOf(state));
    for (auto _ : state) {
        plist_t node = nullptr;
        // The format is not passed in: libplist recognises XML or binary from the bytes
        // themselves.
        plist_from_memory(reinterpret_cast<const char*>(data.data()), uint32_t(data.size()), &node);
        benchmark::DoNotOptimize(node);
        // The tree is released within the timed pass, just as OurRead's temporary result is
        // destroyed within its own.
        plist_free(node);
    }
}

}  // namespace

// Argument 0: XML, 1: binary.
BENCHMARK(OurWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OurRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(LibplistRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
