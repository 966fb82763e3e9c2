// The foundation's readers and writers of outside data, each against the reference a user would
// pick instead (nlohmann::json, libplist), or against itself on a smaller input where what matters
// is that the cost grows linearly.

#include "Compare.h"

#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <cstdlib>
#include <string>

namespace {

// About 5 MB of JSON: records of numbers, text, booleans and nested lists.
const std::string& largeJSON() {
    static const std::string text = [] {
        std::string out = "[";
        for (int i = 0; i < 40000; ++i) {
            if (i) out += ',';
            out += R"({"id":)" + std::to_string(i) + R"(,"title":"Record number )" + std::to_string(i) +
                   R"( \u00e9\n","score":)" + std::to_string(i * 0.25) +
                   R"(,"flags":[true,false,null],"tags":["alpha","beta","gamma"],"nested":{"a":1,"b":[1,2,3]}})";
        }
        return out + "]";
    }();
    return text;
}

void JSONRead(benchmark::State& state) {
    const std::string& text = largeJSON();
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(pf::JSONObjectWithData(text)); },
        [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); }, 1.2);
}
BENCHMARK(JSONRead)->Iterations(10)->Unit(benchmark::kMillisecond);

void JSONWrite(benchmark::State& state) {
    const pf::Value value = *pf::JSONObjectWithData(largeJSON());
    const nlohmann::json document = nlohmann::json::parse(largeJSON());
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(pf::JSONStringWithObject(value)); },
        [&] { benchmark::DoNotOptimize(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict)); },
        1.2);
}
BENCHMARK(JSONWrite)->Iterations(10)->Unit(benchmark::kMillisecond);

constexpr int kPlistEntries = 10000;

pf::Value plistDictionary() {
    pf::Value::Dictionary entries;
    for (int i = 0; i < kPlistEntries; ++i) {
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

pf::PropertyListFormat plistFormat(const benchmark::State& state) {
    return state.range(0) ? pf::PropertyListFormat::Binary : pf::PropertyListFormat::XML;
}

// Argument 0: XML, 1: binary.
void PropertyListRead(benchmark::State& state) {
    const pf::Bytes data = *pf::dataWithPropertyList(plistDictionary(), plistFormat(state));
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(pf::propertyListWithData(data)); },
        [&] {
            plist_t node = nullptr;
            plist_from_memory(reinterpret_cast<const char*>(data.data()), uint32_t(data.size()), &node);
            plist_free(node);
        },
        1.3);
}
BENCHMARK(PropertyListRead)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

void PropertyListWrite(benchmark::State& state) {
    const pf::Value value = plistDictionary();
    const pf::Bytes data = *pf::dataWithPropertyList(value, plistFormat(state));
    plist_t node = nullptr;
    plist_from_memory(reinterpret_cast<const char*>(data.data()), uint32_t(data.size()), &node);
    const bool binary = state.range(0);
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(pf::dataWithPropertyList(value, plistFormat(state))); },
        [&] {
            char* bytes = nullptr;
            uint32_t length = 0;
            if (binary) plist_to_bin(node, &bytes, &length);
            else plist_to_xml(node, &bytes, &length);
            free(bytes);
        },
        1.3);
    plist_free(node);
}
BENCHMARK(PropertyListWrite)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMillisecond);

// A 64 KiB response header of thousands of distinct fields against one of a few long fields of
// the same size: a parser linear in its input takes about as long for both.
std::string headerOfFields(int fields, size_t total) {
    std::string wire = "HTTP/1.1 200 OK\r\n";
    size_t valueLength = total / size_t(fields);
    for (int i = 0; i < fields; ++i)
        wire += "F" + std::to_string(i) + ": " + std::string(valueLength > 12 ? valueLength - 12 : 1, 'v') + "\r\n";
    return wire + "\r\n";
}

void HTTPHeaderOfManyFields(benchmark::State& state) {
    const std::string many = headerOfFields(6610, 60000), few = headerOfFields(4, 60000);
    auto parse = [](const std::string& wire) {
        pf::Ref<pf::HTTPMessage> message = pf::HTTPMessage::createEmpty(false);
        benchmark::DoNotOptimize(message->appendBytes(reinterpret_cast<const uint8_t*>(wire.data()), wire.size()));
    };
    vbench::compareRounds(state, [&] { parse(many); }, [&] { parse(few); }, 20);
}
BENCHMARK(HTTPHeaderOfManyFields)->Iterations(50)->Unit(benchmark::kMicrosecond);

// Resolving a reference of 100,000 "a/../" segments against one of 10,000, times ten: linear
// removal of dot segments makes the ratio about 1.
void URLDotSegments(benchmark::State& state) {
    const pf::URL base = pf::URL::URLWithString("http://a/b/c/d;p?q");
    std::string small, large;
    for (int i = 0; i < 10000; ++i) small += "a/../";
    for (int i = 0; i < 100000; ++i) large += "a/../";
    small += "g";
    large += "g";
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(base.resolve(large)); },
        [&] {
            for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(base.resolve(small));
        },
        1.5);
}
BENCHMARK(URLDotSegments)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
