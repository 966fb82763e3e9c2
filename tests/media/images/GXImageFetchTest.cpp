/*
 * Exercises picture fetching from a loopback HTTP server through the image managers and URL
 * proxies, checking what lands in the cache and which notifications are announced. A test usually
 * registers its recorders first, starts a fetch or write, turns the main loop until a condition
 * holds, and then asserts on the recorded notifications, the server's request counts and the
 * manager's state. Where the order of events matters, the server holds an answer back until the
 * state in between has been checked, then releases it. The shared managers are reset for each
 * test, because they would otherwise carry pictures and counts from one test into the next.
 */
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXInitialImage.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/accounts/ProfilePictureStore.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageSource.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/support/ArtServer.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A fetch from the loopback server can take seconds on a busy machine: the bound is real time,
// generous, never a count of loop passes, which events coming fast use up in no time.
void runUntil(const std::function<bool()>& done) { (void)vtest::runMainLoopUntil(done); }

// What observers of one notification saw, and whether it came on the main thread.
class Recorder {
public:
    // The object is held by reference count, so a test can still look at it after the notification
    // has been delivered.
    struct Seen {
        pf::Ref<pf::Object> object;
        pf::Value userInfo;
        bool onMainThread;
    };
    // No object filter is given, so notifications of this name from every manager are counted. The
    // block captures this, so the recorder has to stay in place until its destructor removes the
    // observer.
    explicit Recorder(const char* name) {
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this](pf::Notification* notification) {
                // Delivery may happen on another thread while the test reads the list, hence the
                // lock. The thread is checked here, inside the block, because only here is it the
                // delivering one.
                std::lock_guard lock(_mutex);
                _seen.push_back({pf::Ref<pf::Object>(notification->object()), notification->userInfo(),
                                 pf::Thread::isMainThread()});
            });
    }
    ~Recorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    // Returns a copy made under the lock, so callers can index and iterate without holding it. Two
    // calls can give lists of different length if a notification arrives between them.
    std::vector<Seen> seen() const {
        std::lock_guard lock(_mutex);
        return _seen;
    }
    size_t count() const { return seen().size(); }

private:
    mutable std::mutex _mutex;
    std::vector<Seen> _seen;
    pf::Ref<pf::Object> _token;
};

std::string objectID(const pf::Ref<pf::Object>& object) {
    auto* id = dynamic_cast<GXImageIDObject*>(object.get());
    return id ? id->imageID() : "<none>";
}


// Artwork by path, its URLs as the image manager takes them.
struct ArtServer : vtest::ArtServer {
    // Hides the base method of the same name, which gives a string. The qualified call is needed:
    // an unqualified one would find this method again.
    pf::URL url(const std::string& path) const { return pf::URL::URLWithString(vtest::ArtServer::url(path)); }
};

class GXImageFetchTest : public ::testing::Test {
protected:
    // Artwork goes through the store frameworks' operations, which run only once a store is
    // named; none is reached here (the bag's host is never asked: artwork hosts are not it).
    GXImageFetchTest() {
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();  // their caches go under this root
    }
    // The store configuration is global, so the bag URL is put back to an empty one and does not
    // outlast the test.
    ~GXImageFetchTest() override { QVStoreConfiguration::setBagURL(pf::URL()); }

    // Each name gives a directory of its own under the cache path, apart from the shared managers,
    // so the counts, sizes and load jobs a test compares belong to its own pictures.
    pf::Ref<GXImageManager> privateManager(const std::string& name) {
        return GXImageManager::create(cachePath() + "/" + name, false, 10, GXImageManager::kNoCountLimit,
                                      1, 5, false);
    }

    // As a member it is constructed before the constructor body resets the managers, and destroyed
    // after the destructor body has run.
    vtest::TestRoot root;
};

