#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/screens/GXPosterSuperShowcaseOverlayControl.h"
#include "channels/screens/KRXFeedAdditionalMediaBadgeElement.h"
#include "channels/screens/KRXFeedSuperShowcasePosterAdornmentElement.h"
#include "channels/screens/KRXListsWithImageHeader.h"
#include "channels/screens/KRXProgressBarContainerControl.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/controls/KRXProgressBarView.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"

#include "platform/services/KRXImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A badge of a fixed size, whatever it shows.
class FixedBadge final : public GXImageControl {
public:
    // The fixed 30 makes the badge places exact on a 400 by 200 overlay: flush right is 400 - 30 =
    // 370, centred across is (400 - 30) / 2 = 185, and centred in height is (200 - 30) / 2 = 85.
    pf::Size sizeThatFits(pf::Size) const override { return {30, 30}; }
};

// A control whose fitted height the test chooses.
class FixedHeader final : public GXControl {
public:
    explicit FixedHeader(double height) : _height(height) {}
    // Takes the whole proposed width, so the height is the only thing that varies between cases.
    pf::Size sizeThatFits(pf::Size proposed) const override { return {proposed.width, _height}; }

private:
    double _height;
};

class SuperShowcaseOverlay : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
    // Cover, texts and badge go in before the frame and the drawing bounds, so both calls see the
    // finished overlay. Without a subtitle the setter is never called, and the overlay has no
    // subtitle control.
    static pf::Ref<GXPosterSuperShowcaseOverlayControl> overlay(float cover, bool subtitle, bool badge) {
        auto made = pf::make<GXPosterSuperShowcaseOverlayControl>();
        made->setCoverPercentage(cover);
        const pf::Value attributes = pf::Value::dictionary();
        if (subtitle) made->setSubtitleWithAttributes("Season finale", attributes);
        made->setTitleWithAttributes("The Lighthouse", attributes);
        if (badge) made->setBadge(pf::make<FixedBadge>());
        made->setFrame(kFrame);
        made->drawingBoundsWithFrame(kFrame);
        return made;
    }
    static constexpr pf::Rect kFrame = {0, 0, 400, 200};
};

TEST_F(SuperShowcaseOverlay, TextLinesSitAtSharesOfTheHeightAndTheBadgeOnlyOnLargeOverlays) {
    enum Flow { TextThenBadge, BadgeThenText, TopToBottom };
    enum X { Left, Right, Centred };
    // A cover of 0.3 behaves as a large overlay and 0.25 as a small one. With a subtitle the lines
    // sit at about 37 and 110, and a title alone on a large overlay at 68. On a small overlay
    // BadgeThenText drops the subtitle even when it is set, and the title moves up to 36.
    struct Case {
        Flow flow;
        float cover;
        bool subtitle;
        double subtitleY, titleY;  // -1: not laid out
        pf::Point badge;
        X x;
    } cases[] = {
        {TextThenBadge, 0.3f, true, 37, 110, {370, 85}, Left},
        {TextThenBadge, 0.3f, false, -1, 68, {370, 85}, Left},
        {TextThenBadge, 0.25f, false, -1, 36, {0, 0}, Left},   // the badge is not moved
        {TextThenBadge, 0.25f, true, 36, 110, {0, 0}, Left},
        {BadgeThenText, 0.3f, true, 37, 110, {0, 85}, Right},
        {BadgeThenText, 0.25f, true, -1, 36, {0, 85}, Right},  // no subtitle on small overlays
        {TopToBottom, 0.3f, true, 37, 110, {185, 85}, Centred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flow " << c.flow << " cover " << c.cover << " subtitle " << c.subtitle);
        auto made = overlay(c.cover, c.subtitle, true);
        // The flag passed as true makes each layout move the controls as well as fill the cached
        // frames, which is why the two are compared below.
        switch (c.flow) {
        case TextThenBadge: made->layoutTextThenBadge(kFrame, kFrame, true); break;
        case BadgeThenText: made->layoutBadgeThenText(kFrame, kFrame, true); break;
        case TopToBottom: made->layoutTopToBottom(kFrame, kFrame, true, false); break;
        }
        const pf::Rect title = made->cachedTitleFrame();
        EXPECT_EQ(title.origin.y, c.titleY);
        EXPECT_EQ(made->title()->frame(), title) << "the flag moves the title";
        // The title's width depends on the font, so its x is worked out from the measured width.
        // Only the centred case is rounded down, to start on a whole point.
        const double expectedX = c.x == Left    ? 0
                                 : c.x == Right ? 400 - title.size.width
                                                : std::floor(200 - title.size.width / 2);
        EXPECT_EQ(title.origin.x, expectedX);
        if (c.subtitleY >= 0) {
            EXPECT_EQ(made->cachedSubtitleFrame().origin.y, c.subtitleY);
            EXPECT_EQ(made->subtitle()->frame(), made->cachedSubtitleFrame());
        } else if (made->subtitle()) {
            // A subtitle that is set but left out must have an empty cached frame.
            EXPECT_EQ(made->cachedSubtitleFrame(), pf::Rect{});
        }
        EXPECT_EQ(made->cachedBadgeFrame().origin, c.badge);
        // An origin of zero marks a badge that was not placed, and its size is then not looked at.
        // The one at x 0 and y 85 does count as placed.
        if (c.badge != pf::Point{0, 0}) {
            EXPECT_EQ(made->cachedBadgeFrame().size, (pf::Size{30, 30}));
        }
    }
    EXPECT_DOUBLE_EQ(overlay(0.3f, false, false)->horizontalPaddingFactor(), 0.03756);
}

// The small controls on both screens.
class TemplateControls : public vtest::UIHarnessTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        useSize(GetParam().first, GetParam().second);
        ui();
    }
    // Goes by the height, since the two screens differ in lines as well as in width.
    bool large() const { return GetParam().second == 1080; }
};

