/*
 * Exercises image proxies, store texts, image insets and notification handlers against small
 * doubles and a temporary resource bundle. The image manager and the store merchant are reached
 * through process-wide shared pointers, so a test installs its stack-allocated double, runs the
 * lookups and sets the pointer back to null before the double dies. The last test instead looks at
 * what the running program itself has installed.
 */
#include "ui/widgets/KRXResourceImageProxy.h"

#include "media/images/GXImageManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/GXStoreMerchantInterface.h"
#include "ui/widgets/KRXBlockNotificationHandler.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void writePicture(const std::string& path, int width, int height) {
    // Widening width first makes the product a size_t, so it is not computed in int.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff336699);
    // A fatal assertion returns from this helper alone; the calling test carries on and meets the
    // lack of a picture in its own checks.
    ASSERT_TRUE(pf::Image::imageWithPixels(width, height, pixels.data())->writePNGToFile(path));
}

// A general-purpose cache that only names images, as the real one does for file URLs.
class NamingManager final : public GXImageManagerInterface {
public:
    // The prefix makes an identifier that came through this manager recognisable, with the whole
    // path still visible behind it.
    std::optional<std::string> imageNameFromURL(const pf::URL& url) override {
        return "id:" + url.path();
    }
    // Null here means that an image a test does receive was not supplied by this manager.
    pf::Ref<KRXImage> imageNamed(const std::string&) override { return nullptr; }
    void writeImageFromURL(const pf::URL&) override {}
};

// Gives one fixed answer to every request. A null answer makes it echo the requested name, which
// is how these tests represent a store without a text of its own.
class AnsweringMerchant final : public GXStoreMerchantInterface {
public:
    explicit AnsweringMerchant(pf::Value answer) : _answer(std::move(answer)) {}
    pf::Value feedResourceNamed(const std::string& name) override {
        return _answer.isNull() ? pf::Value(name) : _answer;
    }

private:
    pf::Value _answer;
};

}  // namespace

TEST(KRXResourceImageProxy, AFileIsReadAtOnceOrCachedOnce) {
    ResourceBundleFixture bundle;
    writePicture(bundle.bundlePath() + "/Icon.png", 8, 4);
    NamingManager manager;
    GXImageManagerInterface::setShared(&manager);

    // A name with no file behind it yields neither an image nor an identifier at any of the three
    // sizes, even though the manager would name any URL it was handed.
    auto missing = KRXResourceImageProxy::imageProxyWithImageNameImageType("Missing", "png");
    for (GXImageSize size : {GXImageSizeDefault, GXImageSizeSmall, GXImageSizeLarge}) {
        EXPECT_EQ(missing->imageForImageSize(size), nullptr);
        EXPECT_EQ(missing->imageIDForImageSize(size), std::nullopt);
    }

    auto plain = KRXResourceImageProxy::imageProxyWithImageNameImageType("Icon", "png");
    auto first = plain->imageForImageSize(GXImageSizeDefault);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->pixelBounds().size, pf::Size(8, 4));
    // Without caching the file is read again on each request, so two requests give two distinct
    // objects; the pointers are compared here, not the pixels.
    EXPECT_NE(plain->imageForImageSize(GXImageSizeDefault), first);
    EXPECT_EQ(plain->imageIDForImageSize(GXImageSizeLarge), "id:" + bundle.bundlePath() + "/Icon.png");

    auto cachedA = KRXResourceImageProxy::imageProxyWithImageNameImageType("Icon", "png");
    auto cachedB = KRXResourceImageProxy::imageProxyWithImageNameImageType("Icon", "png");
    cachedA->setShouldCacheImage(true);
    cachedB->setShouldCacheImage(true);
    ASSERT_NE(cachedA->imageForImageSize(GXImageSizeDefault), nullptr);
    // The cached image is shared between proxies and does not depend on the size asked for: two
    // proxies, one asked for the default size and one for the small, return the same object.
    EXPECT_EQ(cachedA->imageForImageSize(GXImageSizeDefault), cachedB->imageForImageSize(GXImageSizeSmall));
    EXPECT_EQ(imageFromPrimaryBundle("Missing", "png"), nullptr);
    EXPECT_NE(imageFromPrimaryBundle("Icon", "png"), nullptr);
    // The manager is a local of this test, so the shared pointer must not outlive it.
    GXImageManagerInterface::setShared(nullptr);
}

