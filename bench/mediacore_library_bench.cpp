// The library's hot paths against the containers a plain implementation would use: pooled
// texts (stored once per distinct text in counted pools), the reading of a track's name, the
// store-song-ID index against a walk of every location, the text hash against its digest, and a
// shared photo database's parse against a plain walk that copies out each image's ID and title,
// and the merge of a full basic media-information record against plain assignments.
#include "bench/Compare.h"
#include "bench/LibrarySortFixture.h"
#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMPhotoDatabase.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/runtime/LMDigest.h"
#include "tests/mediacore/library/PhotoDatabaseWriter.h"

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

// A library of 50,000 tracks with one location each and a store song ID on every location.
struct LocationLibrary {
    static constexpr uint32_t kLocations = 50000;
    AppContext* context = LMContextAlloc();
    LMDatabase* database = nullptr;
    LocationLibrary() {
        (void)LMDatabaseCreate(context, LMFourCC("lib "), &database);
        for (uint32_t i = 0; i < kLocations; ++i) {
            LMTrack* track = LMTrackCreate(database, LMFourCC("FILE"), nullptr, nullptr, 0, 0);
            (void)LMTrackLocationSetStoreSongID(track->locations, 1000000 + (uint64_t(i) * 7919) % kLocations);
        }
    }
    ~LocationLibrary() {
        LMDatabaseDispose(database);
        LMContextFree(context);
    }
    // What a caller without the index does: look at every location.
    LMTrackLocation* walkFor(uint64_t storeSongID) const {
        for (LMTrackLocation* l = LMDatabaseGetFirstTrackLocation(database); l; l = LMTrackLocationGetNextInDatabase(l))
            if (LMTrackLocationGetStoreSongID(l) == storeSongID) return l;
        return nullptr;
    }
};

// The first lookup builds the index from every location; a walk is the least it can cost.
void BM_FirstStoreSongLookupBuildsTheIndex(benchmark::State& state) {
    LocationLibrary library;
    uintptr_t sink = 0;
    const uint64_t wanted = 1000000 + LocationLibrary::kLocations - 1;
    auto ours = [&] {
        LMDatabaseDisposeLocationIndexes(library.database);
        sink += reinterpret_cast<uintptr_t>(LMDatabaseFindLocationByStoreSongID(library.database, wanted, 0, 100, 0, 0));
    };
    auto reference = [&] { sink += reinterpret_cast<uintptr_t>(library.walkFor(wanted)); };
    vbench::compareRounds(state, ours, reference, 60.0);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_FirstStoreSongLookupBuildsTheIndex);

// Once built, a hundred lookups against a hundred walks.
void BM_StoreSongLookupsAfterTheFirst(benchmark::State& state) {
    LocationLibrary library;
    uintptr_t sink = reinterpret_cast<uintptr_t>(LMDatabaseFindLocationByStoreSongID(library.database, 1, 0, 100, 0, 0));
    auto wanted = [](int i) { return 1000000 + uint64_t(i) * 499 % LocationLibrary::kLocations; };
    auto ours = [&] {
        for (int i = 0; i < 100; ++i)
            sink += reinterpret_cast<uintptr_t>(LMDatabaseFindLocationByStoreSongID(library.database, wanted(i), 0, 100, 0, 0));
    };
    auto reference = [&] {
        for (int i = 0; i < 100; ++i) sink += reinterpret_cast<uintptr_t>(library.walkFor(wanted(i)));
    };
    vbench::compareRounds(state, ours, reference, 0.01);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_StoreSongLookupsAfterTheFirst);

// The text hash is the digest of the big-endian units folded to 32 bits: the fold must add little.
void BM_TextHashAgainstTheBareDigest(benchmark::State& state) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < 1000; ++i) {
        std::string text = "Track title number " + std::to_string(100000 + i) + " abcd";
        texts.emplace_back(text.begin(), text.begin() + 30);
    }
    uint64_t sink = 0;
    auto ours = [&] {
        for (const std::u16string& text : texts)
            sink += LMTextHash32(reinterpret_cast<const UniChar*>(text.data()), int64_t(text.size()));
    };
    auto reference = [&] {
        LMDigest digest{};
        for (const std::u16string& text : texts) {
            (void)LMDigestBytes(kLMDigestMD5, text.data(), text.size() * 2, &digest);
            sink += digest.bytes[0];
        }
    };
    vbench::compareRounds(state, ours, reference, 1.5);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_TextHashAgainstTheBareDigest);

// A shared library of 20,000 images, each with a title and a thumbnail, and one album of all.
std::vector<uint8_t> largePhotoDatabase() {
    photofixture::Database db;
    photofixture::Album all{1, kLMPhotoAlbumTypeLibrary, 0, "Library", {}};
    for (uint32_t i = 0; i < 20000; ++i) {
        photofixture::Image image;
        image.id = 1000 + i;
        image.created = 3600000000u + i;
        image.title = "IMG_" + std::to_string(i) + ".JPG";
        image.thumbnails.push_back({1019, i * 12000, 12000, 0, 0, 160, 120, 0, u":Thumbs:F1019_1.ithmb"});
        db.images.push_back(image);
        all.items.push_back(image.id);
    }
    db.albums.push_back(all);
    return photofixture::write(db);
}

