#include "channels/markupapps/LKImageElementImageConversion.h"
#include "channels/markupapps/LKTextElementStringConversion.h"

#include "channels/markupapps/KRXImageConfiguration.h"
#include "channels/markupapps/KRXTextConfiguration.h"
#include "channels/pages/KRXSystemFeedResources.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/markupapps/KRXAppMarkupTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

using vtest::findElement;
using vtest::markupDocument;

pf::Ref<LKTextElement> titleOf(const pf::Ref<LKAppDocument>& document) {
    return pf::dynamicCast<LKTextElement>(findElement(document, "title"));
}

TEST(KRXAppConversion, TextLinesAlignmentAndLineBreaks) {
    const pf::Value defaults = pf::Value::dictionary(
        {{GXFontPointSizeKey, 20}, {GXTextAlignmentKey, kGXStoredTextAlignmentLeft}, {GXLineBreakModeKey, kGXStoredLineBreakTruncateTail}});
    struct Case {
        const char* title;
        int32_t configLines;  // -2: no configuration
        bool shown;
        int64_t alignment;
        int64_t lineBreak;
    } cases[] = {
        {"<title>A long, long title</title>", 0, false, 0, 0},
        {"<title maxLines=\"3\">A</title>", 0, false, 0, 0},
        {"<title maxLines=\"0\">A</title>", -1, false, 0, 0},
        {"<title maxLines=\"0\">A</title>", -2, false, 0, 0},
        {"<title></title>", -2, false, 0, 0},
        {"<title>A</title>", -2, true, kGXStoredTextAlignmentLeft, kGXStoredLineBreakTruncateTail},
        {"<title textAlign=\"center\">A</title>", -2, true, kGXStoredTextAlignmentCenter, kGXStoredLineBreakTruncateTail},
        {"<title textAlign=\"right\">A</title>", -1, true, kGXStoredTextAlignmentRight, kGXStoredLineBreakTruncateTail},
        {"<title maxLines=\"2\">A</title>", -1, true, kGXStoredTextAlignmentLeft, kGXStoredLineBreakWordWrap},
        {"<title maxLines=\"1\">A</title>", 2, true, kGXStoredTextAlignmentLeft, kGXStoredLineBreakWordWrap},
        {"<title maxLines=\"2\">A</title>", 1, true, kGXStoredTextAlignmentLeft, kGXStoredLineBreakTruncateTail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " lines " + std::to_string(c.configLines));
        auto document = markupDocument(std::string("<dialogTemplate>") + c.title + "</dialogTemplate>");
        auto configuration = pf::make<KRXTextConfiguration>();
        configuration->setMaxLines(c.configLines);
        auto text = toAttributedStringWithDefaultAttributesTextConfiguration(titleOf(document).get(), defaults,
                                                                             c.configLines == -2 ? nullptr : configuration.get());
        ASSERT_EQ(bool(text), c.shown);
        if (!text) continue;
        const pf::Value& attributes = text->attributesAtIndex(0);
        EXPECT_EQ(attributes[GXTextAlignmentKey].intValue(), c.alignment);
        EXPECT_EQ(attributes[GXLineBreakModeKey].intValue(), c.lineBreak);
        EXPECT_EQ(attributes[GXFontPointSizeKey].intValue(), 20);
    }
}

