// The factory's preview makers (parades, cross-fades, single images, keyed and long-description
// metadata, image previews) and text-detail blocks, from page elements and dictionaries.

#include "channels/screens/GXTitledTextControl.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedPreviewShuffle.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMediaParadeControl.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/controls/GXTextColumnControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTextFooterControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMetadataLongDescriptionControl.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"
#include "ui/lists/GXMetadataPreviewControl.h"
#include "ui/widgets/KRXImagePreviewView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using F = KRXFeedControlFactory;

// The index in each address is what lets a test check order: images(2) gives art0.png and then
// art1.png. A count of zero gives an empty string, so the surrounding preview element has no image
// children at all.
std::string images(int count) {
    std::string xml;
    for (int i = 0; i < count; ++i) xml += "<image>http://127.0.0.1:9/art" + std::to_string(i) + ".png</image>";
    return xml;
}

// A proxy of another type is left out, so the result can be shorter than the proxy list. Comparing
// the whole vector therefore also shows that each proxy was made from an address.
std::vector<std::string> urlsOf(const std::vector<pf::IRef<GXImageProxy>>& proxies) {
    std::vector<std::string> urls;
    for (const auto& proxy : proxies)
        if (auto* url = dynamic_cast<GXURLImageProxy*>(proxy.get())) urls.push_back(url->url().absoluteString());
    return urls;
}

// The theme makes a new image on each call: pictures are compared by their pixels.
bool samePicture(const KRXImage* a, const KRXImage* b) {
    // Two missing pictures count as the same, and a missing one differs from a present one. The
    // badge test relies on this for the badge name that has no picture.
    if (!a || !b) return a == b;
    const pf::Image& x = *a->image();
    const pf::Image& y = *b->image();
    // The sizes are compared first so that the pixel loop below, which runs over the first
    // picture's size, stays inside the second one too.
    if (x.size() != y.size()) return false;
    for (int row = 0; row < int(x.size().height); ++row)
        for (int column = 0; column < int(x.size().width); ++column)
            if (x.pixelAt(column, row) != y.pixelAt(column, row)) return false;
    return true;
}

// The make overloads are the one way from test input to control. Page XML is parsed by element()
// and goes to controlForFeedElement, while a dictionary goes straight to
// controlForDictionaryMerchant together with the fixture's merchant.
class KRXFeedControlFactoryPreviewsTest : public FeedMakerTest {
protected:
    void SetUp() override {
        // The theme pictures are linked before the base set-up runs, so they are in place for
        // whatever it starts. Keep this call first.
        linkThemePictures();
        FeedMakerTest::SetUp();
    }
    // Gives string literals an exact match. Without it a literal would need a conversion, and both
    // std::string and pf::Value are candidates, so page XML could not be told from a dictionary.
    pf::Ref<GXControl> make(const char* xml) { return make(std::string(xml)); }
    pf::Ref<GXControl> make(const std::string& xml) {
        // Null comes back both when the XML yields no element and when the factory makes no
        // control for it.
        auto made = element(xml);
        return made ? F::controlForFeedElement(*made) : nullptr;
    }
    pf::Ref<GXControl> make(const pf::Value& dictionary) { return F::controlForDictionaryMerchant(dictionary, merchant); }
    // Reads the fact slots in layer order. A slot without a control gives "(none)" and a control
    // without text gives an empty string, so the expected lists tell the two apart.
    std::vector<std::string> facts(GXMetadataLongDescriptionControl& metadata) {
        std::vector<std::string> texts;
        for (GXTextControl* fact : metadata.factLayers()) texts.push_back(fact ? fact->text() : "(none)");
        return texts;
    }
};

