/*
 * Drives the video cache manager through its whole job: choosing a disk repository for an asset,
 * giving space back, evicting entries, preparing a player in advance and handing that player to
 * the system player. The base fixture scripts the disk capacity and collects ready-to-play alerts;
 * a derived fixture adds a local HLS server and a recording delegate, and a separate one uses a
 * fake store for cookies. Caching runs through the main loop, so those tests start an item, wait
 * for a delegate call or notification, and then allow one more turn for postponed work.
 * Notification counters include just what is posted after they are made, so where a test creates
 * one decides the count it expects. Several hooks are process-wide and have to be put back when a
 * test ends.
 */
#include "media/engine/KRXVideoCacheManager.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/AssetCache.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXDiskSpaceUtility.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXTimeProfiler.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PostsOf.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The cast comes before the shift so that products such as 100 * kGiB are computed in 64 bits.
constexpr uint64_t kGiB = uint64_t(1) << 30;
constexpr uint64_t kMiB = uint64_t(1) << 20;

// What the cache told its delegate, and how many pop-ups had been posted when it was told.
class RecordingDelegate final : public pf::Object, public KRXVideoCacheManagerDelegate {
public:
    // Samples the alert count during the call itself, which lets a test prove that the delegate
    // was asked before the pop-up was posted. The returned `answer` decides about that pop-up:
    // true means the delegate has dealt with it and none appears.
    bool handleAssetReadyToPlay(KRXDataItem* item) override {
        ready.push_back(item);
        alertsWhenReady = alertsNow ? alertsNow() : 0;
        return answer;
    }
    bool handleAssetFailedToLoad(KRXDataItem* item) override {
        failed.push_back(item);
        return false;
    }
    bool answer = false;
    // Raw pointers, kept for comparing identity. They do not keep the items alive, so the test has
    // to hold its own references.
    std::vector<KRXDataItem*> ready, failed;
    std::function<size_t()> alertsNow;
    size_t alertsWhenReady = 0;
};

// The progress monitor of every item, recording what it is told.
class RecordingMonitor final : public KRXPlaybackProgressMonitor {
public:
    // A missing asset is recorded as a different string, so comparing the call list also checks
    // that an asset was passed.
    void cachingStarted(const pf::IRef<GXMediaAsset>& asset) override { calls.push_back(asset ? "started" : "started without asset"); }
    void playerItemMonitoringStarted() override { calls.push_back("monitoring"); }
    void cachingStopped() override { calls.push_back("stopped"); }
    std::vector<std::string> calls;
};

// An asset of a kind, with the traits the cache options depend on.
class OptionsAsset final : public PlayableAsset, public GXKRXMediaItem {
public:
    OptionsAsset(pf::Ref<GXMediaType> type, pf::Ref<KRXDataItem> dataItem, int32_t behaviorValue)
        : PlayableAsset(std::move(type)), item(std::move(dataItem)), behavior(behaviorValue) {
        // Set for whatever type is given; a test that needs something other than a video clears it
        // afterwards.
        video = true;
    }
    pf::Ref<KRXDataItem> mediaItemRef() const override { return item; }
    int32_t cachingIdentifierBehavior() const override { return behavior; }
    pf::Ref<KRXDataItem> item;
    int32_t behavior;
};

class KRXVideoCacheManagerTest : public testing::Test {
protected:
    KRXVideoCacheManagerTest() {
        // The capacity is scripted before the manager exists, because the repository sizes are
        // derived from it.
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(100 * kGiB);
        cache = std::make_unique<KRXVideoCacheManager>();
        KRXVideoCacheManager::setPlayableAlertPoster([this](const pf::IRef<GXMediaAsset>& asset) { alerts.push_back(asset); });
    }
    ~KRXVideoCacheManagerTest() override {
        // The manager goes first, while the hooks it may use are still installed. The alert poster
        // captures this fixture, so it must not stay behind after the fixture is gone.
        cache.reset();
        KRXVideoCacheManager::setPlayableAlertPoster(nullptr);
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(std::nullopt);
        // Puts a null value over the preference that the options test sets to false, so that
        // choice does not carry over into other tests.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "LumoraPlaybackDownloadPriorityIsLow");
    }

    // Copies every entry of the dictionary onto a new item. Without a client of its own the item
    // belongs to `library`.
    pf::Ref<KRXDataItem> item(pf::Value properties, const pf::Ref<KRXDataClient>& from = nullptr) {
        auto made = pf::make<KRXDataItem>(from ? from : library);
        for (const auto& [key, value] : properties.dictionaryValue()) made->setValueWithoutTransactionForProperty(value, key);
        return made;
    }
    // The default id suits tests with one movie. A test that needs two distinct items for the same
    // URL passes its own id.
    pf::Ref<KRXDataItem> movie(const std::string& url, int64_t id = 7) {
        return item(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovie)},
                                           {kKRXDataPropertyMediaItemPlaybackURL, url},
                                           {kKRXDataPropertyDuration, 3600},
                                           {kKRXDataPropertyID, id}}));
    }
    std::string videoFolder(const char* name) const { return root.pathFor("var/mobile/Library/Caches/Vimmera/Video/") + name; }
    // Stores entries of these sizes; their keys are "<prefix><size>".
    static void fill(pf::AssetCache& repository, const std::string& prefix, std::vector<size_t> sizes) {
        // Sizes must differ within one prefix, since equal sizes give equal keys. A failed ASSERT
        // leaves this helper but not the calling test.
        for (size_t size : sizes) ASSERT_TRUE(repository.storeDataForKey(pf::Bytes(size, 'x'), prefix + std::to_string(size)));
    }
    // The notification is handled before the post returns, so tests look at the repositories
    // straight after this call.
    void requestSpace(uint64_t bytes) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            KRXSWUDiskSpaceRequest, nullptr, pf::Value::dictionary({{KRXSWUDiskSpaceKey, int64_t(bytes)}}));
    }
    pf::Ref<pf::AssetCache> repositoryOf(const GXMediaAsset& asset) {
        // Asking for an asset's options also creates its repository if there is none yet, so this
        // helper doubles as the way to bring one into being.
        return cache->cacheInfoForAsset(&asset)[PFURLAssetCacheKey].objectValueAs<pf::AssetCache>();
    }
    // The two standard assets: this one lands in the LocalAndRental repository, and the plain
    // movie from clip() lands in Other.
    pf::Ref<OptionsAsset> rental() { return pf::make<OptionsAsset>(GXMediaType::storeRentalMovie(), nullptr, 0); }
    pf::Ref<OptionsAsset> clip() { return pf::make<OptionsAsset>(GXMediaType::movie(), nullptr, 0); }

    // Declared first and so destroyed last, after the members that may still use files beneath it.
    vtest::TestRoot root;
    pf::Ref<KRXDataClient> library = pf::make<KRXDataClient>("library", 2);
    std::unique_ptr<KRXVideoCacheManager> cache;
    std::vector<pf::IRef<GXMediaAsset>> alerts;
};

}  // namespace

