#include "platform/graphics/Compositor.h"
#include "platform/graphics/DisplayLink.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GradientLayer.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/LayerDelegate.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/PFLayer.h"
#include "tests/platform/graphics/GraphicsClockFixture.h"

#include <cmath>
#include <cstdint>
#include <vector>

using pf::Ref;
using pf::Value;

namespace {

struct RGBA {
    int r, g, b, a;
};

RGBA at(const pf::Image& image, int x, int y) {
    uint32_t p = image.pixelAt(x, y);
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), int(p >> 24)};
}

void expectColor(const pf::Image& image, int x, int y, RGBA want, const char* what, int tolerance = 3) {
    RGBA got = at(image, x, y);
    EXPECT_NEAR(got.r, want.r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.g, want.g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.b, want.b, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(got.a, want.a, tolerance) << what << " at " << x << "," << y;
}

Ref<PFColor> rgb(double r, double g, double b) { return PFColor::colorWithRGBA(r, g, b, 1); }

class CompositorTest : public GraphicsClockTest {
protected:
    void SetUp() override {
        GraphicsClockTest::SetUp();
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        root = PFLayer::layer();
        root->setBounds({0, 0, 1280, 720});
        root->setPosition({640, 360});
        root->setGeometryFlipped(true);
        compositor = pf::make<pf::Compositor>(1280, 720);
        compositor->setRootLayer(root);
    }
    void TearDown() override {
        pf::Transaction::commit();
        GraphicsClockTest::TearDown();
    }
    Ref<PFLayer> box(pf::Rect frame, Ref<PFColor> color, PFLayer* parent = nullptr) {
        auto layer = PFLayer::layer();
        layer->setFrame(frame);
        layer->setBackgroundColor(color);
        (parent ? parent : root.get())->addSublayer(layer);
        return layer;
    }
    Ref<pf::Image> frame() {
        compositor->renderFrame();
        return compositor->snapshot();
    }

    Ref<PFLayer> root;
    Ref<pf::Compositor> compositor;
};

// A 30 x 30 picture of nine 10 x 10 squares, each its own colour.
Ref<pf::Image> ninePatch() {
    const uint32_t colours[3][3] = {{0xffff0000, 0xff00ff00, 0xff0000ff},
                                    {0xffffff00, 0xffffffff, 0xff00ffff},
                                    {0xffff00ff, 0xff808080, 0xff000000}};
    std::vector<uint32_t> pixels(900);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) pixels[size_t(y) * 30 + x] = colours[y / 10][x / 10];
    return pf::Image::imageWithPixels(30, 30, pixels.data());
}

}  // namespace

TEST_F(CompositorTest, DrawsColourOpacityAndTheUpwardYAxis) {
    box({0, 0, 100, 100}, rgb(1, 0, 0));  // bottom left: y points up below the root
    auto faded = box({200, 600, 100, 100}, rgb(0, 0, 1));
    faded->setOpacity(0.5);
    auto image = frame();
    EXPECT_EQ(image->size(), (pf::Size{1280, 720}));
    expectColor(*image, 50, 670, {255, 0, 0, 255}, "red square");
    expectColor(*image, 50, 50, {0, 0, 0, 255}, "background above it");
    expectColor(*image, 250, 70, {0, 0, 128, 255}, "half-opaque blue near the top");
}

TEST_F(CompositorTest, ScalesTheRootToAnOutputOfAnotherSize) {
    box({100, 100, 100, 100}, rgb(0, 1, 0));
    compositor->setOutputSize(1920, 1080);
    auto image = frame();
    EXPECT_EQ(image->size(), (pf::Size{1920, 1080}));
    // Design (100..200, 100..200) y up -> output x 150..300, y 780..930.
    expectColor(*image, 155, 925, {0, 255, 0, 255}, "inside, scaled");
    expectColor(*image, 295, 785, {0, 255, 0, 255}, "inside, far corner");
    expectColor(*image, 140, 925, {0, 0, 0, 255}, "left of it");
    expectColor(*image, 155, 935, {0, 0, 0, 255}, "below it");

    compositor->setScalesRootLayerToOutput(false);  // the design size, unscaled, at the top left
    image = frame();
    expectColor(*image, 105, 615, {0, 255, 0, 255}, "unscaled");
    expectColor(*image, 250, 615, {0, 0, 0, 255}, "past the unscaled square");
}