TEST_F(GXImageFetchTest, ProxiesOfOneURLShareOneFetchAndItsAnnouncement) {
    ArtServer art;
    const pf::Bytes jpeg = vtest::markedJPEG(120, 80);
    art.serve("/art/a.jpg", jpeg);
    // Held until none of the proxies has the picture yet: a loopback answer can come first.
    art.hold("/art/a.jpg");
    Recorder updated(GXImageUpdated);
    Recorder complete(GXImageWriteCompleteNotification);
    pf::Ref<GXImageManager> manager = GXImageManager::generalPurposeManager();

    pf::URL url = art.url("/art/a.jpg");
    pf::Value headers = pf::Value::dictionary({{"X-Art-Token", "t1"}});
    auto first = GXURLImageProxy::proxyWithURLHeaderFields(url, headers);
    auto second = GXURLImageProxy::proxyWithURLHeaderFields(url, headers);
    std::optional<std::string> id = first->imageIDForImageSize(GXImageSizeThumbnail);
    ASSERT_TRUE(id);
    EXPECT_EQ(second->imageIDForImageSize(GXImageSizeLarge), id);
    // Asking for the picture is what starts the fetch. Nothing is cached and the answer is held,
    // so both proxies get null now and the picture is announced later.
    EXPECT_EQ(first->imageForImageSize(GXImageSizeThumbnail), nullptr);
    EXPECT_EQ(second->imageForImageSize(GXImageSizeLarge), nullptr);
    // The first proxy withdraws both sizes while the second still waits for the picture. The
    // shared fetch must survive this, as the single announcement and single request below show.
    first->cancelImageRequestsForImageSizes(GXImageSizeThumbnail | GXImageSizeLarge);
    art.release("/art/a.jpg");

    // The announcement and the end of the write are separate notifications, so both are waited for
    // before the file is read.
    runUntil([&] { return updated.count() >= 1 && complete.count() >= 1; });
    ASSERT_EQ(updated.count(), 1u);
    EXPECT_EQ(art.server.requestCount(), 1u);
    EXPECT_EQ(art.server.requests()[0].header("X-Art-Token"), "t1");
    Recorder::Seen seen = updated.seen()[0];
    EXPECT_TRUE(seen.onMainThread);
    EXPECT_EQ(seen.object.get(), manager.get());
    EXPECT_EQ(seen.userInfo.objectForKey(GXImageIDKey).stringValue(), *id);
    pf::Ref<KRXImage> announced = seen.userInfo.objectForKey(GXImageKey).objectValueAs<KRXImage>();
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->pixelBounds().size.width, 120);

    // The downloaded bytes are stored as they came.
    std::optional<std::string> path = manager->cachedPathForImageID(*id);
    ASSERT_TRUE(path);
    EXPECT_EQ(pf::readFile(*path), jpeg);
    ASSERT_EQ(complete.count(), 1u);
    pf::Value info = complete.seen()[0].userInfo;
    EXPECT_EQ(info.objectForKey(GXImageIDKey).stringValue(), *id);
    // A write of the downloaded bytes reports width and height 0 and no cropped value, although
    // the picture itself is 120 pixels wide.
    EXPECT_EQ(info.objectForKey(GXImageSizeKey).objectForKey("width").doubleValue(), 0);
    EXPECT_EQ(info.objectForKey(GXImageSizeKey).objectForKey("height").doubleValue(), 0);
    EXPECT_TRUE(info.objectForKey(GXImageCroppedKey).isNull());

    // Both sizes now answer the one cached picture, with no further request.
    pf::Ref<KRXImage> small = first->imageForImageSize(GXImageSizeThumbnail);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelBounds(), second->imageForImageSize(GXImageSizeLarge)->pixelBounds());
    EXPECT_EQ(first->imageForImageSizeIsAvailable(GXImageSizeDefault), true);
    EXPECT_EQ(art.server.requestCount(), 1u);

    // The screen-saver cache holds nothing of it.
    auto screenSaver = GXURLImageProxy::proxyWithURL(url);
    // This proxy has the same URL but looks in another manager's cache, so a picture stored by the
    // general one does not count as available.
    screenSaver->setUsesScreenSaverImageManager(true);
    EXPECT_EQ(screenSaver->imageForImageSizeIsAvailable(GXImageSizeDefault), false);
}

