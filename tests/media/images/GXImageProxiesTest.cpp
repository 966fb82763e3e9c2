/*
 * Exercises the proxies that stand for artwork: a provider that lists them by index, a radio genre
 * proxy that reads bundled pictures, and a URL proxy that reads files or an image manager's cache.
 * A proxy is asked for an identifier at a size and then for the image itself, and the identifier
 * doubles as the key under which a manager holds the picture. A test makes its TestRoot before
 * anything else, and those that need bundled files add a ResourceBundleFixture. A failed load is
 * announced through the notification center, so the test for it has to turn the main loop.
 */
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxyProvider.h"
#include "media/images/GXInternetRadioImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXBaseMediaAsset.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An asset whose artwork is a given proxy.
class ArtAsset final : public GXBaseMediaAsset {
public:
    explicit ArtAsset(pf::IRef<GXImageProxy> proxy) : GXBaseMediaAsset(nullptr), _proxy(std::move(proxy)) {}
    pf::IRef<GXImageProxy> imageProxy() const override { return _proxy; }

private:
    // Private, so the asset can't live on the stack or be deleted by outside code; it is held
    // through references.
    ~ArtAsset() override = default;
    pf::IRef<GXImageProxy> _proxy;
};

TEST(GXImageProxyProvider, AnswersEachElementsProxyAndCountsEveryElement) {
    vtest::TestRoot root;
    auto assetProxy = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString("http://127.0.0.1:9/asset.jpg"));
    auto plainProxy = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString("http://127.0.0.1:9/plain.jpg"));
    auto asset = pf::make<ArtAsset>(assetProxy);
    // One element of each kind: an asset that has to be asked for its proxy, a proxy used as it
    // is, and a string that yields none yet still counts.
    pf::Value elements = pf::Value::array({pf::Value(asset), pf::Value(plainProxy), "x"});
    auto provider = GXImageProxyProvider::providerWithAssets(elements);
    EXPECT_EQ(provider->dataCount(), 3);
    // Index 2 is the string, 3 is one past the end and -1 lies before the start; all three answer
    // null instead of failing.
    struct Case { int64_t index; pf::Object* proxy; } cases[] = {
        {0, assetProxy.get()}, {1, plainProxy.get()}, {2, nullptr}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(provider->dataAtIndex(c.index).objectValue().get(), c.proxy) << c.index;
        std::optional<std::string> hash = provider->hashForDataAtIndex(int32_t(c.index));
        // The hash is the proxy's identifier at medium size, so an element without a proxy has no
        // hash either.
        if (c.proxy) EXPECT_EQ(hash, dynamic_cast<GXImageProxy*>(c.proxy)->imageIDForImageSize(GXImageSizeMedium));
        else EXPECT_EQ(hash, std::nullopt) << c.index;
    }
    // The list keeps the elements as given: entry 0 is the asset, not the proxy it was resolved
    // to.
    EXPECT_EQ(provider->imageProxies()[0].objectValue().get(), asset.get());
}

TEST(GXInternetRadioImageProxy, GenresFindTheirArtworkOrThePlaceholder) {
    vtest::TestRoot root;
    ResourceBundleFixture bundle;
    pf::Bytes png = vtest::markedPNG(30, 30);
    // The slash of "Top 40 / Pop" can't be part of a file name, so the file carries a literal %2F
    // and no spaces.
    bundle.write("NewUI/RadioGenreImages/Top40%2FPop.png", std::string(png.begin(), png.end()));

    auto pop = pf::make<GXInternetRadioImageProxy>(std::string("Pop"));
    EXPECT_EQ(pop->imageIDForImageSize(GXImageSizeSmall), "radioGenre-Top40%2FPop.png");
    EXPECT_EQ(pop->object()->description(), "Top 40 / Pop");
    pf::Ref<KRXImage> art = pop->imageForImageSize(GXImageSizeSmall);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->pixelBounds().size.width, 30);

    // Jazz has no conversion and comes back unchanged.
    struct Case { const char* genre; const char* converted; } cases[] = {
        {"Hip-Hop/Rap", "Hip Hop / Rap"}, {"R&B/Soul", "RnB / Soul"}, {"'90s", "'90s Hits"}, {"Jazz", "Jazz"}};
    for (const auto& c : cases) EXPECT_EQ(GXInternetRadioImageProxy::convertCategory(c.genre), c.converted);

    auto jazz = pf::make<GXInternetRadioImageProxy>(std::string("Jazz"));
    // The bundle holds no Jazz file, so the request falls back to the placeholder.
    EXPECT_EQ(jazz->imageForImageSize(GXImageSizeSmall), jazz->defaultImageForImageSize(GXImageSizeSmall));
    // Without a genre there is no identifier and no support for any size asked here, yet a caller
    // still gets the placeholder.
    auto none = pf::make<GXInternetRadioImageProxy>(std::nullopt);
    EXPECT_FALSE(none->imageIDForImageSize(GXImageSizeSmall));
    EXPECT_FALSE(none->supportsImageForImageSize(GXImageSizeSmall));
    EXPECT_EQ(none->imageForImageSize(GXImageSizeSmall), none->defaultImageForImageSize(GXImageSizeSmall));
}

