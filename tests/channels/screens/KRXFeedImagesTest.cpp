#include "channels/screens/GXURLImageProxyHelper.h"
#include "channels/screens/KRXFeedImageAssetProxy.h"
#include "channels/screens/KRXFeedImageLoader.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXResourceImageLoader.h"
#include "channels/screens/KRXXMLImageLoader.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXXMLMediaAsset.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXURLImageLoader.h"
#include "platform/store/QVStoreConfiguration.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "tests/support/ArtServer.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>

namespace {

void runUntil(const std::function<bool()>& done) {
    for (int pass = 0; pass < 2000 && !done(); ++pass) pf::RunLoop::main()->runOnce(0.005);
}

void turnMainLoop() {
    for (int pass = 0; pass < 20; ++pass) pf::RunLoop::main()->runOnce(0.005);
}


using vtest::ArtServer;

struct Loaded {
    int calls = 0;
    pf::Ref<KRXImage> image;
    std::optional<std::string> path;
    pf::Ref<pf::Error> error;
    bool onMainThread = false;
};

KRXImageLoadCompletion recordInto(Loaded& loaded) {
    return [&loaded](pf::Ref<KRXImage> image, std::optional<std::string> path, std::optional<pf::Date>,
                     pf::Ref<pf::Error> error) {
        ++loaded.calls;
        loaded.image = image;
        loaded.path = path;
        loaded.error = error;
        loaded.onMainThread = pf::Thread::isMainThread();
    };
}

pf::Value asset(double width, double height, const std::string& src = "") {
    pf::Value value = pf::Value::dictionary({{"width", width}, {"height", height}});
    if (!src.empty()) value.setObjectForKey(src, "src");
    return value;
}

class KRXFeedImageTest : public testing::Test {
protected:
    KRXFeedImageTest() {
        // Artwork requests pass the store frameworks' operations, which need a bag named; it is
        // never asked, as artwork hosts are not it.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();
        GXURLImageProxy::installFactory();
        bundle = root.pathFor("bundle");
        EXPECT_TRUE(pf::createDirectory(bundle, true));
        EXPECT_TRUE(pf::writeFileAtomically(bundle + "/EmptyPhotoAlbum.png", vtest::markedPNG(12, 10)));
        EXPECT_TRUE(pf::writeFileAtomically(bundle + "/Art.png", vtest::markedPNG(30, 20)));
        pf::Bundle::setMainBundlePath(bundle);
        settings.displayHeight = "720";
    }
    ~KRXFeedImageTest() override {
        QVStoreConfiguration::setBagURL(pf::URL());
        GXImageManager::_resetSharedManagersForTesting();
    }

    void setSupports1080p(bool supports) {
        ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"Supports1080pOutput", supports}}),
                                                root.pathFor("etc/vimmera/device.plist"),
                                                pf::PropertyListFormat::XML));
    }

    vtest::TestRoot root;
    FakeSettingsFacade settings;
    std::string bundle;
};

// What the image cache names a URL, as ids carry it.
std::string cacheName(const std::string& url) {
    return *GXImageManager::generalPurposeManager()->imageNameFromURL(pf::URL::URLWithString(url));
}

TEST_F(KRXFeedImageTest, SpecsChooseTheURLOfThisDisplay) {
    const std::string u = "http://127.0.0.1:9/u.png", v = "http://127.0.0.1:9/v.png";
    struct Case {
        pf::Value spec;
        std::string height;
        std::optional<std::string> expected;
    } cases[] = {
        {pf::Value(u), "720", u},
        {pf::Value::dictionary({{"image", u}}), "1080", u},
        {pf::Value::dictionary({{"image", u}, {"1080", pf::Value::dictionary({{"image", v}})}}), "1080", v},
        {pf::Value::dictionary({{"image", u}, {"1080", pf::Value::dictionary({{"image", v}})}}), "720", u},
        // A variant that is no dictionary leaves the top-level image.
        {pf::Value::dictionary({{"image", u}, {"1080", "v"}}), "1080", u},
        {pf::Value("not a url"), "720", std::nullopt},
        {pf::Value(), "720", std::nullopt},
    };
    for (const Case& c : cases) {
        settings.displayHeight = c.height;
        pf::Ref<GXURLImageProxy> proxy = imageProxyForImageSpec(c.spec);
        ASSERT_EQ(bool(proxy), bool(c.expected)) << c.spec.description();
        if (proxy) {
            EXPECT_EQ(proxy->url().absoluteString(), *c.expected) << c.spec.description();
        }
    }
}