TEST(KRXAppConversion, ConfigurationAttributesReplaceTheCallersAndColourIsLaidOver) {
    auto document = markupDocument("<dialogTemplate><title color=\"#ff000080\">Red <span>spans</span></title></dialogTemplate>");
    auto configuration = pf::make<KRXTextConfiguration>();
    configuration->setDefaultAttributes(pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue-Light"}}));
    auto text = toAttributedStringWithDefaultAttributesTextConfiguration(
        titleOf(document).get(), pf::Value::dictionary({{GXFontPointSizeKey, 20}}), configuration.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->string(), "Red spans");
    size_t start = 0, length = 0;
    const pf::Value& attributes = text->attributesAtIndex(0, &start, &length);
    EXPECT_EQ(length, 9u);
    EXPECT_TRUE(attributes[GXFontPointSizeKey].isNull());
    EXPECT_EQ(attributes[GXFontNameKey].stringValue(), "HelveticaNeue-Light");
    auto color = attributes[PFForegroundColorKey].objectValueAs<PFColor>();
    ASSERT_TRUE(color);
    EXPECT_TRUE(color->isEqual(*PFColor::colorWithRGBA(1, 0, 0, 128 / 255.0)));
    EXPECT_FALSE(toAttributedStringWithDefaultAttributesTextConfiguration(nullptr, {}, nullptr));
}

class KRXAppConversionTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        log = std::make_unique<LogCapture>(std::initializer_list<const char*>{"CPAPP"});
        // The image caches live under the box root, which is this test's own.
        GXImageManager::_resetSharedManagersForTesting();
        const std::string app = root().path() + "/Applications/Vimmera.app";
        writeFile(app + "/FeedResources/Test.resources/Info.plist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict></dict></plist>");
        writeFile(app + "/FeedResources/Test.resources/Poster.png", pngText(120, 180));
        writeFile(app + "/CarouselPlaceholder.png", pngText(40, 30));
        resources = pf::make<KRXSystemFeedResources>(app + "/FeedResources");
        KRXSystemFeedResourcesInterface::setShared(resources.get());
    }
    void TearDown() override {
        KRXSystemFeedResourcesInterface::setShared(nullptr);
        log.reset();
        GXImageManager::_resetSharedManagersForTesting();
        UIHarnessTest::TearDown();
    }
    static std::string pngText(int width, int height) {
        pf::Bytes bytes = vtest::markedPNG(width, height);
        return std::string(bytes.begin(), bytes.end());
    }
    static void writeFile(const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    pf::Ref<LKImageElement> image(const std::string& attributes) {
        document = markupDocument("<stackTemplate><collectionList><shelf><lockup><img " + attributes +
                                  "/></lockup></shelf></collectionList></stackTemplate>");
        return pf::dynamicCast<LKImageElement>(findElement(document, "img"));
    }
    struct Converted {
        pf::IRef<GXImageProxy> proxy;
        pf::Ref<KRXImage> placeholder;
        pf::Size size;
    };
    Converted convert(const pf::Ref<LKImageElement>& element, const KRXImageConfiguration* configuration = nullptr) {
        Converted out;
        toImageProxyWithImageConfigurationImageProxyOutPlaceholderImageSize(*element, configuration, &out.proxy,
                                                                            &out.placeholder, &out.size);
        return out;
    }

    // Made after the harness, which sets the logger up afresh.
    std::unique_ptr<LogCapture> log;
    pf::Ref<KRXSystemFeedResources> resources;
    pf::Ref<LKAppDocument> document;
};

TEST_F(KRXAppConversionTest, ResourceImagesComeFromTheFeedResourcesOrTheApplication) {
    auto poster = convert(image("src=\"resource://pl1\""));
    auto url = pf::dynamicCast<GXURLImageProxy>(pf::Ref<pf::Object>(dynamic_cast<pf::Object*>(poster.proxy.get())));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->url().scheme(), "file");
    EXPECT_NE(url->url().absoluteString().find("/Test.resources/Poster.png"), std::string::npos);
    EXPECT_EQ(poster.size, (pf::Size{120, 180}));
    EXPECT_FALSE(poster.placeholder);

    auto carousel = convert(image("src=\"resource://pl7\""));
    EXPECT_TRUE(dynamic_cast<KRXResourceImageProxy*>(carousel.proxy.get()));
    EXPECT_EQ(carousel.size, (pf::Size{40, 30}));

    EXPECT_TRUE(log->linesOf("CPAPP").empty());
    auto missing = convert(image("src=\"resource://pl4\""));
    EXPECT_FALSE(missing.proxy);
    EXPECT_EQ(missing.size, pf::Size());
    EXPECT_EQ(log->linesOf("CPAPP"), std::vector<std::string>{"Ignoring 'resource: pl4' because it's not found in the cache"});
}

TEST_F(KRXAppConversionTest, PlaceholdersByConfigurationThenByTheElement) {
    auto forced = pf::make<KRXImageConfiguration>();
    forced->setDefaultPlaceholder("pl7");
    forced->setMustUseDefaultPlaceholder(true);
    auto fallback = pf::make<KRXImageConfiguration>();
    fallback->setDefaultPlaceholder("pl1");

    // The configuration forces its own even over the element's.
    EXPECT_EQ(convert(image("src=\"https://127.0.0.1/a.png\" placeholder=\"resource://pl1\""), forced.get()).placeholder->pixelBounds().size,
              (pf::Size{40, 30}));
    // Without a placeholder of its own the element takes the configuration's.
    EXPECT_EQ(convert(image("src=\"https://127.0.0.1/a.png\""), fallback.get()).placeholder->pixelBounds().size,
              (pf::Size{120, 180}));
    // Its own resource placeholder wins over a default that is not forced.
    EXPECT_EQ(convert(image("src=\"https://127.0.0.1/a.png\" placeholder=\"resource://pl7\""), fallback.get())
                  .placeholder->pixelBounds()
                  .size,
              (pf::Size{40, 30}));
    EXPECT_TRUE(log->linesOf("CPAPP").empty());

    // A remote placeholder is shown only when it is at hand already.
    EXPECT_FALSE(convert(image("src=\"https://127.0.0.1/a.png\" placeholder=\"https://127.0.0.1/p.png?token=1\"")).placeholder);
    EXPECT_EQ(log->linesOf("CPAPP"),
              std::vector<std::string>{"Ignoring 'placeholder: https://127.0.0.1/p.png' becuase it's not found in the cache"});
}

