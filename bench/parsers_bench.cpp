// The foundation's readers and writers of outside data, each against the reference a user would
// pick instead (nlohmann::json, libplist), or against itself on a smaller input where what matters
// is that the cost grows linearly.

#include "Compare.h"

#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/media/TimedMetadataScanner.h"
#include "platform/videoservice/YTVideo.h"

#include <nlohmann/json.hpp>
#include <plist/plist.h>

#include <algorithm>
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

// A page of 25 videos of the video service read into the layer's videos, against the bare JSON
// read of the same page: the videos may cost about as much again as the parse.
void VideoServicePage(benchmark::State& state) {
    static const std::string page = [] {
        std::string out = R"({"start":1,"remaining":45,"videos":[)";
        for (int i = 1; i <= 25; ++i) {
            std::string id = "most-viewed-" + std::to_string(i);
            out += std::string(i > 1 ? "," : "") + R"({"id":")" + id + R"(","title":"Most Viewed video )" +
                   std::to_string(i) + R"(","author":"vimmera","published":"2013-01-02T00:00:00Z","views":)" +
                   std::to_string(100 + i) + R"(,"likes":3,"dislikes":1,"description":"Video of the feed.",)" +
                   R"("tags":"most-viewed","category":"YTCategoryEntertainment","thumbnail":"https://127.0.0.1:9/thumbs/)" +
                   id + R"(.jpg","references":[{"profile":8,"url":"https://127.0.0.1:9/media/)" + id +
                   R"(.mp4","duration":61}]})";
        }
        return out + "]}";
    }();
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 200; ++i)
                benchmark::DoNotOptimize(YTVideo::videosWithServiceEntries((*pf::JSONObjectWithData(page))["videos"]));
        },
        [&] {
            for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(pf::JSONObjectWithData(page));
        },
        2.5);
}
BENCHMARK(VideoServicePage)->Iterations(20)->Unit(benchmark::kMillisecond);

// About 4 MB of a transport stream: its tables, then audio packets with an ID3 tag in the
// metadata stream every hundred packets.
const pf::Bytes& transportStream() {
    static const pf::Bytes bytes = [] {
        pf::Bytes out;
        auto packet = [&](int pid, bool start, const pf::Bytes& payload) {
            pf::Bytes p = {0x47, uint8_t((start ? 0x40 : 0) | (pid >> 8)), uint8_t(pid & 0xFF), 0x10};
            p.insert(p.end(), payload.begin(), payload.end());
            p.resize(188, 0xFF);
            out.insert(out.end(), p.begin(), p.end());
        };
        packet(0, true, {0, 0x00, 0xB0, 0x0D, 0, 1, 0xC1, 0, 0, 0, 1, 0xF0, 0x00, 0, 0, 0, 0});
        pf::Bytes pmt = {0, 0x02, 0xB0, 0x1D, 0, 1, 0xC1, 0, 0, 0xE1, 0x00, 0xF0, 0x00, 0x0F, 0xE1, 0x00, 0xF0, 0x00,
                         0x15, 0xE1, 0x02, 0xF0, 0x06, 0x05, 0x04, 'I', 'D', '3', ' ', 0, 0, 0, 0};
        packet(0x1000, true, pmt);
        pf::Bytes tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 20, 'T', 'I', 'T', '2', 0, 0, 0, 10, 0, 0, 0, 'T', 'i', 't', 'l', 'e', '.', '.', '.', '.'};
        // Copied into vectors sized once: GCC 12 at -O3 takes a vector grown past its 14 header
        // bytes for a write out of bounds and stops the Release build.
        const uint8_t header[] = {0, 0, 1, 0xBD, 0, uint8_t(8 + tag.size()), 0x84, 0x80, 5, 0x21, 0, 1, 0, 1};
        pf::Bytes pes(sizeof header + tag.size());
        std::memcpy(pes.data(), header, sizeof header);
        std::memcpy(pes.data() + sizeof header, tag.data(), tag.size());
        const uint8_t audioHeader[] = {0, 0, 1, 0xC0, 0, 0, 0x80, 0x80, 5, 0x21, 0, 1, 0, 1};
        pf::Bytes audio(184, 0x55);
        std::memcpy(audio.data(), audioHeader, sizeof audioHeader);
        for (int i = 0; out.size() < 4 * 1024 * 1024; ++i) {
            if (i % 100 == 0) packet(0x102, true, pes);
            packet(0x100, i % 4 == 0, audio);
        }
        return out;
    }();
    return bytes;
}

// The segment scanner against the least any reader of a transport stream does: step through the
// packets and read each one's identifier and flags. The scanner also reads the time of every
// packet that starts a unit and gathers the tags; several times the bare walk is its budget, a
// small share of the cost of playing the stream.
void TimedMetadataScan(benchmark::State& state) {
    const pf::Bytes& bytes = transportStream();
    vbench::compareRounds(
        state,
        [&] {
            pf::TimedMetadataScanner scanner;
            for (size_t at = 0; at < bytes.size(); at += 16384)
                scanner.append(bytes.data() + at, std::min<size_t>(16384, bytes.size() - at));
            scanner.finish();
            benchmark::DoNotOptimize(scanner.takeTags());
        },
        [&] {
            size_t sum = 0;
            for (size_t at = 0; at + 188 <= bytes.size(); at += 188)
                if (bytes[at] == 0x47) sum += size_t(((bytes[at + 1] & 0x1F) << 8) | bytes[at + 2]) + (bytes[at + 3] >> 4);
            benchmark::DoNotOptimize(sum);
        },
        8.0);
}
BENCHMARK(TimedMetadataScan)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
