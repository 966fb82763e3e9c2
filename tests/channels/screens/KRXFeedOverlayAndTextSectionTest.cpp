/*
 * Checks what overlay and text section elements read from their markup: sizes, positions, texts,
 * colours, weights, line limits and images. XML goes through build(), which parses it and hands
 * the root to the element factory, and overlayIn() wraps an overlay in a poster and a container,
 * because its size depends on the container around it. The document and the root element are
 * fixture members that later calls replace.
 */
#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedShowcaseElement.h"
#include "channels/screens/KRXFeedOverlayElement.h"
#include "channels/screens/KRXFeedTextSectionElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"

#include "tests/ui/doubles/FakeSettingsFacade.h"

#include <gtest/gtest.h>

namespace {

// Elements built from XML through the factory, as pages build them.
class KRXFeedImageOverlayTest : public testing::Test {
protected:
    // Bad XML fails the test and gives null, so callers assert on the result before using it. The
    // element is built without a parent.
    pf::Ref<KRXFeedElement> build(const std::string& xml) {
        document = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(document) << xml;
        if (!document) return nullptr;
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr);
    }
    // The size argument is a whole attribute with its leading space, or empty for none. The result
    // is the first poster overlay among the root's children, or null when there is no root or no
    // such poster.
    pf::Ref<KRXFeedOverlayElement> overlayIn(const std::string& container, const std::string& size) {
        const std::string overlay = "<overlay" + size + "/>";
        root = build("<" + container + "><items><moviePoster id=\"p\">" + overlay + "</moviePoster></items></" +
                          container + ">");
        for (const auto& item : root ? root->childElements() : std::vector<pf::Ref<KRXFeedElement>>())
            if (auto poster = pf::dynamicCast<KRXFeedPosterElement>(item))
                if (poster->overlay()) return poster->overlay();
        return nullptr;
    }

    // Declared before the merchant, so it is constructed first and destroyed last, and the fake
    // settings are there for the merchant's whole life.
    FakeSettingsFacade settings;
    pf::Ref<KRXFeedMerchant> merchant = pf::make<KRXFeedMerchant>();
    pf::Ref<KRXXMLDocument> document;
    pf::Ref<KRXFeedElement> root;  // parents are held weakly
};

TEST_F(KRXFeedImageOverlayTest, SizeAsPercentage) {
    // A missing size and an empty one both count as large: 0.33 in a showcase, 0.2538 in a super
    // showcase. Small shrinks in the same way, from 0.2 to 0.1269, while medium is 1.0 in both
    // containers.
    struct Case {
        std::string attribute;
        float plain, superShowcase;
    } cases[] = {
        {"", 0.33f, 0.2538f},
        {" size=\"\"", 0.33f, 0.2538f},
        {" size=\"large\"", 0.33f, 0.2538f},
        {" size=\"small\"", 0.2f, 0.1269f},
        {" size=\"medium\"", 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        auto plain = overlayIn("showcase", c.attribute);
        // Built second because each call replaces root. This overlay's ancestors are then still
        // alive when its size is read below.
        auto inSuper = overlayIn("superShowcase", c.attribute);
        ASSERT_TRUE(plain && inSuper) << c.attribute;
        EXPECT_FLOAT_EQ(plain->sizeAsPercentage(), c.plain) << c.attribute;
        EXPECT_FLOAT_EQ(inSuper->sizeAsPercentage(), c.superShowcase) << c.attribute;
    }
    // The default is reported by name as well: without the attribute, size() gives "large" and not
    // an empty string.
    auto overlay = overlayIn("showcase", "");
    EXPECT_EQ(overlay->size(), "large");
}

TEST_F(KRXFeedImageOverlayTest, OverlayReadsTextsColoursAndImages) {
    // Here the overlay is itself the root of the markup, so its own properties are read with no
    // poster or container involved.
    auto overlay = pf::dynamicCast<KRXFeedOverlayElement>(build(
        "<overlay backgroundColor=\"#102030\" position=\"bottom\" textAlignment=\"left\">"
        "<title color=\"#FFFFFF\">Big Film</title><subtitle color=\"#808080\">Tonight</subtitle>"
        "<backgroundImage src=\"http://h/bg.png\"/><image src=\"http://h/i.png\"/><badge src=\"http://h/b.png\"/>"
        "</overlay>"));
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->backgroundColor(), "#102030");
    EXPECT_EQ(overlay->position(), "bottom");
    EXPECT_EQ(overlay->textAlignment(), "left");
    EXPECT_EQ(overlay->title(), "Big Film");
    EXPECT_EQ(overlay->titleColor(), "#FFFFFF");
    EXPECT_EQ(overlay->subtitle(), "Tonight");
    EXPECT_EQ(overlay->subtitleColor(), "#808080");
    ASSERT_TRUE(overlay->backgroundImage() && overlay->image() && overlay->badge());
    EXPECT_EQ(overlay->backgroundImage()->url(), "http://h/bg.png");
    EXPECT_EQ(overlay->image()->url(), "http://h/i.png");
    EXPECT_EQ(overlay->badge()->url(), "http://h/b.png");
    // The images hang directly under the overlay, which is what lets them find their way up the
    // tree.
    EXPECT_EQ(overlay->backgroundImage()->parent(), pf::Ref<KRXFeedElement>(overlay));
}

