/*
 * Builds document banners from small pieces of markup and checks which controls the shared factory
 * makes of them, then drives the header, stamp, container and image header views by hand with
 * fixed numbers. The fixture keeps the parsed document, so a test can hand an earlier control back
 * for the same element and see what is kept. The factory, the button maker and the image managers
 * are shared between tests, so what one test leaves in them is cleared after it. Vertical
 * positions count up from the bottom edge: a y of 0 is the lowest line.
 */
#include "channels/markupapps/KRXAppMarkupControlFactory.h"

#include "channels/markupapps/KRXAppButtonMakerInterface.h"
#include "channels/markupapps/KRXContainerView.h"
#include "channels/markupapps/KRXDocumentHeaderView.h"
#include "channels/markupapps/KRXStampView.h"
#include "media/images/GXImageManager.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/markupapps/KRXAppMarkupTestSupport.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtest::findElement;
using vtest::markupDocument;

// Answers with its own size whatever room it is offered, so the frames the tests expect depend on
// the view that lays it out and not on fonts or pictures.
class FixedControl final : public GXControl {
public:
    explicit FixedControl(pf::Size size, bool focusable = false) : size(size) { setAcceptsFocus(focusable); }
    pf::Size sizeThatFits(pf::Size) const override { return size; }
    pf::Size size;
};

// Makes focusable buttons of 200 x 40 and ignores their text, so a button's size does not change
// with its label. Any FixedControl counts as one of its buttons, whoever made it, because isButton
// looks at the type alone.
class FixedButtonMaker final : public KRXAppButtonMakerInterface {
public:
    pf::Ref<GXControl> makeButton() override { return pf::make<FixedControl>(pf::Size{200, 40}, true); }
    bool isButton(const GXControl& control) const override { return dynamic_cast<const FixedControl*>(&control); }
    pf::Value defaultTextAttributes() const override { return pf::Value::dictionary(); }
    void setAttributedText(GXControl&, pf::Ref<pf::AttributedString>) override {}
};

// Carries a point size and no other attribute; tests that need two different line heights pass a
// second size, such as 20 for a subtitle under a title of 30.
pf::Ref<pf::AttributedString> text(const std::string& string, double pointSize = 30) {
    return pf::AttributedString::withString(string, pf::Value::dictionary({{GXFontPointSizeKey, pointSize}}));
}

class KRXAppBannerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
        GXImageManager::_resetSharedManagersForTesting();
        KRXInstallMarkupControlFactory();
    }
    void TearDown() override {
        // The shared maker is a plain pointer to a local of the test body, so it must not stay set
        // for the next test. The base class is torn down last, after the shared state is cleared.
        KRXAppButtonMakerInterface::setShared(nullptr);
        KRXAppControlFactory::setShared(nullptr);
        GXImageManager::_resetSharedManagersForTesting();
        UIHarnessTest::TearDown();
    }
    pf::Ref<pf::Object> banner(const std::string& templateName, const std::string& body,
                               const pf::Ref<pf::Object>& current = nullptr) {
        // Kept in the fixture because bannerAgain looks the banner element up in it; a later call
        // of banner replaces the document and with it the element that bannerAgain refers to.
        document = markupDocument("<" + templateName + "><documentBanner>" + body + "</documentBanner></" +
                                  templateName + ">");
        return bannerAgain(current);
    }
    // Asks for the same element without forcing a refresh, which leaves the factory free to reuse
    // the control passed in or parts of it.
    pf::Ref<pf::Object> bannerAgain(const pf::Ref<pf::Object>& current) {
        return KRXAppMarkupControlFactory::sharedInstance()->controlForElementUsingControlForceRefresh(
            findElement(document, "documentBanner"), current, false);
    }
    // Finds the header in either shape a banner can take: laid over a picture as the first
    // overlay, or as the content of a box. Other shapes, such as the container made for a lockup,
    // give null. The pointer does not own the header, so the control it came from has to stay
    // alive.
    static KRXDocumentHeaderView* headerOf(const pf::Ref<pf::Object>& control) {
        if (auto image = pf::dynamicCast<KRXImageHeaderView>(control))
            return image->overlays().empty() ? nullptr
                                             : dynamic_cast<KRXDocumentHeaderView*>(image->overlays().front()->overlayControl());
        if (auto box = pf::dynamicCast<GXBoxControl>(control)) return dynamic_cast<KRXDocumentHeaderView*>(box->content());
        return nullptr;
    }
    pf::Ref<LKAppDocument> document;
};