TEST_F(CompositorTest, ClipsTransformsMasksAndFilters) {
    auto clip = box({0, 0, 100, 100}, rgb(0, 0, 1));
    clip->setMasksToBounds(true);
    box({50, 50, 200, 200}, rgb(1, 0, 0), clip.get());  // only its corner inside the clip shows

    auto turned = box({400, 300, 200, 20}, rgb(0, 1, 0));  // a flat bar, stood upright
    turned->setTransform(pf::Transform3D::makeRotation(M_PI / 2, 0, 0, 1));

    auto masked = box({700, 300, 100, 100}, rgb(1, 1, 0));
    auto mask = PFLayer::layer();
    mask->setFrame({0, 0, 50, 100});  // the left half
    mask->setBackgroundColor(rgb(0, 0, 0));
    masked->setMask(mask);

    auto tinted = box({900, 300, 100, 100}, rgb(1, 1, 1));
    auto tint = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "tint");
    tint->setValueForKey(Value(PFColor::colorWithRGBA(1, 0.5, 0, 1)), "inputColor");
    tinted->setFilters(Value::array({Value(tint)}));

    auto image = frame();
    expectColor(*image, 75, 645, {255, 0, 0, 255}, "child inside the clip");
    expectColor(*image, 25, 695, {0, 0, 255, 255}, "clipping parent");
    expectColor(*image, 150, 570, {0, 0, 0, 255}, "child outside the clip");
    // The bar's centre is at (500, 310) y up = (500, 410) down; upright it spans y 310..510.
    expectColor(*image, 500, 330, {0, 255, 0, 255}, "rotated bar, top");
    expectColor(*image, 450, 410, {0, 0, 0, 255}, "where the flat bar would have been");
    expectColor(*image, 720, 370, {255, 255, 0, 255}, "masked layer, left half");
    expectColor(*image, 780, 370, {0, 0, 0, 255}, "masked layer, right half");
    expectColor(*image, 950, 370, {255, 128, 0, 255}, "tinted white");
}

TEST_F(CompositorTest, AGaussianBlurSpreadsAnEdgeOverItsRadius) {
    auto blurred = box({200, 200, 400, 200}, rgb(0, 0, 0));
    box({200, 0, 200, 200}, rgb(1, 1, 1), blurred.get());  // white on the right half
    auto blur = pf::LayerFilter::filterWithType(pf::LayerFilter::kGaussianBlur, "blur");
    blur->setValueForKey(Value(9.0), "inputRadius");
    blurred->setFilters(Value::array({Value(blur)}));
    auto sharp = box({200, 420, 400, 100}, rgb(0, 0, 0));
    box({200, 0, 200, 100}, rgb(1, 1, 1), sharp.get());

    auto image = frame();
    // Output rows run down: the blurred layer spans y 320..520, its edge at x 400.
    auto grey = [&](int x, int y) { return int(image->pixelAt(x, y) >> 8 & 0xff); };
    EXPECT_EQ(grey(300, 420), 0) << "far from the edge it stays black";
    EXPECT_EQ(grey(500, 420), 255) << "and white";
    EXPECT_NEAR(grey(400, 420), 128, 16) << "the edge is half way";
    EXPECT_GT(grey(392, 420), 20) << "light spills a radius to the left";
    EXPECT_LT(grey(408, 420), 235) << "and dark to the right";
    EXPECT_EQ(grey(398, 250), 0) << "the layer without the filter keeps its edge";
    EXPECT_EQ(grey(402, 250), 255);
}

