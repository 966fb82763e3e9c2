#include "media/images/GXImageLoader.h"

#include "media/images/GXImageNotifications.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/controls/PosterTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using vtest::solidImage;
using vtest::TestProxy;

// A loader that wants every picture at most 50 pixels wide, made so on a worker. While held, the
// worker waits before it cuts a wide picture down, so a test sees the conversion still running
// however soon the worker starts.
class NarrowLoader final : public GXImageLoader {
public:
    bool isImageFinalForm(const KRXImage& image) const override { return image.pixelBounds().size.width <= 50; }
    pf::Ref<KRXImage> finalFormForImage(const pf::Ref<KRXImage>& image) const override {
        if (image->pixelBounds().size.width > 50) {
            std::unique_lock lock(_gateMutex);
            _gate.wait(lock, [this] { return !_held; });
        }
        return image->mapImageWithSourceRectToSize(image->pixelBounds(), {50, 50});
    }
    void holdConversions() {
        std::lock_guard lock(_gateMutex);
        _held = true;
    }
    void releaseConversions() {
        {
            std::lock_guard lock(_gateMutex);
            _held = false;
        }
        _gate.notify_all();
    }

private:
    ~NarrowLoader() override = default;

    mutable std::mutex _gateMutex;
    mutable std::condition_variable _gate;
    bool _held = false;
};

// A loader that queues every picture as it comes.
class AsIsLoader final : public GXImageLoader {
public:
    bool isImageFinalForm(const KRXImage&) const override { return true; }

private:
    ~AsIsLoader() override = default;
};

class GXImageLoaderScreen : public vtest::PosterScreen {
protected:
    std::vector<pf::IRef<GXImageProxy>> proxies(int count, bool atHand = true, int width = 40) {
        std::vector<pf::IRef<GXImageProxy>> list;
        for (int i = 0; i < count; ++i) {
            auto proxy = pf::make<TestProxy>();
            std::string id = pf::format("loader-%d-%d", i, width);
            proxy->ids = {{4, id}};
            if (atHand) proxy->images[id] = solidImage(width, 30);
            testProxies.push_back(proxy);
            list.push_back(pf::IRef<GXImageProxy>(proxy));
        }
        return list;
    }
    size_t asked() const {
        size_t count = 0;
        for (auto& proxy : testProxies) count += proxy->imageRequests.size();
        return count;
    }
    std::vector<pf::Ref<TestProxy>> testProxies;
};

}  // namespace

TEST_F(GXImageLoaderScreen, FillStrategiesDecideWhenTheQueueIsRefilled) {
    auto loader = pf::make<AsIsLoader>();
    loader->setRandomize(false);
    loader->setQueueSize(2);
    ui().clearRecords();
    loader->setImageProxies(proxies(3));
    EXPECT_EQ(asked(), 2u);  // strategy 0 fills once, when the proxies are set
    EXPECT_TRUE(loader->queueReady());
    ui().runUntilIdle();
    EXPECT_EQ(ui().notificationCount(GXImageLoaderQueueReadyNotification), 1u);
    EXPECT_NE(loader->nextImage(), nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(asked(), 2u);  // and not again as images are taken

    loader->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    EXPECT_EQ(asked(), 3u);  // up to the queue's size
    EXPECT_NE(loader->nextImage(), nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(asked(), 4u);  // one taken, one loaded in its place

    auto whenEmpty = pf::make<AsIsLoader>();
    whenEmpty->setRandomize(false);
    whenEmpty->setQueueSize(2);
    size_t before = asked();
    whenEmpty->setImageProxies(proxies(4));
    whenEmpty->setFillStrategy(GXImageLoader::kFillWhenEmpty);
    EXPECT_EQ(asked(), before + 2);
    EXPECT_NE(whenEmpty->nextImage(), nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(asked(), before + 2);  // one still waits
    EXPECT_NE(whenEmpty->nextImage(), nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(asked(), before + 4);

    // A flush empties the queue; with save-on-flush the pictures that were queued come first.
    whenEmpty->flushQueue();
    EXPECT_FALSE(whenEmpty->queueReady());
    whenEmpty->setSaveQueueOnFlush(true);
    whenEmpty->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    ASSERT_TRUE(whenEmpty->queueReady());
    std::vector<size_t> queuedBefore;
    for (size_t i = 0; i < testProxies.size(); ++i) queuedBefore.push_back(testProxies[i]->imageRequests.size());
    whenEmpty->flushQueue();
    EXPECT_FALSE(whenEmpty->queueReady());
    whenEmpty->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    EXPECT_TRUE(whenEmpty->queueReady());
    size_t again = 0;
    for (size_t i = 0; i < testProxies.size(); ++i) again += testProxies[i]->imageRequests.size() - queuedBefore[i];
    EXPECT_EQ(again, 2u);
}

TEST_F(GXImageLoaderScreen, LateAndOversizedPicturesJoinTheQueueWhenReady) {
    auto loader = pf::make<NarrowLoader>();
    loader->setRandomize(false);
    loader->setQueueSize(2);
    auto late = proxies(1, false);
    auto wide = proxies(1, true, 200);
    loader->holdConversions();
    loader->setImageProxies({late[0], wide[0]});
    EXPECT_FALSE(loader->queueReady());
    EXPECT_EQ(loader->pendingLoadCount(), 2u);  // one awaited, one converting

    loader->releaseConversions();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loader->pendingLoadCount() <= 1; }));
    ASSERT_EQ(loader->pendingLoadCount(), 1u);
    EXPECT_FALSE(loader->queueReady());  // the late one is still awaited
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr,
        pf::Value::dictionary({{GXImageIDKey, "loader-0-40"}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(solidImage(30, 30)))}}));
    EXPECT_TRUE(loader->queueReady());
    pf::Ref<KRXImage> converted;
    // Taken from another thread, as the parade's readers may.
    std::thread([&] { converted = loader->nextImage(); }).join();
    ASSERT_NE(converted, nullptr);
    EXPECT_EQ(converted->pixelBounds().size.width, 50);
    // The late one, brought into the loader's final form as well.
    pf::Ref<KRXImage> arrived = loader->nextImage();
    ASSERT_NE(arrived, nullptr);
    EXPECT_EQ(arrived->pixelBounds().size.width, 50);
    EXPECT_EQ(loader->nextImage(), nullptr);

    // Invalidated, it takes no more pictures.
    auto invalidated = pf::make<NarrowLoader>();
    invalidated->setQueueSize(1);
    invalidated->setImageProxies({late[0]});
    ASSERT_EQ(invalidated->pendingLoadCount(), 1u);
    invalidated->invalidate();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr,
        pf::Value::dictionary({{GXImageIDKey, "loader-0-40"}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(solidImage(30, 30)))}}));
    EXPECT_EQ(invalidated->nextImage(), nullptr);
    EXPECT_EQ(invalidated->pendingLoadCount(), 1u);
}
