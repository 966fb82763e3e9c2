/*
 * Drives GXImageLoader through a subclass that takes pictures as they are, with fake proxies in
 * place of real pictures. Each proxy writes its index to a shared log when asked for an image, so
 * the tests read the loader's picks and refills from that log. Arrivals and failures are posted to
 * the default notification centre under the ids the proxies hand out, which settles the waiting
 * slots. Setting the proxies starts the loading at once, so the number sequence, order and queue
 * size have to be set before.
 */
#include "media/images/GXImageLoader.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"

#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

pf::Ref<KRXImage> picture() {
    std::vector<uint32_t> pixels(16, 0xff2288cc);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(4, 4, pixels.data()), true);
}

// One picture of a test: at hand or not; records every request, in a log shared by a set.
class Art final : public pf::Object, public GXImageProxy {
public:
    Art(int index, bool atHand, std::vector<int>* asked) : index(index), atHand(atHand), asked(asked) {}
    // Only the medium size has an id. Picture 2 answers "art-2", the same text the tests post, so
    // both must change together.
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        if (size != GXImageSizeMedium || noID) return std::nullopt;
        return "art-" + std::to_string(index);
    }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override {
        asked->push_back(index);
        return atHand ? picture() : nullptr;
    }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override { ++cancels; }
    pf::Ref<pf::Object> object() const override { return nullptr; }

    const int index;
    bool atHand;
    bool noID = false;
    std::vector<int>* asked;
    int cancels = 0;
};

// Queues every picture as it comes.
class AsIsLoader final : public GXImageLoader {
public:
    bool isImageFinalForm(const KRXImage&) const override { return true; }

private:
    ~AsIsLoader() override = default;
};

class GXImageLoaderTest : public testing::Test {
protected:
    // Indexes start at 0 on each call while art and asked keep growing, so a test that compares
    // the log of a second set clears asked first.
    std::vector<pf::IRef<GXImageProxy>> pictures(int count, bool atHand) {
        std::vector<pf::IRef<GXImageProxy>> list;
        for (int i = 0; i < count; ++i) {
            art.push_back(pf::make<Art>(i, atHand, &asked));
            list.emplace_back(art.back());
        }
        return list;
    }
    // A fixed random sequence, repeated.
    static std::function<uint32_t()> sequence(std::vector<uint32_t> values) {
        // The position lives in the lambda and wraps round: three values are read at 0, 1, 2, 0.
        // An empty list would divide by zero.
        return [values, next = size_t(0)]() mutable { return values[next++ % values.size()]; };
    }
    void runMainLoop() {
        for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
    }
    // An update carries the id and, by default, the picture in its user info and has no object;
    // other names carry the id twice, as the object and in the user info.
    void post(const char* name, const std::string& imageID, bool withImage = true) {
        if (std::string(name) == GXImageUpdated) {
            pf::Value info = pf::Value::dictionary({{GXImageIDKey, imageID}});
            if (withImage) info.setObjectForKey(pf::Value(picture()), GXImageKey);
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, info);
        } else {
            pf::NotificationCenter::defaultCenter()->postNotification(pf::Notification::notificationWithNameObjectUserInfo(
                name, pf::make<GXImageIDObject>(imageID), pf::Value::dictionary({{GXImageIDKey, imageID}})));
        }
    }

    std::vector<pf::Ref<Art>> art;
    std::vector<int> asked;
};

}  // namespace

TEST_F(GXImageLoaderTest, TheSpreadRandomOrderWalksTheSegmentsInTurn) {
    auto loader = pf::make<AsIsLoader>();
    // The first draw picks the segment, 2 % 5 = 2, and each later one a place inside the next
    // segment. Segment 2 holds 4 and 5, and 7 % 2 gives 5; segment 3 gives 6; segment 4 holds 8 to
    // 11, and 5 % 4 gives 9; then the walk wraps to 1 and 3.
    loader->setRandomSource(sequence({2, 7, 0, 5, 1, 3}));
    loader->setImageProxies(pictures(12, false));
    // Segments of two, the fifth of four; the walk starts in segment 2.
    EXPECT_EQ(asked, (std::vector<int>{5, 6, 9, 1, 3}));
    EXPECT_EQ(loader->pendingLoadCount(), 5u);

    // The count is held between five and the number of pictures: 3 rises to 5, 7 stays, 50 drops
    // to 12.
    struct Case { int32_t asked, count; } cases[] = {{3, 5}, {4, 5}, {7, 7}, {50, 12}};
    for (const auto& c : cases) {
        loader->setSegmentCount(c.asked);
        EXPECT_EQ(loader->segmentCount(), c.count) << c.asked;
    }

    // Fewer than five pictures: any of them, each time.
    asked.clear();
    auto few = pf::make<AsIsLoader>();
    // The first value picks no picture here; the next three, 2, 2 and 0, are the indexes asked
    // for.
    few->setRandomSource(sequence({1, 2, 2, 0, 1}));
    few->setQueueSize(3);
    few->setImageProxies(pictures(3, false));
    EXPECT_EQ(asked, (std::vector<int>{2, 2, 0}));
}