TEST_F(KRXFeedImageTest, SpecsOfTheWrongKindAndUncachedPicturesAreLoggedAndGiveNothing) {
    LogCapture log({"FEED_PARSER"});
    ArtServer art;
    art.serve("/a.png", vtest::markedPNG(10, 10));
    EXPECT_FALSE(imageProxyForImageSpec(pf::Value(42)));
    EXPECT_TRUE(log.contains(4, "FEED_PARSER", "Expected string or dictionary for image proxy but got integer"));
    EXPECT_FALSE(imageForImageSpec(pf::Value::array({})));
    EXPECT_TRUE(log.contains(4, "FEED_PARSER", "Expected string or dictionary for image but got array"));
    EXPECT_FALSE(imageProxyForURLString(pf::Value("no url")));
    EXPECT_TRUE(log.contains(4, "FEED_PARSER", "image proxy - Couldn't convert the following string to a URL: no url"));

    const std::string url = art.url("/a.png");
    EXPECT_FALSE(imageForImageSpec(pf::Value(url), true));
    EXPECT_TRUE(log.contains(4, "FEED_PARSER", "Expected local or cached resource for image but got " + url +
                                                    ". Try making the url required."));
    turnMainLoop();
    EXPECT_EQ(art.server.requestCount(), 0u) << "building a page never fetches";
}

TEST_F(KRXFeedImageTest, FileURLsAreReadOnlyInsideTheShellsFolders) {
    LogCapture log({"FEED_PARSER"});
    const std::string inside = pf::URL::fileURLWithPath(bundle + "/Art.png").absoluteString();
    for (bool theme : {false, true}) {
        pf::Ref<KRXImage> image = imageForImageURLString(pf::Value(inside), theme);
        ASSERT_TRUE(image) << theme;
        EXPECT_EQ(image->pixelBounds().size.width, 30);
    }
    const std::string prefs = root.pathFor("var/mobile/Library/Preferences");
    ASSERT_TRUE(pf::createDirectory(prefs, true));
    ASSERT_TRUE(pf::writeFileAtomically(prefs + "/Secret.png", vtest::markedPNG(8, 8)));
    const std::string outside = pf::URL::fileURLWithPath(prefs + "/Secret.png").absoluteString();
    for (bool theme : {false, true}) EXPECT_FALSE(imageForImageURLString(pf::Value(outside), theme)) << theme;
    EXPECT_TRUE(log.contains(4, "FEED_PARSER", "Expected local or cached resource for image but got " + outside +
                                                    ". Try making the url required."));
}

TEST_F(KRXFeedImageTest, AssetChoice) {
    pf::Value three = pf::Value::array({asset(200, 100, "a"), asset(50, 400, "b"), asset(300, 200, "c")});
    EXPECT_EQ(KRXFeedImageAssetSource(KRXFeedLargestImageAsset(three)), "c");
    EXPECT_TRUE(KRXFeedLargestImageAsset(pf::Value::array({})).isNull());
    EXPECT_TRUE(KRXFeedLargestImageAsset(pf::Value::array({asset(0, 100, "z"), asset(100, 0, "y")})).isNull());

    pf::Value pair = pf::Value::array({asset(300, 150, "wide"), asset(500, 500, "big")});
    EXPECT_EQ(KRXFeedImageAssetSource(KRXFeedBestFitImageAsset(pair, 300, 300, false)), "wide");  // factor 1
    EXPECT_EQ(KRXFeedImageAssetSource(KRXFeedBestFitImageAsset(pair, 300, 300, true)), "big");    // 0.6 beats 2
    pf::Value tie = pf::Value::array({asset(200, 200, "first"), asset(600, 600, "second")});
    EXPECT_EQ(KRXFeedImageAssetSource(KRXFeedBestFitImageAsset(tie, 300, 300, false)), "first")
        << "0.5 from 1 either way keeps the earlier";
    EXPECT_TRUE(KRXFeedBestFitImageAsset(pf::Value::array({}), 300, 300, false).isNull());
}

