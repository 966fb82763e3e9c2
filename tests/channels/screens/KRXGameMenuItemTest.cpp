// The game row at 1280 x 720: its band and text columns, the logos that arrive (or fail) after the
// first draw, its dimming and focus, and the factory's rows from both forms of a page.

#include "channels/pages/KRXFeedImageTextImageMenuItemElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXGameMenuItem.h"
#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using F = KRXFeedControlFactory;

// A team's logo source: an image id, and the image once the test says the cache has it.
class LogoProxy final : public pf::Object, public GXImageProxy {
public:
    // The same id is returned for every size, so a notification that carries it matches whichever
    // size the row asks for.
    explicit LogoProxy(std::string id) : _id(std::move(id)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return _id; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return cached; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }
    const std::string& id() const { return _id; }
    // Null means the logo is not cached yet. postArrived() leaves this field alone, so a logo that
    // shows up after it was taken from the notification and not by asking the proxy again.
    pf::Ref<KRXImage> cached;

private:
    // The private destructor prevents a LogoProxy on the stack or a direct delete; instances live
    // through pf::Ref.
    ~LogoProxy() override = default;
    std::string _id;
};

// The image is 68 by 68, the size of a logo's place in the row, and has one colour throughout, so
// a single pixel at the centre is enough to tell whether it was drawn.
pf::Ref<KRXImage> solid(double r, double g, double b) {
    auto context = pf::GraphicsContext::bitmapContext(68, 68, true);
    context->setFillColor(PFColor::colorWithRGBA(r, g, b, 1).get());
    context->fillRect({0, 0, 68, 68});
    return KRXImage::imageWithCGImageRefPreserveAlpha(context->makeImage(), false);
}

// The contents' drawing pass in a y-up bitmap of its size, read in its own coordinates.
struct Drawn {
    // Calls drawRect directly into a bitmap, so the result is there at once, without a screen or a
    // display pass. What the layer adds afterwards, such as its filters, is not in the picture.
    explicit Drawn(GXControl& control) {
        pf::Size size = control.bounds().size;
        height = int(size.height);
        auto context = pf::GraphicsContext::bitmapContext(int(size.width), height, true);
        control.drawRect(control.bounds(), *context);
        image = context->makeImage();
    }
    // Image rows count from the top while the row's coordinates count from the bottom, so y is
    // flipped: in a 100-high drawing, y 0 reads image row 99 and y 50 reads row 49.
    uint32_t pixel(double x, double y) const { return image->pixelAt(int(x), height - 1 - int(y)); }
    int red(pf::Point p) const { return int((pixel(p.x, p.y) >> 16) & 0xff); }
    int green(pf::Point p) const { return int((pixel(p.x, p.y) >> 8) & 0xff); }
    // The summed brightness of a rectangle: how strongly its text is drawn.
    long brightness(const pf::Rect& r) const {
        // Just the green channel is summed, so the result is no absolute measure. It is useful for
        // comparing two drawings of the same rectangle, where stronger text gives a larger sum.
        long sum = 0;
        for (int x = int(r.origin.x); x < int(r.maxX()); ++x)
            for (int y = int(r.origin.y); y < int(r.maxY()); ++y) sum += (pixel(x, y) >> 8) & 0xff;
        return sum;
    }
    int height;
    pf::Ref<pf::Image> image;
};

pf::Point centreOf(const pf::Rect& r) { return {r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2}; }

// The notification has no object, so a listener can recognise its logo only by the id in the user
// info.
void postArrived(const LogoProxy& proxy, const pf::Ref<KRXImage>& image) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr,
        pf::Value::dictionary({{GXImageIDKey, proxy.id()}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(image))}}));
}
void postFailed(const LogoProxy& proxy) {
    // The id object is held in a local so that it outlives the post, which gets a bare pointer. It
    // is made here, separate from any the row may hold, and the id is repeated in the user info.
    auto id = pf::make<GXImageIDObject>(proxy.id());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXImageNotAvailable, id.get(), pf::Value::dictionary({{GXImageIDKey, proxy.id()}}));
}