// The same page element gives three kinds of control: one image a plain asynchronous image, none,
// two or six a cross-fade, and seven a parade.
TEST_F(KRXFeedControlFactoryPreviewsTest, MediaPreviewsByTheNumberOfImages) {
    auto one = pf::dynamicCast<GXAsyncImageControl>(make("<mediaPreview>" + images(1) + "</mediaPreview>"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->imageContentMode(), 4);
    // Zero checks that a preview without images still yields a control, and six is the largest
    // count tried below the seven that make a parade.
    for (int count : {0, 2, 6}) {
        auto fade = pf::dynamicCast<GXCoverArtPreviewControl>(
            make("<mediaPreview>" + images(count) + "</mediaPreview>"));
        ASSERT_TRUE(fade) << count;
        EXPECT_EQ(fade->imageProxies().size(), size_t(count));
    }
    // With inOrder set the parade has to keep the page's sequence, so art0.png must come first and
    // the artwork is marked as serialized.
    auto parade = pf::dynamicCast<GXMediaParadeControl>(make("<mediaPreview inOrder=\"true\">" + images(7) +
                                                             "</mediaPreview>"));
    ASSERT_TRUE(parade);
    EXPECT_TRUE(parade->serializeArtwork());
    EXPECT_EQ(urlsOf(parade->imageProxies()).front(), "http://127.0.0.1:9/art0.png") << "in page order";
}

// The factory draws from a shared engine, so seeding that engine makes the shuffle repeatable. The
// test then works out the same order on its own and compares all seven addresses.
TEST_F(KRXFeedControlFactoryPreviewsTest, AShuffledParadeTakesTheOrderOfTheEngineEachRefresh) {
    std::vector<std::string> pageOrder;
    for (int i = 0; i < 7; ++i) pageOrder.push_back("http://127.0.0.1:9/art" + std::to_string(i) + ".png");
    auto page = element("<paradePreview shuffle=\"true\">" + images(7) + "</paradePreview>");
    ASSERT_TRUE(page);
    // The parade is first made under seed 1 and then refreshed under seed 1 again. A refresh that
    // shuffled the already shuffled list would apply the permutation twice and miss the expected
    // order.
    KRXFeedPreviewShuffleEngine().seed(1);
    auto parade = F::controlForFeedElement(*page);
    ASSERT_TRUE(pf::dynamicCast<GXMediaParadeControl>(parade));
    for (uint32_t seed : {1u, 2u}) {
        // Seeded right before the refresh, because each draw moves the engine on and any draw in
        // between would change the resulting order.
        KRXFeedPreviewShuffleEngine().seed(seed);
        EXPECT_EQ(F::updateControlWithFeedElement(*parade, *page).get(), parade.get()) << "refreshed in place";
        // Each round starts again from the page order, not from the order of the round before, as
        // the refresh is expected to do.
        std::vector<std::string> expected = pageOrder;
        // The match holds only while the factory's engine gives the same numbers as std::mt19937
        // and is used for one std::shuffle over the whole list. Another algorithm or an extra draw
        // changes the expected order.
        std::mt19937 reference(seed);
        std::shuffle(expected.begin(), expected.end(), reference);
        EXPECT_EQ(urlsOf(pf::dynamicCast<GXMediaParadeControl>(parade)->imageProxies()), expected) << seed;
    }
}

TEST_F(KRXFeedControlFactoryPreviewsTest, DictionaryPreviewsShowTheStoresCoverArt) {
    EXPECT_TRUE(pf::dynamicCast<GXCoverArtPreviewControl>(make(pf::Value::dictionary({{"type", "cross-fade-preview"}})))
                    ->imageProxies()
                    .empty())
        << "no store, no cover art";
    // The double is not handed to the factory by the test. Being in scope is enough for its cover
    // art to reach the previews made from here on, which is why the storeless case comes first.
    vtest::RecordingStoreControls store;
    store.coverArt = {pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(pf::URL::URLWithString("http://127.0.0.1:9/c.png")))};
    auto fade = pf::dynamicCast<GXCoverArtPreviewControl>(
        make(pf::Value::dictionary({{"type", "cross-fade-preview"}, {"id", "item-1"}})));
    ASSERT_TRUE(fade);
    EXPECT_EQ(urlsOf(fade->imageProxies()), (std::vector<std::string>{"http://127.0.0.1:9/c.png"}));
    // One lookup is recorded for the one preview made since the double exists, and it received the
    // dictionary's id to look up.
    ASSERT_EQ(store.coverArtItems.size(), 1u);
    EXPECT_EQ(store.coverArtItems[0]["id"].stringValue(), "item-1");
    // This dictionary has no id, yet the parade still takes the store's single proxy. The in-order
    // key does for dictionaries what inOrder does for page elements.
    auto parade = pf::dynamicCast<GXMediaParadeControl>(
        make(pf::Value::dictionary({{"type", "parade"}, {"in-order", true}})));
    ASSERT_TRUE(parade);
    EXPECT_TRUE(parade->serializeArtwork());
    EXPECT_EQ(parade->imageProxies().size(), 1u);
}