TEST_F(CompositorTest, StretchesNinePartContentAndKeepsPicturesUpright) {
    auto stretched = PFLayer::layer();
    stretched->setFrame({0, 0, 90, 90});
    stretched->setContents(ninePatch());
    stretched->setContentsCenter({1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3});
    root->addSublayer(stretched);
    auto image = frame();
    // Output rows: the layer spans y 630..720; the picture's first row is at the top.
    expectColor(*image, 5, 635, {255, 0, 0, 255}, "top-left corner, kept 10 px");
    expectColor(*image, 45, 635, {0, 255, 0, 255}, "top edge, stretched");
    expectColor(*image, 85, 635, {0, 0, 255, 255}, "top-right corner");
    expectColor(*image, 45, 675, {255, 255, 255, 255}, "middle");
    expectColor(*image, 5, 715, {255, 0, 255, 255}, "bottom-left corner");
    expectColor(*image, 15, 635, {0, 255, 0, 255}, "just past the corner is edge");

    // Caps of half the picture each way leave a middle of no size: the seam between the caps is
    // stretched over the edges and the middle, which are never left open.
    auto halves = PFLayer::layer();
    halves->setFrame({200, 0, 90, 90});
    halves->setContents(ninePatch());
    halves->setContentsCenter({0.5, 0.5, 0, 0});
    root->addSublayer(halves);
    image = frame();
    // The seam runs through the middle squares of the picture: green above, white in the middle.
    expectColor(*image, 205, 635, {255, 0, 0, 255}, "top-left corner, kept 15 px");
    expectColor(*image, 245, 635, {0, 255, 0, 255}, "top edge, the seam stretched");
    expectColor(*image, 205, 675, {255, 255, 0, 255}, "left edge, the seam stretched");
    expectColor(*image, 245, 675, {255, 255, 255, 255}, "middle");
    expectColor(*image, 205, 715, {255, 0, 255, 255}, "bottom-left corner");
}

TEST_F(CompositorTest, APictureDrawnSmallerThanItsPixelsIsFilteredNotSampled) {
    // A 64 x 64 picture of columns black, white, white, black, ... in a layer of 16 x 16: each
    // output pixel stands for four columns, half black and half white. A sampling filter reads
    // the two white ones in the middle.
    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) pixels[size_t(y) * 64 + x] = x % 4 == 1 || x % 4 == 2 ? 0xffffffff : 0xff000000;
    auto icon = PFLayer::layer();
    icon->setFrame({100, 100, 16, 16});
    icon->setContents(pf::Image::imageWithPixels(64, 64, pixels.data()));
    root->addSublayer(icon);
    auto image = frame();
    // The layer spans output rows 604..620 and columns 100..116.
    for (int y = 606; y < 618; y += 3)
        for (int x = 102; x < 114; x += 3) expectColor(*image, x, y, {128, 128, 128, 255}, "averaged", 24);
}

TEST_F(CompositorTest, RedrawsOnlyTheDamagedRegion) {
    std::vector<Ref<PFLayer>> tiles;
    for (int i = 0; i < 10; ++i) tiles.push_back(box({i * 120.0, 0, 100, 100}, rgb(0, 0, 1)));
    auto first = compositor->renderFrame();
    EXPECT_EQ(first, pf::Rect(0, 0, 1280, 720));
    EXPECT_TRUE(compositor->renderFrame().isNull());  // nothing changed

    tiles[3]->setBackgroundColor(rgb(1, 0, 0));
    pf::Rect damage = compositor->renderFrame();
    ASSERT_FALSE(damage.isNull());
    EXPECT_TRUE(damage.containsRect({360, 620, 100, 100})) << damage.description();
    EXPECT_LT(damage.width() * damage.height(), 130.0 * 130.0) << damage.description();
    EXPECT_LE(compositor->layersDrawnLastFrame(), 3);  // the root and the changed tile
    auto image = compositor->snapshot();
    expectColor(*image, 410, 670, {255, 0, 0, 255}, "changed tile");
    expectColor(*image, 530, 670, {0, 0, 255, 255}, "untouched neighbour");

    tiles[5]->removeFromSuperlayer();
    image = frame();
    expectColor(*image, 650, 670, {0, 0, 0, 255}, "where the removed tile was");
}