TEST_F(KRXFeedImageTest, IdsJoinMerchantOwnerAndTheCacheNameWithoutDots) {
    const std::string url = "http://127.0.0.1:8080/art/a.jpg";
    EXPECT_EQ(cacheName(url).find('.') != std::string::npos, true) << "the name keeps the host's dots";
    EXPECT_EQ(KRXFeedImageIDForAsset("m", pf::Value::dictionary({{"id", "e"}}), url),
              "m_e_http:%2F%2F127_0_0_1:8080%2Fart%2Fa");
    EXPECT_EQ(KRXFeedImageIDForAsset("m", pf::Value::dictionary({}), url), "m_(null)_http:%2F%2F127_0_0_1:8080%2Fart%2Fa");
    EXPECT_EQ(KRXFeedImageIDForAsset(std::nullopt, pf::Value(), std::nullopt), "(null)_(null)_(null)");
}

TEST_F(KRXFeedImageTest, AssetProxyIdsFollowTheSizeCodes) {
    pf::Value assets = pf::Value::array({asset(300, 300, "http://h/s.jpg"), asset(450, 450, "http://h/m.jpg"),
                                         asset(1000, 1000, "http://h/l.jpg")});
    pf::Value owner = pf::Value::dictionary({{"id", "e"}});
    auto id = [&](const char* url) { return KRXFeedImageIDForAsset(std::nullopt, owner, std::string(url)); };
    auto proxy = pf::make<KRXFeedImageAssetProxy>(owner, assets, nullptr);
    setSupports1080p(false);
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeDefault), id("http://h/l.jpg"));
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeSmall), id("http://h/s.jpg"));
    setSupports1080p(true);
    EXPECT_EQ(proxy->imageIDForImageSize(GXImageSizeSmall), id("http://h/m.jpg"));
    EXPECT_TRUE(proxy->supportsImageForImageSize(GXImageSizeLarge));
    pf::Ref<KRXImage> fallback = proxy->defaultImageForImageSize(GXImageSizeSmall);
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->pixelBounds().size.width, 12) << "EmptyPhotoAlbum";
}

TEST_F(KRXFeedImageTest, AssetProxyFetchesOnceAndAnswersAfterTheAnnouncement) {
    ArtServer art;
    art.serve("/p.png", vtest::markedPNG(40, 30));
    pf::Value owner = pf::Value::dictionary({{"id", "p"}, {"type", "photo"}});
    auto proxy = pf::make<KRXFeedImageAssetProxy>(owner, pf::Value::array({asset(40, 30, art.url("/p.png"))}), nullptr);
    const std::string id = *proxy->imageIDForImageSize(GXImageSizeDefault);
    bool announced = false;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, nullptr, [&](pf::Notification* n) {
            announced |= n->userInfo().objectForKey(GXImageIDKey).stringValue() == id;
        });
    EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeDefault));
    runUntil([&] { return announced; });
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    ASSERT_TRUE(announced);
    EXPECT_EQ(art.requestsFor("/p.png"), 1u);
    pf::Ref<KRXImage> image = proxy->imageForImageSize(GXImageSizeDefault);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelBounds().size.width, 40);
}