TEST_F(KRXVideoCacheManagerTest, RepositorySizesAreCarvedFromTheMediaPartition) {
    // At 8 GiB the figures fit a quarter for the primary repository (2 GiB) and a twentieth for
    // short content: 8589934592 / 20 = 429496729.6, cut to a whole number. The same shares of 100
    // GiB would be 25 GiB and 5 GiB, but 8 GiB and 1 GiB are expected, so upper limits apply. A
    // single file's limit never exceeds its repository: 2 GiB in the small case, not 6 GiB.
    struct Case {
        uint64_t capacity, primary, primaryFile, shortContent, shortContentFile;
    } cases[] = {
        {100 * kGiB, 8 * kGiB, 6 * kGiB, 1 * kGiB, 512 * kMiB},
        {8 * kGiB, 2 * kGiB, 2 * kGiB, 429496729, 429496729},
    };
    for (const Case& c : cases) {
        KRXDiskSpaceUtility::setScriptedCapacityForTesting(c.capacity);
        EXPECT_EQ(KRXDiskSpaceUtility::primaryStreamedMediaRepositorySize(), c.primary) << c.capacity;
        EXPECT_EQ(KRXDiskSpaceUtility::primaryStreamedMediaRespositoryMaxFileSize(), c.primaryFile) << c.capacity;
        EXPECT_EQ(KRXDiskSpaceUtility::shortContentStreamedMediaRepositorySize(), c.shortContent) << c.capacity;
        EXPECT_EQ(KRXDiskSpaceUtility::shortContentStreamedMediaRespositoryMaxFileSize(), c.shortContentFile) << c.capacity;
    }
}

TEST_F(KRXVideoCacheManagerTest, CacheOptionsFollowTheKindOfAsset) {
    // Creates both repositories up front, so the cases below compare against fixed objects.
    cache->setupCacheRepositories();
    auto rentalRepository = repositoryOf(*rental());
    auto otherRepository = repositoryOf(*clip());
    ASSERT_TRUE(rentalRepository && otherRepository);
    EXPECT_NE(rentalRepository, otherRepository);
    EXPECT_EQ(rentalRepository->folder(), videoFolder("LocalAndRental"));
    EXPECT_EQ(otherRepository->folder(), videoFolder("Other"));

    auto lumora = pf::make<KRXDataClient>("lumora", 2);
    auto plain = pf::make<KRXDataClient>("photos", 4);
    auto tovrin = item(pf::Value::dictionary({{kKRXDataPropertyTovrinMedia, true}}), plain);
    auto fromLumora = item(pf::Value::dictionary(), lumora);
    auto noPersistence = item(pf::Value::dictionary({{kKRXDataPropertyCachingStrategy, 1}}), plain);
    enum Repository { None, Rental, Other };
    // A null `matching` means that no matching mode is expected among the options. The live stream
    // row has behaviour 2, which sends an ordinary movie to the rental repository; expecting no
    // repository there shows that being live takes precedence.
    struct Case {
        const char* name;
        pf::Ref<GXMediaType> type;
        pf::Ref<KRXDataItem> item;
        int32_t behavior;
        bool olvent;
        Repository repository;
        pf::Value matching;
        bool lowPriority, doNotPersist;
    } cases[] = {
        {"rental movie", GXMediaType::storeRentalMovie(), nullptr, 0, false, Rental, int64_t(pf::AssetCacheMatchPathOnly), true, false},
        {"rental episode", GXMediaType::storeRentalTVShow(), nullptr, 0, false, Rental, int64_t(pf::AssetCacheMatchPathOnly), true, false},
        {"tovrin", GXMediaType::movie(), tovrin, 0, false, Rental, int64_t(pf::AssetCacheMatchPathOnly), true, false},
        {"behaviour 2", GXMediaType::movie(), nullptr, 2, false, Rental, int64_t(pf::AssetCacheMatchPathOnly), true, false},
        {"lumora", GXMediaType::movie(), fromLumora, 0, false, Rental, int64_t(pf::AssetCacheMatchWithoutQuery), true, false},
        {"behaviour 1", GXMediaType::movie(), nullptr, 1, false, Rental, int64_t(pf::AssetCacheMatchWithoutQuery), true, false},
        {"olvent", GXMediaType::movie(), nullptr, 0, true, Rental, pf::Value(), true, false},
        {"another video", GXMediaType::movie(), nullptr, 0, false, Other, pf::Value(), true, false},
        {"no persistence", GXMediaType::movie(), noPersistence, 0, false, Other, pf::Value(), true, true},
        {"live stream", GXMediaType::liveVideo(), nullptr, 2, false, None, pf::Value(), false, false},
        {"live, no persistence", GXMediaType::streamingVideo(), noPersistence, 0, false, None, pf::Value(), false, true},
    };
    for (const Case& c : cases) {
        auto asset = pf::make<OptionsAsset>(c.type, c.item, c.behavior);
        asset->olvent = c.olvent;
        pf::Value options = cache->cacheInfoForAsset(asset.get());
        pf::Ref<pf::AssetCache> expected = c.repository == Rental ? rentalRepository : c.repository == Other ? otherRepository : nullptr;
        // Compares the repository object itself, not just its folder.
        EXPECT_EQ(options[PFURLAssetCacheKey].objectValueAs<pf::AssetCache>(), expected) << c.name;
        EXPECT_EQ(options[PFURLAssetCacheMatchingKey], c.matching) << c.name;
        EXPECT_EQ(options[PFURLAssetLowPriorityKey].boolValue(), c.lowPriority) << c.name;
        EXPECT_EQ(options[PFURLAssetDoNotPersistCacheKey].boolValue(), c.doNotPersist) << c.name;
        // With no repository and no persistence flag the result must be null rather than an empty
        // dictionary. The live row that forbids persistence is the exception, as it still has that
        // flag to carry.
        if (!expected && !c.doNotPersist) {
            EXPECT_TRUE(options.isNull()) << c.name << ": no options at all";
        }
    }

    auto song = pf::make<OptionsAsset>(GXMediaType::song(), nullptr, 0);
    // Clearing the flag makes this a non-video asset, which gets no options at all.
    song->video = false;
    EXPECT_TRUE(cache->cacheInfoForAsset(song.get()).isNull());
    // With the preference off, the low-priority key must be absent, not present with the value
    // false. The repository choice stays the same.
    sharedDorvanePreferences()->setObjectForKey(false, "LumoraPlaybackDownloadPriorityIsLow");
    pf::Value options = cache->cacheInfoForAsset(clip().get());
    EXPECT_EQ(options[PFURLAssetCacheKey].objectValueAs<pf::AssetCache>(), otherRepository);
    EXPECT_FALSE(options.containsKey(PFURLAssetLowPriorityKey));

    // The idle cache, answering before one is installed, places nothing.
    KRXVideoCacheManager::setShared(nullptr);
    EXPECT_TRUE(KRXVideoCacheManager::sharedInstance()->cacheInfoForAsset(clip().get()).isNull());
}

