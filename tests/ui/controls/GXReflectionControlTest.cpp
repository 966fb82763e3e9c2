/*
 * Checks the geometry and layer settings of the reflection, reflected image and drop shadow
 * controls. The reflection tests read contents, crop, transform and gradient straight from the
 * layer. The shadow tests put the control on a pushed screen, force a layout and compare the
 * frames of its children, which are eight picture pieces followed by the content, or the content
 * alone when the style is none. The y axis points up, so a picture at the top edge has the larger
 * y.
 */
#include "ui/controls/GXReflectionControl.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/DisplayOfAnotherSize.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXDropShadowControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/window/GXScreen.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using GXReflectionScreen = vtest::UIHarnessTest;
using GXDropShadowScreen = vtest::UIHarnessTest;

// The width is widened to size_t before the multiplication, so the pixel count is not computed in
// int.
pf::Ref<KRXImage> solidImage(int width, int height, uint32_t argb = 0xff3366cc) {
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Start and end are the y coordinates of the gradient's two points: white at 15 % opacity lies at
// start and fades to fully transparent at end. A failed ASSERT leaves only this helper, not the
// test that called it.
void expectGradient(const pf::Value& filters, double start, double end) {
    ASSERT_EQ(filters.count(), 1u);
    auto filter = filters[0].objectValueAs<pf::LayerFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->type(), pf::LayerFilter::kMultiplyGradient);
    EXPECT_EQ(filter->name(), "multiply");
    EXPECT_TRUE(filter->valueForKey("inputColor0").objectValueAs<PFColor>()->isEqual(
        *PFColor::colorWithRGBA(1, 1, 1, 0.15f)));
    EXPECT_TRUE(filter->valueForKey("inputColor1").objectValueAs<PFColor>()->isEqual(
        *PFColor::colorWithRGBA(1, 1, 1, 0)));
    EXPECT_EQ(pf::pointFromValue(filter->valueForKey("inputPoint0")), pf::Point(0, start));
    EXPECT_EQ(pf::pointFromValue(filter->valueForKey("inputPoint1")), pf::Point(0, end));
}

// The eight pieces of a 200 x 100 shadow on a 720-line interface: s = 36, o = 9.
void expect720LinePieces(const GXDropShadowControl& shadow) {
    // The order matters, since the pieces are checked by index: four corners (right bottom, right
    // top, left bottom, left top), then the left, right, top and bottom edges, then the content as
    // the ninth. Each corner overlaps the content by o: 9 - 36 = -27 on the low side, 200 - 9 =
    // 191 and 100 - 9 = 91 on the high side. The edges fill what is left between the corners, 200
    // - 18 = 182 and 100 - 18 = 82.
    const auto& pieces = shadow.subviews();
    ASSERT_EQ(pieces.size(), 9u);
    const pf::Rect expected[8] = {{191, -27, 36, 36}, {191, 91, 36, 36}, {-27, -27, 36, 36},
                                  {-27, 91, 36, 36},  {-27, 9, 36, 82},  {191, 9, 36, 82},
                                  {9, 91, 182, 36},   {9, -27, 182, 36}};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(pieces[i]->frame(), expected[i]) << i;
}

// The control becomes a child of a 1280 x 720 view owned by a new controller. It is taken by
// value, so the caller keeps its own reference and can go on checking the control after the push.
template <typename Harness> void show(Harness& ui, pf::Ref<GXControl> control) {
    auto view = GXControl::control();
    view->setFrame({0, 0, 1280, 720});
    view->addSubview(std::move(control));
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    ui.pushController(screen);
}

}  // namespace

TEST_F(GXReflectionScreen, AmountCutsThePictureAndFlippingTurnsTheGradient) {
    (void)ui();
    auto reflection = pf::make<GXReflectionControl>();
    reflection->setImage(solidImage(40, 20));
    EXPECT_NE(reflection->layer()->contents(), nullptr);
    struct Case {
        float amount, stored;
    } cases[] = {{1.5f, 1.0f}, {0.3f, 0.3f}, {0.0f, 0.0f}};
    // An amount above 1 is held at 1, and the stored amount is also the height of the contents
    // rectangle: 0.3 shows 0.3 of the picture, 0 shows none of it.
    for (const auto& c : cases) {
        reflection->setReflectionAmount(c.amount);
        EXPECT_FLOAT_EQ(reflection->reflectionAmount(), c.stored);
        EXPECT_EQ(reflection->layer()->contentsRect(), pf::Rect(0, 0, 1, c.stored));
    }

    // A new reflection starts out flipped, so no setter is called before these checks.
    EXPECT_TRUE(reflection->flipped());
    EXPECT_EQ(reflection->layer()->transform(), pf::Transform3D::makeScale(1, -1, 1));
    expectGradient(reflection->layer()->filters(), 0, 1);
    // Every flipped reflection uses the one shared list.
    EXPECT_EQ(&GXReflectionControl::_reflectionFilters(), &GXReflectionControl::_reflectionFilters());
    expectGradient(GXReflectionControl::_reflectionFilters(), 0, 1);

    // Scaling y by -1 swaps top and bottom, so the flipped gradient runs from 0 to 1 and the
    // unflipped one from 1 to 0. Either way the stronger end shows at the top.
    reflection->setFlipped(false);
    EXPECT_EQ(reflection->layer()->transform(), pf::Transform3D::identity());
    expectGradient(reflection->layer()->filters(), 1, 0);
    reflection->setImage(nullptr);
    EXPECT_EQ(reflection->layer()->contents(), nullptr);
}