TEST_P(TemplateControls, TheProgressContainerCentresItsFixedSizeBar) {
    auto container = pf::make<KRXProgressBarContainerControl>();
    // 300 by 32 at 1080 lines becomes 200 by 21 at 720: 32 * 720 / 1080 is 21.3, brought to a
    // whole number.
    EXPECT_EQ(container->sizeThatFits({}), large() ? (pf::Size{300, 32}) : (pf::Size{200, 21}));
    container->setFrame({0, 0, 300, 20});
    container->layoutSubcontrols();  // nothing to lay out yet

    auto first = pf::make<KRXProgressBarView>(true);
    container->setProgressBar(first);
    container->setProgressBar(nullptr);
    EXPECT_EQ(container->progressBar(), first.get()) << "null is ignored";
    auto bar = pf::make<KRXProgressBarView>(true);
    container->setProgressBar(bar);
    // A second bar replaces the first, which must leave the container, so there is at most one bar
    // inside.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(bar->superview(), container.get());
    container->layoutSubcontrols();
    if (large()) {
        EXPECT_EQ(bar->frame(), (pf::Rect{0, 4, 131, 11})) << "floor of 4.5";
    } else {
        // At 720 lines the bar's height keeps its fraction, 7.33, and only its place is rounded
        // down: (20 - 7.33) / 2 = 6.33 gives 6.
        const double height = 11.0 * 720 / 1080;
        EXPECT_DOUBLE_EQ(bar->frame().size.height, height);
        EXPECT_DOUBLE_EQ(bar->frame().origin.y, std::floor((20 - height) / 2));
    }
}

