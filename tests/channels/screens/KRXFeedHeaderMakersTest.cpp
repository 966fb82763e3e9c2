// The factory's header makers (plain, banner, image headers) and dividers, from page elements
// and dictionaries, on the harness at 1920 x 1080 unless a case says otherwise.

#include "channels/screens/KRXBannerView.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXOverlayPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

using F = KRXFeedControlFactory;

double grid(double length) { return KRXNormFromWidth(length, kKRXReferenceResolution1080); }
double gridHeight(double length) { return KRXNormFromHeight(length, kKRXReferenceResolution1080); }

const pf::Value& firstAttributes(const GXTextControl& text) { return text.attributedString()->attributesAtIndex(0); }

class KRXFeedControlFactoryHeadersTest : public FeedMakerTest {
protected:
    void SetUp() override {
        if (!sized) useSize(1920, 1080);
        FeedMakerTest::SetUp();
        const std::string bundle = root().path() + "/Applications/Vimmera.app";
        ASSERT_TRUE(pf::createDirectory(bundle, true));
        ASSERT_TRUE(pf::writeFileAtomically(bundle + "/Art.png", vtest::markedPNG(64, 32)));
        art = pf::URL::fileURLWithPath(bundle + "/Art.png").absoluteString();
    }
    pf::Ref<GXControl> make(const char* xml) { return make(std::string(xml)); }
    pf::Ref<GXControl> make(const std::string& xml, const std::optional<std::string>& templateName = std::nullopt) {
        auto made = element(xml);
        return made ? F::controlForFeedElementTemplateName(*made, templateName) : nullptr;
    }
    pf::Ref<GXControl> make(const pf::Value& dictionary, const std::optional<std::string>& templateName = std::nullopt) {
        return F::controlForDictionaryMerchantTemplateName(dictionary, merchant, templateName);
    }
    std::string art;
    bool sized = false;
};

TEST_F(KRXFeedControlFactoryHeadersTest, HeaderIconsGoByOffsetWithoutATitleAndToAnEdgeWithOne) {
    for (const char* alignment : {"left", "center", "right"}) {
        auto header = pf::dynamicCast<GXHeaderControl>(make("<simpleHeader horizontalAlignment=\"" +
                                                            std::string(alignment) + "\"><image>" + art +
                                                            "</image></simpleHeader>"));
        ASSERT_TRUE(header) << alignment;
        ASSERT_TRUE(header->icon()) << alignment;
        EXPECT_EQ(header->iconPosition(), 0) << "by offset, " << alignment;
        EXPECT_FLOAT_EQ(header->iconHorizontalOffset(), 0);
    }
    struct Case {
        const char* alignment;
        int32_t position;
    };
    for (const Case& c : {Case{"right", 2}, Case{"left", 1}, Case{"top", 2}}) {
        auto header = pf::dynamicCast<GXHeaderControl>(make("<simpleHeader horizontalAlignment=\"" +
                                                            std::string(c.alignment) + "\"><title>Films</title><image>" +
                                                            art + "</image></simpleHeader>"));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->iconPosition(), c.position) << c.alignment;
    }
    auto fromDictionary = pf::dynamicCast<GXHeaderControl>(
        make(pf::Value::dictionary({{"type", "simple-header"}, {"title", "T"}, {"image", art}})));
    ASSERT_TRUE(fromDictionary);
    EXPECT_EQ(fromDictionary->iconPosition(), 2);
    EXPECT_FALSE(fromDictionary->titleShinksToFit());
    auto shrinking = pf::dynamicCast<GXHeaderControl>(
        make(pf::Value::dictionary({{"type", "simple-header"}, {"title", "T"}}), "listWithPreview"));
    ASSERT_TRUE(shrinking);
    EXPECT_TRUE(shrinking->titleShinksToFit());
}