class KRXGameMenuItemTest : public FeedMakerTest {
protected:
    // The contents get their frame by hand because these tests read placements and draw without a
    // layout pass. With the default frame the band is 80 high within 100, from y 10 to y 90,
    // centred on 50.
    pf::Ref<KRXGameMenuItem> row(pf::Rect frame = {0, 0, 600, 100}) {
        auto made = pf::make<KRXGameMenuItem>();
        made->setFrame(frame);
        made->contents()->setFrame(made->bounds());
        return made;
    }
    // Measures a text on its own, so the placement of the right-hand text can be checked against a
    // width that does not come from the row.
    static double textWidth(const std::string& text) {
        return typographicBounds(*pf::AttributedString::withString(
                                     text, GXTextAttributesForFontStyle(18, 0, GXColorWhite(), 0, 3)))
            .width;
    }
};

TEST_F(KRXGameMenuItemTest, TheRowIsNinetySevenHighAndDrawsInAnEightyHighBand) {
    for (double width : {300.0, 600.0, 1280.0}) {
        // The frame is 100 high although the row asks for 97, so the 80-high band starts at (100 -
        // 80) / 2 = 10.
        auto item = row({0, 0, width, 100});
        EXPECT_EQ(item->sizeThatFits({width, 500}), (pf::Size{width, 97})) << width;
        EXPECT_EQ(KRXGameMenuItem::contentFrameForControl(*item), (pf::Rect{0, 10, width, 80})) << width;
    }
    auto item = row({40, 200, 600, 100});
    // The cursor frame is in the parent's coordinates: the row's own origin is added to the band,
    // giving x 40 and y 200 + 10 = 210.
    EXPECT_EQ(item->focusCursorFrame(), (pf::Rect{40, 210, 600, 80}));
    EXPECT_TRUE(item->acceptsFocus());
}

TEST_F(KRXGameMenuItemTest, TextsSitInTheirColumnsCentredInTheBand) {
    struct Case {
        const char* name;
        std::optional<std::string> detail;
    } cases[] = {{"main text alone", std::nullopt}, {"with a detail line", std::string("Second period")}};
    for (const Case& c : cases) {
        auto item = row();
        item->setImageSeparatorText("at");
        item->setText("Rivermouth Gulls");
        item->setDetailedText(c.detail);
        auto p = item->contents()->placement();
        // The columns are fixed and do not depend on the texts. The left logo covers 12 to 80, the
        // separator 80 to 123 and the right logo 123 to 191; the main text runs from 222 to 389,
        // short of the 454 where the widest right-hand text begins.
        EXPECT_EQ(p.text.origin.x, 222) << c.name;
        EXPECT_EQ(p.text.size.width, 167) << c.name;
        EXPECT_EQ(p.separator.origin.x, 80) << c.name;
        EXPECT_EQ(p.separator.size.width, 43) << c.name;
        if (!c.detail) {
            EXPECT_TRUE(p.detailedText.isEmpty()) << c.name;
            EXPECT_NEAR(centreOf(p.text).y, 50, 1) << c.name;
        } else {
            // The y axis points up, so a text that starts at the detail line's maxY lies above it
            // on the screen. The pair is centred as one block, from the bottom of the detail line
            // to the top of the main text.
            EXPECT_EQ(p.text.origin.y, p.detailedText.maxY()) << "the main text sits on the detail line";
            EXPECT_NEAR((p.detailedText.origin.y + p.text.maxY()) / 2, 50, 1) << "the pair is centred";
        }
    }
}

TEST_F(KRXGameMenuItemTest, TheRightTextEndsTwelveFromTheEdgeAndIsCutAt134) {
    struct Case {
        std::string text;
        bool cut;
    } cases[] = {{"7:30", false}, {"Overtime, third period, final whistle soon", true}};
    for (const Case& c : cases) {
        auto item = row();
        item->setRightJustifiedText(c.text);
        pf::Rect r = item->contents()->placement().rightJustifiedText;
        const double w = textWidth(c.text);
        // Checks the sample texts themselves: if a font change moved one to the other side of 134,
        // the branch below would no longer test what the case is for.
        ASSERT_EQ(w > 134, c.cut) << c.text;
        if (c.cut) {
            // A cut text takes the full width, so its left edge is 600 - 12 - 134 = 454.
            EXPECT_EQ(r.origin.x, 454) << c.text;
            EXPECT_EQ(r.size.width, 134) << c.text;
        } else {
            // A short text keeps its own width and is pushed right, ending at 600 - 12 = 588. The
            // tolerance of 1 leaves room for rounding the position.
            EXPECT_NEAR(r.origin.x, 600 - 12 - w, 1) << c.text;
            EXPECT_LE(r.maxX(), 588) << c.text;
        }
    }
    auto none = row();
    EXPECT_TRUE(none->contents()->placement().rightJustifiedText.isEmpty());
}