TEST_F(CompositorTest, AnimatedFramesShowPresentationValuesAndTransitionsBlend) {
    auto moving = box({0, 600, 100, 100}, rgb(1, 1, 1));
    auto slide = PFBasicAnimation::animationWithKeyPath("position.x");
    slide->setFromValue(50.0);
    slide->setToValue(1050.0);
    slide->setDuration(1);
    slide->setTimingFunction(pf::TimingFunction::linear());
    moving->addAnimationForKey(slide, "slide");
    now() += 0.5;
    auto image = frame();
    expectColor(*image, 550, 70, {255, 255, 255, 255}, "half-way along");
    expectColor(*image, 50, 70, {0, 0, 0, 255}, "where the model is");

    auto panel = box({400, 200, 100, 100}, rgb(1, 0, 0));
    frame();
    panel->setBackgroundColor(rgb(0, 0, 1));
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(1);
    fade->setTimingFunction(pf::TimingFunction::linear());
    panel->addAnimationForKey(fade, "transition");
    compositor->renderFrame();  // the old look is taken now
    now() += 0.5;
    image = frame();
    expectColor(*image, 450, 470, {128, 0, 128, 255}, "half faded", 6);
    now() += 1;
    image = frame();
    expectColor(*image, 450, 470, {0, 0, 255, 255}, "after the fade");
}

TEST_F(CompositorTest, PerspectiveNarrowsALayerTurnedAboutTheVerticalAxis) {
    auto card = box({540, 260, 200, 200}, rgb(0, 1, 0));
    pf::Transform3D perspective;
    perspective.m34 = -1.0 / 500;
    card->setTransform(pf::Transform3D::makeRotation(M_PI / 3, 0, 1, 0).concat(perspective));
    auto image = frame();
    expectColor(*image, 640, 360, {0, 255, 0, 255}, "centre still covered");
    expectColor(*image, 550, 360, {0, 0, 0, 255}, "the near-left edge has moved in");
}

TEST_F(CompositorTest, PicturesTurnedInPerspectiveStayUpright) {
    // Red above blue: a picture drawn upside down swaps them.
    std::vector<uint32_t> pixels(40 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) pixels[size_t(y) * 40 + x] = y < 20 ? 0xffff0000 : 0xff0000ff;
    auto picture = pf::Image::imageWithPixels(40, 40, pixels.data());
    pf::Transform3D perspective;
    perspective.m34 = -1.0 / 500;
    const pf::Transform3D turned = pf::Transform3D::makeRotation(M_PI / 10, 0, 1, 0).concat(perspective);
    for (bool flipped : {true, false}) {
        SCOPED_TRACE(flipped ? "y up superlayer" : "y down superlayer");
        root->setGeometryFlipped(flipped);
        // Spans output rows 260..460 either way: the frame is centred on the root.
        auto card = PFLayer::layer();
        card->setFrame({540, 260, 200, 200});
        card->setContents(picture);
        root->addSublayer(card);
        auto flat = frame();
        expectColor(*flat, 640, 300, {255, 0, 0, 255}, "flat picture, top");
        expectColor(*flat, 640, 420, {0, 0, 255, 255}, "flat picture, bottom");
        card->setTransform(turned);
        auto image = frame();
        expectColor(*image, 640, 300, {255, 0, 0, 255}, "turned picture, top");
        expectColor(*image, 640, 420, {0, 0, 255, 255}, "turned picture, bottom");
        card->removeFromSuperlayer();
    }
}

TEST_F(CompositorTest, RendersASubtreeAndDelegateDrawingIntoABitmap) {
    class Stripe final : public pf::Object, public pf::LayerDelegate {
    public:
        int draws = 0;
        bool drawsLayerContent(const PFLayer&) const override { return true; }
        void drawLayerInContext(PFLayer&, pf::GraphicsContext& context) override {
            ++draws;
            context.setFillColor(PFColor::colorWithRGBA(1, 0, 1, 1).get());
            context.fillRect({0, 0, 10, 40});
        }
    };
    auto stripe = pf::make<Stripe>();
    auto panel = PFLayer::layer();
    panel->setFrame({0, 0, 40, 40});
    panel->setBackgroundColor(rgb(0, 1, 1));
    panel->setDelegate(stripe);
    auto gradient = pf::GradientLayer::layer();
    gradient->setFrame({20, 0, 20, 40});
    gradient->setColors(Value::array({Value(rgb(0, 0, 0)), Value(rgb(1, 1, 1))}));
    gradient->setStartPoint({0, 0.5});
    gradient->setEndPoint({1, 0.5});
    panel->addSublayer(gradient);
    panel->setNeedsDisplay();

    auto image = pf::Compositor::renderLayerToImage(*panel, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (pf::Size{80, 80}));
    expectColor(*image, 10, 40, {255, 0, 255, 255}, "delegate drawing");
    expectColor(*image, 30, 40, {0, 255, 255, 255}, "background");
    EXPECT_LT(at(*image, 42, 40).r, 40) << "gradient start";
    EXPECT_GT(at(*image, 78, 40).r, 215) << "gradient end";

    // In a frame, the drawing is kept until the layer asks to be drawn again.
    root->addSublayer(panel);
    frame();
    panel->setPosition({300, 300});
    frame();
    int drawsBefore = stripe->draws;
    panel->setPosition({400, 300});
    frame();
    EXPECT_EQ(stripe->draws, drawsBefore);
    panel->setNeedsDisplay();
    frame();
    EXPECT_EQ(stripe->draws, drawsBefore + 1);
}