TEST_F(KRXFeedImageTest, CancellingAMaskStopsOnlyThoseCodes) {
    setSupports1080p(false);
    struct Case {
        GXImageSize mask;
        bool thumbnailCancelled;
    } cases[] = {{1, true}, {0, false}, {5, true}, {2, false}};
    for (const Case& c : cases) {
        GXImageManager::_resetSharedManagersForTesting();
        ArtServer art;
        art.hold("/t.png");
        auto proxy = pf::make<KRXFeedImageAssetProxy>(
            pf::Value::dictionary({{"id", "c"}}),
            pf::Value::array({asset(59, 59, art.url("/t.png")), asset(300, 300, art.url("/other.png"))}), nullptr);
        EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeThumbnail));
        runUntil([&] { return art.requestsFor("/t.png") == 1; });
        proxy->cancelImageRequestsForImageSizes(c.mask);
        turnMainLoop();
        // A fetch still running is shared by a second ask; a cancelled one is started anew.
        EXPECT_FALSE(proxy->imageForImageSize(GXImageSizeThumbnail));
        if (c.thumbnailCancelled) runUntil([&] { return art.requestsFor("/t.png") == 2; });
        else turnMainLoop();
        EXPECT_EQ(art.requestsFor("/t.png"), c.thumbnailCancelled ? 2u : 1u) << "mask " << c.mask;
        proxy->cancelImageRequestsForImageSizes(GXImageSizeThumbnail);
    }
}

class GXURLImageProxyHelperTest : public KRXFeedImageTest {};

struct HelperAnswers {
    std::vector<std::pair<pf::Ref<KRXImage>, bool>> calls;
    GXURLImageProxyHelper::CompletionBlock block() {
        return [this](pf::Ref<KRXImage> image, bool cancelled) { calls.emplace_back(image, cancelled); };
    }
};

TEST_F(GXURLImageProxyHelperTest, EachHelperAnswersOnce) {
    ArtServer art;
    art.serve("/c.png", vtest::markedPNG(16, 16));
    art.hold("/slow.png");

    {  // fetched, then cached: the second finishes inside load()
        HelperAnswers first;
        {
            auto helper = GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(art.url("/c.png"), first.block());
            ASSERT_TRUE(helper);
            helper->load();
        }  // nobody holds it now
        runUntil([&] { return !first.calls.empty(); });
        ASSERT_EQ(first.calls.size(), 1u);
        ASSERT_TRUE(first.calls[0].first);
        EXPECT_FALSE(first.calls[0].second);
        HelperAnswers cached;
        auto again = GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(art.url("/c.png"), cached.block());
        again->load();
        ASSERT_EQ(cached.calls.size(), 1u) << "before load() returns";
        EXPECT_TRUE(cached.calls[0].first);
        EXPECT_FALSE(cached.calls[0].second);
    }
    {  // a 404 ends with no image, once
        HelperAnswers missing;
        auto helper = GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(art.url("/none.png"), missing.block());
        helper->load();
        runUntil([&] { return !missing.calls.empty(); });
        turnMainLoop();
        ASSERT_EQ(missing.calls.size(), 1u);
        EXPECT_FALSE(missing.calls[0].first);
        EXPECT_FALSE(missing.calls[0].second);
    }
    {  // cancel answers at once; a later announcement reaches nobody
        HelperAnswers cancelled;
        auto helper = GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(art.url("/slow.png"), cancelled.block());
        helper->load();
        helper->cancel();
        ASSERT_EQ(cancelled.calls.size(), 1u);
        EXPECT_FALSE(cancelled.calls[0].first);
        EXPECT_TRUE(cancelled.calls[0].second);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageUpdated, nullptr,
            pf::Value::dictionary({{GXImageIDKey, *helper->imageID()}, {GXImageKey, KRXImage::initWithData(vtest::markedPNG(4, 4))}}));
        helper->cancel();
        EXPECT_EQ(cancelled.calls.size(), 1u);
    }
    EXPECT_EQ(GXURLImageProxyHelper::liveHelperCountForTesting(), 0u);
}

