// A computer's shared photo library as data-client objects: the photo client building the
// collections and items of a large parsed database (20,000 photos in 500 albums) against the media
// core parsing that database, the work that must come first and that the building should not
// dwarf.
#include "bench/Compare.h"
#include "mediacore/library/LMPhotoDatabase.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataObject.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/library/VQLumoraPhotoDataClient.h"
#include "sharing/library/VQLumoraPhotoDatabase.h"
#include "tests/mediacore/library/PhotoDatabaseWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kPhotos = 20000;
constexpr uint32_t kAlbums = 500;
constexpr uint32_t kFirstImageID = 1000;

// The library of all photos, events, faces and ordinary albums (500 in all, 40 photos each
// beside the library), dated photos, a face on every tenth and a video on every fiftieth.
std::vector<uint8_t> largeSharedLibrary() {
    photofixture::Database db;
    photofixture::Album all{1, kLMPhotoAlbumTypeLibrary, 0, "Library", {}};
    for (uint32_t i = 0; i < kPhotos; ++i) {
        photofixture::Image image;
        image.id = kFirstImageID + i;
        image.created = 3600000000u + i * 60;
        if (i % 10 == 0) image.faces.push_back({100 + i % 7, 1, 0.25f, 0.25f, 0.125f, 0.125f});
        if (i % 50 == 0) image.duration = 12;
        db.images.push_back(image);
        all.items.push_back(image.id);
    }
    db.albums.push_back(all);
    const uint32_t perAlbum = kPhotos / kAlbums;
    for (uint32_t a = 1; a < kAlbums; ++a) {
        uint8_t type = a % 5 == 0 ? kLMPhotoAlbumTypeFaces : a % 2 == 0 ? kLMPhotoAlbumTypeEvent : 2;
        photofixture::Album album{1 + a, type, kFirstImageID + a * perAlbum + 1, "Album " + std::to_string(a), {}};
        for (uint32_t i = 0; i < perAlbum; ++i) album.items.push_back(kFirstImageID + (a * perAlbum + i) % kPhotos);
        db.albums.push_back(album);
    }
    return photofixture::write(db);
}

LMPhotoLibrary* parse(const std::vector<uint8_t>& bytes) {
    LMPhotoLibrary* library = nullptr;
    (void)LMPhotoLibraryCreateFromBytes(bytes.data(), bytes.size(), &library);
    return library;
}

void BM_PhotoClientBuildsCollectionsAndItemsOf20000Photos(benchmark::State& state) {
    const std::vector<uint8_t> bytes = largeSharedLibrary();
    auto client = VQLumoraPhotoDataClient::lumoraPhotoDataClientWithName("Study");
    client->connect();
    uint64_t sink = 0;
    // One whole-library query answered with a freshly parsed database; only the answer's handling
    // is timed, as the parse is the reference's round.
    auto ours = [&] {
        auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
        query->setGroupingProperty(kKRXDataPropertyCollectionType);
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
        pf::Value info = pf::Value::dictionary(
            {{GXPhotoDatabaseKey, pf::Value(pf::make<VQLumoraPhotoDatabase>(parse(bytes)))},
             {VQLumoraPhotoClientPhotoDBRequestedClientKey, pf::Value(pf::Ref<pf::Object>(client))}});
        auto start = std::chrono::steady_clock::now();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXNewPhotoDatabaseAvailable, nullptr,
                                                                                    std::move(info));
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& collection : query->results().arrayValue())
            sink += collection.objectValueAs<KRXDataObject>()->valueForProperty(kKRXDataPropertyCollectionMediaItems).count();
        pf::RunLoop::main()->runOnce(0);  // the query's completion
        return seconds;
    };
    auto reference = [&] {
        auto start = std::chrono::steady_clock::now();
        LMPhotoLibrary* library = parse(bytes);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sink += library ? uint64_t(library->imageCount) : 0;
        LMPhotoLibraryDisposeRecord(library);
        return seconds;
    };
    vbench::compareMeasuredRounds(state, ours, reference, 12.0);
    state.counters["items"] = double(sink) / double(state.iterations());
    client->disconnect();
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_PhotoClientBuildsCollectionsAndItemsOf20000Photos)->Unit(benchmark::kMillisecond);

}  // namespace