TEST_F(CompositorTest, DisplayLinksFireOncePerFrameUntilInvalidated) {
    std::vector<double> times;
    auto link = pf::DisplayLink::displayLinkWithCallback([&](pf::DisplayLink& l) { times.push_back(l.timestamp()); });
    EXPECT_TRUE(compositor->needsFrame());
    compositor->renderFrame(1.0);
    link->setPaused(true);
    compositor->renderFrame(2.0);
    link->setPaused(false);
    compositor->renderFrame(3.0);
    link->invalidate();
    compositor->renderFrame(4.0);
    EXPECT_EQ(times, (std::vector<double>{1.0, 3.0}));
    EXPECT_FALSE(pf::DisplayLink::anyRunning());
}

TEST_F(CompositorTest, ReorderingSublayersRedrawsWhereTheyOverlap) {
    auto red = box({0, 0, 100, 100}, rgb(1, 0, 0));
    auto blue = box({50, 0, 100, 100}, rgb(0, 0, 1));
    auto image = frame();
    expectColor(*image, 75, 670, {0, 0, 255, 255}, "blue in front");
    root->setSublayers({blue, red});
    image = frame();
    expectColor(*image, 75, 670, {255, 0, 0, 255}, "red in front after reordering");
}

TEST(GraphicsContext, DrawsPathsGradientsShadowsAndCompositeOperations) {
    auto context = pf::GraphicsContext::bitmapContext(100, 100);
    // A rounded square: its corner stays clear, its edge is filled.
    context->beginPath();
    context->addRoundedRect({10, 10, 40, 40}, 12);
    context->setFillColor(PFColor::colorWithRGBA(0, 1, 0, 1).get());
    context->fillPath();
    // A corner made of a tangent arc, kept as a path object, then stroked.
    auto corner = pf::Path::path();
    corner->moveTo({60, 10});
    corner->arcToPoint({90, 10}, {90, 40}, 10);
    corner->lineTo({90, 40});
    EXPECT_EQ(corner->boundingBox(), pf::Rect(60, 10, 30, 30));
    context->beginPath();
    context->addPath(*corner);
    context->setStrokeColor(PFColor::colorWithRGBA(1, 1, 1, 1).get());
    context->setLineWidth(2);
    context->strokePath();
    // A shadowed square, drawn inside a clip: blurred ink below and to the right of it.
    context->saveGState();
    context->clipToRect({10, 50, 60, 45});
    context->setShadow({6, 6}, 4, nullptr);
    context->setFillColor(PFColor::colorWithRGBA(1, 0, 0, 1).get());
    context->fillRect({20, 60, 20, 20});
    context->restoreGState();
    auto image = context->makeImage();
    expectColor(*image, 30, 30, {0, 255, 0, 255}, "rounded square");
    EXPECT_LT(at(*image, 11, 11).a, 40) << "rounded corner";
    EXPECT_EQ(at(*image, 90, 25).a, 255) << "stroked edge after the arc";
    EXPECT_EQ(at(*image, 75, 25).a, 0) << "inside the corner";
    EXPECT_LT(at(*image, 80, 11).a, 255) << "the arc cuts the corner";
    expectColor(*image, 30, 70, {255, 0, 0, 255}, "shadowed square");
    RGBA shadow = at(*image, 43, 83);
    EXPECT_GT(shadow.a, 20) << "shadow ink";
    EXPECT_LT(shadow.a, 200) << "shadow is soft";

    // Destination-in with grey (d, d, d, d) keeps colours and multiplies alpha by d.
    auto dim = pf::GraphicsContext::bitmapContext(10, 10);
    dim->setFillColor(PFColor::colorWithRGBA(1, 1, 1, 1).get());
    dim->fillRect({0, 0, 10, 10});
    dim->setCompositeOperation(pf::CompositeOperation::DestinationIn);
    dim->setFillColor(PFColor::colorWithRGBA(0.5, 0.5, 0.5, 0.5).get());
    dim->fillRect({0, 0, 10, 10});
    expectColor(*dim->makeImage(), 5, 5, {128, 128, 128, 128}, "dimmed (premultiplied)");

    // Source-in paints only where something already is.
    auto stencil = pf::GraphicsContext::bitmapContext(10, 10);
    stencil->setFillColor(PFColor::colorWithRGBA(1, 1, 1, 1).get());
    stencil->fillRect({0, 0, 5, 10});
    stencil->setCompositeOperation(pf::CompositeOperation::SourceIn);
    stencil->setFillColor(PFColor::colorWithRGBA(0, 0, 1, 1).get());
    stencil->fillRect({0, 0, 10, 10});
    auto stencilled = stencil->makeImage();
    expectColor(*stencilled, 2, 5, {0, 0, 255, 255}, "inside the stencil");
    EXPECT_EQ(at(*stencilled, 8, 5).a, 0) << "outside the stencil";

    // Gradients run from the first colour to the last.
    auto ramp = pf::GraphicsContext::bitmapContext(100, 4);
    ramp->drawLinearGradient(Value::array({Value(rgb(0, 0, 0)), Value(rgb(1, 1, 1))}), Value(), {0, 0}, {100, 0});
    auto rampImage = ramp->makeImage();
    EXPECT_LT(at(*rampImage, 2, 2).r, 10);
    EXPECT_NEAR(at(*rampImage, 50, 2).r, 128, 4);
    EXPECT_GT(at(*rampImage, 97, 2).r, 245);
}

