// The data-client model's hot paths: writing DMAP replies, answering library queries and reading
// another computer's shared library. Each is measured beside a reference doing the same work
// (bare structs, or curl with Net::DAAP::DMAP on the same bodies), and reports the ratio.
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLibraryDataClient.h"
#include "platform/services/KRXLNSDAAPLibraryReader.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

namespace {

// Times three paths with made-up tracks from makeTracks: writing a DMAP reply, querying a library
// and reading a share. Each benchmark runs its reference first through secondsPerRound, outside
// the state loop, so the reference never enters the time the framework reports. It then times the
// loop itself and publishes the reference time and the measured-to-reference ratio as counters.
// The ratio means something only while both sides do the same work, so a field, filter or limit
// changed on one side must be changed on the other.
struct Track {
    int64_t id;
    std::string name;
    std::string artist;
    bool isSong;
};

// Builds the same tracks for a given count on every run. Ids run from 1 to count, artists repeat
// every 97 tracks, and every fifth track, starting with the first, is not a song.
std::vector<Track> makeTracks(int count) {
    std::vector<Track> tracks;
    for (int i = 0; i < count; ++i) {
        // Names in a scrambled order so that sorting has work to do.
        int scrambled = (i * 7919) % count;
        // 7919 is prime and shares no factor with the counts used here, so each number below count
        // turns up exactly once: with 1000 tracks, i = 1 gives 7919 % 1000 = 919, hence "Track
        // 919".
        tracks.push_back({i + 1, "Track " + std::to_string(scrambled), "Artist " + std::to_string(i % 97),
                          i % 5 != 0});
    }
    return tracks;
}

// Returns the mean wall-clock time of one round in seconds. There is no warm-up round, and rounds
// must be above zero because it is the divisor.
template <typename Work> double secondsPerRound(Work work, int rounds) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// The reference writer: the same bytes, pushed straight into a vector.
struct PlainWriter {
    std::vector<uint8_t> bytes;
    // Most significant byte first, as DMAP wants its numbers: 200 becomes 00 00 00 C8.
    void be32(uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) bytes.push_back(uint8_t(v >> s));
    }
    // Every DMAP field starts with these eight bytes, a four-character code and a 32-bit length.
    // The code must have at least four characters, as exactly four are copied without looking for
    // an end.
    void tag(const char* code, uint32_t length) {
        bytes.insert(bytes.end(), code, code + 4);
        be32(length);
    }
    // Starts a container whose size is not known yet: it writes a zero length and returns the
    // offset of the tag, which close needs to fill the length in.
    size_t open(const char* code) {
        size_t at = bytes.size();
        tag(code, 0);
        return at;
    }
    // Takes everything written since open as the container's content, so a container must be
    // closed before its next sibling starts, and inner ones before outer ones. The eight bytes of
    // the tag are not counted: opened at 100 and closed at 169, the length is 61.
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
    // The length is in bytes, and no terminating zero is written.
    void text(const char* code, const std::string& s) {
        tag(code, uint32_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// Must write the same fields in the same order as writePlain. For the second of 1000 tracks
// ("Track 919", "Artist 1") the item holds 12 + 16 + 17 + 16 = 61 bytes, or 69 with its own tag.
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
    // A reply of 1000 items takes about 70 KB, so the vector still has to grow many times, and
    // that cost is part of the reference.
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
    // The result goes through DoNotOptimize so that the compiler cannot drop the writing as
    // unused.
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
    // Holds pointers into tracks, so the sort moves pointers and not strings.
    std::vector<const Track*> found;
    for (const auto& track : tracks) {
        if (track.isSong && strcasestr(track.name.c_str(), "1")) found.push_back(&track);
    }
    std::stable_sort(found.begin(), found.end(), [](const Track* a, const Track* b) {
        return strcasecmp(a->name.c_str(), b->name.c_str()) < 0;
    });
    // Only the size of the page is returned. With 10,000 tracks, 2897 songs have a 1 in their
    // number, so all of those are sorted and the result is 100.
    return std::min<size_t>(found.size(), 100);
}

void BM_ItemsQueryOver10000Items(benchmark::State& state) {
    auto tracks = makeTracks(10000);
    auto library = pf::make<KRXDataLibrary>();
    for (const auto& track : tracks) {
        // The library gets the same values that queryPlain reads from the structs, with isSong
        // turned into one of two media types.
        library->addItem(pf::Value::dictionary(
            {{kKRXDataPropertyID, track.id},
             {kKRXDataPropertyName, track.name},
             {kKRXDataPropertyArtistName, track.artist},
             {kKRXDataPropertyMediaType, track.isSong ? kKRXDataTypeSong : kKRXDataTypeMusicVideo}}));
    }
    auto client = pf::make<KRXLibraryDataClient>("Bench", 2, library);
    auto query = pf::make<KRXDataQuery>(1);
    // The two filters and the range below mirror queryPlain's isSong test, its search for "1" and
    // its cap of 100.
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

// A share of `count` tracks on 127.0.0.1 with the fields the Lanshare reader asks for, and its
// base playlist alone.
std::string replyOf(const char* code, const std::function<void(KRXDMAPBuffer&)>& fill) {
    // Runs fill while the top container is still open, so whatever it adds lands inside the reply,
    // after the status. The length is written only once fill has returned.
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t top = buffer->addHeader(code);
    buffer->addInt32DataToAdd("mstt", 200);
    fill(*buffer);
    (void)buffer->updateHeaderAtOffset(top);
    // Built from iterators because the body is binary: zero bytes in it must not end the string.
    return std::string(buffer->bufferData().begin(), buffer->bufferData().end());
}
std::string listingOf(const char* code, int count, const std::function<void(KRXDMAPBuffer&, int)>& fill) {
    // Puts one mlcl list in the reply with count entries. The callback adds only the fields of
    // entry i; opening and closing the entry is done here, each entry before the next begins.
    return replyOf(code, [&](KRXDMAPBuffer& b) {
        size_t list = b.addHeader("mlcl");
        for (int i = 0; i < count; ++i) {
            size_t entry = b.addHeader("mlit");
            fill(b, i);
            (void)b.updateHeaderAtOffset(entry);
        }
        (void)b.updateHeaderAtOffset(list);
    });
}

void BM_ReadingA50000TrackShare(benchmark::State& state) {
    auto tracks = makeTracks(50000);
    // Encoded once, before any timing, so neither side pays for making the bodies.
    const std::string items = listingOf("adbs", int(tracks.size()), [&](KRXDMAPBuffer& b, int i) {
        const Track& t = tracks[size_t(i)];
        b.addInt32DataToAdd("miid", int32_t(t.id));
        b.addStrDataToAdd("minm", t.name);
        b.addStrDataToAdd("asar", t.artist);
        // Name and id come from the same i % 500, which gives 500 albums of 100 tracks each.
        b.addStrDataToAdd("asal", "Album " + std::to_string(i % 500));
        b.addInt64DataToAdd("asai", i % 500);
        b.addInt32DataToAdd("astm", 200000 + i);
        b.addInt16DataToAdd("astn", int16_t(i % 12 + 1));
        b.addStrDataToAdd("asgn", "Rock");
        // The largest value, 1700049999, still fits a signed 32-bit field.
        b.addInt32DataToAdd("asda", 1700000000 + i);
        b.addInt32DataToAdd("aeMK", t.isSong ? 1 : 0x400);
    });
    auto answer = [](std::string body) {
        vtest::HTTPReply reply;
        reply.body = std::move(body);
        return reply;
    };
    const std::map<std::string, std::string> bodies = {
        {"/server-info", replyOf("msrv", [](KRXDMAPBuffer& b) { b.addStrDataToAdd("minm", "Bench"); })},
        {"/login", replyOf("mlog", [](KRXDMAPBuffer& b) { b.addInt32DataToAdd("mlid", 7); })},
        {"/databases", listingOf("avdb", 1, [](KRXDMAPBuffer& b, int) { b.addInt32DataToAdd("miid", 1); })},
        {"/databases/1/items", items},
        {"/databases/1/containers", listingOf("aply", 1, [](KRXDMAPBuffer& b, int) {
             b.addInt32DataToAdd("miid", 1);
             b.addInt8DataToAdd("abpl", 1);
         })},
    };
    // The query is cut off before the lookup, so "/databases?session-id=7" finds "/databases"; a
    // target without a question mark is used whole. The handler refers to bodies, which is
    // declared earlier and therefore outlives the server.
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& request) {
        auto found = bodies.find(request.target.substr(0, request.target.find('?')));
        if (found == bodies.end()) {
            vtest::HTTPReply missing;
            missing.status = 404;
            return missing;
        }
        return answer(found->second);
    });
    // The reference: curl fetches the same five bodies and Net::DAAP::DMAP unpacks each.
    std::string command;
    // The map yields the paths in sorted order, with "/databases" before "/login"; that works
    // because the handler answers any path without looking at the session. The URL is quoted to
    // keep the shell off its question mark, and -0777 makes perl read the body as one piece.
    for (const auto& [path, body] : bodies)
        command += "curl -s '" + server.url(path) + "?session-id=7' | perl -MNet::DAAP::DMAP=dmap_unpack -0777 "
                   "-ne 'my $t = dmap_unpack($_); exit(!$t)' && ";
    // Completes the last "&&", which would otherwise leave the shell command unfinished.
    command += "true";
    auto runReference = [&] {
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl or Net::DAAP::DMAP failed");
    };
    // Each round starts five curl and five perl processes, so their start-up time is part of the
    // reference.
    double reference = secondsPerRound(runReference, 2);
    auto reader = pf::make<KRXLNSDAAPLibraryReader>("127.0.0.1", uint16_t(server.port()));
    auto start = std::chrono::steady_clock::now();
    int64_t rounds = 0;
    for (auto _ : state) {
        pf::Ref<pf::Error> error;
        auto library = reader->readLibrarySynchronously(&error);
        // Checks the count in every round, so that a partial read of the 50,000 tracks is not
        // reported as a fast one.
        if (!library || library->itemCount() != tracks.size()) state.SkipWithError("the share was not read whole");
        ++rounds;
    }
    double measured = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(rounds);
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["ratio"] = measured / reference;
}
BENCHMARK(BM_ReadingA50000TrackShare)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
