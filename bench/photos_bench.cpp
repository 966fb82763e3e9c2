// Setting up the personal stream of 1,000 stored rows (open, load, decode every stored asset,
// sort by content date) against sqlite3 reading the same rows. The screens show their spinner
// after 1.5 s, so the set-up stays far inside that; the ratio shows what decoding adds.
#include "Compare.h"
#include "HeadlessStage.h"
#include "app/vimmera/UIHarness.h"
#include "photos/GXPhotoControlFactory.h"
#include "photos/KRXFullScreenPhotoBrowserController.h"
#include "photos/KRXPhotoDetailView.h"
#include "platform/graphics/Animation.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"
#include "photos/KRXDPAPPhotoBrowserController.h"
#include "photos/KRXPhotoBrowserView.h"
#include "tests/photos/PhotoBatchViews.h"
#include "tests/photos/SharedPhotoLibrary.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXGridView.h"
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
#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernDataClient.h"
#include "platform/cloudphotos/CloudAlbumObjects.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/photos/HalvernTestSupport.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/foundation/FileSystem.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <sqlite3.h>

#include <atomic>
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

// A collections query with media items over 1,000 shared photos in 20 albums (every album, the
// recent updates, an item with its comments and likes per photo) against reading the same albums,
// photos and comments from the access object directly. The root screen asks this query once, so
// the bar is the spinner's 1.5 s.
void CollectionsWithMediaItems(benchmark::State& state) {
    constexpr int kAlbums = 20, kPhotosPerAlbum = 50;
    char pattern[] = "/tmp/vimmera-photos-bench-XXXXXX";
    std::string root = mkdtemp(pattern);
    pf::setBoxRoot(root);
    {
        vtest::FakeCloud cloud;
        pf::Value albums = pf::Value::array(), collections = pf::Value::array(), comments = pf::Value::array();
        for (int a = 0; a < kAlbums; ++a) {
            std::string album = "album" + std::to_string(a);
            albums.append(pf::Value::dictionary({{"guid", album}, {"name", album}, {"relationshipState", a % 2 ? 2 : 0}}));
            for (int p = 0; p < kPhotosPerAlbum; ++p) {
                std::string guid = album + "-" + std::to_string(p);
                char date[32];
                snprintf(date, sizeof date, "2014-01-%02dT%02d:%02d:00Z", 1 + p % 28, a % 24, p % 60);
                collections.append(pf::Value::dictionary(
                    {{"guid", guid}, {"albumGUID", album}, {"dateCreated", date}, {"batchDateCreated", date},
                     {"assets", pf::Value::array({vtest::fixtureAsset("ab" + std::to_string(1000 + a * 100 + p), 640, 480, 1000, date)})}}));
                comments.append(pf::Value::dictionary({{"guid", "c" + guid}, {"assetCollectionGUID", guid}, {"timestamp", date},
                                                       {"authorPersonID", "777"}, {"isLike", true}}));
            }
        }
        cloud.setFixture(pf::Value::dictionary({{"sharedstreams", pf::Value::dictionary({{"changes", pf::Value::dictionary(
            {{"albums", albums}, {"assetCollections", collections}, {"comments", comments}})}})}}));
        vtest::CloudAccountManager accounts;
        vtest::signInCloudAccount(accounts, "123", cloud.url(""))->markAccountOptionsAsSet();
        KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, false);
        KRXSettingsFacade::sharedInstance()->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, true);
        auto client = pf::make<KRXHalvernDataClient>();
        client->connect();
        auto accessObject = [&] {
            auto sync = client->sharedZFAOSynchronizer();
            return sync ? pf::dynamicCast<KRXHalvernSharedZFAccessObject>(sync->accessObject()) : nullptr;
        };
        size_t photos = 0;
        vtest::spinUntil([&] {
            KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
                photos = 0;
                if (auto object = accessObject())
                    for (const auto& id : object->albumIDs()) photos += object->numberOfAssetsForAlbumID(id);
            });
            return photos == size_t(kAlbums * kPhotosPerAlbum);
        }, 60);
        size_t answered = 0;
        vbench::compareRounds(
            state,
            [&] {
                auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeCollections);
                query->addProperty(kKRXDataPropertyCollectionMediaItems);
                std::atomic<bool> done{false};
                client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
                    query, 0, pf::DispatchQueue::global(), [&] { done = true; });
                while (!done.load()) pf::RunLoop::main()->runOnce(0.0005);
                answered = query->results().count();
            },
            [&] {
                pf::Ref<KRXHalvernSharedZFAccessObject> object = accessObject();
                KRXHalvernAOSynchronizer::sharedQueue()->sync([&] {
                    size_t read = 0;
                    for (const auto& album : object->albums())
                        for (const auto& asset : object->assetsForAlbumID(album->GUID))
                            read += object->commentsForAssetID(asset->GUID).size() + object->isAssetUnviewedForAssetID(asset->GUID);
                    benchmark::DoNotOptimize(read);
                });
            },
            0);
        double reference = state.counters["reference_ms"];
        state.counters["target"] = reference > 0 ? 1500.0 / reference : 0;
        state.counters["photos"] = double(photos);
        state.counters["collections"] = double(answered);
        client->disconnect();
        accounts.setCurrentAccount(nullptr);
    }
    pf::setBoxRoot("");
    std::filesystem::remove_all(root);
}
BENCHMARK(CollectionsWithMediaItems)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// A computer's album of 5,000 photos (client type 4): reloading it (the library's change notice,
// the album's queries and the grid's reload) and scrolling its 7-column grid from the first row to
// the last, a screen a step, against reloading and scrolling the same grid of plain image controls
// in a scroll control of the same size. The ratio is what the browser and the photo controls add.
class PlainCells final : public pf::Object, public GXGridViewDataSource {
public:
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return kAlbumPhotos; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return 7; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t) override { return pf::Ref<GXControl>(GXImageControl::imageControl()); }
    static constexpr int32_t kAlbumPhotos = 5000;
};

