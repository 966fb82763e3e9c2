/*
 * Checks how artwork requests are answered: at once from a cached image, later when an image
 * notification arrives, or with 204 when there is nothing to send. The proxy double decides
 * whether an id and a cached image exist, and the request double records each completion and how
 * many references are held on it. The fixture's start() hands a request over and post() plays the
 * image manager's part by sending a notification and running the main loop. Time comes from a
 * manual clock, so the time-out is reached without waiting.
 */
#include "sharing/server/KRXServerArtworkRequestManager.h"

#include "media/images/GXImageNotifications.h"
#include "mediacore/library/SearchCriteriaList.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/mediacore/support/MediaCoreDoubles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Artwork of one object, by id; the test says whether the cache has the image yet.
class ProxyDouble final : public pf::Object, public GXImageProxy {
public:
    explicit ProxyDouble(std::optional<std::string> id) : _id(std::move(id)) {}
    // Null stands for a cache miss, which is what makes a request with an id wait.
    pf::Ref<KRXImage> cached;
    // Only the medium size has an id, so these tests pass only if the manager asks for that size.
    std::optional<std::string> imageIDForImageSize(GXImageSize size) const override {
        return size == GXImageSizeMedium ? _id : std::nullopt;
    }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return cached; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize size) const override { return _id && size == GXImageSizeMedium; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

private:
    ~ProxyDouble() override = default;
    std::optional<std::string> _id;
};

// The picture is JPEG on purpose: a PNG body in the reply then proves that it was encoded again,
// not passed through.
pf::Ref<KRXImage> jpegImage() {
    std::vector<uint32_t> pixels(4 * 3, 0xFF3366CCu);
    auto bitmap = pf::Image::imageWithPixels(4, 3, pixels.data());
    auto jpeg = bitmap->jpegData(0.9);
    EXPECT_TRUE(jpeg);
    auto image = KRXImage::initWithData(*jpeg);
    EXPECT_TRUE(image);
    return image;
}

// The length is tested first because std::equal reads eight bytes from the body. A bare signature
// with nothing after it doesn't count either.
bool isPNG(const pf::Value& body) {
    if (!body.isData()) return false;
    const auto& bytes = body.dataValue();
    static const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() > 8 && std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

class KRXServerArtworkRequests : public testing::Test {
protected:
    // The clock is declared before the manager, and members are built in that order, so the manual
    // clock is already installed when the manager is made. Swapping the two declarations would
    // lose that.
    KRXServerArtworkRequests() : clock(pf::ManualClock::install()) {}
    ~KRXServerArtworkRequests() override { pf::Clock::setCurrent(nullptr); }

    std::shared_ptr<mctest::KRXServerRequestDouble> newRequest() {
        auto request = std::make_shared<mctest::KRXServerRequestDouble>(&alive);
        request->setSelfReference(request);
        return request;
    }
    // Starts the request and drops the caller's reference, as the DAAP handler does.
    std::shared_ptr<mctest::KRXServerRequestDouble> start(const pf::Ref<ProxyDouble>& proxy) {
        auto request = newRequest();
        // The pair brackets the call, so once start() returns, only references the manager took
        // for itself remain. That is why keepAliveCount() can be read as 1 for a waiting request
        // and 0 for an answered one.
        LMServerRequestRetain(request.get());  // the delivering reference
        manager->startArtworkRequestForImageProxyWithServerRequest(proxy, request.get());
        LMServerRequestRelease(request.get());
        return request;
    }
    // Without an image the key is left out of the dictionary altogether, which is the "updated
    // without an image" case.
    void post(const char* name, const std::string& id, pf::Ref<KRXImage> image = nullptr) {
        pf::Value::Dictionary info;
        info[GXImageIDKey] = id;
        if (image) info[GXImageKey] = pf::Value(image);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr,
                                                                                     pf::Value(std::move(info)));
        // Several passes, so that work queued by the notification, and work which that work queues
        // in turn, has run before the caller checks.
        for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    }

    std::atomic<int> alive{0};
    std::shared_ptr<pf::ManualClock> clock;
    pf::Ref<KRXServerArtworkRequestManager> manager = pf::make<KRXServerArtworkRequestManager>();
};