TEST_F(GXImageFetchTest, FetchesThatFindNoPictureSaySoAndKeepWhatWasCached) {
    ArtServer art;
    art.serve("/text", pf::Bytes{'h', 'e', 'l', 'l', 'o'});
    art.serve("/old.jpg", vtest::markedJPEG(40, 40));
    pf::Ref<GXImageManager> manager = privateManager("Failures");
    Recorder unavailable(GXImageNotAvailable);
    Recorder updated(GXImageUpdated);

    // Two ways to find no picture: a path the server was never given, and an answer that arrives
    // but whose five bytes of text are not an image.
    for (const char* path : {"/missing.jpg", "/text"}) {
        std::optional<std::string> id = manager->writeImageFromURLHeaderFields(art.url(path), pf::Value());
        ASSERT_TRUE(id);
        // In the second round the list already holds the first path's entry, so the last entry's
        // ID is compared and not just the count. The empty check comes first because back() on an
        // empty vector is undefined.
        runUntil([&] { return !unavailable.seen().empty() && objectID(unavailable.seen().back().object) == *id; });
        ASSERT_FALSE(unavailable.seen().empty()) << path;
        EXPECT_EQ(objectID(unavailable.seen().back().object), *id) << path;
        EXPECT_TRUE(unavailable.seen().back().onMainThread);
        EXPECT_FALSE(manager->isImageAvailable(*id));
    }

    // A forced fetch that fails leaves the old file serving and the counts as they were.
    std::optional<std::string> id = manager->writeImageFromURLHeaderFields(art.url("/old.jpg"), pf::Value());
    // The file can be in place while its job is still in the table, so both are waited for.
    // Otherwise the counts taken next could belong to an unfinished fetch.
    runUntil([&] { return manager->isImageWritten(*id) && manager->loadJobCount() == 0; });
    ASSERT_TRUE(manager->isImageWritten(*id));
    const uint64_t count = manager->cacheCount();
    const float size = manager->cacheSize();
    // Forced while the announcement of another fetch of the id is being delivered: that fetch has
    // reported but is still in the job table, and the forced one must not wait for it.
    size_t before = unavailable.count();
    bool forced = false;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, nullptr, [&](pf::Notification*) {
            // Only the first announcement triggers the forced fetch; a later one would start
            // another and upset the request count.
            if (forced) return;
            forced = true;
            art.remove("/old.jpg");
            // Held until the stale state is seen: a 404 on loopback can otherwise come back first.
            art.hold("/old.jpg");
            manager->reallyWriteImageFromURLImageID(art.url("/old.jpg"), *id);
        });
    // This load fetches the picture again although it is already written, and its announcement
    // runs the observer above.
    EXPECT_EQ(manager->loadImageFromURLHeaderFields(art.url("/old.jpg"), pf::Value()), id);
    // Three requests are expected for this path: the first write, the load, and the fetch forced
    // from within the load's announcement.
    runUntil([&] { return art.requestsFor("/old.jpg") == 3; });
    // The block refers to local variables of this test, so it is removed as soon as it has done
    // its work.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    ASSERT_TRUE(forced);
    ASSERT_EQ(art.requestsFor("/old.jpg"), 3u) << "the forced fetch was taken for the one that had answered";
    // While the forced fetch is pending the two questions differ: the file no longer counts as
    // written, yet the old picture can still be served. Once the fetch has failed, it counts as
    // written again.
    EXPECT_FALSE(manager->isImageWritten(*id));  // stale while it is fetched again
    EXPECT_TRUE(manager->isImageAvailable(*id));
    art.release("/old.jpg");
    runUntil([&] { return unavailable.count() > before; });
    EXPECT_EQ(unavailable.count(), before + 1);
    EXPECT_TRUE(manager->isImageWritten(*id));
    EXPECT_EQ(manager->cacheCount(), count);
    EXPECT_EQ(manager->cacheSize(), size);
    EXPECT_TRUE(manager->imageNamed(*id));
    // The first write and the load announced one update each; the failed forced fetch adds none.
    EXPECT_EQ(updated.count(), 2u);
    // A fetch reports before its job leaves the table, so the count can still be above zero when
    // the failure is announced.
    runUntil([&] { return manager->loadJobCount() == 0; });
    EXPECT_EQ(manager->loadJobCount(), 0u);
}