// Texts and labels are paired by position, so three texts against two labels give no control and
// one log line, while two against two give a preview.
TEST_F(KRXFeedControlFactoryPreviewsTest, KeyedPreviewsNeedAsManyLabelsAsTexts) {
    EXPECT_FALSE(make(pf::Value::dictionary({{"type", "keyed-preview"},
                                             {"text", pf::Value::array({"a", "b", "c"})},
                                             {"labels", pf::Value::array({"A", "B"})}})));
    ASSERT_EQ(feedLines().size(), 1u);
    // Finding the text at position 0 checks only how the line begins and leaves open what follows
    // the colon.
    EXPECT_EQ(feedLines()[0].rfind("3 Expected matching text and labels count for preview:", 0), 0u);

    auto preview = pf::dynamicCast<GXMetadataPreviewControl>(make(pf::Value::dictionary(
        {{"type", "keyed-preview"}, {"title", "Film"}, {"right-title", "2012"},
         {"text", pf::Value::array({"a", "b"})}, {"labels", pf::Value::array({"A", "B"})},
         {"rating", pf::Value::dictionary({{"label", "PG"}})}})));
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->metadataControl()->titleLayer()->text(), "Film");
    EXPECT_EQ(preview->metadataControl()->rightJustifiedTitle(), "2012");
    EXPECT_EQ(preview->metadataControl()->alignment(), 1);
    EXPECT_FALSE(preview->metadataControl()->likesRatingLayer()) << "dictionaries carry no like counts";

    const std::string keyed = "<keyedPreview><title>T</title><metadataKeys><label>K</label></metadataKeys>"
                              "<metadataValues><label>V</label></metadataValues>";
    // The same two-column content from a page, without any like counts: leaving them out must not
    // create a likes layer showing zero.
    auto unset = pf::dynamicCast<GXMetadataPreviewControl>(make(keyed + "</keyedPreview>"));
    ASSERT_TRUE(unset);
    EXPECT_FALSE(unset->metadataControl()->likesRatingLayer()) << "absent counts set none";
}