TEST_P(TemplateControls, AnImageHeaderTallerThanUsualShortensListAndPreview) {
    const double scale = GetParam().second / 1080.0;
    // One factor serves both axes because the two screens have the same shape: 1280 / 1920 equals
    // 720 / 1080.
    auto in1080 = [&](pf::Rect rect) {
        return pf::Rect{rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale};
    };
    const pf::Size screen{double(GetParam().first), double(GetParam().second)};
    // The second header is 23 taller than the first, and that 23 comes off each height: 690 to
    // 667, 614 to 591 and 804 to 781. Origins and widths do not change, so the room is taken from
    // the top.
    struct Case {
        double header;  // 1080-line units
        pf::Rect mediaList, collectionList, preview;
    } cases[] = {
        {277, {983, 0, 880, 690}, {1022, 38, 800, 614}, {77, 54, 852, 804}},
        {300, {983, 0, 880, 667}, {1022, 38, 800, 591}, {77, 54, 852, 781}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        auto media = pf::make<KRXMediaListWithImageHeaderControl>();
        ASSERT_TRUE(media->imageHeaderView());
        EXPECT_TRUE(media->imageHeaderView()->shouldDisplayGradient());
        // The first subview lies at the back, so the list is drawn over the header where they
        // overlap.
        EXPECT_EQ(media->subviews().front().get(), static_cast<GXControl*>(media->imageHeaderView()))
            << "under the list";
        // No picture is needed: with a null proxy, the pixel bounds alone give the header its
        // proportions.
        media->imageHeaderView()->setImageProxyPixelBoundsAlignmentRectInsets(nullptr, {1920, c.header}, {});
        media->setFrame({{0, 0}, screen});
        media->layoutSubcontrols();
        const pf::Rect header = media->imageHeaderView()->frame();
        // The header's picture fits the width in whole points.
        EXPECT_NEAR(header.size.height, c.header * scale, 1);
        // The y axis runs upwards here, so touching the top edge means that origin plus height
        // equals the screen's height.
        EXPECT_NEAR(header.origin.y + header.size.height, screen.height, 1e-6) << "against the top edge";
        EXPECT_EQ(header.origin.x, 0);
        const pf::Rect list = media->list()->frame();
        const pf::Rect expected = in1080(c.mediaList);
        EXPECT_NEAR(list.origin.x, expected.origin.x, 1e-6);
        EXPECT_NEAR(list.size.height, expected.size.height + (c.header * scale - header.size.height), 1e-6);
        EXPECT_NEAR(list.size.width, expected.size.width, 1e-6);

        auto collection = KRXItemCollectionWithImageHeaderView::withListAlignment(2);
        ASSERT_TRUE(collection);
        auto preview = pf::make<GXMetadataLongDescriptionPreviewControl>();
        collection->setPreview(preview);
        auto fixed = pf::make<FixedHeader>(c.header * scale);
        collection->setListHeader(fixed);
        EXPECT_EQ(collection->subviews().front().get(), static_cast<GXControl*>(fixed.get())) << "behind the rest";
        collection->setFrame({{0, 0}, screen});
        collection->layoutSubcontrols();
        const pf::Rect listFrame = collection->listFrame();
        const pf::Rect expectedList = in1080(c.collectionList);
        EXPECT_NEAR(listFrame.origin.x, expectedList.origin.x, 1e-6);
        EXPECT_NEAR(listFrame.origin.y, expectedList.origin.y, 1e-6);
        EXPECT_NEAR(listFrame.size.height, expectedList.size.height, 1e-6);
        const pf::Rect previewFrame = preview->frame();
        const pf::Rect expectedPreview = in1080(c.preview);
        EXPECT_NEAR(previewFrame.origin.x, expectedPreview.origin.x, 1e-6);
        EXPECT_NEAR(previewFrame.origin.y, expectedPreview.origin.y, 1e-6);
        EXPECT_NEAR(previewFrame.size.width, expectedPreview.size.width, 1e-6);
        EXPECT_NEAR(previewFrame.size.height, expectedPreview.size.height, 1e-6);
        // The collection sets up the preview it was handed: no added margins, artwork at the
        // bottom, and a size limit of 324 by 439 at 1080 lines, which is 216 by about 292.7 at
        // 720.
        EXPECT_FALSE(preview->shouldAddMarginsToBounds());
        EXPECT_TRUE(preview->shouldBottomAlignArtwork());
        EXPECT_NEAR(preview->maxArtworkSize().width, 324 * scale, 1e-6);
        EXPECT_NEAR(preview->maxArtworkSize().height, 439 * scale, 1e-6);
    }
    // Of the alignments tried here only 2, used above, gives a view. The others give null, so
    // callers must check the result.
    for (int alignment : {0, 1, 3}) EXPECT_FALSE(KRXItemCollectionWithImageHeaderView::withListAlignment(alignment));

    // Bounds with no area lay nothing out.
    auto empty = pf::make<KRXMediaListWithImageHeaderControl>();
    // One side of zero is enough to make the area empty, even with a height of 500. The list must
    // then keep the frame it had before layout.
    const pf::Rect before = empty->list()->frame();
    empty->setFrame({0, 0, 0, 500});
    empty->layoutSubcontrols();
    EXPECT_EQ(empty->list()->frame(), before);
}

INSTANTIATE_TEST_SUITE_P(Screens, TemplateControls, testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

class TemplateElements : public testing::Test {
protected:
    // The document is kept in the fixture so that the parsed tree outlives this call, and a second
    // call replaces it. A failed parse is recorded as a test failure and returns null before the
    // root element is touched.
    pf::Ref<KRXFeedElement> build(const std::string& xml) {
        document = KRXXMLDocument::initWithDataError(xml, nullptr);
        EXPECT_TRUE(document) << xml;
        if (!document) return nullptr;
        return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), merchant, nullptr);
    }
    pf::Ref<KRXFeedMerchant> merchant = pf::make<KRXFeedMerchant>();
    pf::Ref<KRXXMLDocument> document;
};