TEST_F(GXURLImageProxyHelperTest, AStringThatIsNoURLCallsBackAtOnce) {
    LogCapture log({kKRXSystemLog});
    for (std::optional<std::string> text : {std::optional<std::string>("not a url"), std::optional<std::string>()}) {
        HelperAnswers answers;
        EXPECT_FALSE(GXURLImageProxyHelper::initWithURLStringWithCompletionBlock(text, answers.block()));
        ASSERT_EQ(answers.calls.size(), 1u);
        EXPECT_FALSE(answers.calls[0].first);
        EXPECT_FALSE(answers.calls[0].second);
    }
    EXPECT_TRUE(log.contains(4, kKRXSystemLog,
                             "Failed to create proxy helper. Calling back completion block immediately. URL is (null)"));
}

class KRXImageLoaderTest : public KRXFeedImageTest {
protected:
    void SetUp() override {
        KRXFeedImageTest::SetUp();
        KRXFeedImageLoader::installMaker();
    }
};

TEST_F(KRXImageLoaderTest, FeedLoaderFetchesTheBestFittingAsset) {
    ArtServer art;
    art.serve("/small.png", vtest::markedPNG(100, 100));
    art.serve("/large.png", vtest::markedPNG(600, 600));
    auto loader = pf::make<KRXFeedImageLoader>(std::string("m"));
    pf::Value photo = pf::Value::dictionary(
        {{"id", "p"},
         {"type", "photo"},
         {"assets", pf::Value::array({asset(100, 100, art.url("/small.png")), asset(600, 600, art.url("/large.png"))})}});
    EXPECT_EQ(loader->imageKeyForObject(photo), "m_p");
    EXPECT_EQ(loader->imageKeyForObject(pf::Value()), "m_(null)");
    Loaded loaded;
    loader->loadImageForObjectSizeCropCompletionHandler(photo, {500, 500}, false, recordInto(loaded));
    runUntil([&] { return loaded.calls > 0; });
    ASSERT_EQ(loaded.calls, 1);
    EXPECT_EQ(art.requestsFor("/large.png"), 1u);
    EXPECT_EQ(art.requestsFor("/small.png"), 0u);
    ASSERT_TRUE(loaded.image);
    EXPECT_LE(loaded.image->pixelBounds().size.width, 500);
    EXPECT_LE(loaded.image->pixelBounds().size.height, 500);
    EXPECT_TRUE(loaded.onMainThread);
    EXPECT_FALSE(loaded.path);

    // A video names its pictures "previewImages"; anything else has none.
    pf::Value video = pf::Value::dictionary(
        {{"id", "v"}, {"type", "video"}, {"previewImages", pf::Value::array({asset(100, 100, art.url("/small.png"))})}});
    Loaded preview;
    loader->loadImageForObjectSizeCropCompletionHandler(video, {100, 100}, true, recordInto(preview));
    Loaded other;
    loader->loadImageForObjectSizeCropCompletionHandler(pf::Value::dictionary({{"type", "text"}}), {100, 100}, false,
                                                        recordInto(other));
    runUntil([&] { return preview.calls > 0 && other.calls > 0; });
    EXPECT_TRUE(preview.image);
    EXPECT_EQ(art.requestsFor("/small.png"), 1u);
    ASSERT_TRUE(other.error);
    EXPECT_EQ(other.error->code(), pf::PFURLErrorBadURL);
    EXPECT_EQ(art.server.requestCount(), 2u);
}