TEST(GXURLImageProxy, FileURLsAreReadOnlyFromTheShellsFoldersAndNeverCached) {
    vtest::TestRoot root;
    ResourceBundleFixture bundle;
    pf::Bytes png = vtest::markedPNG(12, 8);
    std::string inside = bundle.write("Art/local.png", std::string(png.begin(), png.end()));
    std::string outside = root.path() + "/elsewhere.png";
    ASSERT_TRUE(pf::writeFileAtomically(outside, png));

    auto local = GXURLImageProxy::proxyWithURL(pf::URL::fileURLWithPath(inside));
    pf::Ref<KRXImage> image = local->imageForImageSize(GXImageSizeDefault);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelBounds().size.width, 12);
    // The image loaded, but nothing was left in the general manager under its identifier.
    EXPECT_FALSE(GXImageManager::generalPurposeManager()->isImageAvailable(*local->imageIDForImageSize(0)));

    // Other tests' images may still announce themselves: only this proxy's identifier counts, and
    // the list outlives the observer should an assertion leave early.
    auto foreign = GXURLImageProxy::proxyWithURL(pf::URL::fileURLWithPath(outside));
    const std::string foreignID = *foreign->imageIDForImageSize(0);
    auto unavailable = std::make_shared<std::vector<bool>>();
    // The observer has to be in place before the image is requested, or the announcement could be
    // missed.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageNotAvailable, nullptr, nullptr, [unavailable, foreignID](pf::Notification* notification) {
            if (notification->object()->description() == foreignID)
                unavailable->push_back(pf::Thread::isMainThread());
        });
    EXPECT_FALSE(foreign->imageForImageSize(GXImageSizeDefault));
    vtest::runMainLoopUntil([&] { return !unavailable->empty(); });
    // Removed ahead of the assertion below, which may return early.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    ASSERT_EQ(unavailable->size(), 1u);
    EXPECT_TRUE(unavailable->front()) << "announced on the main thread";

    // An empty URL yields no identifier, and so neither an image nor a write.
    auto empty = GXURLImageProxy::proxyWithURL(pf::URL());
    EXPECT_FALSE(empty->imageIDForImageSize(0));
    EXPECT_FALSE(empty->imageForImageSize(0));
    EXPECT_FALSE(empty->writeToDisk());
}

TEST(GXURLImageProxy, AScreenSaverProxySeesOnlyTheScreenSaverCache) {
    vtest::TestRoot root;
    // Shared managers outlive a test, so they are reset to keep earlier pictures from answering
    // for this URL.
    GXImageManager::_resetSharedManagersForTesting();
    pf::URL url = pf::URL::URLWithString("http://127.0.0.1:9/slide.jpg");
    auto slide = GXURLImageProxy::proxyWithURL(url);
    slide->setUsesScreenSaverImageManager(true);
    auto general = GXURLImageProxy::proxyWithURL(url);
    std::string id = *slide->imageIDForImageSize(GXImageSizeLarge);
    // The picture goes to the screen saver manager alone, under the identifier the proxy will look
    // up.
    GXImageManager::screenSaverManager()->writeImage(KRXImage::initWithData(vtest::markedJPEG(16, 9)), id, false);
    EXPECT_EQ(slide->imageForImageSizeIsAvailable(GXImageSizeLarge), true);
    ASSERT_TRUE(slide->imageForImageSize(GXImageSizeLarge));
    EXPECT_EQ(slide->imageForImageSize(GXImageSizeLarge)->pixelBounds().size.width, 16);
    // Same URL and size, but this proxy asks the general manager, which was given nothing.
    EXPECT_EQ(general->imageForImageSizeIsAvailable(GXImageSizeLarge), false);
}

}  // namespace