TEST_F(GXImageFetchTest, FetchingWithoutWritingAnnouncesButStoresNothing) {
    ArtServer art;
    art.serve("/b.png", vtest::markedPNG(16, 16));
    pf::Ref<GXImageManager> manager = GXImageManager::generalPurposeManager();
    Recorder updated(GXImageUpdated);
    auto proxy = GXURLImageProxy::proxyWithURL(art.url("/b.png"));
    proxy->setWriteToDisk(false);
    // The second round shows that nothing was kept from the first: the proxy gives null again and
    // the server is asked again, two requests in all.
    for (size_t round = 1; round <= 2; ++round) {
        EXPECT_EQ(proxy->imageForImageSize(GXImageSizeDefault), nullptr);
        runUntil([&] { return updated.count() == round; });
        ASSERT_EQ(updated.count(), round);
        EXPECT_FALSE(manager->isImageAvailable(*proxy->imageIDForImageSize(0)));
        // The next round starts with an empty job table, so its request cannot be taken for part
        // of the fetch that has just reported.
        runUntil([&] { return manager->loadJobCount() == 0; });
    }
    EXPECT_EQ(art.server.requestCount(), 2u);
}

TEST_F(GXImageFetchTest, ACancelledFetchAnnouncesNothing) {
    vtest::LoopbackHTTPServer slow([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        // The reply never comes, so the fetch cannot end by itself and only the cancel can empty
        // the job table.
        reply.hang = true;
        return reply;
    });
    pf::Ref<GXImageManager> manager = privateManager("Cancelled");
    Recorder updated(GXImageUpdated);
    Recorder unavailable(GXImageNotAvailable);
    pf::URL url = pf::URL::URLWithString(slow.url("/slow.jpg"));
    std::optional<std::string> id = manager->writeImageFromURLHeaderFields(url, pf::Value());
    // The cancel waits until the server has seen the request, so it hits a fetch under way and not
    // one still to be started.
    runUntil([&] { return slow.requestCount() == 1; });
    manager->cancelWriteForImageWithURLImageID(url, std::nullopt);
    runUntil([&] { return manager->loadJobCount() == 0; });
    EXPECT_EQ(manager->loadJobCount(), 0u);
    // There is no event to wait for when nothing should happen, so the loop gets a number of short
    // passes in which a stray announcement would show up.
    for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(updated.count(), 0u);
    EXPECT_EQ(unavailable.count(), 0u);
    EXPECT_FALSE(manager->isImageAvailable(*id));
}

TEST_F(GXImageFetchTest, APictureForcedRightAfterItsFetchWasCancelledIsFetchedAgainAndAnswered) {
    ArtServer art;
    pf::Ref<GXImageManager> manager = privateManager("AskedAgain");
    Recorder updated(GXImageUpdated);
    // Rows scrolled past while their pictures were being fetched, and come back to at once, one
    // after another: the cancel and the new request follow each other closely.
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const std::string path = "/row" + std::to_string(row) + ".jpg";
        art.serve(path, vtest::markedJPEG(40, 40));
        const pf::URL url = art.url(path);
        std::optional<std::string> id = manager->writeImageFromURLHeaderFields(url, pf::Value());
        ASSERT_TRUE(id);
        runUntil([&] { return manager->isImageWritten(*id) && manager->loadJobCount() == 0; });
        ASSERT_TRUE(manager->isImageWritten(*id));
        const uint64_t count = manager->cacheCount();
        const float size = manager->cacheSize();
        // The total runs on over the rows. Row 0 has 1 here and must end at 2; row 1 has 3 and
        // must end at 4.
        const size_t announced = updated.count();

        // Holding the answer keeps the second fetch in flight, so there is something to cancel.
        art.hold(path);
        EXPECT_EQ(manager->loadImageFromURLHeaderFields(url, pf::Value()), id);
        runUntil([&] { return art.requestsFor(path) == 2; });
        ASSERT_EQ(art.requestsFor(path), 2u);
        manager->cancelWriteForImageWithURLImageID(url, std::nullopt);
        // No loop pass lies between the cancel and this call, so the cancelled job may not have
        // been cleared away yet. The third request proves that a new fetch was started and not
        // joined to the old one.
        EXPECT_EQ(manager->reallyWriteImageFromURLImageID(url, *id), id);
        runUntil([&] { return art.requestsFor(path) == 3; });
        ASSERT_EQ(art.requestsFor(path), 3u) << "the forced fetch was taken for the cancelled one";
        art.release(path);

        runUntil([&] { return manager->isImageWritten(*id) && manager->loadJobCount() == 0; });
        EXPECT_TRUE(manager->isImageWritten(*id));
        EXPECT_EQ(manager->loadJobCount(), 0u);
        // The picture replaces the one already stored under its ID, so neither the count nor the
        // size may grow.
        EXPECT_EQ(manager->cacheCount(), count);
        EXPECT_EQ(manager->cacheSize(), size);
        EXPECT_EQ(updated.count(), announced + 1) << "the forced fetch answers; the cancelled one says nothing";
    }
}