TEST_F(KRXVideoCacheManagerTest, RepositoryFoldersArePrivateAndTheReportShowsTheirFigures) {
    // A quarter of 4000 gives the rental repository a capacity of 1000. The entries below add up
    // to 100 + 120 + 30 = 250 bytes, hence the 25% in the report.
    KRXDiskSpaceUtility::setScriptedCapacityForTesting(4000);
    // Reading the report must not create the repositories it describes.
    EXPECT_EQ(cache->configurationInfo(),
              "AV Cache Info:\n\tLocalAndRental: data unavailable (not created yet).\n"
              "\tOtherContent:   data unavailable (not created yet).\n");
    // Creates the rental repository alone, so the report's second line still says that there is no
    // data.
    auto repository = repositoryOf(*rental());
    ASSERT_TRUE(repository);
    fill(*repository, "k", {100, 120, 30});
    EXPECT_EQ(cache->configurationInfo(),
              "AV Cache Info:\n\tLocalAndRental: capacity:1000 used:250 (25% used) items:3\n"
              "\tOtherContent:   data unavailable (not created yet).\n");

    // A partition that reports no size leaves the entries of an earlier run at 0%.
    KRXDiskSpaceUtility::setScriptedCapacityForTesting(0);
    // A new manager over the same folders finds the three entries on disk. With a capacity of 0
    // the percentage has to be handled separately, since 250 / 0 has no usable result.
    cache = std::make_unique<KRXVideoCacheManager>();
    cache->setupCacheRepositories();
    EXPECT_EQ(cache->configurationInfo(),
              "AV Cache Info:\n\tLocalAndRental: capacity:0 used:250 (0% used) items:3\n"
              "\tOtherContent:   capacity:0 used:0 (0% used) items:0\n");
    for (const std::string& folder : {videoFolder("LocalAndRental"), videoFolder("Other"),
                                      root.pathFor("var/mobile/Library/Caches/Vimmera/MediaCache")}) {
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0) << folder;
        // The mask keeps the permission bits and drops the file type. 0700 gives access to the
        // owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
}

