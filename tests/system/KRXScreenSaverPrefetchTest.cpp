/*
 * Runs real prefetch tasks against a loopback HTTP server and checks what they leave behind:
 * cached images, the metadata file, the completion flag and the notifications. A test puts photos,
 * or the order to reopen the stored source, into the user info; run() registers the task and turns
 * the run loop until completion is posted. The server counts requests, so a photo found in the
 * cache shows up as a request that was not made. The completion notification only says that a task
 * has ended, while the settings flag says whether the prefetch succeeded. The last test needs no
 * task and reads old metadata directly.
 */
#include "system/screensaver/KRXScreenSaverPrefetchTask.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/system/doubles/ScreenSaverSources.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

// A photo at a URL with what the source knows of it.
class KnownPhoto final : public GXPhotoURLMediaAsset {
public:
    KnownPhoto(pf::URL url, pf::Value faces, std::optional<pf::Date> taken)
        : GXPhotoURLMediaAsset(std::move(url)), _faces(std::move(faces)), _taken(taken) {}
    pf::Value faces() const override { return _faces; }
    std::optional<pf::Date> dateTaken() const override { return _taken; }

private:
    // A private destructor rules out stack objects and direct deletes, so the photo lives as long
    // as the references to it.
    ~KnownPhoto() override = default;
    pf::Value _faces;
    std::optional<pf::Date> _taken;
};

// A photo that counts how often the prefetch asks for its image; one without an image has no
// proxy to give.
class WalkedPhoto final : public GXPhotoURLMediaAsset {
public:
    WalkedPhoto(pf::URL url, bool hasImage) : GXPhotoURLMediaAsset(std::move(url)), _hasImage(hasImage) {}
    pf::IRef<GXImageProxy> imageProxy() const override {
        // Counted before the image is considered, so a photo without one still shows that the walk
        // reached it. The counter is mutable because this method is const, and atomic because
        // loads involve several threads.
        ++_asks;
        return _hasImage ? GXPhotoURLMediaAsset::imageProxy() : nullptr;
    }
    bool hasImage() const { return _hasImage; }
    int asks() const { return _asks; }

private:
    ~WalkedPhoto() override = default;
    const bool _hasImage;
    mutable std::atomic<int> _asks{0};
};

// Counts the posts of one notification for as long as it lives, so it has to be built before the
// action it watches.
class Counter {
public:
    explicit Counter(const char* name) {
        // The block captures this, so a Counter must stay where it was built. The destructor
        // removes the observer before that address becomes invalid.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this](pf::Notification*) { ++count; });
    }
    ~Counter() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    int count = 0;

private:
    pf::Ref<pf::Object> _token;
};

// The id the screen-saver cache keeps a photo under.
std::string imageIDOf(const GXMediaAsset& asset) {
    auto proxy = asset.imageProxy();
    // Set before the id is asked for, so that the proxy answers for the screen-saver cache.
    proxy->setUsesScreenSaverImageManager(true);
    // Both the proxy and the id are used unchecked: pass only photos that have an image. A
    // WalkedPhoto without one returns a null proxy.
    return *proxy->imageIDForImageSize(GXImageSizeLarge);
}

class KRXScreenSaverPrefetchTest : public vtest::ScreenSaverSourcesTest {
protected:
    void SetUp() override {
        vtest::ScreenSaverSourcesTest::SetUp();
        ASSERT_TRUE(pf::createDirectory(cachePath(), true, nullptr));
        server = std::make_unique<vtest::LoopbackHTTPServer>([this](const vtest::HTTPRequestRecord& request) {
            int now = ++inFlight;
            int seen = maxInFlight.load();
            // Raises the maximum without a lock. If another thread gets in first, the failed
            // exchange reloads seen and the test is made again: with now 2 and seen 1, a maximum
            // meanwhile raised to 3 ends the loop, as 2 is not above 3.
            while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {}
            vtest::HTTPReply reply;
            // A path containing "missing" is how a test asks for a failing image; any other path
            // gets the same small JPEG.
            if (request.target.find("missing") != std::string::npos) {
                reply.status = 404;
            } else {
                reply.headers = {{"Content-Type", "image/jpeg"}};
                reply.body = jpeg;
            }
            --inFlight;
            return reply;
        });
    }
    void TearDown() override {
        // Comes first, so that a fault left by a test that stopped early cannot hit the file work
        // of the teardown or of the next test.
        pf::clearFileFaultsForTesting();
        vtest::ScreenSaverSourcesTest::TearDown();
        // The server stays up during the base teardown and is gone before the fixture members its
        // handler uses.
        server.reset();
    }

