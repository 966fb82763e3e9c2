#include "merchants/KRXRemoteImageCacher.h"
#include "merchants/KRXURLDocument.h"

#include "merchants/KRXRequiredURLsInterface.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxyFactory.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXFeatureManager.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXVendorBag.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Images that are never in the cache: each arrives only when the test says so.
class Proxy final : public pf::Object, public GXImageProxy {
public:
    explicit Proxy(std::string id) : id(std::move(id)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return id; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }
    const std::string id;
};

class Proxies final : public GXURLImageProxyFactory {
public:
    pf::IRef<GXImageProxy> proxyWithURL(const pf::URL& url) override {
        asked.push_back(url.absoluteString());
        return pf::IRef<GXImageProxy>(pf::make<Proxy>("id:" + url.path()));
    }
    std::vector<std::string> asked;
};

void post(const char* name, const std::string& id) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        name, nullptr, pf::Value::dictionary({{GXImageIDKey, id}}));
}

void turnMainLoop() {
    for (int pass = 0; pass < 10; ++pass) pf::RunLoop::main()->runOnce(0);
}

class ImageCacherTest : public testing::Test {
protected:
    ImageCacherTest() { GXURLImageProxyFactory::setShared(&proxies); }
    ~ImageCacherTest() override { GXURLImageProxyFactory::setShared(nullptr); }
    vtest::TestRoot root;
    Proxies proxies;
};

TEST_F(ImageCacherTest, ImagesLoadOneAfterAnother) {
    vtest::LogRecorder log;
    auto cacher = pf::make<KRXRemoteImageCacher>();
    std::vector<bool> answers;
    cacher->cacheImageURLsCompletionHandler({"https://i.example/a.png?k=1", "not a url", "https://i.example/b.png"},
                                            [&](bool all) { answers.push_back(all); });
    turnMainLoop();
    post(GXImageUpdated, "id:/other.png");  // no image of the list
    post(GXImageUpdated, "id:/a.png");
    turnMainLoop();
    EXPECT_TRUE(answers.empty());
    post(GXImageNotAvailable, "id:/b.png");
    turnMainLoop();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(log.contains("Failed to load required image https://i.example/b.png"));

    // Nothing to load answers at once, on the main thread, with yes.
    cacher->cacheImageURLsCompletionHandler({}, [&](bool all) { answers.push_back(all); });
    turnMainLoop();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));

    // A new request first completes the unfinished one; cancelling ends a walk that waits.
    cacher->cacheImageURLsCompletionHandler({"https://i.example/c.png"}, [&](bool all) { answers.push_back(all); });
    turnMainLoop();
    cacher->cacheImageURLsCompletionHandler({"https://i.example/d.png"}, [&](bool all) { answers.push_back(all); });
    EXPECT_EQ(answers.size(), 3u);
    cacher->cancel();
    turnMainLoop();
    EXPECT_EQ(answers.size(), 4u);
}

class Pages final : public KRXRequiredURLsInterface {
public:
    std::vector<std::string> requiredURLsForContent(const pf::Bytes&) override { return urls; }
    std::vector<std::string> urls;
};

class RequiredImagesTest : public FakeStoreTest {
protected:
    RequiredImagesTest() {
        GXURLImageProxyFactory::setShared(&proxies);
        KRXRequiredURLsInterface::setShared(&pages);
        GXFeatureManager::setSingleton(pf::make<GXFeatureManager>());
        KRXMerchantCoordinator::setSingleton(pf::make<KRXMerchantCoordinator>());
    }
    ~RequiredImagesTest() override {
        KRXRequiredURLsInterface::setShared(nullptr);
        GXURLImageProxyFactory::setShared(nullptr);
        KRXMerchantCoordinator::setSingleton(nullptr);
        GXFeatureManager::setSingleton(nullptr);
    }
    Proxies proxies;
    Pages pages;
};

TEST_F(RequiredImagesTest, AnImageThatNeverComesReleasesThePageAfterTheLimit) {
    // The limit runs on a clock the test steps, once the image has been asked for.
    ManualClockScope clock;
    pages.urls = {"https://i.example/never.png"};
    auto merchant = pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "demo"}}), false)));
    auto document = KRXURLDocument::documentWithRequestPropertiesForMerchant(
        pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/echo"))), merchant);
    std::atomic<bool> done{false};
    document->loadWithReponseBlock([&] {
        done = true;
        pf::RunLoop::main()->perform([] {});  // the main loop waits for work, not for time
    });
    ASSERT_TRUE(spinMainUntil([&] { return !proxies.asked.empty(); }));
    EXPECT_EQ(proxies.asked, std::vector<std::string>{"https://i.example/never.png"});
    clock.advance(29.5);
    for (int pass = 0; pass < 10; ++pass) pf::RunLoop::main()->runOnce(0);
    EXPECT_FALSE(done.load()) << "still waiting for its image";
    clock.advance(1);
    ASSERT_TRUE(spinMainUntil([&] { return done.load(); }));
    EXPECT_EQ(document->propertyList()["path"].stringValue().rfind("/echo", 0), 0u);
}

}  // namespace