TEST_F(CompositorTest, ShadowsGradientFiltersContentsRectsAndHardEdges) {
    auto shadowed = box({100, 400, 100, 100}, rgb(1, 1, 1));
    shadowed->setShadowOpacity(1);
    shadowed->setShadowRadius(0);
    shadowed->setShadowOffset({20, -20});  // y up: the shadow falls right and down
    shadowed->setShadowColor(rgb(1, 0, 0));

    auto faded = box({300, 400, 100, 100}, rgb(1, 1, 1));
    auto fade = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyGradient, "multiply");
    fade->setValueForKey(Value(PFColor::colorWithRGBA(1, 1, 1, 1)), "inputColor0");
    fade->setValueForKey(Value(PFColor::colorWithRGBA(1, 1, 1, 0)), "inputColor1");
    fade->setValueForKey(pf::valueWithPoint({0, 0}), "inputPoint0");
    fade->setValueForKey(pf::valueWithPoint({1, 0}), "inputPoint1");
    faded->setFilters(Value::array({Value(fade)}));

    auto cropped = PFLayer::layer();
    cropped->setFrame({500, 400, 60, 60});
    cropped->setContents(ninePatch());
    cropped->setContentsRect({2.0 / 3, 0, 1.0 / 3, 1.0 / 3});  // the top-right square only
    root->addSublayer(cropped);

    auto hard = box({700, 400, 100, 100}, rgb(1, 1, 1));
    hard->setTransform(pf::Transform3D::makeRotation(0.3, 0, 0, 1));
    hard->setEdgeAntialiasingMask(0);
    auto soft = box({900, 400, 100, 100}, rgb(1, 1, 1));
    soft->setTransform(pf::Transform3D::makeRotation(0.3, 0, 0, 1));

    auto image = frame();
    // The white square covers y (from the top) 220..320; its shadow 240..340, x 120..220.
    expectColor(*image, 150, 270, {255, 255, 255, 255}, "shadowed layer");
    expectColor(*image, 210, 330, {255, 0, 0, 255}, "its shadow");
    expectColor(*image, 90, 270, {0, 0, 0, 255}, "no shadow on the far side");
    EXPECT_GT(at(*image, 305, 270).r, 240) << "gradient filter start";
    EXPECT_NEAR(at(*image, 350, 270).r, 128, 8) << "gradient filter middle";
    EXPECT_LT(at(*image, 395, 270).r, 15) << "gradient filter end";
    expectColor(*image, 530, 290, {0, 0, 255, 255}, "contents rectangle shows one square");

    // Along the edges of the rotated squares: the hard one has no partly covered pixels.
    auto partial = [&](int x0) {
        int count = 0;
        for (int y = 200; y < 340; ++y)
            for (int x = x0 - 30; x < x0 + 130; ++x) {
                int r = at(*image, x, y).r;
                if (r > 10 && r < 245) ++count;
            }
        return count;
    };
    EXPECT_EQ(partial(700), 0);
    EXPECT_GT(partial(900), 50);
}