    static pf::Ref<KRXScreenSaverManager> manager() { return KRXScreenSaverManager::sharedInstance(); }
    pf::Ref<KnownPhoto> photo(const std::string& path, pf::Value faces = {}, std::optional<pf::Date> taken = {}) {
        return pf::make<KnownPhoto>(pf::URL::URLWithString(server->url("/" + path)), std::move(faces), taken);
    }
    static pf::Value items(const std::vector<pf::Ref<KnownPhoto>>& photos) {
        pf::Value list = pf::Value::array();
        for (const auto& p : photos) list.append(pf::Value(p));
        return list;
    }
    // Puts an image under the id the prefetch will look for, so the task finds it and sends no
    // request.
    void cache(const GXMediaAsset& asset) {
        GXImageManager::screenSaverManager()->writeImage(KRXImage::initWithData(vtest::markedJPEG(8, 8)), imageIDOf(asset), false);
    }
    // Registers a one-time task with the user info and runs until it reports completion.
    pf::Ref<KRXScreenSaverPrefetchTask> run(const pf::Value& userInfo, Counter& complete) {
        // The user info is set before registration, because the task may start from then on and
        // reads its photos from there. The counter passed in must still be at zero, or the loop
        // below ends at once. Running into the deadline is not reported here; callers see it as a
        // completion count of 0.
        auto task = pf::make<KRXScreenSaverPrefetchTask>(0, 0, 0, true);
        task->setUserInfo(userInfo);
        KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(task.get());
        // The image manager writes its files in the background and flushes them as time passes.
        // Bounded by real time, not by passes: on a loaded machine the writes take longer.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (complete.count == 0 && std::chrono::steady_clock::now() < deadline) {
            // Advancing moves the harness's time on for timers, while the short sleep gives the
            // background threads real time to work.
            ui().advance(0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Lets work queued behind the completion notification finish before the caller looks at
        // the results.
        ui().runUntilIdle();
        return task;
    }
    static pf::Value metadataFile() {
        return pf::propertyListWithContentsOfFile(KRXScreenSaverManager::screenSaverMetadataCachePath());
    }

    std::string jpeg = [] {
        pf::Bytes bytes = vtest::markedJPEG(8, 8);
        return std::string(bytes.begin(), bytes.end());
    }();
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::unique_ptr<vtest::LoopbackHTTPServer> server;
};

}  // namespace

TEST_F(KRXScreenSaverPrefetchTest, TenPhotosOfWhichFourAreCachedLoadSixOneAtATime) {
    pf::Date taken = pf::Date::dateWithTimeIntervalSince1970(1.5e9);
    pf::Value faces = pf::Value::array({pf::Value::dictionary({{"name", "Ada"}})});
    std::vector<pf::Ref<KnownPhoto>> ten;
    // Faces go to photos 0, 3, 6 and 9, a date to the even ones, which gives all four mixes: 0 has
    // both, 1 neither, 2 only a date, 3 only faces.
    for (int i = 0; i < 10; ++i)
        ten.push_back(photo("p" + std::to_string(i), i % 3 == 0 ? faces : pf::Value::array(),
                            i % 2 == 0 ? std::optional<pf::Date>(taken) : std::nullopt));
    // Photos 0 to 3 cover each of those mixes, so cached photos are tested for metadata as fully
    // as loaded ones. Photos 4 to 9 remain, hence the six requests expected below.
    for (int i = 0; i < 4; ++i) cache(*ten[i]);
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
    ui().advance(0.05);
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
    Counter start(KRXScreenSaverPrefetchStartNotification), complete(KRXScreenSaverPrefetchCompleteNotification);

    auto task = run(pf::Value::dictionary({{KRXScreenSaverPrefetchTaskItemsKey, items(ten)}}), complete);

    EXPECT_EQ(start.count, 1);
    EXPECT_EQ(complete.count, 1);
    EXPECT_EQ(server->requestCount(), 6u);
    // A maximum of 1 means the next photo is requested only after the one before it has been
    // answered.
    EXPECT_EQ(maxInFlight.load(), 1);
    EXPECT_FALSE(task->isActive());
    EXPECT_FALSE(task->isInProgress());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete());
    pf::Value metadata = metadataFile();
    // Ten entries, not six: a photo already in the cache gets its metadata written too.
    ASSERT_EQ(metadata.dictionaryValue().size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const pf::Value& entry = metadata[imageIDOf(*ten[i])];
        ASSERT_TRUE(entry.isDictionary());
        // An empty faces array is not stored, so the key reads as null, just like a missing date.
        EXPECT_EQ(entry["faces"], i % 3 == 0 ? faces : pf::Value());
        EXPECT_EQ(entry["dateTaken"], i % 2 == 0 ? pf::Value(taken) : pf::Value());
        EXPECT_TRUE(GXImageManager::screenSaverManager()->isImageAvailable(imageIDOf(*ten[i])));
    }
    EXPECT_EQ(KRXScreenSaverManager::screenSaverMetadata(), metadata);
}