TEST_F(KRXServerArtworkRequests, ACachedImageIsAnsweredAsPNGBeforeStartReturns) {
    auto proxy = pf::make<ProxyDouble>("art-1");
    proxy->cached = jpegImage();
    auto request = start(proxy);
    // No run loop pass lies between start() and this check, so the answer has to be given inside
    // the call.
    ASSERT_EQ(request->completions.size(), 1u);
    EXPECT_EQ(request->completions[0].status, 200);
    EXPECT_EQ(request->completions[0].contentType.stringValue(), "image/png");
    EXPECT_TRUE(isPNG(request->completions[0].body)) << "a JPEG source is sent re-encoded as PNG";
    EXPECT_FALSE(request->completions[0].allowCompression);
    EXPECT_EQ(manager->waitingRequestCount(), 0u);
}

TEST_F(KRXServerArtworkRequests, WaitingRequestsAreAnsweredOnceByWhatTheImageManagerReports) {
    auto proxy = pf::make<ProxyDouble>("art-2");
    auto first = start(proxy);
    auto second = start(proxy);
    EXPECT_TRUE(first->completions.empty());
    // Two requests for the same id are two records: they are not merged, and each gets its own
    // reply.
    EXPECT_EQ(manager->waitingRequestCount(), 2u);

    post(GXImageUpdated, "another", jpegImage());
    EXPECT_TRUE(first->completions.empty()) << "another id leaves the requests waiting";

    post(GXImageUpdated, "art-2", jpegImage());
    for (const auto& request : {first, second}) {
        ASSERT_EQ(request->completions.size(), 1u);
        EXPECT_EQ(request->completions[0].status, 200);
        EXPECT_TRUE(isPNG(request->completions[0].body));
    }
    EXPECT_EQ(manager->waitingRequestCount(), 0u);
    // The same news again finds no record for the id. A record left behind would show up as a
    // second completion.
    post(GXImageUpdated, "art-2", jpegImage());
    EXPECT_EQ(first->completions.size(), 1u) << "answered exactly once";
    for (const auto& request : {first, second})
        EXPECT_EQ(request->keepAliveCount(), 0u) << "no record keeps its request after answering";
}

TEST_F(KRXServerArtworkRequests, NoImageNoIdAndNoNewsAreAnswered204) {
    struct Case {
        const char* name;
        std::function<void()> event;
    };
    // The cases share one id and run in turn, so each must leave the manager empty or the next
    // one's counts would be off.
    const std::vector<Case> cases = {
        {"updated without an image", [this] { post(GXImageUpdated, "art-3"); }},
        {"not available", [this] { post(GXImageNotAvailable, "art-3"); }},
        {"no news within the time-out",
         [this] {
             // The clock stops one second short of the time-out, then moves two, ending one second
             // past it. The test thus holds from both sides without relying on the exact moment.
             clock->advance(manager->timeout() - 1);
             pf::RunLoop::main()->runOnce(0);
             EXPECT_EQ(manager->waitingRequestCount(), 1u) << "still waiting before the time-out";
             clock->advance(2);
             for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
         }},
    };
    for (const auto& c : cases) {
        auto request = start(pf::make<ProxyDouble>("art-3"));
        EXPECT_TRUE(request->completions.empty()) << c.name;
        EXPECT_EQ(request->keepAliveCount(), 1u) << c.name << ": the waiting record keeps its request";
        c.event();
        ASSERT_EQ(request->completions.size(), 1u) << c.name;
        EXPECT_EQ(request->completions[0].status, 204) << c.name;
        EXPECT_TRUE(request->completions[0].body.isNull()) << c.name;
        EXPECT_EQ(manager->waitingRequestCount(), 0u) << c.name;
        EXPECT_EQ(request->keepAliveCount(), 0u) << c.name;
    }
    // Without an id no notification could ever match, so the request is answered within start()
    // and doesn't wait.
    auto withoutID = start(pf::make<ProxyDouble>(std::nullopt));
    ASSERT_EQ(withoutID->completions.size(), 1u);
    EXPECT_EQ(withoutID->completions[0].status, 204);
    EXPECT_EQ(withoutID->keepAliveCount(), 0u);
}

}  // namespace