TEST_F(KRXVideoCacheManagerTest, DiskSpaceComesFromShortContentFirstThenTheWholeAmountFromRentals) {
    // Other holds 100 and 200 bytes, rentals 300 and 50. Asked for 450, Other gives all its 300,
    // and the rentals are then asked for the full 450 rather than the remaining 150, so they lose
    // both entries. For 150, removing o200 is enough and the rentals stay untouched. A request for
    // 0 still costs o200.
    struct Case {
        uint64_t wanted;
        std::vector<std::string> otherLeft, rentalLeft;
    } cases[] = {
        {450, {}, {}},
        {0, {"o100"}, {"r300", "r50"}},
        {150, {"o100"}, {"r300", "r50"}},
    };
    for (const Case& c : cases) {
        // The new manager opens the same folders as the round before, so what is left there is
        // removed before the test's own entries go in.
        cache = std::make_unique<KRXVideoCacheManager>();
        auto other = repositoryOf(*clip());
        auto rentals = repositoryOf(*rental());
        other->removeAllEntries();
        rentals->removeAllEntries();
        fill(*other, "o", {100, 200});
        fill(*rentals, "r", {300, 50});
        requestSpace(c.wanted);
        // Sorting makes the comparison independent of the repository's key order. The order is by
        // text, which is why "r300" comes before "r50" in the expected lists.
        auto sorted = [](std::vector<std::string> keys) {
            std::sort(keys.begin(), keys.end());
            return keys;
        };
        EXPECT_EQ(sorted(other->allKeys()), c.otherLeft) << c.wanted;
        EXPECT_EQ(sorted(rentals->allKeys()), c.rentalLeft) << c.wanted;
    }

    // A removed entry's remembered key is forgotten: evicting the URL later leaves a new entry of
    // the same key alone.
    cache = std::make_unique<KRXVideoCacheManager>();
    auto other = repositoryOf(*clip());
    other->removeAllEntries();
    fill(*other, "o", {100});
    pf::URL url = pf::URL::URLWithString("http://127.0.0.1/clip.mp4");
    cache->saveCacheKeyForURL(std::string("o100"), url);
    // Entries are removed whole: a request for 10 bytes takes the 100-byte entry.
    requestSpace(10);
    EXPECT_TRUE(other->allKeys().empty());
    fill(*other, "o", {100});
    cache->evictURL(url);
    EXPECT_EQ(other->allKeys(), std::vector<std::string>{"o100"});
}

TEST_F(KRXVideoCacheManagerTest, NotEnoughSpaceInBothRepositoriesDeletesTheVideoCache) {
    LogCapture log({});
    auto other = repositoryOf(*clip());
    auto rentals = repositoryOf(*rental());
    fill(*other, "o", {100});
    fill(*rentals, "r", {100});
    // The two repositories hold 100 bytes each, so emptying both yields 200 of the 1000 requested.
    // That shortfall is what leads to deleting the directory.
    requestSpace(1000);
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "ERROR: Failed to clear enough space (requested:1000, cleared:200)"));
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "ERROR: Deleting video cache directory"));
    EXPECT_FALSE(pf::fileExists(videoCachePath()));
    // The manager must also let go of its repository objects, or the report would go on describing
    // folders that are gone.
    EXPECT_NE(cache->configurationInfo().find("LocalAndRental: data unavailable"), std::string::npos);

    // The next use makes the folders again.
    auto again = repositoryOf(*clip());
    ASSERT_TRUE(again);
    // `other` is still held here, so the new repository cannot have been given the same address
    // and the inequality is meaningful.
    EXPECT_NE(again, other);
    EXPECT_TRUE(pf::fileExists(videoFolder("Other")));
}

TEST_F(KRXVideoCacheManagerTest, AnAccountChangeEmptiesTheScratchCacheAndExpiredRentalsAreEvicted) {
    // What an earlier run left in the scratch cache.
    const std::string scratch = cachePath() + "/MediaCache";
    // Filled directly, without the manager, to imitate data that is already on disk when a manager
    // starts.
    auto earlier = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize(scratch, 10485760, 10485760);
    ASSERT_TRUE(earlier);
    ASSERT_TRUE(earlier->storeDataForKey(pf::Bytes(10, 'z'), "segment"));
    // Created after the segment was stored, so it starts with that data present. Its predecessor
    // is destroyed only once the new one has been constructed.
    cache = std::make_unique<KRXVideoCacheManager>();
    auto accounts = KRXStoreAccountManager::sharedInstance();
    auto center = pf::NotificationCenter::defaultCenter();
    // A folder that cannot be listed counts as empty.
    auto entriesIn = [](const std::string& folder) { return pf::contentsOfDirectory(folder).value_or(std::vector<std::string>{}).size(); };

    center->postNotificationNameObjectUserInfo(kKRXStoreAccountActivityNotification, accounts.get(),
                                               pf::Value::dictionary({{kKRXStoreAccountChangedKey, false}}));
    EXPECT_EQ(entriesIn(scratch), 1u) << "the same account signed in again";
    // Made after the unchanged sign-in above, so the one stop counted later belongs to the real
    // account change. The cast is there because the sender is handed out as const.
    PostsOf stopped(KRXVideoCacheManagerCachingStopped, const_cast<pf::Object*>(cache->notificationSender()));
    center->postNotificationNameObjectUserInfo(kKRXStoreAccountActivityNotification, accounts.get(),
                                               pf::Value::dictionary({{kKRXStoreAccountChangedKey, true}}));
    EXPECT_EQ(entriesIn(scratch), 0u);
    EXPECT_EQ(stopped.count(), 1u);

    // A rental with data in the repository expires in a cloud update.
    auto cloud = pf::make<KRXCloudDataClient>();
    auto expired = item(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovieRental)},
                                               {kKRXDataPropertyID, 41}}));
    auto kept = item(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovieRental)},
                                            {kKRXDataPropertyID, 42}}));
    auto expiredAsset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(expired);
    auto keptAsset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(kept);
    auto repository = repositoryOf(*expiredAsset);
    ASSERT_TRUE(repository);
    ASSERT_EQ(repositoryOf(*keptAsset), repository);
    // The sizes double as ids, which gives the keys "rental41" and "rental42" used below.
    fill(*repository, "rental", {41, 42});
    // Links the asset to its entry. Eviction starts from an expired item and needs this remembered
    // key to find the data to remove.
    cache->saveCacheKeyForAsset(std::string("rental41"), expiredAsset.get());
    cache->saveCacheKeyForAsset(std::string("rental42"), keptAsset.get());

    std::vector<pf::Ref<KRXDataItem>> announced;
    pf::Ref<pf::Object> token = center->addObserverForNameObjectQueueUsingBlock(
        KRXVideoCacheManagerCachedItemsStatedChanged, cache->notificationSender(), nullptr,
        [&](pf::Notification* n) { announced.push_back(n->userInfo()[KRXVideoCacheManagerMediaItemKey].objectValueAs<KRXDataItem>()); });
    // The same payload is posted twice, from two senders, so the sender alone explains the
    // different outcomes.
    pf::Value update = pf::Value::dictionary({{kKRXCloudDataClientRentalsChangedKey, true},
                                              {kKRXCloudDataClientExpiredRentalsKey, pf::Value::array({pf::Ref<pf::Object>(expired)})}});
    // Another client's update is not about rentals.
    center->postNotificationNameObjectUserInfo(kKRXDataClientDataUpdateNotification, library.get(),
                                               pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, update}}));
    EXPECT_EQ(repository->allKeys().size(), 2u);
    center->postNotificationNameObjectUserInfo(kKRXDataClientDataUpdateNotification, cloud.get(),
                                               pf::Value::dictionary({{kKRXDataClientDataUpdateDataInfo, update}}));
    // The data is gone as soon as the post returns, while the announcement is waited for, as it
    // may come on a later turn of the loop.
    EXPECT_EQ(repository->allKeys(), std::vector<std::string>{"rental42"});
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return !announced.empty(); }, 10));
    ASSERT_EQ(announced.size(), 1u);
    EXPECT_EQ(announced[0], expired);
    // The block writes to the local `announced`, so it must be unregistered before the test
    // returns.
    center->removeObserver(token.get());
}

