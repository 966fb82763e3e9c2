/*
 * Checks the image controls: how they size themselves, which filters they carry, and how an image
 * reaches them directly, through a proxy or by a notification. A stub proxy hands out one picture
 * and records the sizes it was asked for. Plain tests drive a control by hand, while tests that
 * need a screen push a small controller holding the control. The main menu control is tested at
 * two screen sizes, since its content frame scales with the screen.
 */
#include "ui/controls/GXImageControl.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXViewController.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

pf::Ref<KRXImage> picture(int width, int height, uint32_t argb = 0xff808080) {
    std::vector<uint32_t> pixels(size_t(width) * height, argb);
    return KRXImage::imageWithCGImageRefPreserveAlpha(
        pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// A proxy that answers one image at the default size and records what it was asked.
class StubProxy final : public pf::Object, public GXImageProxy {
public:
    // The stub answers each size with this same image, so tests can tell by the recorded requests
    // which size was wanted.
    explicit StubProxy(pf::Ref<KRXImage> image) : _image(std::move(image)) {}
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return "stub"; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override {
        asked.push_back(size);
        return _image;
    }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }
    // Mutable because the requests are recorded inside a const method.
    mutable std::vector<GXImageSize> asked;

private:
    pf::Ref<KRXImage> _image;
};

std::vector<std::string> filterNames(const PFLayer& layer) {
    std::vector<std::string> names;
    pf::Value filters = layer.filters();
    // Filters are listed in the order the layer holds them, which is what the tint test compares.
    for (const auto& entry : filters.arrayValue())
        names.push_back(entry.objectValueAs<pf::LayerFilter>()->name());
    return names;
}

// The control is placed inside a plain view, so a test can remove it from the screen while the
// controller stays up.
pf::Ref<GXViewController> screenWith(pf::Ref<GXControl> control) {
    auto view = GXControl::control();
    view->addSubview(std::move(control));
    auto screen = pf::make<GXViewController>();
    screen->setView(view);
    return screen;
}

using GXImageControlScreen = vtest::UIHarnessTest;

}  // namespace

TEST(GXImageControl, SizeFollowsThePixelsOrTheAspectRatio) {
    auto control = GXImageControl::imageControl();
    // Without an image there is nothing to measure, so the result is empty whatever room is
    // offered.
    EXPECT_EQ(control->sizeThatFits({300, 100}), pf::Size());
    control->setImage(picture(60, 30));
    EXPECT_EQ(control->sizeThatFits({300, 100}), pf::Size(60, 30));
    control->setSizeIgnoresPixelBounds(true);
    // The picture is 2:1, so at the offered height of 100 it takes 200 of the 300 points.
    EXPECT_EQ(control->sizeThatFits({300, 100}), pf::Size(200, 100));
    control->setImage(picture(400, 100));
    // At 4:1 a height of 100 would need 400 points of width. The answer is then the offered 300 by
    // 100, not the 300 by 75 that the ratio would give.
    EXPECT_EQ(control->sizeThatFits({300, 100}), pf::Size(300, 100));
    control->setBounds({0, 0, 7, 9});
    // A zero in the offered size makes the control fall back on its own bounds.
    EXPECT_EQ(control->sizeThatFits({0, 100}), pf::Size(7, 9));
}

TEST(GXImageControl, ATintChangeMovesTheTintFilterLast) {
    auto control = GXImageControl::imageControl();
    auto a = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "A");
    auto tint = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "tint");
    auto b = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "B");
    control->layer()->setFilters(pf::Value::array({pf::Value(a), pf::Value(tint), pf::Value(b)}));
    control->setTintColor(PFColor::colorWithRGBA(1, 0, 0, 1));
    auto context = pf::GraphicsContext::bitmapContext(10, 10, true);
    // The filters are compared after a draw, which the test triggers itself because the control is
    // on no screen. A single tint filter may remain, and it follows A and B so that it acts on
    // their result.
    control->drawRect(control->bounds(), *context);
    EXPECT_EQ(filterNames(*control->layer()), (std::vector<std::string>{"A", "B", "tint"}));
}

TEST(GXFocusableImageControl, DisabledShowsTheChosenImageDimmedThroughFocusChanges) {
    for (bool dims : {false, true}) {
        SCOPED_TRACE(dims ? "dims" : "disabled image");
        auto control = pf::make<GXFocusableImageControl>();
        // The three pictures look alike; the test tells them apart by address.
        auto focused = picture(4, 4), unfocused = picture(4, 4), disabled = picture(4, 4);
        control->setFocusedImage(focused);
        control->setUnfocusedImage(unfocused);
        control->setDisabledImage(disabled);
        control->setDimsWhenDisabled(dims);
        control->setDisabled(true);
        // With dimming on, the unfocused image stands in for the disabled one. The filter checked
        // below is present in both cases.
        KRXImage* expected = dims ? unfocused.get() : disabled.get();
        EXPECT_EQ(control->image(), expected);
        ASSERT_EQ(control->layer()->filters().count(), 1u);
        auto dim = control->layer()->filters()[0].objectValueAs<pf::LayerFilter>();
        EXPECT_EQ(dim->type(), pf::LayerFilter::kMultiplyColor);
        auto* color = dim->valueForKey("inputColor").objectValueAs<PFColor>().get();
        ASSERT_NE(color, nullptr);
        EXPECT_NEAR(color->red(), 0.53, 1e-9);
        EXPECT_NEAR(color->alpha(), 1.0, 1e-9);
        // The focus state is set and announced by hand, since no screen does it here. A disabled
        // control must keep its image and not switch to the focused one.
        control->_setControlFocused(true);
        control->controlWasFocused();
        EXPECT_EQ(control->image(), expected);
        control->setDisabled(false);
        // Enabling the control again removes the filter completely and leaves null, not an empty
        // list.
        EXPECT_TRUE(control->layer()->filters().isNull());
    }
}