TEST_F(CompositorTest, PushTransitionsSlideTheNewLookIn) {
    auto panel = box({0, 520, 200, 200}, rgb(1, 0, 0));  // top left of the output
    frame();
    panel->setBackgroundColor(rgb(0, 0, 1));
    auto push = pf::TransitionAnimation::animation();
    push->setType(kPFTransitionPush);
    push->setSubtype(kPFTransitionFromRight);
    push->setDuration(1);
    push->setTimingFunction(pf::TimingFunction::linear());
    panel->addAnimationForKey(push, "transition");
    compositor->renderFrame();
    now() += 0.25;
    auto image = frame();
    // A quarter through: the old look is 50 px out to the left, the new one 150 px in.
    expectColor(*image, 100, 100, {255, 0, 0, 255}, "old look still on the left");
    expectColor(*image, 180, 100, {0, 0, 255, 255}, "new look coming in on the right");
}

TEST_F(CompositorTest, SublayerTransformGivesPerspectiveToSublayers) {
    auto stage = box({340, 160, 600, 400}, nullptr);
    pf::Transform3D perspective;
    perspective.m34 = -1.0 / 400;
    stage->setSublayerTransform(perspective);
    auto card = box({200, 100, 200, 200}, rgb(0, 1, 0), stage.get());
    card->setTransform(pf::Transform3D::makeRotation(M_PI / 4, 1, 0, 0));
    auto flat = box({200, 100, 200, 200}, rgb(0, 1, 0), stage.get());
    flat->setHidden(true);
    auto image = frame();
    expectColor(*image, 640, 360, {0, 255, 0, 255}, "centre of the tilted card");
    // Tilted about x under perspective, the card's top and bottom edges differ in width.
    auto rowWidth = [&](int y) {
        int w = 0;
        for (int x = 400; x < 880; ++x) w += at(*image, x, y).g > 128;
        return w;
    };
    int top = 0, bottom = 0;
    for (int y = 200; y < 520; ++y) {
        int w = rowWidth(y);
        if (w > 0 && top == 0) top = w;
        if (w > 0) bottom = w;
    }
    EXPECT_GT(std::abs(top - bottom), 20) << top << " vs " << bottom;
}

TEST_F(CompositorTest, RasterizedLayersLookTheSameAndMoveWithTheirPixels) {
    auto build = [&](bool rasterize) {
        auto panel = box({100, 100, 200, 100}, rgb(0, 0, 1));
        panel->setCornerRadius(20);
        panel->setOpacity(0.75);
        panel->setShouldRasterize(rasterize);
        box({20, 20, 60, 60}, rgb(1, 1, 0), panel.get());
        return panel;
    };
    auto plain = build(false);
    auto reference = frame();
    plain->removeFromSuperlayer();
    auto rasterized = build(true);
    auto image = frame();
    for (auto [x, y] : {std::pair{150, 530}, {105, 615}, {290, 525}, {200, 570}, {101, 521}})
        expectColor(*image, x, y, at(*reference, x, y), "rasterized like drawn", 1);
    rasterized->setPosition({rasterized->position().x + 300, rasterized->position().y});
    image = frame();
    expectColor(*image, 450, 530, at(*reference, 150, 530), "moved with its pixels", 1);
    expectColor(*image, 150, 530, {0, 0, 0, 255}, "nothing left behind");
    rasterized->sublayers()[0]->setBackgroundColor(rgb(0, 1, 0));  // a change inside: drawn again
    image = frame();
    EXPECT_GT(at(*image, 450, 570).g, 150);  // the yellow square, now green
    EXPECT_LT(at(*image, 450, 570).r, 30);
}