namespace {

// A real HLS video served from 127.0.0.1 and a delegate, with what the cache announced.
class KRXVideoCacheManagerCachingTest : public KRXVideoCacheManagerTest {
protected:
    // The checks sit in SetUp rather than in a constructor because ASSERT macros need a function
    // they can return from; a fatal failure here also skips the test body.
    void SetUp() override {
        folder = root.path() + "/hls";
        ASSERT_TRUE(pf::createDirectory(folder, true));
        ASSERT_FALSE(vtest::TestMedia::hls(folder, 45).empty());
        server = std::make_unique<vtest::MediaFileServer>(folder);
        delegate->alertsNow = [this] { return alerts.size(); };
        // The link is weak, so the fixture keeps the delegate alive. Members of this class are
        // destroyed before the base destructor resets the cache, which means that the cache
        // outlives its delegate for a moment.
        cache->setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate>(delegate.get()));
    }
    pf::Object* sender() const { return const_cast<pf::Object*>(cache->notificationSender()); }
    // Runs the loop until `done`, then one more turn, so that whatever was put off to the next
    // turn has happened.
    bool waitThenTurn(const std::function<bool()>& done) {
        // The result tells whether `done` held within 30 s. The extra turn runs in either case,
        // queued behind work that was already put off.
        bool held = vtest::runMainLoopUntil(done, 30);
        bool turned = false;
        pf::RunLoop::main()->performAfterDelay(0, [&] { turned = true; });
        vtest::runMainLoopUntil([&] { return turned; }, 10);
        return held;
    }

    std::string folder;
    std::unique_ptr<vtest::MediaFileServer> server;
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>();
};

}  // namespace