// A null colour gives an empty vector, so a comparison with four channels fails cleanly and
// nothing is dereferenced.
std::vector<double> rgbaOf(const pf::Ref<PFColor>& color) {
    if (!color) return {};
    return {color->red(), color->green(), color->blue(), color->alpha()};
}

TEST_F(KRXFeedImageOverlayTest, TextSectionWeightsColoursAndLines) {
    auto plain = pf::dynamicCast<KRXFeedTextSectionElement>(
        build("<textSection><title>Cast</title><text>Many people</text></textSection>"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->title(), "Cast");
    // Defaults without attributes: the title has weight 2 in half-transparent white, the text
    // weight 0 in opaque white.
    EXPECT_EQ(plain->titleWeight(), 2);
    EXPECT_EQ(rgbaOf(plain->titleColor()), (std::vector<double>{1, 1, 1, 0.5}));
    EXPECT_EQ(plain->text(), "Many people");
    EXPECT_EQ(plain->textWeight(), 0);
    EXPECT_EQ(rgbaOf(plain->textColor()), (std::vector<double>{1, 1, 1, 1}));
    // Zero is the value when the markup sets no maxLines.
    EXPECT_EQ(plain->textMaxLines(), 0u);
    EXPECT_FALSE(plain->badgeLabelElement());

    // The badge label replaces the title's text, weight and colour together, so weight 0 comes
    // from its "normal". Colour channels are scaled from 0-255 to 0-1, so 255 becomes 1, while
    // alpha is taken as written.
    auto badged = pf::dynamicCast<KRXFeedTextSectionElement>(build(
        "<textSection><title weight=\"light\">Ignored</title>"
        "<badgeLabel weight=\"normal\" color=\"rgba(255, 0, 0, 1.0)\">CC</badgeLabel>"
        "<text weight=\"heavy\" maxLines=\"3\" color=\"rgba(0, 255, 0, 0.5)\">Body</text></textSection>"));
    ASSERT_TRUE(badged);
    EXPECT_EQ(badged->title(), "CC") << "the badge label stands in for the title";
    EXPECT_EQ(badged->titleWeight(), 0);
    EXPECT_EQ(rgbaOf(badged->titleColor()), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_TRUE(badged->badgeLabelElement());
    EXPECT_EQ(badged->textWeight(), 2);
    EXPECT_EQ(badged->textMaxLines(), 3u);
    EXPECT_EQ(rgbaOf(badged->textColor()), (std::vector<double>{0, 1, 0, 0.5}));
}

}  // namespace