// The tests rely on the declared width and height: 1920 x 720 comes back as the pixel bounds of
// the image header.
const std::string kBackground = "<background><img src=\"https://127.0.0.1:9/b.png\" width=\"1920\" height=\"720\"/></background>";

// The template decides whether the picture stands behind the header and how wide the header may be.
TEST_F(KRXAppBannerTest, TemplatesPlaceTheHeaderOverThePictureOrInABox) {
    const std::string body = "<title>A long enough title</title><subtitle>Sub</subtitle>" + kBackground;
    auto stack = pf::dynamicCast<KRXImageHeaderView>(banner("stackTemplate", body));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->proxyPixelBounds(), (pf::Size{1920, 720}));
    EXPECT_NEAR(stack->proxyInsets().bottom, 88, 1e-3);
    EXPECT_TRUE(stack->shouldDisplayGradient());
    ASSERT_EQ(stack->overlays().size(), 1u);
    auto overlay = stack->overlays().front();
    auto* header = dynamic_cast<KRXDocumentHeaderView*>(overlay->overlayControl());
    ASSERT_TRUE(header);
    // 1792 is the screen width less a margin of 64 on both sides, 1920 - 2 * 64, which is also why
    // the overlay margin below may not fall under 64.
    const pf::Size fitted = header->sizeThatFits(pf::Size{1792, 0});
    EXPECT_LE(fitted.width, 1792);
    // The margin centres the fitted header: one 1000 wide gets (1920 - 1000) / 2 = 460 on the
    // left, and one that fills all 1792 gets exactly 64.
    EXPECT_NEAR(KRXNormToSize(overlay->overlayMargins()).width, std::round((1920 - fitted.width) / 2), 1e-3);
    EXPECT_GE(KRXNormToSize(overlay->overlayMargins()).width, 64);
    EXPECT_EQ(stack->accessibilityLabel(), header->accessibilityLabel());

    auto showcase = pf::dynamicCast<GXBoxControl>(banner("showcaseTemplate", body));
    ASSERT_TRUE(showcase);
    auto* boxed = dynamic_cast<KRXDocumentHeaderView*>(showcase->content());
    ASSERT_TRUE(boxed);
    // The box of a showcase is narrower than the stack's header room: 1920 - 2 * 128 = 1664. Its
    // height is whatever the header needs at that width.
    EXPECT_LE(showcase->bounds().size.width, 1664 + 1e-3);
    EXPECT_NEAR(showcase->bounds().size.height, boxed->sizeThatFits(pf::Size{1664, 0}).height, 1e-3);

    auto plain = pf::dynamicCast<GXBoxControl>(banner("stackTemplate", "<title>T</title>"));
    EXPECT_TRUE(plain) << "without a picture the header stands in a box";
}

// The two shapes are updated differently. A box is made anew around the old header view, while an
// image header comes back as the same object; in both cases the header view itself survives, and
// with it any state it holds.
TEST_F(KRXAppBannerTest, UpdatesKeepTheHeaderViewInsideTheBoxOrImageHeader) {
    auto box = banner("showcaseTemplate", "<title>One</title>");
    auto* header = headerOf(box);
    ASSERT_TRUE(header);
    auto again = bannerAgain(box);
    EXPECT_NE(again, box);
    EXPECT_EQ(headerOf(again), header);
    EXPECT_EQ(header->title()->string(), "One");

    auto image = banner("stackTemplate", "<title>Two</title>" + kBackground);
    auto kept = bannerAgain(image);
    EXPECT_EQ(kept, image);
    EXPECT_EQ(pf::dynamicCast<KRXImageHeaderView>(kept)->overlays().size(), 1u) << "the kept header is not laid over twice";
}

