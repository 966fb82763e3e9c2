/*
 * Checks the layers that fade or cut up content: a mask with soft edges, a layer whose gradient
 * filter depends on an orientation, a layer that shows wide content through tiles, and frames kept
 * in design units. The mask is drawn into a bitmap and judged by its alpha values, while the
 * others are judged by their filters, sublayers and frames. Scaled frames are tested under the
 * harness because the result depends on the screen size: the second of those tests expects 1.5
 * times the first.
 */
#include "ui/controls/GXFadeMaskLayer.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "tests/support/ui/UIHarnessTest.h"

#include <gtest/gtest.h>

namespace {

// The mask drawn into a y-up bitmap of its size; alpha read at (x, y) in the mask's own space.
struct DrawnMask {
    // Width and height are truncated to whole pixels, so the masks tested here use whole sizes.
    explicit DrawnMask(GXFadeMaskLayer& mask) {
        pf::Size size = mask.bounds().size;
        height = int(size.height);
        auto context = pf::GraphicsContext::bitmapContext(int(size.width), height, true);
        mask.drawRect(mask.bounds(), *context);
        image = context->makeImage();
    }
    // Bitmap rows count from the top while the mask counts from the bottom, hence the flip: in a
    // mask 100 high, y = 99 reads row 0. The top byte of the pixel is its alpha.
    int alpha(int x, int y) const { return int(image->pixelAt(x, height - 1 - y) >> 24); }
    int height;
    pf::Ref<pf::Image> image;
};

// Draws into this layer: a solid picture of the layer's size.
class Filler final : public pf::Object, public pf::LayerDelegate {
public:
    void drawLayerInContext(PFLayer& layer, pf::GraphicsContext& context) override {
        context.setFillColor(PFColor::colorWithRGBA(1, 0, 0, 1).get());
        context.fillRect(layer.bounds());
    }
    bool drawsLayerContent(const PFLayer&) const override { return true; }
};

}  // namespace

TEST(GXFadeMaskLayer, BandsFadeToClearAtTheirEdgesAndTheLaterBandLiesOverTheEarlier) {
    auto mask = pf::make<GXFadeMaskLayer>();
    mask->setBounds({0, 0, 400, 100});
    // Fade sizes are fractions of the bounds: 0.25 of 100 gives a top band from y 75 to 100, and
    // 0.1 of 400 a left band from x 0 to 40.
    mask->setTopFadeHeight(0.25f);
    mask->setLeftFadeWidth(0.1f);
    DrawnMask drawn(*mask);
    EXPECT_EQ(drawn.alpha(200, 40), 255);
    EXPECT_EQ(drawn.alpha(45, 10), 255);  // inside the opaque rectangle (40, 0, 360, 75)
    // The outermost pixel is sampled near its centre and need not be exactly clear, so the limit
    // is 16 and not 0.
    for (int y = 0; y < 75; y += 9) EXPECT_LT(drawn.alpha(0, y), 16) << "left edge at y " << y;
    for (int x = 40; x < 400; x += 37) EXPECT_LT(drawn.alpha(x, 99), 16) << "top edge at x " << x;
    EXPECT_GT(drawn.alpha(200, 80), drawn.alpha(200, 95));  // fading upward
    // In the corner the left band is painted over the top one: at the left edge the top band's
    // fade shows through, and near the left band's inner line it is nearly opaque up to the top.
    EXPECT_GT(drawn.alpha(0, 81), 150);
    EXPECT_GT(drawn.alpha(38, 99), 200);
    // At x 20 the left band is halfway through its 40 points and the top band beneath it is almost
    // clear, so about half of 255 remains.
    EXPECT_NEAR(drawn.alpha(20, 99), 128, 12);

    // Fractions that make less than one point draw no band: the whole mask is opaque.
    auto thin = pf::make<GXFadeMaskLayer>();
    thin->setBounds({0, 0, 400, 100});
    // 0.005 of 100 is 0.5 points and 0.002 of 400 is 0.8 points, both below the one-point limit.
    thin->setTopFadeHeight(0.005f);
    thin->setRightFadeWidth(0.002f);
    DrawnMask plain(*thin);
    EXPECT_EQ(plain.alpha(200, 99), 255);
    EXPECT_EQ(plain.alpha(399, 50), 255);
}

TEST(GXFadeMaskLayer, ALayoutTurnsTheMaskAnimationOnByItsOwnEntry) {
    auto quiet = pf::make<GXFadeMaskLayer>(pf::Value::dictionary(
        {{"boundsWidth", 300}, {"boundsHeight", 100}, {"topFadeHeight", 0.5}}));
    // Without the entry the layer holds no action object for "contents"; the entry installs one
    // and the setter takes it away again.
    EXPECT_FALSE(quiet->actions()["contents"].objectValue());
    EXPECT_EQ(quiet->topFadeHeight(), 0.5f);
    auto animated = pf::make<GXFadeMaskLayer>(pf::Value::dictionary(
        {{"boundsWidth", 300}, {"boundsHeight", 100}, {"enableMaskAnimation", true}}));
    EXPECT_TRUE(animated->actions()["contents"].objectValue());
    animated->setEnableMaskAnimation(false);
    EXPECT_FALSE(animated->actions()["contents"].objectValue());
}