uint32_t wordAt(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
}

void BM_PhotoDatabaseParses20000Images(benchmark::State& state) {
    const std::vector<uint8_t> bytes = largePhotoDatabase();
    uint64_t sink = 0;
    auto ours = [&] {
        LMPhotoLibrary* library = nullptr;
        (void)LMPhotoLibraryCreateFromBytes(bytes.data(), bytes.size(), &library);
        sink += uint64_t(library ? library->imageCount : 0);
        LMPhotoLibraryDisposeRecord(library);
    };
    // The image list walked by total lengths, each image's ID, date and title copied out.
    auto reference = [&] {
        struct Plain {
            uint32_t id, date;
            std::string title;
        };
        std::vector<Plain> images;
        size_t list = wordAt(bytes, 4) + wordAt(bytes, wordAt(bytes, 4) + 4);
        uint32_t count = wordAt(bytes, list + 8);
        size_t at = list + wordAt(bytes, list + 4);
        for (uint32_t i = 0; i < count; ++i) {
            Plain image{wordAt(bytes, at + 16), wordAt(bytes, at + 40), {}};
            size_t object = at + wordAt(bytes, at + 4);
            const char* text = reinterpret_cast<const char*>(&bytes[object + 24 + 12]);
            image.title.assign(text, wordAt(bytes, object + 24));
            images.push_back(std::move(image));
            at += wordAt(bytes, at + 8);
        }
        sink += images.size();
    };
    vbench::compareRounds(state, ours, reference, 10.0);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PhotoDatabaseParses20000Images)->Unit(benchmark::kMillisecond);

// A full basic record merged into 100,000 tracks of a loading library (busy: its pass files the
// tracks into their albums afterwards), the record alternating so that every field changes each
// round, against assigning the same values to plain records.
void BM_MediaInfoMergeIntoALibrary(benchmark::State& state) {
    vbench::LibrarySortFixture library;
    auto fill = [](LMMediaInfoBasic& b, int round) {
        LMMediaInfoInit(&b);
        b.maskA = 0xFFFFFFFFu & ~0x40000u;
        auto put = [&](UniChar* field, const char* text) {
            std::string t = std::string(text) + std::to_string(round);
            field[0] = UniChar(t.size());
            for (size_t i = 0; i < t.size(); ++i) field[i + 1] = UniChar(t[i]);
        };
        for (UniChar* field : {b.name, b.artist, b.album, b.genre, b.description, b.eqPreset, b.comment, b.composer,
                               b.grouping, b.albumArtist})
            put(field, "Text ");
        b.trackNumber = 3 + round;
        b.trackCount = 12;
        b.discNumber = 1;
        b.discCount = 2;
        b.year = int16_t(1990 + round);
        b.duration = 200000 + round;
        b.bitRate = 256 + round;
        b.sampleRate = 44100.0f + round;
        b.rating = int16_t(20 + round);
        b.playCount = 5 + round;
        b.size64 = 4000000 + round;
    };
    LMMediaInfoBasic records[2];
    fill(records[0], 0);
    fill(records[1], 1);
    struct Plain {
        std::u16string texts[10];
        uint32_t trackNumber, trackCount, discNumber, discCount, duration, bitRate, playCount;
        int16_t year, rating;
        float sampleRate;
        uint64_t size;
    };
    std::vector<Plain> plain(library.tracks.size());
    int round = 0;
    auto ours = [&] {
        const LMMediaInfoBasic& b = records[round++ & 1];
        library.database->state = 4;
        for (LMTrack* track : library.tracks)
            (void)LMTrackApplyMediaInfo(track, &b, nullptr, nullptr, kLMMediaInfoNoOrganize, nullptr, nullptr,
                                        nullptr);
        library.database->state = 0;
    };
    int plainRound = 0;
    auto reference = [&] {
        const LMMediaInfoBasic& b = records[plainRound++ & 1];
        const UniChar* fields[] = {b.name, b.artist, b.album, b.genre, b.description, b.eqPreset, b.comment,
                                   b.composer, b.grouping, b.albumArtist};
        for (Plain& p : plain) {
            for (int i = 0; i < 10; ++i) {
                std::u16string text(reinterpret_cast<const char16_t*>(fields[i] + 1), fields[i][0]);
                if (p.texts[i] != text) p.texts[i] = std::move(text);
            }
            p.trackNumber = b.trackNumber;
            p.trackCount = b.trackCount;
            p.discNumber = b.discNumber;
            p.discCount = b.discCount;
            p.duration = b.duration;
            p.bitRate = b.bitRate;
            p.playCount = b.playCount;
            p.year = b.year;
            p.rating = b.rating;
            p.sampleRate = b.sampleRate;
            p.size = b.size64;
        }
    };
    vbench::compareRounds(state, ours, reference, 30.0);
    benchmark::DoNotOptimize(plain.data());
}
BENCHMARK(BM_MediaInfoMergeIntoALibrary)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