TEST(KRXImageControl, CapInsetsCutTheStretchableMiddle) {
    auto control = pf::make<KRXImageControl>();
    control->layer()->setContentsCenter({0, 0, 1, 1});
    control->setCapInsets({5, 10, 5, 10});
    // Insets are in pixels while the centre is in unit coordinates, so without an image there is
    // no size to divide by and the centre stays whole.
    EXPECT_EQ(control->layer()->contentsCenter(), pf::Rect(0, 0, 1, 1));
    control->setImage(picture(40, 20));
    // For a 40 by 20 picture: 10 / 40 = 0.25 from the left, 5 / 20 = 0.25 vertically, leaving 20 /
    // 40 and 10 / 20, which are both 0.5.
    EXPECT_EQ(control->layer()->contentsCenter(), pf::Rect(0.25, 0.25, 0.5, 0.5));
    EXPECT_EQ(control->aspectRatio(), 2.0);
}

TEST_F(GXImageControlScreen, AProxyImageIsHeldOnlyWhileOnScreen) {
    auto proxy = pf::make<StubProxy>(picture(20, 20, 0xffffffff));
    auto control = GXImageControl::imageControl();
    control->setFrame({100, 100, 20, 20});
    control->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    // The proxy is asked as soon as it is set, before the control is on a screen, and exactly
    // once.
    EXPECT_EQ(proxy->asked, (std::vector<GXImageSize>{GXImageSizeDefault}));
    ui().pushController(screenWith(control));
    ui().settle();
    pf::Rect frame = ui().pixelFrame(*control);
    // Ten pixels in from the corner is the middle of the 20-point square, away from edges that
    // might be blended.
    EXPECT_EQ(ui().screenshot()->pixelAt(int(frame.origin.x) + 10, int(frame.origin.y) + 10),
              0xffffffffu);
    // Leaving the screen releases the image.
    control->removeFromSuperview();
    EXPECT_EQ(control->image(), nullptr);
}

TEST(GXImageControl, OnlyTheAwaitedImageIDShowsAndEndsTheWait) {
    auto control = GXImageControl::imageControl();
    control->setArtworkIdentifier(std::string("cover-7"));
    auto center = pf::NotificationCenter::defaultCenter();
    auto other = picture(3, 3), awaited = picture(5, 5), late = picture(6, 6);
    // The ID differs from the awaited one, so this picture must be ignored while the control goes
    // on waiting.
    center->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "cover-8"}, {GXImageKey, pf::Value(other)}}));
    EXPECT_EQ(control->image(), nullptr);
    center->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "cover-7"}, {GXImageKey, pf::Value(awaited)}}));
    EXPECT_EQ(control->image(), awaited.get());
    // The matching ID ends the wait by clearing the identifier, so the later notification with
    // that same ID finds nobody waiting and the shown image stays.
    EXPECT_FALSE(control->artworkIdentifier());
    center->postNotificationNameObjectUserInfo(
        GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "cover-7"}, {GXImageKey, pf::Value(late)}}));
    EXPECT_EQ(control->image(), awaited.get());
}

TEST_F(GXImageControlScreen, TheMainMenuImageStandsOnTheBottomEdge) {
    auto control = pf::make<GXMainMenuImageControl>();
    control->setFrame({0, 0, 400, 300});
    control->setImageProxy(pf::IRef<GXImageProxy>(pf::make<StubProxy>(picture(10, 10))));
    ui().pushController(screenWith(control));
    control->layoutIfNeeded();
    EXPECT_FALSE(control->acceptsFocus());
    // The content is centred, (400 - 264) / 2 = 68, and stands at y 0, the bottom in y-up
    // coordinates.
    EXPECT_EQ(control->content()->frame(), pf::Rect(68, 0, 264, 185));
    GXImageControl* first = control->content();
    // A new proxy gets a new content control in place of the old one; the subview count shows that
    // the old one was removed.
    control->setImageProxy(pf::IRef<GXImageProxy>(pf::make<StubProxy>(picture(10, 10))));
    EXPECT_NE(control->content(), first);
    EXPECT_EQ(control->subviews().size(), 1u);
}

TEST_F(GXImageControlScreen, TheMainMenuImageScalesAt1080Lines) {
    useSize(1920, 1080);
    auto control = pf::make<GXMainMenuImageControl>();
    control->setFrame({0, 0, 600, 400});
    control->setImageProxy(pf::IRef<GXImageProxy>(pf::make<StubProxy>(picture(10, 10))));
    ui().pushController(screenWith(control));
    control->layoutIfNeeded();
    // The content is 1.5 times the size of the test above: 264 becomes 396, and 185 becomes 277.5,
    // which lands on 278. It is centred again, (600 - 396) / 2 = 102.
    EXPECT_EQ(control->content()->frame(), pf::Rect(102, 0, 396, 278));
}