TEST_F(GXImageFetchTest, MemoryPressureDropsTheWritesNotYetStarted) {
    LogCapture log({kKRXSystemLog});
    pf::Ref<GXImageManager> manager = GXImageManager::generalPurposeManager();
    pf::Ref<KRXImage> image = KRXImage::initWithData(vtest::markedJPEG(30, 30));
    ASSERT_TRUE(image);
    // The main loop is not run between these calls and the memory notification, so all three
    // writes are still queued when it arrives.
    for (const char* id : {"w1", "w2", "w3"}) manager->writeImage(image, id);
    // A picture waiting in the write queue already counts as available, before any file exists.
    EXPECT_TRUE(manager->isImageAvailable("w2"));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMemoryPressureNotification, nullptr);
    // Checked without a loop pass in between: the queue is purged while the notification is being
    // posted.
    EXPECT_TRUE(log.contains(4, kKRXSystemLog, "Purging write queue due to low memory. Write Queue Count: 3"));
    // Gives any write that escaped the purge time to reach the disk before the directory is
    // checked.
    for (int i = 0; i < 30; ++i) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_TRUE(pf::contentsOfDirectory(manager->cachePath())->empty());
    EXPECT_EQ(manager->cacheCount(), 0u);
    // With its queued write dropped and no file on disk, the picture is no longer available from
    // anywhere.
    EXPECT_FALSE(manager->isImageAvailable("w1"));
}

TEST_F(GXImageFetchTest, ImagesFromOtherThreadsAreAnnouncedOnTheMainThread) {
    pf::Ref<GXImageManager> manager = GXImageManager::generalPurposeManager();
    Recorder updated(GXImageUpdated);
    Recorder complete(GXImageWriteCompleteNotification);
    pf::Ref<KRXImage> image = KRXImage::initWithData(vtest::markedJPEG(30, 30));
    // A picture enters by two routes away from the main thread: as a decoded image handed straight
    // to the manager, and as raw bytes in the user info of a notification.
    std::thread([&] {
        manager->receivedRemoteImageForID(image, "remote-1");
        pf::NotificationCenter::defaultCenter()->postNotification(pf::Notification::notificationWithNameObjectUserInfo(
            kKRXImageRequestProcessedNotification, nullptr,
            pf::Value::dictionary({{kKRXImageKeyImageID, "server-1"},
                                   {kKRXImageKeyImageData, pf::Value(vtest::markedPNG(8, 8))}})));
    }).detach();
    // Both writes are waited for: one still running would announce its end in the next test.
    runUntil([&] { return updated.count() == 2 && complete.count() == 2; });
    ASSERT_EQ(updated.count(), 2u);
    for (const auto& seen : updated.seen()) EXPECT_TRUE(seen.onMainThread);
    ASSERT_EQ(complete.count(), 2u);
    EXPECT_TRUE(manager->isImageWritten("remote-1"));
    EXPECT_TRUE(manager->isImageWritten("server-1"));
    // The file name is the ID with an extension that matches the PNG bytes sent in the
    // notification.
    EXPECT_TRUE(pf::fileExists(manager->cachePath() + "/server-1.png"));
}

}  // namespace