// There are six fact slots, the first of them for the main label. Strings fill the slots after it
// in order, and controls among the items are handled apart from the strings.
TEST_F(KRXFeedControlFactoryPreviewsTest, LongDescriptionsFillTheirFactsByPositionAndDropTheSurplus) {
    vtest::RecordingStoreControls store;
    auto preview = pf::dynamicCast<GXMetadataLongDescriptionPreviewControl>(make(pf::Value::dictionary(
        {{"type", "long-description-preview"},
         {"title", "Film"},
         {"items", pf::Value::array({"s1", "s2", pf::Value::dictionary({{"type", "media-badges"}}), "s3", "s4",
                                     "s5"})}})));
    ASSERT_TRUE(preview);
    GXMetadataLongDescriptionControl& metadata = *preview->metadataControl();
    // The title does not go into the first slot, which stays empty. s1 to s4 take the next four,
    // the badges between s2 and s3 use up no slot, and s5 is dropped, leaving the last slot empty.
    EXPECT_EQ(facts(metadata), (std::vector<std::string>{"", "s1", "s2", "s3", "s4", ""}));
    EXPECT_EQ(store.badges.size(), 1u) << "the format control";
    EXPECT_TRUE(feedLines().empty()) << "the fifth string goes without a line";

    // Three controls are one more than the preview holds. The preview is still made, and the
    // surplus costs one log line.
    auto badges = pf::Value::dictionary({{"type", "media-badges"}});
    EXPECT_TRUE(make(pf::Value::dictionary(
        {{"type", "long-description-preview"}, {"items", pf::Value::array({badges, badges, badges})}})));
    EXPECT_EQ(feedLines(), (std::vector<std::string>{
                               "3 More than 2 controls in the long description preview: long-description-preview"}));

    // The page form fills all six slots: Main goes first, a to e follow, and f is the surplus. The
    // log keeps growing during a test, so its line is the second one.
    auto fromElement = pf::dynamicCast<GXMetadataLongDescriptionPreviewControl>(
        make("<longDescriptionPreview><metadata><mainLabel>Main</mainLabel><label>a</label><label>b</label>"
             "<label>c</label><label>d</label><label>e</label><label>f</label></metadata></longDescriptionPreview>"));
    ASSERT_TRUE(fromElement);
    EXPECT_EQ(facts(*fromElement->metadataControl()), (std::vector<std::string>{"Main", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(feedLines().size(), 2u) << "one line for the sixth string";
    EXPECT_EQ(feedLines().back(), "3 More than 4 strings in the long description preview: long-description-preview");
}

TEST_F(KRXFeedControlFactoryPreviewsTest, ImagePreviewsNeedAPictureOnTheBoxAndShowTheirLabel) {
    // The picture is written to the app's folder under the test's root and addressed by a file
    // URL, so it counts as being on the box.
    const std::string bundle = root().path() + "/Applications/Vimmera.app";
    ASSERT_TRUE(pf::createDirectory(bundle, true));
    ASSERT_TRUE(pf::writeFileAtomically(bundle + "/Art.png", vtest::markedPNG(30, 20)));
    const std::string url = pf::URL::fileURLWithPath(bundle + "/Art.png").absoluteString();

    auto labelled = pf::dynamicCast<KRXImagePreviewView>(
        make("<imagePreview><image>" + url + "</image><label>Press play</label></imagePreview>"));
    ASSERT_TRUE(labelled);
    EXPECT_EQ(labelled->instructionsLabel()->text(), "Press play");
    const pf::Value& attributes = labelled->instructionsLabel()->attributedString()->attributesAtIndex(0);
    // The expected size is asked of the theme helper instead of being written as a number, so the
    // test follows a change of the theme's font sizes.
    EXPECT_DOUBLE_EQ(attributes[GXFontPointSizeKey].doubleValue(),
                     GXTextAttributesForFontStyle(20, 1, nullptr, 0, 1)[GXFontPointSizeKey].doubleValue());
    // Without a label there is nothing to lay out beside the picture, so a bare image control
    // comes back instead of the preview view.
    EXPECT_TRUE(pf::dynamicCast<GXImageControl>(make("<imagePreview><image>" + url + "</image></imagePreview>")));
    // The label alone does not justify a preview: when the picture is not on the box, no control
    // is made at all.
    EXPECT_FALSE(make("<imagePreview><image>http://127.0.0.1:9/not-here.png</image><label>x</label></imagePreview>"))
        << "a picture not on the box";
}

TEST_F(KRXFeedControlFactoryPreviewsTest, TextSectionsTakeTheirBadgeFromTheTheme) {
    auto theme = GXThemeInfo::sharedTheme();
    // This list runs parallel to the names below, both read at type - 1. The final null stands for
    // a badge name the theme has no picture for.
    const pf::Ref<KRXImage> badges[] = {theme->closedCaptionImage(), theme->adBadge(), theme->sdhBadge(),
                                        theme->dolbyDigitalBadge(), theme->commonSenseBadge(), nullptr};
    // samePicture takes two nulls as equal, so without this check a theme that loaded no pictures
    // would let the comparisons below pass without comparing anything.
    ASSERT_TRUE(badges[0] && badges[4]) << "the theme's badges are there to compare with";
    const char* names[] = {"closedCaption", "AD", "SDH", "dolbyDigital", "commonSense", "other"};
    for (int type = 1; type <= 6; ++type) {
        auto footer = pf::dynamicCast<GXTextFooterControl>(make(
            std::string("<textDetail><buttonText>More</buttonText><column><title>Cast</title>"
                        "<textSection><badgeLabel badge=\"") + names[type - 1] + "\">Stars</badgeLabel><text>A, B</text>"
            "</textSection></column></textDetail>"));
        ASSERT_TRUE(footer) << type;
        EXPECT_TRUE(footer->acceptsFocus());
        EXPECT_EQ(footer->buttonTitle(), "More");
        ASSERT_EQ(footer->columns().size(), 1u);
        auto column = pf::dynamicCast<GXTextColumnControl>(footer->columns()[0]);
        ASSERT_TRUE(column);
        EXPECT_EQ(column->columnTitle()->string(), "Cast");
        ASSERT_EQ(column->stackedTextControls().size(), 1u);
        auto section = pf::dynamicCast<GXTitledTextControl>(column->stackedTextControls()[0]);
        ASSERT_TRUE(section);
        EXPECT_EQ(section->title()->string(), "Stars");
        EXPECT_EQ(section->body()->string(), "A, B");
        // The range start begins at a wrong value on purpose: if the call did not write it, the
        // check for 0 below would fail.
        size_t start = 9, length = 0;
        const pf::Value& paragraph = section->body()->attributesAtIndex(0, &start, &length)[pf::kTextParagraphStyleAttribute];
        EXPECT_EQ(paragraph[pf::kTextParagraphLineSpacingKey].intValue(), 30);
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(length, section->body()->length()) << "the whole text";
        EXPECT_TRUE(samePicture(section->titleImage(), badges[type - 1].get())) << type;
        // A section that gave the closed-caption badge for every name would be caught here. For
        // the unknown name the section has no picture, which also differs from that badge.
        if (type > 1) {
            EXPECT_FALSE(samePicture(section->titleImage(), badges[0].get())) << type;
        }
    }
}

}  // namespace