TEST_F(KRXGameMenuItemTest, LogosArriveAfterTheFirstDrawOrFail) {
    struct Case {
        const char* name;
        bool leftFails;
    } cases[] = {{"both arrive", false}, {"left fails, right arrives later", true}};
    for (const Case& c : cases) {
        auto left = pf::make<LogoProxy>("logo-left");
        auto right = pf::make<LogoProxy>("logo-right");
        auto item = row();
        item->setLeftImageProxy(pf::IRef<GXImageProxy>(left));
        item->setRightImageProxy(pf::IRef<GXImageProxy>(right));
        item->setText("Game");
        // Each centre is the logo's left edge plus half of 68: x 46 for the left one and 157 for
        // the right, both at the middle of the band.
        const pf::Point leftCentre{12 + 34, 50}, rightCentre{123 + 34, 50};

        Drawn first(*item->contents());
        EXPECT_EQ(first.red(leftCentre), 0) << c.name << ": only texts before the logos are cached";
        EXPECT_EQ(first.red(rightCentre), 0) << c.name;
        EXPECT_TRUE(item->contents()->waitingForImages()) << c.name;

        // A failure counts as an answer just as an arrival does. If it did not, a row with one
        // broken logo would go on waiting after the other had come.
        if (c.leftFails)
            postFailed(*left);
        else
            postArrived(*left, solid(1, 0, 0));
        EXPECT_TRUE(item->contents()->waitingForImages()) << c.name << ": the right logo is outstanding";
        // Clears the mark left by earlier changes, so that a set flag further down can only come
        // from the right logo's arrival.
        item->contents()->layer()->clearNeedsDisplay();
        postArrived(*right, solid(1, 0, 0));
        EXPECT_FALSE(item->contents()->waitingForImages()) << c.name;
        EXPECT_TRUE(item->contents()->layer()->needsDisplay()) << c.name << ": the row redraws at once";

        Drawn after(*item->contents());
        // The failed logo's place stays black, and the right logo is drawn in its own column
        // without moving over to fill the gap.
        EXPECT_EQ(after.red(leftCentre), c.leftFails ? 0 : 255) << c.name;
        EXPECT_EQ(after.red(rightCentre), 255) << c.name;
    }
}

TEST_F(KRXGameMenuItemTest, ALogoAlreadyCachedIsDrawnWithoutWaiting) {
    auto left = pf::make<LogoProxy>("l");
    auto right = pf::make<LogoProxy>("r");
    left->cached = solid(0, 1, 0);
    right->cached = solid(0, 1, 0);
    auto item = row();
    item->setLeftImageProxy(pf::IRef<GXImageProxy>(left));
    item->setRightImageProxy(pf::IRef<GXImageProxy>(right));
    Drawn drawn(*item->contents());
    EXPECT_EQ(drawn.green({46, 50}), 255);
    EXPECT_EQ(drawn.green({157, 50}), 255);
    EXPECT_FALSE(item->contents()->waitingForImages());
    // Both logos are centred in the row's height: (100 - 68) / 2 = 16.
    EXPECT_EQ(item->contents()->placement().leftImage, (pf::Rect{12, 16, 68, 68}));
    EXPECT_EQ(item->contents()->placement().rightImage, (pf::Rect{123, 16, 68, 68}));
}