// A box at a quarter-pixel offset: a named edge blends its outer column or row, an edge left out
// of the mask is hard (full inside, nothing outside).
TEST_F(CompositorTest, EdgeAntialiasingMaskSmoothsOnlyTheNamedEdges) {
    using pf::kLayerBottomEdge, pf::kLayerLeftEdge, pf::kLayerRightEdge, pf::kLayerTopEdge;
    struct Case {
        uint32_t mask;
        bool left, right, bottom, top;
    } cases[] = {
        {kLayerLeftEdge | kLayerRightEdge | kLayerBottomEdge | kLayerTopEdge, true, true, true, true},
        {kLayerLeftEdge | kLayerBottomEdge, true, false, true, false},
        {kLayerRightEdge | kLayerTopEdge, false, true, false, true},
        {0, false, false, false, false},
    };
    auto layer = box({10.25, 10.25, 20, 20}, rgb(1, 0, 0));
    for (const Case& c : cases) {
        layer->setEdgeAntialiasingMask(c.mask);
        auto image = frame();
        auto red = [&](int x, int y) { return at(*image, x, y).r; };  // red over the black frame
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        // Left edge at x 10.25 covers three quarters of column 10; right edge at 30.25 a quarter of 30.
        // y points up: the bottom edge at 10.25 is screen row 709.75, the top at 30.25 row 689.75.
        if (c.left) EXPECT_NEAR(red(10, 700), 191, 4); else EXPECT_EQ(red(10, 700), 255);
        if (c.right) EXPECT_NEAR(red(30, 700), 64, 4); else EXPECT_EQ(red(30, 700), 0);
        if (c.bottom) EXPECT_NEAR(red(20, 709), 191, 4); else EXPECT_EQ(red(20, 709), 255);
        if (c.top) EXPECT_NEAR(red(20, 689), 64, 4); else EXPECT_EQ(red(20, 689), 0);
        EXPECT_EQ(red(20, 700), 255);
        EXPECT_EQ(red(9, 700), 0);
        EXPECT_EQ(red(31, 700), 0);
        EXPECT_EQ(red(20, 710), 0);
    }
}

// An image surface is at most 32767 pixels a side: a layer wider than that (a long line of text)
// is drawn without a bitmap of its own, and the rest of the frame is drawn after it.
TEST_F(CompositorTest, ContentTooWideForOneBitmapIsDrawnAndSoIsWhatFollows) {
    class Band final : public pf::Object, public pf::LayerDelegate {
    public:
        bool drawsLayerContent(const PFLayer&) const override { return true; }
        void drawLayerInContext(PFLayer&, pf::GraphicsContext& context) override {
            context.setFillColor(PFColor::colorWithRGBA(1, 0, 1, 1).get());
            context.fillRect({0, 0, 200, 100});
            context.fillRect({39800, 0, 200, 100});
        }
    };
    auto band = pf::make<Band>();
    struct Case { const char* what; bool rasterized; };
    for (const Case& c : {Case{"drawn content", false}, Case{"rasterized subtree", true}}) {
        auto panel = box({0, 0, 400, 100}, nullptr);
        panel->setShouldRasterize(c.rasterized);
        auto wide = box({0, 0, 40000, 100}, nullptr, panel.get());
        wide->setDelegate(band);
        wide->setNeedsDisplay();
        box({600, 0, 100, 100}, rgb(0, 1, 0));
        for (int i = 0; i < 2; ++i) {  // the first frame makes what is kept, the second reuses it
            auto image = frame();
            expectColor(*image, 100, 670, {255, 0, 255, 255}, c.what);
            expectColor(*image, 650, 670, {0, 255, 0, 255}, "the layer after it");
        }
        wide->setPosition({wide->position().x - 39700, wide->position().y});
        expectColor(*frame(), 200, 670, {255, 0, 255, 255}, "its far end, moved into view");
        for (auto layer : std::vector<Ref<PFLayer>>(root->sublayers().begin(), root->sublayers().end()))
            layer->removeFromSuperlayer();
    }
}
