// Setting up the personal stream of 1,000 stored rows (open, load, decode every stored asset,
// sort by content date) against sqlite3 reading the same rows. The screens show their spinner
// after 1.5 s, so the set-up stays far inside that; the ratio shows what decoding adds.
#include "Compare.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "photos/HNOstrelPhotoPlayer.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "tests/photos/ServedPhotos.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "photos/KRXHalvernAsset.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/FileSystem.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int kRows = 1000;

// A box root of its own holding the account's database with kRows rows.
struct StoredStream {
    StoredStream() {
        char pattern[] = "/tmp/vimmera-photos-bench-XXXXXX";
        root = mkdtemp(pattern);
        pf::setBoxRoot(root);
        account = pf::make<pf::SystemAccount>("123", "", "", "", pf::Value::dictionary());
        auto writer = pf::make<KRXHalvernMyZFAccessObject>(account);
        writer->_createOrOpenDB();
        std::vector<pf::Ref<KRXHalvernMyZFAsset>> records;
        for (int i = 0; i < kRows; ++i) {
            auto asset = pf::make<pf::CloudStreamAsset>();
            asset->setMasterAssetHash(pf::Bytes(20, uint8_t(i)));
            asset->setFileHash(pf::Bytes(20, uint8_t(i)));
            asset->setPixelSize(2048, 1536);
            asset->setFileSize(489336);
            asset->setMediaAssetType(1);
            asset->setType("public.jpeg");
            asset->setContentDate(pf::Date(400000000.0 + (i * 7919 % kRows) * 60));
            auto record = pf::make<KRXHalvernMyZFAsset>();
            record->setAssetID("asset-" + std::to_string(i));
            record->setAsset(asset);
            record->setDateContentCreated(asset->contentDate());
            records.push_back(record);
        }
        writer->_insertDBAssets(records);
        path = KRXHalvernMyZFAccessObject::_dbCachePathForPersonID("123");
    }
    ~StoredStream() {
        pf::setBoxRoot("");
        std::filesystem::remove_all(root);
    }
    std::string root, path;
    pf::Ref<pf::SystemAccount> account;
};

void PersonalStreamSetUp(benchmark::State& state) {
    StoredStream stream;
    size_t loaded = 0;
    vbench::compareRounds(
        state,
        [&] {
            auto object = pf::make<KRXHalvernMyZFAccessObject>(stream.account);
            object->_createOrOpenDB();
            loaded = object->_loadAssetsFromDB()->size();
        },
        [&] {
            sqlite3* db = nullptr;
            sqlite3_open_v2(stream.path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(db, "SELECT id, state, dateContentCreated, ms_asset FROM asset", -1, &select, nullptr);
            size_t bytes = 0;
            while (sqlite3_step(select) == SQLITE_ROW) bytes += size_t(sqlite3_column_bytes(select, 3));
            benchmark::DoNotOptimize(bytes);
            sqlite3_finalize(select);
            sqlite3_close(db);
        },
        0);
    // The bar is the spinner's 1.5 s, as a ratio to the reference measured here.
    double reference = state.counters["reference_ms"];
    state.counters["target"] = reference > 0 ? 1500.0 / reference : 0;
    state.counters["rows"] = double(loaded);
}
BENCHMARK(PersonalStreamSetUp)->Unit(benchmark::kMillisecond)->Iterations(20);

template <typename Done> void runMainUntil(Done done) {
    while (!done()) pf::RunLoop::main()->runOnce(0.001);
}

// Play to the document's set-up for 8 full-screen photos over loopback (the player caches its
// first batch one image at a time before it starts) against caching the same 8 one by one without
// the player. The ratio is what the player adds to the loads themselves.
void SlideshowStartOverLoopback(benchmark::State& state) {
    constexpr int kPhotos = 8;
    char pattern[] = "/tmp/vimmera-slideshow-bench-XXXXXX";
    std::string root = mkdtemp(pattern);
    pf::setBoxRoot(root);
    const pf::Bytes jpeg = vtest::markedJPEG(1920, 1080);
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.body.assign(jpeg.begin(), jpeg.end());
        return reply;
    });
    int round = 0;
    // Each round fills a cache of its own, so every image is fetched again.
    auto freshCache = [&] {
        return GXImageManager::create(root + "/cache" + std::to_string(round++), false, 100,
                                      GXImageManager::kNoCountLimit, 1, 100, false);
    };
    auto url = [&](int i) { return pf::URL::URLWithString(server.url("/photo" + std::to_string(i) + ".jpg")); };
    vbench::compareRounds(
        state,
        [&] {
            auto cache = freshCache();
            GXMediaPlayer::AssetList photos;
            for (int i = 0; i < kPhotos; ++i)
                photos.push_back(pf::IRef<GXMediaAsset>(pf::make<ServedPhoto>(
                    pf::make<ServedProxy>(cache, url(i), "r" + std::to_string(round) + "p" + std::to_string(i)))));
            auto player = pf::make<HNOstrelPhotoPlayer>();
            (void)player->setMediaAtIndexInTrackList(-1, photos, nullptr);
            player->setPlayerSpecificOptions(pf::Value::dictionary(
                {{GXPhotoPlayerSlideshowStyle, "Reflections"}, {GXPhotoPlayerPreferredImageManager, pf::Value(cache)}}));
            (void)player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
            runMainUntil([&] { return player->documentSetupComplete(); });
            (void)player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        },
        [&] {
            auto cache = freshCache();
            for (int i = 0; i < kPhotos; ++i) {
                std::string id = "r" + std::to_string(round) + "p" + std::to_string(i);
                (void)cache->loadImageFromURLImageIDHeaderFieldsWriteToCache(url(i), id, pf::Value(), true);
                runMainUntil([&] { return cache->isImageWritten(id); });
            }
        },
        1.5);
    pf::setBoxRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(SlideshowStartOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