TEST_F(KRXVideoCacheManagerCachingTest, AnHLSVideoIsPreparedUntilItKeepsUpAndOfferedOnce) {
    auto video = movie(server->url("/media.m3u8"));
    PostsOf prepared(KRXVideoCacheManagerItemPrepared, sender());
    PostsOf playable(GXMediaAssetBecamePlayableNotification, nullptr);
    PostsOf changed(KRXVideoCacheManagerCachedItemsStatedChanged, sender());
    // Holds the monitors beyond the life of their player items, so the recorded calls can be read
    // after caching stops. The item pointer serves as a key and is not followed.
    std::map<PFPlayerItem*, pf::Ref<RecordingMonitor>> monitors;
    // Removes the factory even when an ASSERT returns early. It is declared after `monitors`, so
    // it runs before the map that the factory refers to is destroyed.
    struct FactoryScope {
        ~FactoryScope() { KRXPlaybackProgressMonitor::setFactory(nullptr); }
    } factoryScope;
    KRXPlaybackProgressMonitor::setFactory(
        [&](PFPlayerItem* item, const pf::IRef<GXMediaAsset>&, bool create) -> pf::Ref<KRXPlaybackProgressMonitor> {
            // Asking twice for the same player item gives the same monitor, and a new one is made
            // only when `create` is set. All calls about one item therefore end up in one list.
            auto found = monitors.find(item);
            if (found != monitors.end()) return found->second;
            return create ? (monitors[item] = pf::make<RecordingMonitor>()) : nullptr;
        });
    LogCapture log({"PlaybackTimingLogs"});
    KRXTimeProfiler::stopProfilingActivity("PlaybackTimingLogs");  // what another test left running
    cache->startCachingItemWithElapsedTime(video, 42.9);
    // Starting takes effect at once: loading, the current item and the start time can be read
    // before the main loop has run.
    EXPECT_TRUE(cache->isItemLoading(video.get()));
    EXPECT_EQ(cache->currentlyCachingItem(), video);
    EXPECT_EQ(cache->videoStartTime(), 42.9);
    ASSERT_TRUE(waitThenTurn([&] { return !delegate->ready.empty(); })) << "never ready";
    // The playback's timing starts with the caching; each step says how long after it came.
    std::vector<std::string> timing = log.linesOf("PlaybackTimingLogs");
    // At least a start, one readiness signal and the completion. Either readiness signal may come
    // first, so both texts are accepted for the second line.
    ASSERT_GE(timing.size(), 3u);
    EXPECT_EQ(timing.front(), "Start caching... (+0.000 s)");
    EXPECT_TRUE(timing[1].starts_with("Playback is likely to keep up. (+") ||
                timing[1].starts_with("Playback buffer is full. (+")) << timing[1];
    EXPECT_TRUE(timing.back().starts_with("Caching completed successfully. (+")) << timing.back();

    EXPECT_EQ(prepared.count(), 1u);
    EXPECT_EQ(playable.count(), 1u);
    EXPECT_EQ(changed.count(), 2u) << "prepared, then ready";
    ASSERT_EQ(delegate->ready.size(), 1u);
    EXPECT_EQ(delegate->ready[0], video.get());
    EXPECT_EQ(delegate->alertsWhenReady, 0u) << "the pop-up waits for the next turn";
    ASSERT_EQ(alerts.size(), 1u);
    auto* offered = dynamic_cast<GXKRXMediaItem*>(alerts[0].get());
    EXPECT_TRUE(offered && offered->mediaItemRef() == video);
    // The bookmark is stored in whole seconds, so 42.9 becomes 42.0, while the player itself is
    // placed near 42.9.
    EXPECT_EQ(video->valueForProperty(kKRXDataPropertyBookmarkTime).doubleValue(), 42.0);
    EXPECT_TRUE(cache->isItemReadyToPlay(video.get()));
    // Readiness, once reached, holds; the wait reads the player item's buffer as it stands, which
    // the media runtime may lower again while the item rests paused (then there is no estimate).
    if (PFPlayerItem* item = cache->currentPlayerItem().get();
        item && (item->isPlaybackLikelyToKeepUp() || item->isPlaybackBufferFull())) {
        EXPECT_EQ(cache->secondsUntilItemWillBeReadyToPlay(video.get()), 0);
    }
    // Same URL, different id: readiness belongs to the item being cached, not to its address. For
    // an item that is not being cached the estimate is -1.
    auto another = movie(server->url("/media.m3u8"), 8);
    EXPECT_FALSE(cache->isItemReadyToPlay(another.get()));
    EXPECT_EQ(cache->secondsUntilItemWillBeReadyToPlay(another.get()), -1);
    // The prepared player stays for the system player, paused at the start time.
    ASSERT_TRUE(cache->currentPlayer() && cache->currentPlayerItem() && cache->currentPlayerLayer());
    // Rate 0 together with the start position shows that the player was positioned but never set
    // running.
    EXPECT_EQ(cache->currentPlayer()->rate(), 0);
    EXPECT_EQ(cache->playerState(), 2);
    EXPECT_NEAR(cache->duration(), 45, 1);
    EXPECT_NEAR(cache->elapsedTime(), 42.9, 1);
    EXPECT_TRUE(cache->supportsBufferedRange());
    EXPECT_FALSE(cache->bufferedRangeIsSubset());
    // Its playlist went into the repository its options name, under the key the cache keeps.
    auto urlAsset = pf::dynamicCast<PFURLAsset>(cache->currentPlayerItem()->asset());
    ASSERT_TRUE(urlAsset);
    auto repository = urlAsset->options()[PFURLAssetCacheKey].objectValueAs<pf::AssetCache>();
    ASSERT_TRUE(repository);
    EXPECT_EQ(repository->folder(), videoFolder("LocalAndRental"));
    // The playlist is written to the repository in the background, so its arrival is waited for.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return repository->entryCount() > 0; }, 10));

    // Counts from here on, which leaves out the stop that starting an item performs first.
    PostsOf stopped(KRXVideoCacheManagerCachingStopped, sender());
    cache->stopCaching();
    EXPECT_EQ(stopped.count(), 1u);
    ASSERT_EQ(monitors.size(), 1u);
    // One monitor saw the whole life of the item, and its stop comes from the call above.
    EXPECT_EQ(monitors.begin()->second->calls, (std::vector<std::string>{"started", "monitoring", "stopped"}));
    EXPECT_FALSE(cache->isItemLoading(video.get()));
    EXPECT_FALSE(cache->currentPlayer());
    EXPECT_EQ(cache->playerState(), 0);
    EXPECT_EQ(delegate->failed.size(), 0u);
}

TEST_F(KRXVideoCacheManagerCachingTest, AScenesBufferedRangeIsItsPartOfWhatHasLoaded) {
    auto scene = movie(server->url("/media.m3u8"));
    scene->setValueWithoutTransactionForProperty(10.0, kKRXDataPropertySceneStartTime);
    scene->setValueWithoutTransactionForProperty(14.5, kKRXDataPropertySceneEndTime);
    // Before anything is cached the range is empty.
    EXPECT_EQ(cache->bufferedRange().duration, 0);
    cache->startCachingItemWithElapsedTime(scene, 10);
    ASSERT_TRUE(waitThenTurn([&] { return !delegate->ready.empty(); }));
    EXPECT_TRUE(cache->bufferedRangeIsSubset());
    // The video is 45 s long, but the scene runs from 10 to 14.5, so what has loaded is cut down
    // to 14.5 - 10 = 4.5 s.
    GXTimeRange range = cache->bufferedRange();
    EXPECT_NEAR(range.start, 10, 0.01);
    EXPECT_NEAR(range.duration, 4.5, 0.01);
    EXPECT_EQ(delegate->ready.size(), 1u) << "ready once, whichever signal came first";
}