TEST_F(KRXScreenSaverPrefetchTest, AFailedImageIsLeftOutAndThePrefetchGoesOn) {
    std::vector<pf::Ref<KnownPhoto>> three = {photo("a"), photo("missing"), photo("b")};
    Counter complete(KRXScreenSaverPrefetchCompleteNotification);
    run(pf::Value::dictionary({{KRXScreenSaverPrefetchTaskItemsKey, items(three)}}), complete);
    pf::Value metadata = metadataFile();
    EXPECT_EQ(metadata.dictionaryValue().size(), 2u);
    // The 404 leaves no entry at all, not an empty one, and does not keep the prefetch from
    // counting as complete.
    EXPECT_TRUE(metadata[imageIDOf(*three[1])].isNull());
    EXPECT_FALSE(metadata[imageIDOf(*three[0])].isNull());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete());
}

TEST_F(KRXScreenSaverPrefetchTest, SteppingStopsAtSevenHundredAndFiftyPhotos) {
    // Every 25th photo has an image to load; the others have none, which the walk counts and
    // passes over. Whatever it finds, it resumes after each load and stops at the 750th photo of
    // its shuffled order. (Loading 750 images checks the same and takes a minute on a busy
    // machine: every load crosses four threads and writes a file.)
    std::vector<pf::Ref<WalkedPhoto>> many;
    pf::Value list = pf::Value::array();
    for (int i = 0; i < 800; ++i) {
        // Multiples of 25 below 800 give 32 photos with an image, so at most 32 loads are needed.
        many.push_back(pf::make<WalkedPhoto>(pf::URL::URLWithString(server->url("/m" + std::to_string(i))), i % 25 == 0));
        list.append(pf::Value(many.back()));
    }
    Counter complete(KRXScreenSaverPrefetchCompleteNotification);
    run(pf::Value::dictionary({{KRXScreenSaverPrefetchTaskItemsKey, list}}), complete);
    EXPECT_EQ(complete.count, 1);
    size_t walked = 0, walkedWithImages = 0;
    for (const auto& p : many) {
        // Asking twice would mean that the walk went back over a photo when it resumed after a
        // load.
        EXPECT_LE(p->asks(), 1) << "a photo is looked at once";
        if (p->asks() == 0) continue;
        ++walked;
        if (p->hasImage()) ++walkedWithImages;
    }
    EXPECT_EQ(walked, 750u);
    // The shuffle decides how many of the 32 images fall among the first 750, so the totals below
    // are compared with the number counted here. Requiring more than zero keeps those comparisons
    // from passing with nothing loaded.
    EXPECT_GT(walkedWithImages, 0u);
    EXPECT_EQ(server->requestCount(), walkedWithImages);
    // Passing over a photo without an image adds no metadata entry, though it does use up one of
    // the 750 steps.
    EXPECT_EQ(metadataFile().dictionaryValue().size(), walkedWithImages);
}

TEST_F(KRXScreenSaverPrefetchTest, ItemsAreFetchedInAnOrderThatChangesFromRunToRun) {
    std::vector<pf::Ref<KnownPhoto>> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(photo("o" + std::to_string(i)));
    std::set<std::vector<std::string>> orders;
    for (int round = 0; round < 3; ++round) {
        // Without the purge the second round would find all twelve images cached and send no
        // requests to compare.
        GXImageManager::screenSaverManager()->purge();
        // The server's request list grows over all rounds, so each round reads only from this
        // position: 0, then 12, then 24.
        size_t before = server->requestCount();
        // A new counter for each round, as run() returns at once if completion has already been
        // counted.
        Counter complete(KRXScreenSaverPrefetchCompleteNotification);
        run(pf::Value::dictionary({{KRXScreenSaverPrefetchTaskItemsKey, items(twelve)}}), complete);
        std::vector<std::string> order;
        auto requests = server->requests();
        for (size_t i = before; i < requests.size(); ++i) order.push_back(requests[i].target);
        EXPECT_EQ(order.size(), 12u);
        orders.insert(order);
    }
    // Three equal shuffles of twelve photos come once in 2.3e17 runs.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(KRXScreenSaverPrefetchTest, AFailedMetadataWriteLeavesTheOldFileWholeAndThePrefetchIncomplete) {
    pf::Value old = pf::Value::dictionary({{"old", pf::Value::dictionary()}});
    ASSERT_TRUE(pf::writePropertyListToFile(old, KRXScreenSaverManager::screenSaverMetadataCachePath(),
                                            pf::PropertyListFormat::Binary));
    auto cached = photo("c");
    // With the image already cached, the run needs no download and goes on to writing the
    // metadata.
    cache(*cached);
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
    // Set only after the old metadata has been written, so that write is not the one to fail. A
    // failed rename leaves the file at the target path untouched, which is why the old contents
    // can be expected whole.
    pf::setFileFaultForTesting(pf::FileOperation::Rename, 1);
    Counter complete(KRXScreenSaverPrefetchCompleteNotification);
    auto task = run(pf::Value::dictionary({{KRXScreenSaverPrefetchTaskItemsKey, items({cached})}}), complete);
    pf::clearFileFaultsForTesting();
    // Completion is posted even though the write failed; only the flag, still false, tells the two
    // outcomes apart.
    EXPECT_EQ(complete.count, 1);
    EXPECT_EQ(metadataFile(), old);
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete());
    EXPECT_FALSE(task->isInProgress());
}