TEST_F(KRXImageLoaderTest, EveryMerchantOffersOneFeedLoaderWithItsIdentifier) {
    auto merchantWith = [](pf::Value bag) {
        return pf::make<KRXMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(std::move(bag), false)));
    };
    const pf::Value photo = pf::Value::dictionary({{"id", "p"}, {"type", "photo"}});
    auto named = merchantWith(pf::Value::dictionary({{"merchant", "m"}}));
    ASSERT_TRUE(named->imageLoader());
    EXPECT_EQ(named->imageLoader(), named->imageLoader()) << "made once, with the merchant";
    EXPECT_EQ(named->imageLoader()->merchantIdentifier(), "m");
    EXPECT_EQ(named->imageLoader()->imageKeyForObject(photo), "m_p");
    auto anonymous = pf::make<KRXMerchant>();
    ASSERT_TRUE(anonymous->imageLoader());
    EXPECT_EQ(anonymous->imageLoader()->imageKeyForObject(photo), "(null)_p");
}

TEST_F(KRXImageLoaderTest, XMLLoaderTakesThumbnailUpTo100AndReadsOnlyPermittedFiles) {
    ArtServer art;
    art.serve("/thumb.png", vtest::markedPNG(50, 40));
    art.serve("/preview.png", vtest::markedPNG(200, 160));
    auto media = [](const std::string& thumbnail, const std::string& preview) {
        auto asset = pf::make<GXXMLMediaAsset>();
        asset->setDictionary(
            pf::Value::dictionary({{"id", "x1"}, {"thumbnailURL", thumbnail}, {"previewURL", preview}}));
        return pf::Value(asset);
    };
    auto loader = pf::make<KRXXMLImageLoader>();
    pf::Value remote = media(art.url("/thumb.png"), art.url("/preview.png"));
    EXPECT_EQ(loader->imageKeyForObject(remote), "x1");
    Loaded thumb, preview;
    loader->loadImageForObjectSizeCropCompletionHandler(remote, {100, 80}, false, recordInto(thumb));
    loader->loadImageForObjectSizeCropCompletionHandler(remote, {101, 80}, false, recordInto(preview));
    runUntil([&] { return thumb.calls && preview.calls; });
    EXPECT_EQ(art.requestsFor("/thumb.png"), 1u);
    EXPECT_EQ(art.requestsFor("/preview.png"), 1u);
    ASSERT_TRUE(preview.image);
    EXPECT_EQ(preview.image->pixelBounds().size, (pf::Size{100, 80})) << "fitted inside 101 × 80";

    const std::string file = bundle + "/Art.png";
    Loaded local;
    pf::Ref<pf::Object> token = loader->loadImageForObjectSizeCropCompletionHandler(
        media(pf::URL::fileURLWithPath(file).absoluteString(), ""), {10, 10}, false, recordInto(local));
    EXPECT_FALSE(token);
    runUntil([&] { return local.calls > 0; });
    ASSERT_TRUE(local.image);
    EXPECT_EQ(local.path, file);
    EXPECT_TRUE(local.onMainThread);

    const std::string prefs = root.pathFor("var/mobile/Library/Preferences");
    ASSERT_TRUE(pf::createDirectory(prefs, true));
    ASSERT_TRUE(pf::writeFileAtomically(prefs + "/Secret.png", vtest::markedPNG(8, 8)));
    Loaded refused;
    loader->loadImageForObjectSizeCropCompletionHandler(
        media(pf::URL::fileURLWithPath(prefs + "/Secret.png").absoluteString(), ""), {10, 10}, false,
        recordInto(refused));
    runUntil([&] { return refused.calls > 0; });
    EXPECT_FALSE(refused.image);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->domain(), pf::PFOSStatusErrorDomain);
    EXPECT_EQ(refused.error->code(), -50);
    loader->cancelLoad(nullptr);
}