TEST_F(KRXVideoCacheManagerCachingTest, TheDelegateOrTheItemDecidesWhetherThePopUpIsPosted) {
    struct Case {
        // `alerts` is the number of pop-ups expected. One appears unless the delegate answers true
        // or the item carries the suppressing property; having no delegate counts as no objection.
        const char* name;
        bool delegated, answer, suppressed;
        size_t alerts;
    } cases[] = {
        {"delegate answers NO", true, false, false, 1},
        {"delegate answers YES", true, true, false, 0},
        {"the item suppresses it", true, false, true, 0},
        {"no delegate", false, false, false, 1},
    };
    int64_t id = 100;
    for (const Case& c : cases) {
        alerts.clear();
        delegate->ready.clear();
        delegate->answer = c.answer;
        cache->setDelegate(c.delegated ? pf::IWeak<KRXVideoCacheManagerDelegate>(delegate.get()) : nullptr);
        // A new id per case, so that no case meets an item already prepared by the one before.
        auto video = movie(server->url("/media.m3u8"), ++id);
        if (c.suppressed) video->setValueWithoutTransactionForProperty(true, KRXMediaCacheManagerShouldSuppressReadyToPlayDialogKey);
        PostsOf playable(GXMediaAssetBecamePlayableNotification, nullptr);
        cache->startCachingItem(video);
        // Waits on the notification rather than the delegate, since the last case has no delegate
        // to be called.
        ASSERT_TRUE(waitThenTurn([&] { return playable.count() > 0; })) << c.name;
        EXPECT_EQ(delegate->ready.size(), c.delegated ? 1u : 0u) << c.name;
        EXPECT_EQ(alerts.size(), c.alerts) << c.name;
        EXPECT_TRUE(cache->isItemReadyToPlay(video.get())) << c.name;
    }
}

TEST_F(KRXVideoCacheManagerCachingTest, AMissingVideoLogsItsURLWithoutTheQueryAndFailsOnce) {
    LogCapture log({});
    // Created before the start, so it also sees the stop that starting performs: one before and
    // one after the failure make 2.
    PostsOf stopped(KRXVideoCacheManagerCachingStopped, sender());
    auto video = movie(server->url("/missing.m3u8") + "?token=secret");
    cache->startCachingItem(video);
    ASSERT_TRUE(waitThenTurn([&] { return !delegate->failed.empty(); }));
    EXPECT_EQ(delegate->failed, std::vector<KRXDataItem*>{video.get()});
    EXPECT_TRUE(delegate->ready.empty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "Failed to load tracks for URL: " + server->url("/missing.m3u8")))
        << (log.linesOf(kKRXSystemLog).empty() ? "" : log.linesOf(kKRXSystemLog).back());
    EXPECT_FALSE(cache->isItemLoading(video.get()));
    EXPECT_EQ(stopped.count(), 2u) << "the stop before starting and the one after failing";
}

TEST_F(KRXVideoCacheManagerCachingTest, LosingThePhysicalNetworkFailsTheLoadAndStops) {
    auto video = movie(server->url("/media.m3u8"));
    cache->startCachingItem(video);
    // Created after the start, so the stop that belongs to starting is left out and just the one
    // caused by the network loss is counted.
    PostsOf stopped(KRXVideoCacheManagerCachingStopped, sender());
    // The notification carries no state of its own, so the scripted availability has to be in
    // place before it is posted. The failure is handled within the post, which is why the real
    // state can be restored right afterwards and the results checked without running the loop.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXPhysicalNetworkStateChanged, nullptr);
    pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
    EXPECT_EQ(delegate->failed, std::vector<KRXDataItem*>{video.get()});
    EXPECT_EQ(stopped.count(), 1u);
    EXPECT_FALSE(cache->isItemLoading(video.get()));
    // The keys that were loading come back to a cache that has moved on.
    EXPECT_TRUE(PFURLAsset::waitUntilNoLoadsRunForTesting(std::chrono::seconds(20)));
    // The condition is true from the start, so this merely gives the main loop the turn in which
    // late load results would be delivered.
    waitThenTurn([] { return true; });
    EXPECT_TRUE(delegate->ready.empty());
    EXPECT_FALSE(cache->currentPlayer());
}

TEST_F(KRXVideoCacheManagerCachingTest, APlainURLIsPreparedButNeverWatched) {
    PostsOf prepared(KRXVideoCacheManagerItemPrepared, sender());
    PostsOf stopped(KRXVideoCacheManagerCachingStopped, sender());
    // An item that names no media only stops what was under way.
    cache->startCachingItem(item(pf::Value::dictionary({{kKRXDataPropertyMediaType, pf::Value(kKRXDataTypeMovie)}})));
    // The item has no playback URL. Whatever was under way is stopped and nothing replaces it.
    EXPECT_EQ(stopped.count(), 1u);
    EXPECT_FALSE(cache->currentlyCachingItem());

    cache->startCachingURL(pf::URL::URLWithString(server->url("/media.m3u8")));
    // A bare URL has no item to report about, so neither the delegate nor a notification signals
    // readiness. The test polls the player item instead.
    ASSERT_TRUE(waitThenTurn([&] {
        auto item = cache->currentPlayerItem();
        return item && item->status() == PFPlayerItemStatusReadyToPlay && item->isPlaybackLikelyToKeepUp();
    }));
    EXPECT_EQ(cache->playerState(), 2);
    EXPECT_EQ(prepared.count(), 0u);
    EXPECT_TRUE(delegate->ready.empty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_FALSE(cache->currentlyCachingItem());
}

#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/store/QVURLBag.h"

#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

// A store title: its playback metadata carries the download key.
class KeyedAsset final : public GXStreamingMediaAsset {
public:
    using GXStreamingMediaAsset::GXStreamingMediaAsset;
    pf::Value playbackMetadata() const override {
        pf::Value metadata = GXStreamingMediaAsset::playbackMetadata();
        // The base may return something other than a dictionary, which could not take the key, so
        // an empty dictionary is used in its place.
        if (!metadata.isDictionary()) metadata = pf::Value::dictionary();
        metadata.setObjectForKey("K1", GXMediaAssetMetadataDownloadKey);
        return metadata;
    }
};

// The player manager with one active player.
using ActivePlayerManager = OnePlayerManager<ScriptedPlayer>;

class KRXVideoCacheManagerCookieTest : public FakeStoreTest {
protected:
    KRXVideoCacheManagerCookieTest() {
        // This is process-wide: from here on, streaming assets created for an item are KeyedAssets
        // and so carry the download key. The destructor restores the default for later tests.
        GXStreamingMediaAsset::setImplementationClass(GXStreamingMediaAsset::implementationClass<KeyedAsset>());
    }
    ~KRXVideoCacheManagerCookieTest() override { GXStreamingMediaAsset::setImplementationClass(nullptr); }
    pf::Ref<KRXDataItem> title(const std::string& url, int64_t id = 9) {
        auto made = pf::make<KRXDataItem>(pf::make<KRXDataClient>("library", 2));
        made->setValueWithoutTransactionForProperty(pf::Value(kKRXDataTypeMovie), kKRXDataPropertyMediaType);
        made->setValueWithoutTransactionForProperty(url, kKRXDataPropertyMediaItemPlaybackURL);
        made->setValueWithoutTransactionForProperty(id, kKRXDataPropertyID);
        return made;
    }
};

}  // namespace