TEST(KRXFadeLayer, OrientationPicksTheGradientOfItsFilter) {
    auto left = pf::make<KRXFadeLayer>(2);
    ASSERT_EQ(left->layer()->filters().count(), 1u);
    auto filter = left->layer()->filters()[0].objectValueAs<pf::LayerFilter>();
    EXPECT_EQ(filter->name(), "multiply");
    EXPECT_EQ(filter->type(), pf::LayerFilter::kMultiplyGradient);
    // Orientation 2 runs from opaque at x 0 to clear at x 1, in unit coordinates across the layer.
    EXPECT_EQ(filter->valueForKey("inputColor0").objectValueAs<PFColor>()->alpha(), 1.0);
    EXPECT_EQ(filter->valueForKey("inputColor1").objectValueAs<PFColor>()->alpha(), 0.0);
    EXPECT_EQ(pf::pointFromValue(filter->valueForKey("inputPoint0")), pf::Point(0, 0));
    EXPECT_EQ(pf::pointFromValue(filter->valueForKey("inputPoint1")), pf::Point(1, 0));
    EXPECT_NE(left->backgroundColor(), nullptr);

    auto bottom = pf::make<KRXFadeLayer>(1, 0.8f, 0.2f);
    auto bottomFilter = bottom->layer()->filters()[0].objectValueAs<pf::LayerFilter>();
    // With orientation 1 the gradient starts at (0, 1) with the last constructor argument, 0.2.
    // The tolerance covers the conversion from float to double.
    EXPECT_NEAR(bottomFilter->valueForKey("inputColor0").objectValueAs<PFColor>()->alpha(), 0.2, 1e-6);
    EXPECT_EQ(pf::pointFromValue(bottomFilter->valueForKey("inputPoint0")), pf::Point(0, 1));

    auto plain = pf::make<KRXFadeLayer>(7);
    // An orientation without a gradient leaves the filters null, not an empty array, and sets no
    // background colour.
    EXPECT_TRUE(plain->layer()->filters().isNull());
    EXPECT_EQ(plain->backgroundColor(), nullptr);
}

TEST(GXTiledLayer, WideContentIsShownThroughTiles) {
    auto tiled = pf::make<GXTiledLayer>();
    tiled->setTileSize({2047.5, 10.2});
    // The tile size is not kept as given: 2047.5 by 10.2 reads back as 2046 by 11.
    EXPECT_EQ(tiled->tileSize(), pf::Size(2046, 11));
    tiled->setTileSize({2046, 40});
    auto filler = pf::make<Filler>();
    // The layer gets a weak reference to its delegate, so the local variable has to keep the
    // filler alive through both display calls.
    tiled->setDelegate(pf::IWeak<pf::LayerDelegate>(filler));
    tiled->setBounds({0, 0, 5000, 40});
    tiled->display();
    // 5000 points need three tiles of 2046, the last of which runs past the end to 6138. Each tile
    // shows its part through a unit-space offset: 0, 0.4092 and 0.8184.
    ASSERT_EQ(tiled->sublayers().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tiled->sublayers()[i]->frame(), pf::Rect(2046.0 * i, 0, 2046, 40));
        EXPECT_DOUBLE_EQ(tiled->sublayers()[i]->contentsRect().origin.x, 2046.0 * i / 5000);
    }
    EXPECT_EQ(tiled->contents(), nullptr);

    // 2000 points fit into one tile, so the sublayers are dropped and the layer carries the
    // picture itself, which it did not while tiled.
    tiled->setBounds({0, 0, 2000, 40});
    tiled->display();
    EXPECT_TRUE(tiled->sublayers().empty());
    ASSERT_NE(tiled->contents(), nullptr);
    EXPECT_EQ(tiled->contents()->width(), 2000);
}

using GXScalingLayoutScreen = vtest::UIHarnessTest;

TEST_F(GXScalingLayoutScreen, ScaledFramesMeasureFromTheOrigin) {
    (void)ui();
    auto parent = PFLayer::layer();
    auto child = PFLayer::layer();
    GXLayerSetScaledFrame(*child, {100, 50, 200, 100});
    parent->addSublayer(child);
    // The size reaches from the parent's origin to the far corner of the child: 100 + 200 by 50 +
    // 100.
    EXPECT_EQ(GXScalingLayoutManager::layoutManager()->preferredSizeOfLayer(*parent), pf::Size(300, 150));
    auto control = GXControlWithScaledFrame({10, 20, 30, 40});
    EXPECT_EQ(GXLayerScaledFrame(*control->layer()), pf::Rect(10, 20, 30, 40));
}

TEST_F(GXScalingLayoutScreen, ScaledFramesAt1080Lines) {
    useSize(1920, 1080);
    (void)ui();
    auto parent = PFLayer::layer();
    auto child = PFLayer::layer();
    GXLayerSetScaledFrame(*child, {100, 50, 200, 100});
    parent->addSublayer(child);
    // The child's frame stays in design units, and the manager multiplies by 1.5: 300 by 150
    // becomes 450 by 225. The real frame is checked after the layout call that follows.
    EXPECT_EQ(GXScalingLayoutManager::layoutManager()->preferredSizeOfLayer(*parent), pf::Size(450, 225));
    GXScalingLayoutManager::layoutManager()->layoutSublayersOfLayer(*parent);
    EXPECT_EQ(child->frame(), pf::Rect(150, 75, 300, 150));
}