TEST_F(KRXScreenSaverPrefetchTest, APurgeEmptiesTheCacheAndAnEmptySourceStopsWithoutCompletion) {
    auto cached = photo("c");
    cache(*cached);
    // Starts as true, so the false expected below proves that the run cleared it and not merely
    // left it.
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(true);
    // The stored source reopens as the built-in photos: no prefetch is needed, so none runs.
    Counter complete(KRXScreenSaverPrefetchCompleteNotification);
    run(pf::Value::dictionary({{KRXScreenSaverPrefetchLoadScreenSaverKey, true}, {KRXScreenSaverPrefetchTaskPurgeOnStartKey, true}}),
        complete);
    EXPECT_EQ(complete.count, 1);
    // The purge on start happens even though the reopened source turns out to need no prefetch.
    EXPECT_FALSE(GXImageManager::screenSaverManager()->isImageAvailable(imageIDOf(*cached)));
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete());
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(KRXScreenSaverPrefetchTest, AStoredSourceThatCannotBeReopenedStopsWithoutCompletion) {
    // Static photos of a template application; without refreshing they are read from the box's
    // client of prefetched photos, which does not exist yet.
    auto collection = KRXScreenSaverArchiver::collectionForScreenSaverNameCollectionInfoImageURLs(
        "T", pf::Value::dictionary(), {pf::URL::URLWithString(server->url("/s1"))});
    sharedDorvanePreferences()->setObjectForKey(KRXScreenSaverArchiver::archiveForCollection(collection.get()),
                                                "ScreenSaverPrefKey");
    // Rules out the simpler reason for stopping: this source does need a prefetch, so the early
    // end must come from the failed reopening.
    ASSERT_TRUE(manager()->screenSaverRequiresPrefetch());
    KRXSettingsFacade::sharedInstance()->setScreenSaverPrefetchComplete(false);
    // Built before the run, so that it records the report of the reopened source, which comes once
    // even though there are no photos.
    vtest::DataReadyRecorder ready;
    Counter complete(KRXScreenSaverPrefetchCompleteNotification);
    auto task = run(pf::Value::dictionary({{KRXScreenSaverPrefetchLoadScreenSaverKey, true}}), complete);
    EXPECT_EQ(ready.seen.size(), 1u);
    EXPECT_EQ(complete.count, 1);
    EXPECT_FALSE(task->isInProgress());
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->screenSaverPrefetchComplete());
    // The photo's address is in the archive, but the task does not fall back to loading it from
    // there.
    EXPECT_EQ(server->requestCount(), 0u);
}

TEST_F(KRXScreenSaverPrefetchTest, TheOldFacesFileIsConvertedOnFirstRead) {
    std::string oldPath = KRXScreenSaverManager::_screenSaverFacesCachePath();
    pf::Value faces = pf::Value::array({pf::Value("Ada")});
    // The old format maps an image id straight to its faces array; the new one maps it to a
    // dictionary holding that array under "faces", which leaves room for other keys such as the
    // date.
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"img1", faces}}), oldPath, pf::PropertyListFormat::XML));
    pf::Value expected = pf::Value::dictionary({{"img1", pf::Value::dictionary({{"faces", faces}})}});
    EXPECT_EQ(KRXScreenSaverManager::screenSaverMetadata(), expected);
    // The first read converts for good: the old file is gone and the new one is on disk, not only
    // in the returned value.
    EXPECT_FALSE(pf::fileExists(oldPath));
    EXPECT_EQ(metadataFile(), expected);

    // The new file is removed so that the next reads have to look for an old one again. With
    // neither file present the metadata is null, not an empty dictionary.
    ASSERT_TRUE(pf::removeItem(KRXScreenSaverManager::screenSaverMetadataCachePath()));
    EXPECT_TRUE(KRXScreenSaverManager::screenSaverMetadata().isNull());
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value("not a dictionary"), oldPath, pf::PropertyListFormat::XML));
    // An old file that holds no dictionary gives null and is deleted all the same, so it is not
    // tried again on every read.
    EXPECT_TRUE(KRXScreenSaverManager::screenSaverMetadata().isNull());
    EXPECT_FALSE(pf::fileExists(oldPath));
}