TEST_F(TemplateElements, AnAdornmentReadsItsTextsImagesAndPlacement) {
    auto full = pf::dynamicCast<KRXFeedSuperShowcasePosterAdornmentElement>(
        build("<superShowcaseAdornment actionTextAlignment=\"right\" verticalJustification=\"bottom\">"
              "<slug>NEW</slug><title>The Lighthouse</title><body>Two keepers.</body>"
              "<titleImage src=\"http://127.0.0.1:9/t.png\"/><logoImage src=\"http://127.0.0.1:9/l.png\"/>"
              "<actionText>Watch now</actionText></superShowcaseAdornment>"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->slug(), "NEW");
    EXPECT_EQ(full->title(), "The Lighthouse");
    EXPECT_EQ(full->body(), "Two keepers.");
    EXPECT_EQ(full->actionText(), "Watch now");
    EXPECT_EQ(full->actionTextAlignment(), "right");
    EXPECT_EQ(full->justification(), "bottom");
    ASSERT_TRUE(full->titleImage() && full->logoImage());
    // The images are elements in their own right, with the adornment as their parent.
    EXPECT_EQ(full->titleImage()->parent().get(), static_cast<KRXFeedElement*>(full.get()));
    EXPECT_EQ(full->logoImage()->url(), "http://127.0.0.1:9/l.png");

    auto empty = pf::dynamicCast<KRXFeedSuperShowcasePosterAdornmentElement>(build("<superShowcaseAdornment/>"));
    ASSERT_TRUE(empty);
    // Texts and attributes left out of the XML are reported as absent, not as empty strings, and
    // missing images as null.
    EXPECT_FALSE(empty->slug() || empty->title() || empty->body() || empty->actionText());
    EXPECT_FALSE(empty->actionTextAlignment() || empty->justification());
    EXPECT_FALSE(empty->titleImage() || empty->logoImage());
}

TEST_F(TemplateElements, AnExtraMediaBadgeKeepsItsPlace) {
    // A missing index and one that is not a number both give 0, so the two cannot be told apart
    // afterwards. A negative one is kept as it stands, so users of the index must be ready for -1.
    struct Case {
        std::string attribute;
        int32_t index;
    } cases[] = {{"", 0}, {" insertIndex=\"3\"", 3}, {" insertIndex=\"-1\"", -1}, {" insertIndex=\"x\"", 0}};
    for (const Case& c : cases) {
        auto badge = pf::dynamicCast<KRXFeedAdditionalMediaBadgeElement>(
            build("<urlBadge src=\"http://127.0.0.1:9/b.png\"" + c.attribute + "/>"));
        ASSERT_TRUE(badge) << c.attribute;
        EXPECT_EQ(badge->insertIndex(), c.index) << c.attribute;
        EXPECT_EQ(badge->url(), "http://127.0.0.1:9/b.png") << "read as any image";
    }
}

}  // namespace