// In "Big one and two" the first span covers indices 4 to 6 and the second starts at 12, so index
// 4 must have the subscript size while 0 and 12 must not.
TEST_F(KRXAppBannerTest, OnlyTheFirstSpanOfTheTitleIsASubscript) {
    auto box = banner("showcaseTemplate", "<title>Big <span>one</span> and <span>two</span></title>");
    auto* header = headerOf(box);
    ASSERT_TRUE(header);
    const pf::AttributedString& title = *header->title();
    ASSERT_EQ(title.string(), "Big one and two");
    const double subscript = KRXDocumentHeaderView::defaultSubscriptAttributes()[GXFontPointSizeKey].doubleValue();
    EXPECT_EQ(title.attributesAtIndex(4)[GXFontPointSizeKey].doubleValue(), subscript);
    EXPECT_NE(title.attributesAtIndex(0)[GXFontPointSizeKey].doubleValue(), subscript);
    EXPECT_NE(title.attributesAtIndex(12)[GXFontPointSizeKey].doubleValue(), subscript);
}

TEST_F(KRXAppBannerTest, ButtonsFromTheMakerMakeTheHeaderFocusable) {
    const std::string body = "<title>T</title><button><text>Play</text></button><button><text>More</text></button>";
    // No maker is shared yet at this point, so the same markup is first tried without one.
    auto plain = banner("stackTemplate", body);
    auto* without = headerOf(plain);
    ASSERT_TRUE(without);
    EXPECT_FALSE(without->buttonsPanelView()) << "no maker: the buttons are skipped";
    EXPECT_FALSE(without->acceptsFocus());

    FixedButtonMaker maker;
    KRXAppButtonMakerInterface::setShared(&maker);
    auto box = banner("stackTemplate", body);
    auto* header = headerOf(box);
    ASSERT_TRUE(header && header->buttonsPanelView());
    EXPECT_EQ(header->buttonsPanelView()->subviews().size(), 2u);
    EXPECT_TRUE(header->acceptsFocus());
    // The box reports the focus of the header inside it, which in turn comes from its buttons;
    // taking the panel away below removes it again.
    EXPECT_TRUE(pf::dynamicCast<GXControl>(box)->acceptsFocus());
    header->setButtonsPanelView(nullptr);
    EXPECT_FALSE(header->acceptsFocus());
}

TEST_F(KRXAppBannerTest, ALockupBecomesAStampInTheLowerRightCorner) {
    struct Case {
        double width, height;
    } cases[] = {{1920, 1080}, {1280, 720}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // Held by a local, so each case has its own screen size until the end of its turn of the
        // loop.
        vtest::ScreenSizeScope screen(c.width, c.height);
        auto made = banner("stackTemplate",
                           "<title>T</title>" + kBackground +
                               "<lockup><img src=\"https://127.0.0.1:9/s.png\" width=\"300\" height=\"120\"/>"
                               "<title>Extras</title></lockup>");
        auto container = pf::dynamicCast<KRXContainerView>(made);
        ASSERT_TRUE(container);
        ASSERT_EQ(container->subviews().size(), 2u);
        EXPECT_TRUE(pf::dynamicCast<KRXImageHeaderView>(container->subviews()[0]));
        auto stamp = pf::dynamicCast<KRXStampView>(container->subviews()[1]);
        ASSERT_TRUE(stamp);
        EXPECT_EQ(stamp->text()->string(), "Extras");
        // Lengths in the markup are for a screen 1080 high. At 720 the scale is 2/3, so the 300
        // wide stamp becomes 200 wide.
        const double scale = c.height / 1080;
        EXPECT_NEAR(stamp->frame().size.width, 300 * scale, 1e-3);

        // Wherever the container sits, the stamp keeps its place on the screen.
        auto parent = pf::make<GXControl>();
        parent->setFrame(pf::Rect(40, 30, c.width, c.height));
        parent->addSubview(container);
        container->setFrame(pf::Rect(10, 20, container->bounds().size.width, container->bounds().size.height));
        container->layoutSubcontrols();
        const pf::Rect frame = stamp->frame();
        // The right edge stays 100 and the bottom 60 scaled points from the screen's edges. The
        // offsets 10 + 40 and 20 + 30 turn the stamp's frame into screen coordinates: at 1080 it
        // must sit at 1470, 10 in the container, and at 720 its y is even negative, 40 - 50 = -10.
        EXPECT_NEAR(frame.origin.x + 10 + 40 + frame.size.width, c.width - 100 * scale, 1e-3);
        EXPECT_NEAR(frame.origin.y + 20 + 30, 60 * scale, 1e-3);
    }
}