TEST(KRXImageUtilities, StoreTextsWinOnlyWhenTheStoreHasItsOwn) {
    ResourceBundleFixture bundle;
    bundle.write("Localizable.strings", "\"Greeting\" = \"Hello\";\n");
    EXPECT_EQ(localizedStoreString("Greeting"), "Hello");  // no store merchant
    struct Case {
        pf::Value answer;
        const char* expected;
    };
    // "Hi" is a real text and wins. A null answer makes the merchant return "Greeting", the key
    // itself, which counts as no translation, so the bundle's "Hello" is used. The number 7 is not
    // a string and also falls back to "Hello".
    for (const auto& c : {Case{pf::Value("Hi"), "Hi"}, Case{pf::Value(), "Hello"},
                          Case{pf::Value(int64_t(7)), "Hello"}}) {
        AnsweringMerchant merchant(c.answer);
        GXStoreMerchantInterface::setShared(&merchant);
        EXPECT_EQ(localizedStoreString("Greeting"), c.expected);
        GXStoreMerchantInterface::setShared(nullptr);
    }
}

TEST(KRXImage, AlignmentInsetsTravelOnANewImage) {
    std::vector<uint32_t> pixels(4, 0x80ffffff);
    auto image = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(2, 2, pixels.data()), true);
    EXPECT_EQ(image->alignmentRectInsets(), pf::EdgeInsets());
    // The insets go on a new image and the first keeps its zero insets, so code that already holds
    // the first sees no change. Both show the same pixel at the corner.
    auto inset = image->imageWithAlignmentRectInsets({1, 2, 3, 4});
    EXPECT_EQ(inset->alignmentRectInsets(), (pf::EdgeInsets{1, 2, 3, 4}));
    EXPECT_EQ(image->alignmentRectInsets(), pf::EdgeInsets());
    EXPECT_EQ(inset->image()->pixelAt(0, 0), image->image()->pixelAt(0, 0));
    // Having a label is what turns the image into an accessibility element; no separate switch is
    // set.
    EXPECT_FALSE(image->isAccessibilityElement());
    image->setAccessibilityLabel("Cover");
    EXPECT_TRUE(image->isAccessibilityElement());
}

TEST(KRXBlockNotificationHandler, CallsItsClosureWhileItLives) {
    auto center = pf::NotificationCenter::defaultCenter();
    int calls = 0;
    // This handler stays registered to the end of the test, so the later posts reach it as well
    // and must leave the count alone.
    auto silent = pf::make<KRXBlockNotificationHandler>();
    silent->startObservingNotificationNameObject("Ping", nullptr);
    center->postNotificationNameObject("Ping", nullptr);  // no closure: nothing happens

    auto handler = pf::make<KRXBlockNotificationHandler>();
    handler->setBlock([&](pf::Notification* n) {
        EXPECT_EQ(n->name(), "Ping");
        ++calls;
    });
    handler->startObservingNotificationNameObject("Ping", nullptr);
    EXPECT_TRUE(handler->isListening());
    center->postNotificationNameObject("Ping", nullptr);
    EXPECT_EQ(calls, 1);
    // Dropping the last reference must end the observation without an explicit stop, so the next
    // post leaves the count at 1. This also shows that the center does not keep the handler alive.
    handler = nullptr;
    center->postNotificationNameObject("Ping", nullptr);
    EXPECT_EQ(calls, 1);

    auto stopped = pf::make<KRXBlockNotificationHandler>();
    stopped->setBlock([&](pf::Notification*) { ++calls; });
    stopped->startObservingNotificationNameObject("Ping", nullptr);
    // Here the handler is still alive and still has its closure, so the unchanged count is due to
    // the stop alone.
    stopped->stopObservingAll();
    EXPECT_FALSE(stopped->isListening());
    center->postNotificationNameObject("Ping", nullptr);
    EXPECT_EQ(calls, 1);
}

using KRXProgramImageServices = vtest::UIHarnessTest;

// The bare ui() call is made for its effect: theme and loader are examined after the harness is
// up. The cast then proves that the theme's proxy is this library's own type, and the loader must
// answer null for an unknown picture.
TEST_F(KRXProgramImageServices, TheProgramInstallsTheLibrarysLoaders) {
    (void)ui();
    auto proxy = GXThemeInfo::sharedTheme()->localContentProviderImageProxy();
    auto* resource = dynamic_cast<KRXResourceImageProxy*>(proxy.get());
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->imageName(), "vimmeraImage");
    auto* loader = GXImageLoaderInterface::shared();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->imageFromPrimaryBundle("NoSuchPicture", "png"), nullptr);
}