TEST_F(GXImageLoaderTest, APictureAskedForInTwoPlacesFillsBothWhenItArrives) {
    // Three pictures for a queue of three: the random walk asks for picture 2 twice.
    auto few = pf::make<AsIsLoader>();
    few->setRandomSource(sequence({1, 2, 2, 0, 1}));
    few->setQueueSize(3);
    few->setImageProxies(pictures(3, false));
    ASSERT_EQ(asked, (std::vector<int>{2, 2, 0}));
    post(GXImageUpdated, "art-2");
    EXPECT_EQ(few->pendingLoadCount(), 1u);
    EXPECT_FALSE(few->queueReady());
    post(GXImageUpdated, "art-0");
    EXPECT_TRUE(few->queueReady());
    for (int take = 0; take < 3; ++take) EXPECT_TRUE(few->nextImage()) << take;
    EXPECT_FALSE(few->nextImage());
}

TEST_F(GXImageLoaderTest, FillStrategiesDecideWhenTheQueueIsRefilled) {
    // The numbers are total requests after each take from a queue of two. Filling when empty asks
    // for nothing after the first take, for two after the second (2 + 2 = 4), and for nothing
    // after the third, as one picture is left.
    struct Case { int32_t strategy; std::vector<size_t> askedAfterTakes; } cases[] = {
        {GXImageLoader::kFillNever, {2, 2, 2}},
        {GXImageLoader::kFillAfterEachImage, {3, 4, 5}},
        {GXImageLoader::kFillWhenEmpty, {2, 4, 4}},
    };
    for (const auto& c : cases) {
        asked.clear();
        auto loader = pf::make<AsIsLoader>();
        loader->setRandomize(false);
        loader->setQueueSize(2);
        int ready = 0;
        bool readyOnMain = true;
        // Registered before the proxies are set, because pictures at hand fill the queue right
        // then. The block refers to locals of this pass, so the token is removed before they go.
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXImageLoaderQueueReadyNotification, loader.get(), nullptr, [&](pf::Notification*) {
                ++ready;
                readyOnMain = readyOnMain && pf::Thread::isMainThread();
            });
        loader->setImageProxies(pictures(6, true));
        loader->setFillStrategy(c.strategy);
        EXPECT_EQ(asked.size(), 2u) << c.strategy;
        runMainLoop();
        EXPECT_EQ(ready, 1) << c.strategy;
        for (size_t take = 0; take < c.askedAfterTakes.size(); ++take) {
            (void)loader->nextImage();
            runMainLoop();
            EXPECT_EQ(asked.size(), c.askedAfterTakes[take]) << c.strategy << " take " << take;
        }
        EXPECT_TRUE(readyOnMain);
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
}

TEST_F(GXImageLoaderTest, TwentyFailuresInARowStopTheLoading) {
    LogCapture log{kKRXSystemLog};
    auto loader = pf::make<AsIsLoader>();
    // In list order the picture waited for is known, so the failure posted for art-N meets the
    // slot that waits for it.
    loader->setRandomize(false);
    loader->setQueueSize(1);
    loader->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    loader->setImageProxies(pictures(30, false));
    for (int failure = 0; failure < 19; ++failure) post(GXImageNotAvailable, "art-" + std::to_string(failure));
    EXPECT_EQ(loader->failedLoadCount(), 19);
    EXPECT_EQ(loader->pendingLoadCount(), 1u);  // each failure pulled a replacement
    // The twentieth failure reaches the limit: refilling is switched off, no replacement is asked
    // for, and the count starts again at 0.
    post(GXImageNotAvailable, "art-19");
    EXPECT_EQ(loader->fillStrategy(), GXImageLoader::kFillNever);
    EXPECT_EQ(loader->pendingLoadCount(), 0u);
    EXPECT_EQ(loader->failedLoadCount(), 0);
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "Image loader has failed to load 20 images, abandon loading"));

    // A success resets the count.
    auto again = pf::make<AsIsLoader>();
    again->setRandomize(false);
    again->setQueueSize(2);
    again->setImageProxies(pictures(30, false));
    post(GXImageNotAvailable, "art-0");
    EXPECT_EQ(again->failedLoadCount(), 1);
    post(GXImageUpdated, "art-1");
    EXPECT_EQ(again->failedLoadCount(), 0);
}

TEST_F(GXImageLoaderTest, LateImagesSavedProxiesAndIdlessCandidates) {
    LogCapture log{kKRXSystemLog};
    auto loader = pf::make<AsIsLoader>();
    loader->setRandomize(false);
    loader->setQueueSize(2);
    loader->setSaveQueueOnFlush(true);
    loader->setImageProxies(pictures(4, false));
    EXPECT_FALSE(loader->queueReady());
    post(GXImageUpdated, "art-0");
    // Joined before the checks, so the delivery on the other thread is over. The loader logs the
    // wrong thread but still takes the picture.
    std::thread([&] { post(GXImageUpdated, "art-1"); }).join();
    EXPECT_TRUE(loader->queueReady());
    EXPECT_TRUE(log.contains(3, kKRXSystemLog, "GXAssetArtLoader _updateArtwork invoked on non main thread"));

    // After a flush the pictures that were queued are asked for first.
    loader->flushQueue();
    asked.clear();
    // Setting this strategy on an empty queue starts a fill by itself, with no call to nextImage.
    loader->setFillStrategy(GXImageLoader::kFillAfterEachImage);
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));

    // A proxy without an id stays a candidate and still counts.
    asked.clear();
    auto idless = pf::make<AsIsLoader>();
    idless->setQueueSize(2);
    auto list = pictures(1, false);
    // The list holds the same object, so this still takes effect, and it comes before
    // setImageProxies asks for ids.
    art.back()->noID = true;
    idless->setImageProxies(list);
    // The single picture is a candidate for both places of the queue, yet no image is requested
    // without an id.
    EXPECT_EQ(idless->candidateCount(), 2u);
    EXPECT_TRUE(asked.empty());
}