// Lengths here are on the 1920 x 1080 screen, in points.
TEST_F(KRXAppBannerTest, HeaderMeasuresAndLaysOutItsParts) {
    auto header = pf::make<KRXDocumentHeaderView>();
    header->setTitle(text("Title"));
    header->setSubtitle(text("Subtitle", 20));
    const double th = header->titleView()->sizeThatFits(pf::Size{1792, 0}).height;
    const double sh = header->subtitleView()->sizeThatFits(pf::Size{1792, 0}).height;
    ASSERT_GT(th, 0);
    // With no width offered the header measures itself at 1792.
    EXPECT_EQ(header->sizeThatFits(pf::Size{}), (pf::Size{1792, th + sh})) << "no divider, no buttons";

    header->setDivider(pf::make<GXControl>());
    EXPECT_NEAR(header->sizeThatFits(pf::Size{1000, 0}).height, th + sh + 23, 1e-3);
    header->setButtonsPanelView(pf::make<FixedControl>(pf::Size{300, 20}));
    const double h = th + sh + 23;
    header->setFrame(pf::Rect(0, 0, 1000, h));
    header->layoutSubcontrols();
    // The divider spans the full width at the top and takes the 23 points that it added to the
    // height.
    EXPECT_EQ(header->divider()->frame(), pf::Rect(0, h - 23, 1000, 23));
    const pf::Rect title = header->titleView()->frame();
    EXPECT_EQ(title.origin.y, 0) << "the title line is at the bottom";
    // The title is centred in the whole width, not in what the buttons leave, and rounded down: a
    // width of 201 would start at 399.
    EXPECT_EQ(title.origin.x, std::floor((1000 - title.size.width) / 2));
    // The subtitle stands directly on top of the title line.
    EXPECT_EQ(header->subtitleView()->frame().origin.y, title.size.height);
    const pf::Rect panel = header->buttonsPanelView()->frame();
    EXPECT_EQ(panel.origin.x, 700);
    EXPECT_EQ(panel.size, (pf::Size{300, 20}));
    // A positive offset moves the panel down, and only the next layout applies it.
    header->setButtonsPanelOffsetY(KRXNormFromHeight(10, kKRXReferenceResolution1080));
    header->layoutSubcontrols();
    EXPECT_NEAR(header->buttonsPanelView()->frame().origin.y, panel.origin.y - 10, 1e-3);

    // A title wider than the room between the buttons starts at the left, its subtitle too.
    header->setTitle(text(std::string(60, 'W')));
    header->layoutSubcontrols();
    EXPECT_EQ(header->titleView()->frame().origin.x, 0);
    EXPECT_EQ(header->subtitleView()->frame().origin.x, 0);
    // 700 is the width of 1000 less the 300 of the button panel.
    EXPECT_LE(header->titleView()->frame().size.width, 700);
}

TEST_F(KRXAppBannerTest, AStampWithoutItsPictureUsesTheExpectedSize) {
    auto stamp = pf::make<KRXStampView>();
    stamp->setTextLeftMargin(KRXNormFromWidth(88, kKRXReferenceResolution1080));
    stamp->setPreferredImageSize(KRXNormFromSize(pf::Size{300, 120}, kKRXReferenceResolution1080));
    EXPECT_EQ(stamp->imageSize(), (pf::Size{300, 120}));
    // The size offered is ignored: the expected picture alone decides, even when there is room for
    // only 10 x 10.
    EXPECT_EQ(stamp->sizeThatFits(pf::Size{10, 10}), (pf::Size{300, 120}));
    stamp->setText(text("Extras", 13));
    stamp->setFrame(pf::Rect(0, 0, 300, 120));
    stamp->layoutSubcontrols();
    const pf::Rect frame = stamp->textControl()->frame();
    EXPECT_NEAR(frame.origin.x, 88, 1e-3);
    // The text gets what the left margin leaves of the stamp, 300 - 88 = 212.
    EXPECT_NEAR(frame.size.width, 212, 1e-3);
    ASSERT_GT(frame.size.height, 0);
    // The gap above the text is rounded down, so an odd point goes below it: a text 15 high has 52
    // above and starts at y = 53.
    EXPECT_EQ(frame.origin.y, 120 - frame.size.height - std::floor((120 - frame.size.height) / 2));
    EXPECT_EQ(stamp->imageControl()->frame(), pf::Rect(0, 0, 300, 120));

    // Once the picture is there its own size counts.
    stamp->imageControl()->setImage(vtest::solidImage(150, 60));
    EXPECT_EQ(stamp->sizeThatFits(pf::Size{}), (pf::Size{150, 60}));
}