TEST_F(KRXAppConversionTest, AnImageWithoutAPictureOfItsOwnStillGetsItsPlaceholder) {
    auto fallback = pf::make<KRXImageConfiguration>();
    fallback->setDefaultPlaceholder("pl1");
    const struct {
        const char* attributes;
        const KRXImageConfiguration* configuration;
        pf::Size placeholder;  // zero: none
    } cases[] = {
        {"", fallback.get(), {120, 180}},
        {"placeholder=\"resource://pl7\"", nullptr, {40, 30}},
        {"placeholder=\"resource://pl7\"", fallback.get(), {40, 30}},
        {"src=\"file:///etc/passwd\"", fallback.get(), {120, 180}},
        {"src=\"file:///etc/passwd\" placeholder=\"resource://pl7\"", nullptr, {40, 30}},
        {"", nullptr, {}},
        // A picture that is a resource is its own placeholder.
        {"src=\"resource://pl7\"", fallback.get(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        auto converted = convert(image(c.attributes), c.configuration);
        if (c.placeholder == pf::Size()) {
            EXPECT_FALSE(converted.placeholder);
        } else {
            ASSERT_TRUE(converted.placeholder);
            EXPECT_EQ(converted.placeholder->pixelBounds().size, c.placeholder);
        }
    }
}

TEST_F(KRXAppConversionTest, OnlyWebAndResourceURLsAreLoaded) {
    for (const char* url : {"file:///etc/passwd", "data:image/png;base64,AAAA"}) {
        SCOPED_TRACE(url);
        log->clear();
        auto converted = convert(image(std::string("src=\"") + url + "\" width=\"300\" height=\"200\" placeholder=\"" + url + "\""));
        ASSERT_TRUE(converted.proxy);
        EXPECT_FALSE(converted.proxy->imageIDForImageSize(GXImageSizeDefault));
        EXPECT_FALSE(converted.proxy->imageForImageSize(GXImageSizeDefault));
        EXPECT_EQ(converted.size, (pf::Size{300, 200}));
        EXPECT_FALSE(converted.placeholder);
        const std::string scheme = pf::URL::URLWithString(url).scheme();
        // One line for the picture and one for its placeholder.
        EXPECT_EQ(log->linesOf("CPAPP"), std::vector<std::string>(2, "Ignoring image URL with unsupported scheme " + scheme));
    }
    auto refusedPlaceholder = convert(image("src=\"https://127.0.0.1/a.png\" placeholder=\"file:///etc/passwd\""));
    EXPECT_FALSE(refusedPlaceholder.placeholder);
}

TEST_F(KRXAppConversionTest, RemoteImagesReportTheirDeclaredSizeUntilCached) {
    const std::string png = pngText(64, 48);
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.headers = {{"Content-Type", "image/png"}};
        reply.body = png;
        return reply;
    });
    auto element = image("src=\"" + server.url("/remote.png") + "\" width=\"300\" height=\"200\"");
    auto first = convert(element);
    EXPECT_EQ(first.size, (pf::Size{300, 200}));
    {
        vtest::ScreenSizeScope small(1280, 720);
        auto scaled = convert(element).size;
        EXPECT_NEAR(scaled.width, 200, 1e-3);
        EXPECT_NEAR(scaled.height, 133.333, 1e-3);
    }
    // Asking for the image starts its fetch; the main thread then hands the result over. The
    // manager may move the image from its write queue to its records in between, so the wait is
    // for a new conversion to see it.
    (void)first.proxy->imageForImageSize(GXImageSizeDefault);
    pf::Size seen = first.size;
    for (int pass = 0; pass < 5000 && seen == first.size; ++pass) {
        ui().runUntilIdle();
        seen = convert(element).size;
        if (seen == first.size) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(seen, (pf::Size{64, 48}));
}

}  // namespace