TEST_F(KRXImageLoaderTest, ResourceLoaderAnswersAtOnceOnTheCallingThread) {
    auto loader = KRXResourceImageLoader::sharedInstance();
    EXPECT_EQ(loader, KRXResourceImageLoader::sharedInstance());
    pf::Value art(pf::make<KRXResourceImageRequest>("Art", "png", nullptr));
    EXPECT_EQ(loader->imageKeyForObject(art), "Art");
    Loaded found;
    loader->loadImageForObjectSizeCropCompletionHandler(art, {1, 1}, true, recordInto(found));
    ASSERT_EQ(found.calls, 1);
    ASSERT_TRUE(found.image);
    EXPECT_EQ(found.image->pixelBounds().size.width, 30) << "size and crop are ignored";
    EXPECT_EQ(found.path, bundle + "/Art.png");
    EXPECT_FALSE(found.error);

    Loaded missing;
    loader->loadImageForObjectSizeCropCompletionHandler(pf::Value(pf::make<KRXResourceImageRequest>("Nope", "png", nullptr)),
                                                        {1, 1}, false, recordInto(missing));
    ASSERT_EQ(missing.calls, 1);
    EXPECT_FALSE(missing.image);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->domain(), pf::PFOSStatusErrorDomain);
    EXPECT_EQ(missing.error->code(), -50);
}

class KRXURLImageLoaderTest : public KRXFeedImageTest {};

TEST_F(KRXURLImageLoaderTest, LoadsCompleteOnceOnTheMainQueue) {
    ArtServer art;
    art.serve("/a.jpg", vtest::markedJPEG(400, 200));
    art.serve("/junk.png", pf::Bytes{'n', 'o', 'p', 'e'});
    art.hold("/slow.png");
    auto loader = KRXURLImageLoader::sharedInstance();
    struct Case {
        std::string path;
        pf::Size size;
        bool crop;
        pf::Size expected;  // zero: no image
    } cases[] = {
        {"/a.jpg", {100, 100}, false, {100, 50}},
        {"/a.jpg", {100, 100}, true, {100, 100}},
        {"/a.jpg", {800, 800}, false, {400, 200}},  // never enlarged
        {"/a.jpg", {800, 400}, true, {400, 200}},
        {"/missing.png", {10, 10}, false, {}},
        {"/junk.png", {10, 10}, false, {}},
    };
    for (const Case& c : cases) {
        Loaded loaded;
        loader->loadImageForObjectSizeCropCompletionHandler(pf::URL::URLWithString(art.url(c.path)), c.size, c.crop,
                                                            recordInto(loaded));
        runUntil([&] { return loaded.calls > 0; });
        turnMainLoop();
        ASSERT_EQ(loaded.calls, 1) << c.path;
        EXPECT_TRUE(loaded.onMainThread);
        EXPECT_FALSE(loaded.path);
        if (c.expected.width == 0) {
            EXPECT_FALSE(loaded.image) << c.path;
            EXPECT_TRUE(loaded.error) << c.path;
            continue;
        }
        ASSERT_TRUE(loaded.image) << c.path;
        EXPECT_EQ(loaded.image->pixelBounds().size, c.expected) << c.path << " " << c.size.width << " " << c.crop;
    }

    Loaded bad;
    loader->loadImageForObjectSizeCropCompletionHandler(pf::URL(), {10, 10}, false, recordInto(bad));
    EXPECT_EQ(bad.calls, 0) << "the main queue answers, later";
    runUntil([&] { return bad.calls > 0; });
    ASSERT_TRUE(bad.error);
    EXPECT_EQ(bad.error->code(), pf::PFURLErrorBadURL);

    Loaded cancelled;
    auto token = loader->loadImageForObjectSizeCropCompletionHandler(
        pf::make<KRXURLImageRequest>(pf::URL::URLWithString(art.url("/slow.png")), pf::Value::dictionary({{"X-Art", "1"}})),
        {10, 10}, false, recordInto(cancelled));
    runUntil([&] { return art.requestsFor("/slow.png") == 1; });
    EXPECT_EQ(art.server.requests().back().header("X-Art"), "1");
    loader->cancelLoad(token);
    loader->cancelLoad(token);
    runUntil([&] { return cancelled.calls > 0; });
    turnMainLoop();
    ASSERT_EQ(cancelled.calls, 1);
    ASSERT_TRUE(cancelled.error);
    EXPECT_EQ(cancelled.error->code(), pf::PFURLErrorCancelled);
}

}  // namespace