TEST_F(KRXFeedControlFactoryHeadersTest, AnImageHeaderCentresItsTitlesUnlessTheyAreAligned) {
    auto header = pf::dynamicCast<KRXImageHeaderView>(
        make("<imageHeader><title>Title</title><subtitle>Sub</subtitle><image>" + art + "</image></imageHeader>",
             std::string("itemDetailWithImageHeader")));
    ASSERT_TRUE(header);
    ASSERT_TRUE(header->image());
    EXPECT_TRUE(header->shouldDisplayGradient());
    ASSERT_EQ(header->overlays().size(), 1u);
    EXPECT_EQ(header->overlays()[0]->overlayMargins(), KRXNormFromSize({130, 75}, kKRXReferenceResolution1080));
    auto* panel = dynamic_cast<GXOverlayPanelControl*>(header->overlays()[0]->overlayControl());
    ASSERT_TRUE(panel);
    EXPECT_FLOAT_EQ(panel->nonAxisAlignment(), 0.5f);
    EXPECT_EQ(panel->panelMode(), 1);
    EXPECT_FALSE(panel->acceptsFocus());
    ASSERT_EQ(panel->subviews().size(), 2u);
    auto title = pf::dynamicCast<GXTextControl>(panel->subviews()[0]);
    auto subtitle = pf::dynamicCast<GXTextControl>(panel->subviews()[1]);
    ASSERT_TRUE(title && subtitle);
    EXPECT_EQ(firstAttributes(*title), GXTextAttributesForFontStyle(26, 2, PFColor::colorWithRGBA(1, 1, 1, 0.9).get(), 2, 0));
    EXPECT_EQ(firstAttributes(*subtitle),
              GXTextAttributesForFontStyle(20, 0, PFColor::colorWithRGBA(1, 1, 1, 0.75).get(), 2, 0));

    auto right = pf::dynamicCast<KRXImageHeaderView>(
        make("<imageHeader titleAlignment=\"right\"><title>Title</title></imageHeader>"));
    ASSERT_TRUE(right);
    EXPECT_FALSE(right->shouldDisplayGradient()) << "outside the image-header templates";
    EXPECT_FLOAT_EQ(dynamic_cast<GXPanelControl*>(right->overlays()[0]->overlayControl())->nonAxisAlignment(), 1.0f);
}

TEST_F(KRXFeedControlFactoryHeadersTest, AnImageHeaderWithButtonsGetsItsRowAndGradient) {
    auto header = pf::dynamicCast<KRXImageHeaderView>(make(
        "<imageHeaderWithButtons><image accessibilityLabel=\"Poster art\">" + art +
        "</image><buttons><actionButton><title>Play</title></actionButton><actionButton><title>Trailer</title>"
        "</actionButton></buttons></imageHeaderWithButtons>"));
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->shouldDisplayGradient());
    ASSERT_EQ(header->buttons().size(), 2u);
    EXPECT_EQ(header->buttons()[0]->title(), "Play");
    EXPECT_DOUBLE_EQ(header->buttons()[1]->padding(), grid(18));
}

TEST_F(KRXFeedControlFactoryHeadersTest, ABannerStandsAloneOrOverItsBackground) {
    const std::string buttons = "<buttons><actionButton><title>Play</title></actionButton></buttons>";
    auto alone = pf::dynamicCast<KRXBannerView>(make("<bannerHeader horizontalAlignment=\"center\"><title>Show</title>"
                                                     "<subtitle>Season 1</subtitle>" + buttons + "</bannerHeader>"));
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->padding(), (pf::EdgeInsets{0, 0, gridHeight(6), 0}));
    EXPECT_EQ(alone->imageTitleAlignment(), 1);
    ASSERT_TRUE(alone->titleView() && alone->subtitleView());
    EXPECT_EQ(firstAttributes(*alone->titleView())[GXTextAlignmentKey].intValue(), 2);
    EXPECT_FALSE(firstAttributes(*alone->titleView()).containsKey(GXShadowColorKey)) << "no background, no shadow";
    auto* panel = dynamic_cast<KRXImageHeaderViewButtonsPanel*>(alone->buttonsPanel());
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->buttons().size(), 1u);
    EXPECT_DOUBLE_EQ(panel->buttons()[0]->minimumWidth(), grid(220));
    EXPECT_DOUBLE_EQ(panel->buttons()[0]->padding(), grid(18));
    EXPECT_TRUE(alone->acceptsFocus());

    auto titled = pf::dynamicCast<KRXBannerView>(make("<bannerHeader><image>" + art + "</image><title>Show</title>"
                                                      "<subtitle>S</subtitle></bannerHeader>"));
    ASSERT_TRUE(titled);
    EXPECT_TRUE(titled->imageView());
    EXPECT_FALSE(titled->titleView());
    EXPECT_FALSE(titled->subtitleView());

    struct Case {
        std::string parts;
        pf::EdgeInsets padding;
    };
    const Case cases[] = {
        {"<title>Show</title>", {gridHeight(32), grid(96), gridHeight(35), grid(96)}},
        {"<image>" + art + "</image>", {gridHeight(50), grid(96), gridHeight(35), grid(96)}},
        {"<title>Show</title><footer>Rated</footer>", {gridHeight(32), grid(96), gridHeight(15), grid(96)}},
    };
    for (const Case& c : cases) {
        auto header = pf::dynamicCast<KRXImageHeaderView>(
            make("<bannerHeader><backgroundImage>" + art + "</backgroundImage>" + c.parts + "</bannerHeader>"));
        ASSERT_TRUE(header) << c.parts;
        EXPECT_TRUE(header->shouldDisplayGradient());
        EXPECT_TRUE(header->image());
        ASSERT_EQ(header->overlays().size(), 1u);
        auto* banner = dynamic_cast<KRXBannerView*>(header->overlays()[0]->overlayControl());
        ASSERT_TRUE(banner) << c.parts;
        EXPECT_EQ(banner->padding(), c.padding) << c.parts;
        EXPECT_TRUE(banner->sizesToFill());
        if (banner->titleView()) {
            EXPECT_TRUE(firstAttributes(*banner->titleView()).containsKey(GXShadowColorKey)) << "shadowed over a picture";
        }
    }
}