// Scrolls the grid's content from its top to its bottom, a screen a step, letting each step settle.
void scrollEndToEnd(vimmera::UIHarness& ui, GXScrollControl& scroll, GXGridView& grid) {
    const double screen = scroll.bounds().size.height;
    for (double y = grid.bounds().size.height - screen / 2; y > screen / 2 - screen; y -= screen) {
        scroll.scrollToPoint({scroll.bounds().size.width / 2, std::max(screen / 2, y)});
        ui.runUntilIdle();
    }
}

void SharedAlbumReloadAndScroll(benchmark::State& state) {
    vbench::HeadlessStage stage("photos_bench", 1280, 720);
    vimmera::UIHarness& ui = *stage.ui;
    GXInstallStandardPhotoControlFactory();
    phototest::SharedPhotoLibrary shared;
    std::vector<int64_t> photos;
    for (int i = 0; i < PlainCells::kAlbumPhotos; ++i)
        photos.push_back(shared.addPhoto("Photo " + std::to_string(i), "", 86400.0 * i));
    const int64_t album = shared.addCollection("Everything", kKRXDataPropertyCollectionTypePhotoAlbum, photos);
    ui.pushController(pf::make<GXViewController>());
    auto browser = KRXDPAPPhotoBrowserController::controllerForCollectionDataClient(
        shared.client->collection(album), pf::Ref<KRXDataClient>(shared.client));
    ui.pushController(browser);
    ui.settle();
    KRXPhotoBrowserView* view = browser->photoBrowserView();
    if (!view || view->gridView()->numberOfItems() != PlainCells::kAlbumPhotos) {
        state.SkipWithError("the album did not load");
        return;
    }

    auto cells = pf::make<PlainCells>();
    auto grid = pf::make<GXGridView>();
    grid->setItemHeight(float(view->gridView()->itemHeight()));
    grid->setHorizontalGap(view->gridView()->horizontalGap());
    grid->setVerticalGap(view->gridView()->verticalGap());
    grid->setDataSource(cells);
    // Both scroll at once, a screen a step.
    view->scrollControl()->setAnimationMode(2);
    auto scroll = GXScrollControl::scrollControl();
    scroll->setAnimationMode(2);
    scroll->setFrame(view->scrollControl()->frame());
    scroll->setContent(grid);
    auto plain = GXControl::control();
    plain->setFrame({0, 0, 1280, 720});
    plain->addSubview(scroll);
    auto plainScreen = pf::make<GXViewController>();
    plainScreen->setView(plain);

    const size_t askedBefore = shared.client->asked.size();
    vbench::compareRounds(
        state,
        [&] {
            shared.client->changed();
            ui.runUntilIdle();
            scrollEndToEnd(ui, *view->scrollControl(), *view->gridView());
        },
        [&] {
            ui.pushController(plainScreen);
            ui.runUntilIdle();
            grid->reload();
            ui.runUntilIdle();
            scrollEndToEnd(ui, *scroll, *grid);
            ui.stack().removeController(plainScreen);
            ui.runUntilIdle();
        },
        0);
    state.counters["queries_per_reload"] =
        double(shared.client->asked.size() - askedBefore) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["photos"] = double(view->gridView()->numberOfItems());
    state.counters["loaded_cells"] = double(view->gridView()->subviews().size());
    state.counters["plain_loaded_cells"] = double(grid->subviews().size());
}
BENCHMARK(SharedAlbumReloadAndScroll)->Unit(benchmark::kMillisecond)->Iterations(2);

namespace {

// A row of plain controls, one per photo, placed side by side: what a carousel reload costs
// without the browser.
class PlainRow final : public pf::Object, public KRXCarouselViewDataSource, public KRXCarouselViewUIDelegate {
public:
    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return kPhotos; }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView&, uint32_t) override {
        auto item = GXImageControl::imageControl();
        item->setBounds({0, 0, 663, 504});
        return item;
    }
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {
        return {5, {2, 1}, 0};
    }
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(KRXCarouselView&, GXControl& item,
                                                                                 uint32_t position,
                                                                                 KRXCarouselViewUIOpContext&) override {
        item.setCenter({640.0 + 438 * (double(position) - 2), 468});
        return nullptr;
    }
    static constexpr uint32_t kPhotos = 50;
};

}  // namespace