TEST_F(KRXVideoCacheManagerCookieTest, TheDownloadKeyGoesOnlyToTheStoreAndLeavesWhenTheTitleIsNotPlaying) {
    // The bag names the hosts that may receive the key, so it has to be loaded before the first
    // item starts.
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    auto cache = std::make_unique<KRXVideoCacheManager>();
    pf::URL media = pf::URL::URLWithString(store.url("/media/a.m3u8"));
    auto video = title(media.absoluteString());

    cache->startCachingItem(video);
    // The cookie is in place as soon as the start returns; "K1" is the value from KeyedAsset's
    // metadata.
    ASSERT_EQ(storage->cookiesForURL(media).size(), 1u);
    EXPECT_EQ(storage->cookiesForURL(media)[0]->value(), "K1");
    cache->stopCaching();
    EXPECT_TRUE(storage->cookiesForURL(media).empty());

    // The system player that took the title over keeps the key.
    {
        // The active player exists for this block alone. Its item names the same title as the one
        // being cached, and that is what makes the stop leave the cookie in place.
        ActivePlayerManager players{pf::make<ScriptedPlayer>()};
        players.player->item = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(video);
        cache->startCachingItem(video);
        cache->stopCaching();
        EXPECT_EQ(storage->cookiesForURL(media).size(), 1u);
        // Once it plays something else, the key goes at the next stop.
        players.player->item = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(title(store.url("/media/b.m3u8"), 10));
        // The cookie kept by the last stop is not removed by the player's change of item as such;
        // it takes another start and stop of the title.
        cache->startCachingItem(video);
        cache->stopCaching();
        EXPECT_TRUE(storage->cookiesForURL(media).empty());
    }

    // A host the store's bag does not name, or plain http, never gets it.
    cache->startCachingItem(title(store.plainURL("/media/a.m3u8")));
    // Looks through the whole storage rather than one URL's cookies, so a key filed under any host
    // would be noticed.
    EXPECT_TRUE(storage->cookies().empty());
    cache->stopCaching();
}

#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "tests/media/doubles/HNAVPlayerEngineSupport.h"

TEST_F(KRXVideoCacheManagerCachingTest, TheSystemPlayerPlaysThePreparedPlayer) {
    // Installs the fixture's cache as the shared one, where the system player looks for a prepared
    // player, and takes it out again even if an ASSERT ends the test early. The shared slot is not
    // given ownership.
    struct Installed {
        explicit Installed(KRXVideoCacheManager* cache) { KRXVideoCacheManager::setShared(cache); }
        ~Installed() { KRXVideoCacheManager::setShared(nullptr); }
    } installed(cache.get());
    auto player = HNAVPlayer::make<enginetest::EnginePlayer>();
    enginetest::RegisteredPlayerScope registered(player);
    auto video = movie(server->url("/media.m3u8"));
    cache->startCachingItem(video);
    ASSERT_TRUE(waitThenTurn([&] { return cache->isItemReadyToPlay(video.get()); }));
    // Takes a reference before playback begins, because the cache gives its player up during the
    // handover and could not be asked for it afterwards.
    pf::Ref<PFQueuePlayer> prepared = cache->currentPlayer();
    PostsOf stopped(KRXVideoCacheManagerCachingStopped, sender());

    pf::Ref<pf::Error> error;
    pf::IRef<GXMediaAsset> asset(GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(video));
    // The order matters: the track list is filled first, then the media is cued, and playback is
    // requested last.
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {asset}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    // The engine passes through its states on the main loop, so a successful request does not yet
    // mean that it is playing.
    EXPECT_TRUE(vtest::runMainLoopUntil(
        [&] { return player->stateMachine()->currentState().value_or("") == HNAVState::Playing; }, 30))
        << player->stateMachine()->currentState().value_or("");
    // The engine must use the same player object that the cache prepared, not a second one for the
    // same URL. The cache then no longer holds it and reports one stop.
    EXPECT_EQ(player->_playerRef, prepared);
    EXPECT_FALSE(cache->currentPlayer());
    EXPECT_EQ(stopped.count(), 1u);
    (void)player->setStateWithError(kGXMediaPlayerStateStopped, &error);
}