TEST_F(KRXFeedControlFactoryHeadersTest, ABannersBadgesComeFromTheStore) {
    vtest::RecordingStoreControls store;
    auto banner = pf::dynamicCast<KRXBannerView>(
        make("<bannerHeader><title>Show</title><mediaBadges><videoFormat>HD</videoFormat></mediaBadges></bannerHeader>"));
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->badgesView());
    ASSERT_EQ(store.badges.size(), 1u);
    EXPECT_EQ(store.badges[0].videoFormat, (std::array<bool, 4>{true, true, false, false}));
}

TEST_F(KRXFeedControlFactoryHeadersTest, DividersTakeTheirOffsetAndStyleFromThePage) {
    struct Case {
        std::string alignment;
        float offset;
    };
    const float ownOffset = pf::make<GXHorizontalDividerControl>()->startOffsetText();
    for (const Case& c : {Case{"center", ownOffset}, Case{"left", 0.0f}, Case{"right", 1.0f}}) {
        auto divider = pf::dynamicCast<GXHorizontalDividerControl>(
            make(pf::Value::dictionary({{"type", "text-divider"}, {"title", "More"}, {"alignment", c.alignment}})));
        ASSERT_TRUE(divider) << c.alignment;
        EXPECT_FLOAT_EQ(divider->startOffsetText(), c.offset) << c.alignment;
        EXPECT_FALSE(divider->drawsLine());
        EXPECT_EQ(divider->heightStyle(), 1);
        EXPECT_EQ(divider->label(), "More");
    }
    auto plain = pf::dynamicCast<GXHorizontalDividerControl>(make("<horizontalDivider><title>Extras</title></horizontalDivider>"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->label(), "Extras");
}

TEST_F(KRXFeedControlFactoryHeadersTest, CollectionDividersAreInsetInAnInterfaceWideHolder) {
    auto holder = make("<collectionDivider><title>All</title></collectionDivider>");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->frame(), (pf::Rect{0, 0, 1920, 69}));
    ASSERT_EQ(holder->subviews().size(), 1u);
    EXPECT_EQ(holder->subviews()[0]->frame(), (pf::Rect{96, 0, 1728, 69}));
}

class KRXFeedControlFactoryHeadersAt720Test : public KRXFeedControlFactoryHeadersTest {
protected:
    void SetUp() override {
        sized = true;
        KRXFeedControlFactoryHeadersTest::SetUp();
    }
};

TEST_F(KRXFeedControlFactoryHeadersAt720Test, CollectionDividersScaleFromThe720LineGrid) {
    auto holder = make(pf::Value::dictionary({{"type", "collection-divider"}, {"title", "All"}}));
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->frame(), (pf::Rect{0, 0, 1280, 46}));
    EXPECT_EQ(holder->subviews()[0]->frame(), (pf::Rect{64, 0, 1152, 46}));
    auto small = make(pf::Value::dictionary({{"type", "small-collection-divider"}}));
    ASSERT_TRUE(small);
    EXPECT_EQ(small->subviews()[0]->frame(), (pf::Rect{57, 0, 1166, 46}));
}

}  // namespace