TEST_F(KRXGameMenuItemTest, FocusBrightensTextsAndDimmingMultipliesTheLayer) {
    auto item = row();
    item->setText("Rivermouth Gulls");
    // The rectangle is measured once and used for all the drawings below, so the brightness sums
    // cover the same pixels.
    pf::Rect textRect = item->contents()->placement().text;
    long plain = Drawn(*item->contents()).brightness(textRect);
    item->controlWasFocused();
    EXPECT_TRUE(item->contents()->highlightText());
    long focused = Drawn(*item->contents()).brightness(textRect);
    EXPECT_GT(focused, plain) << "a focused row draws its texts without the slight dim";
    // Focus is taken away first, so the full-strength texts seen further down are due to the
    // dimmed state and not to a focus that was left on.
    item->controlWasUnfocused();

    item->setDimmed(true);
    pf::Value filters = item->contents()->layer()->filters();
    // Dimming is a single filter that multiplies the whole layer, logos included, by the theme's
    // dim value.
    ASSERT_EQ(filters.arrayValue().size(), 1u);
    auto filter = filters.arrayValue()[0].objectValueAs<pf::LayerFilter>();
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->type(), pf::LayerFilter::kMultiplyColor);
    auto colour = filter->valueForKey("inputColor").objectValueAs<PFColor>();
    ASSERT_TRUE(colour);
    EXPECT_FLOAT_EQ(float(colour->red()), GXThemeInfo::sharedTheme()->dimValue());
    // Drawn bypasses the layer, so the filter does not show in this sum. Equality with the focused
    // drawing means that a dimmed row leaves out its own slight dim; otherwise the texts would be
    // darkened twice, once in the drawing and once by the filter.
    EXPECT_EQ(Drawn(*item->contents()).brightness(textRect), focused) << "texts undimmed under the filter";
    EXPECT_EQ(item->accessibilityTraitsList(), (std::vector<std::string>{"Updates", "Dimmed"}));
    item->setDimmed(false);
    // The filter has to go away altogether, since one left behind would keep darkening the row.
    EXPECT_TRUE(item->contents()->layer()->filters().arrayValue().empty());
}

TEST_F(KRXGameMenuItemTest, TheFactoryFillsTheRowFromEitherFormOfThePage) {
    auto fromElement = element(
        "<imageTextImageMenuItem id=\"g\" dimmed=\"true\"><label>Gulls at Hawks</label>"
        "<rightLabel>7:30</rightLabel><leftImage src=\"http://127.0.0.1/l.png\"/>"
        "<rightImage src=\"http://127.0.0.1/r.png\"/><imageSeparatorText>at</imageSeparatorText>"
        "</imageTextImageMenuItem>");
    ASSERT_TRUE(fromElement);
    // The two forms name the same things differently: label is center-text, rightLabel is
    // right-text and imageSeparatorText is separator-text. The dimmed flag is text in the XML and
    // a boolean in the dictionary. Both rows go through the same checks, so a change to one path
    // that misses the other shows up here.
    auto a = pf::dynamicCast<KRXGameMenuItem>(F::controlForFeedElement(*fromElement));
    auto b = pf::dynamicCast<KRXGameMenuItem>(F::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "image-text-image-menu-item"},
                               {"left-image", "http://127.0.0.1/l.png"},
                               {"right-image", "http://127.0.0.1/r.png"},
                               {"separator-text", "at"},
                               {"center-text", "Gulls at Hawks"},
                               {"right-text", "7:30"},
                               {"dimmed", true}}),
        merchant));
    for (const auto& made : {a, b}) {
        // Stops at a row the factory did not make, before the checks below dereference it.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->text(), "Gulls at Hawks");
        EXPECT_EQ(made->rightJustifiedText(), "7:30");
        EXPECT_EQ(made->imageSeparatorText(), "at");
        EXPECT_TRUE(made->dimmed());
        EXPECT_TRUE(made->leftImageProxy());
        EXPECT_TRUE(made->rightImageProxy());
        EXPECT_EQ(made->detailedText(), std::nullopt) << "the factory sets no detail line";
        // The label joins the main and right-hand texts with a comma; the separator text "at" is
        // not part of it.
        EXPECT_EQ(made->accessibilityLabel(), "Gulls at Hawks, 7:30");
    }
    // The type is spelled here as the XML element name and gives the same class as the hyphenated
    // form above. Images, separator and right-hand text are left out, so a row needs none of them
    // to be made.
    auto plain = pf::dynamicCast<KRXGameMenuItem>(F::controlForDictionaryMerchant(
        pf::Value::dictionary({{"type", "imageTextImageMenuItem"}, {"center-text", "x"}}), merchant));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->dimmed()) << "not dimmed by default";
}

}  // namespace