// The full-screen photo browser over 50 photos: ten changes between full screen and comments
// mode (Select, then Menu), each with its cross-faded reloads and the movement, against ten
// reloads of a plain carousel of the same photos over the same time on the clock. The ratio is
// what the browser's transition adds to reloading its carousel.
void FullScreenBrowserModeChanges(benchmark::State& state) {
    vbench::HeadlessStage stage("photos_bench", 1280, 720);
    vimmera::UIHarness& ui = *stage.ui;
    constexpr double kChange = 1.2;  // longer than a change: two fades of 0.2 s and 0.7 s of movement
    auto browser = KRXFullScreenPhotoBrowserController::initWithType(KRXFullScreenPhotoBrowserTypeSwitchable);
    browser->setPhotoAssetDetails([](const pf::Value& photo) {
        return KRXFullScreenPhotoBrowserController::PhotoAssetDetails{
            3000, 2000, pf::IRef<GXImageProxy>(pf::make<OneImageProxy>("photo" + std::to_string(photo.intValue())))};
    });
    browser->setOnMetadataRequiresUpdate([](KRXFullScreenPhotoBrowserController& b) { b.reloadPhotoMetadata(); });
    std::vector<pf::Value> photos;
    for (uint32_t i = 0; i < PlainRow::kPhotos; ++i) photos.emplace_back(int64_t(i));
    ui.pushController(browser);
    browser->setPhotosInitialIndex(photos, 25);
    ui.settle();

    auto row = pf::make<PlainRow>();
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setFrame({0, 0, 1280, 720});
    carousel->setDataSource(pf::IWeak<KRXCarouselViewDataSource>(row));
    carousel->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(row));
    auto plainScreen = pf::make<GXViewController>();
    plainScreen->setView(carousel);

    int changes = 0;
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 10; ++i) {
                ui.press(i % 2 == 0 ? kGXRemotePlayPauseSelectButton : kGXRemoteMenuButton);
                ui.advance(kChange);
                ++changes;
            }
        },
        [&] {
            ui.pushController(plainScreen);
            ui.runUntilIdle();
            for (int i = 0; i < 10; ++i) {
                carousel->reload();
                ui.advance(kChange);
            }
            ui.stack().removeController(plainScreen);
            ui.runUntilIdle();
        },
        0);
    if (browser->photoDetailView()->transitionState() != "ReadyToBegin") state.SkipWithError("a change did not end");
    state.counters["mode_changes"] = double(changes) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["photos"] = double(browser->photos().size());
}
BENCHMARK(FullScreenBrowserModeChanges)->Unit(benchmark::kMillisecond)->Iterations(2);

// A batch of 600 photos laid out and scrolled end to end, its active part a screen wide moving a
// quarter screen at a time (the view makes and drops photo controls only at the part's edges),
// against building the same 600 poster controls once. The ratio is what presenting block by
// block costs beside making every control.
void PhotoBatchScrollAcross(benchmark::State& state) {
    vbench::HeadlessStage stage("photos_bench", 1280, 720);
    vimmera::UIHarness& ui = *stage.ui;
    constexpr size_t kPhotos = 600;
    auto batch = photobatch::batchView({}, true);
    batch->setPhotoControlHandler([](pf::Object&) -> pf::Ref<GXControl> { return GXPosterControl::control(); });
    batch->setItems(photobatch::photos(kPhotos));
    const pf::Size size = batch->sizeThatFits({1e9, 580});
    batch->setFrame({0, 0, size.width, size.height});
    auto screen = GXControl::control();
    screen->setFrame({0, 0, 1280, 720});
    screen->addSubview(batch);
    auto controller = pf::make<GXViewController>();
    controller->setView(screen);
    ui.pushController(controller);
    ui.runUntilIdle();
    size_t presented = 0;
    vbench::compareRounds(
        state,
        [&] {
            for (double x = 0; x + 1280 <= size.width; x += 320) {
                batch->activateBlocksInRect({x, 0, 1280, size.height});
                batch->layoutIfNeeded();
                presented = std::max(presented, batch->photoViews().size());
            }
        },
        [&] {
            std::vector<pf::Ref<GXControl>> controls;
            controls.reserve(kPhotos);
            for (size_t i = 0; i < kPhotos; ++i) controls.push_back(GXPosterControl::control());
            benchmark::DoNotOptimize(controls.data());
        },
        0);
    state.counters["batch_width"] = size.width;
    state.counters["most_presented"] = double(presented);
}
BENCHMARK(PhotoBatchScrollAcross)->Unit(benchmark::kMillisecond)->Iterations(5);