TEST_F(KRXAppBannerTest, ContainerPlacesOnlyItsOwnRecordedChildren) {
    auto container = pf::make<KRXContainerView>();
    container->setFrame(pf::Rect(100, 50, 500, 500));
    auto placed = pf::make<FixedControl>(pf::Size{10, 10});
    auto stranger = pf::make<FixedControl>(pf::Size{10, 10});
    stranger->setFrame(pf::Rect(1, 2, 10, 10));
    container->setAbsoluteOriginForSubview(*placed, pf::Point{0, 0});  // not a child yet: ignored
    container->addSubview(placed);
    container->addSubview(stranger);
    // No place was recorded for this child, so the frame set by hand has to survive the layout.
    placed->setFrame(pf::Rect(5, 5, 10, 10));
    container->layoutSubcontrols();
    EXPECT_EQ(placed->frame().origin, (pf::Point{5, 5}));

    // Places are given on the screen and the container sits at 100, 50, so 400, 250 becomes 300,
    // 200 inside it.
    auto at = [](double x, double y) { return KRXNormFromPoint(pf::Point{x, y}, kKRXReferenceResolutionScreen); };
    container->setAbsoluteOriginForSubview(*placed, at(300, 200));
    container->setAbsoluteOriginForSubview(*placed, at(400, 250));
    container->layoutSubcontrols();
    EXPECT_EQ(placed->frame(), pf::Rect(300, 200, 10, 10));
    EXPECT_EQ(stranger->frame().origin, (pf::Point{1, 2}));
    // Called directly to drop the recorded place while the child stays where it is. Had the first
    // place been kept beside the second, the next layout would move the child to 200, 150.
    container->willRemoveSubview(*placed);
    container->layoutSubcontrols();
    EXPECT_EQ(placed->frame().origin, (pf::Point{300, 200})) << "the later place wins; the first is forgotten";
}

TEST_F(KRXAppBannerTest, ImageHeaderSizesFromThePictureItExpects) {
    auto header = pf::make<KRXImageHeaderView>();
    header->setPreferredWidth(KRXNormFromWidth(1920, kKRXReferenceResolution1080));
    EXPECT_EQ(header->sizeThatFits(pf::Size{1280, 2000}), pf::Size()) << "nothing expected";
    header->setImageProxyPixelBoundsAlignmentRectInsets(nullptr, pf::Size{1920, 720}, pf::EdgeInsets{});
    // The expected shape is scaled to the width offered: 1280 * 720 / 1920 = 480. Without an
    // offered width the preferred 1920 is used.
    EXPECT_EQ(header->sizeThatFits(pf::Size{1280, 2000}), (pf::Size{1280, 480}));
    EXPECT_EQ(header->sizeThatFits(pf::Size{}), (pf::Size{1920, 720}));
    // The bottom inset is taken off before scaling, 808 - 88 = 720, so the height is 480 again and
    // not about 539.
    header->setImageProxyPixelBoundsAlignmentRectInsets(nullptr, pf::Size{1920, 808}, pf::EdgeInsets{0, 0, 88, 0});
    EXPECT_EQ(header->sizeThatFits(pf::Size{1280, 2000}), (pf::Size{1280, 480})) << "insets do not count for the shape";

    auto focusable = pf::make<FixedControl>(pf::Size{100, 40}, true);
    // A null overlay is accepted and changes nothing about focus.
    header->addOverlay(nullptr);
    EXPECT_FALSE(header->acceptsFocus());
    header->addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(
        focusable, KRXNormFromSize(pf::Size{130, 35}, kKRXReferenceResolution1080)));
    EXPECT_TRUE(header->acceptsFocus());
    header->setFrame(pf::Rect(0, 0, 1920, 720));
    header->layoutSubcontrols();
    // The overlay is stretched between its side margins, 1920 - 2 * 130 = 1660, whatever width it
    // asks for, but keeps its own height of 40 and stands 35 above the bottom.
    EXPECT_EQ(focusable->frame(), pf::Rect(130, 35, 1660, 40));
}

}  // namespace