TEST_F(GXReflectionScreen, TheReflectedImageStandsAgainstTheTopEdge) {
    (void)ui();
    auto control = pf::make<GXReflectedImageControl>();
    control->setFrame({0, 0, 320, 400});
    control->setImage(solidImage(160, 90));
    control->setImageBorderWidth(2);
    show(ui(), control);
    control->layoutIfNeeded();
    ASSERT_EQ(control->subviews().size(), 1u);
    // The 160 x 90 picture is scaled to the full width of 320, which makes it 180 high, and 400 -
    // 180 = 220 puts it against the top. The border of 2 takes nothing from this frame.
    EXPECT_EQ(control->imageControl()->frame(), pf::Rect(0, 220, 320, 180));
    EXPECT_EQ(control->imageControl()->layer()->edgeAntialiasingMask(), 15u);
    EXPECT_EQ(control->imageBorderWidth(), 2);
    // The image frame comes back unchanged; the reflection amount of 0.5 takes nothing from it.
    EXPECT_EQ(control->reflectedImageFrameForImageFrameReflectionAmount({1, 2, 3, 4}, 0.5f),
              pf::Rect(1, 2, 3, 4));
}

TEST_F(GXDropShadowScreen, PiecesAt1080Lines) {
    // The size is chosen before the first call of ui(), which starts the interface.
    useSize(1920, 1080);
    std::string bundle = root().path() + "/Applications/Vimmera.app";
    std::filesystem::create_directories(bundle);
    // The built NewUI directory is linked into the test's own application bundle, where the pieces
    // find their pictures. Both filesystem calls throw on failure, so a broken setup ends the test
    // here.
    std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
    (void)ui();
    auto shadow = pf::make<GXDropShadowControl>();
    auto content = GXControl::control();
    shadow->setContent(content);
    shadow->setFrame({0, 0, 300, 200});
    show(ui(), shadow);
    shadow->layoutIfNeeded();
    ASSERT_EQ(shadow->subviews().size(), 9u);
    EXPECT_EQ(shadow->subviews().back(), content);
    EXPECT_EQ(content->frame(), pf::Rect(0, 0, 300, 200));
    // At 1080 lines a corner is 54 instead of 36 and overlaps the content by 13: 13 - 54 = -41.
    EXPECT_EQ(shadow->subviews()[2]->frame(), pf::Rect(-41, -41, 54, 54));
    EXPECT_EQ(shadow->subviews()[0]->layer()->edgeAntialiasingMask(), 0u);
    // Every piece shows its picture from the resources.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NE(static_cast<GXImageControl*>(shadow->subviews()[i].get())->image(), nullptr) << i;

    shadow->setShadowStyle(GXDropShadowControl::kShadowStylePlain);
    shadow->layoutIfNeeded();
    // The plain style keeps the piece size but overlaps by 17. The children are fetched again
    // because a new style may have replaced them.
    EXPECT_EQ(shadow->subviews()[2]->frame(), pf::Rect(17 - 54, 17 - 54, 54, 54));
}

TEST_F(GXDropShadowScreen, PiecesAt720LinesAndStyleChanges) {
    (void)ui();
    auto shadow = pf::make<GXDropShadowControl>();
    shadow->setContent(GXControl::control());
    shadow->setFrame({0, 0, 200, 100});
    show(ui(), shadow);
    shadow->layoutIfNeeded();
    const auto& pieces = shadow->subviews();
    ASSERT_EQ(pieces.size(), 9u);
    expect720LinePieces(*shadow);

    // The same style rebuilds nothing.
    GXControl* first = pieces[0].get();
    // Gray is the style a new shadow already has.
    shadow->setShadowStyle(GXDropShadowControl::kShadowStyleGray);
    EXPECT_EQ(shadow->subviews()[0].get(), first);

    // Without a shadow the eight pieces go, while the content stays as the only child and still
    // follows the control's frame.
    shadow->setShadowStyle(GXDropShadowControl::kShadowStyleNone);
    ASSERT_EQ(shadow->subviews().size(), 1u);
    EXPECT_EQ(shadow->subviews()[0], shadow->content());
    shadow->setFrame({0, 0, 50, 60});
    shadow->layoutIfNeeded();
    EXPECT_EQ(shadow->content()->frame(), pf::Rect(0, 0, 50, 60));
}

TEST_F(GXDropShadowScreen, PiecesFollowTheInterfaceOnADisplayOfAnotherSize) {
    // A 1200-line display shows the 720-line interface scaled: the shadow keeps its 720-line size.
    vtest::DisplayOfAnotherSize display(ui());
    EXPECT_EQ(PFDisplay::mainDisplay()->bounds().size.height, 1200);
    EXPECT_EQ(GXScreen::drawingBounds().size.height, 720);

    auto shadow = pf::make<GXDropShadowControl>();
    shadow->setContent(GXControl::control());
    shadow->setFrame({0, 0, 200, 100});
    show(ui(), shadow);
    shadow->layoutIfNeeded();
    expect720LinePieces(*shadow);
}
