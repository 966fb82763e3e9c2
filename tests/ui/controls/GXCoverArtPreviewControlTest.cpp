/*
 * Drives the cover art preview control and the cover art layer with fake image proxies and checks
 * which picture they show, when it changes and where it is placed. A proxy either holds its
 * picture from the start or only knows an id, in which case the picture, or word that there is
 * none, comes later through the default notification center. The tests then read the picture back
 * from the control's subview or from the layer. Time moves by ui().advance, so each change is
 * checked just before and just after it is due.
 */
#include "ui/controls/GXCoverArtPreviewControl.h"

#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TransitionAnimation.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controls/GXReflectionControl.h"

#include <gtest/gtest.h>

namespace {

using vtest::asProxy;
using vtest::solidImage;
using vtest::TestProxy;

class GXCoverArtScreen : public vtest::ArtworkScreen {
protected:
    // Passing a null image leaves the proxy with an id but no picture, which is how the tests for
    // late pictures begin.
    static pf::Ref<TestProxy> proxyWith(const std::string& id, pf::Ref<KRXImage> image) {
        auto proxy = pf::make<TestProxy>();
        proxy->ids = {{4, id}};
        if (image) proxy->images[id] = std::move(image);
        return proxy;
    }
    // Answers null unless there is exactly one subview and it is a reflected image control. A
    // non-null result therefore also proves that no earlier picture was left behind in the view
    // tree.
    static KRXImage* shown(const GXCoverArtPreviewControl& control) {
        if (control.subviews().size() != 1) return nullptr;
        auto* child = dynamic_cast<GXReflectedImageControl*>(control.subviews()[0].get());
        return child ? child->image() : nullptr;
    }
    // Posts without a sender, so the id in the user info is all that a receiver can match against
    // its own proxies.
    void announce(const std::string& id, const pf::Ref<KRXImage>& image) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageUpdated, nullptr,
            pf::Value::dictionary({{GXImageIDKey, pf::Value(id)}, {GXImageKey, pf::Value(pf::Ref<pf::Object>(image))}}));
    }

};

}  // namespace

TEST_F(GXCoverArtScreen, OneCachedPictureShowsAtOnceAndTwoTakeTurns) {
    (void)ui();
    auto single = pf::make<GXCoverArtPreviewControl>();
    single->setFrame({0, 0, 400, 300});
    show(single);
    single->setImageProxy(asProxy(proxyWith("a", solidImage(300, 300, 0xffff0000))));
    ASSERT_NE(shown(*single), nullptr);
    EXPECT_FALSE(single->cycling());
    EXPECT_EQ(single->layer()->sublayerTransform().m34, -1.0 / 1000);
    // The cache's picture announced once more is the same picture: it neither doubles nor cycles.
    announce("a", solidImage(300, 300, 0xffff0000));
    EXPECT_EQ(single->availableImageCount(), 1u);
    EXPECT_FALSE(single->cycling());

    // Set on an active control and on one activated later, alike.
    for (bool beforeActivation : {false, true}) {
        SCOPED_TRACE(beforeActivation);
        auto first = solidImage(300, 300, 0xff00ff00), second = solidImage(300, 300, 0xff0000ff);
        auto pair = pf::make<GXCoverArtPreviewControl>();
        pair->setFrame({0, 0, 400, 300});
        std::vector<pf::IRef<GXImageProxy>> proxies = {asProxy(proxyWith("b", first)), asProxy(proxyWith("c", second))};
        if (beforeActivation) pair->setImageProxies(proxies);
        show(pair);
        if (!beforeActivation) pair->setImageProxies(proxies);
        ASSERT_NE(shown(*pair), nullptr);
        pf::Size firstSize = shown(*pair)->pixelBounds().size;
        // Both pictures measure 300 x 300, so the change is recognised by the image's address and
        // by imageIndex rather than by size.
        KRXImage* firstShown = shown(*pair);
        EXPECT_TRUE(pair->cycling());
        // Swapping the picture changes the layer's sublayers, so the action for that key is what
        // animates the change, here a fade of one second.
        auto* fade = dynamic_cast<pf::TransitionAnimation*>(pair->actionForKey("sublayers").get());
        ASSERT_NE(fade, nullptr);
        EXPECT_EQ(fade->duration(), 1.0);
        // The change is due at 4 s: at 3.9 s the first picture is still up, at 4.1 s the second
        // is. Another 4 s reaches 8.1 s, past the second change, where the index wraps from 1 to
        // 0.
        ui().advance(3.9);
        EXPECT_EQ(shown(*pair), firstShown);
        ui().advance(0.2);
        EXPECT_EQ(pair->imageIndex(), 1);
        EXPECT_NE(shown(*pair), firstShown);
        ui().advance(4.0);
        EXPECT_EQ(pair->imageIndex(), 0);
        EXPECT_EQ(shown(*pair)->pixelBounds().size, firstSize);
    }
}

TEST_F(GXCoverArtScreen, LatePicturesDefaultsAndRepeatedIds) {
    (void)ui();
    auto proxy = proxyWith("late", nullptr);
    proxy->defaultImage = solidImage(100, 100, 0xff888888);
    auto control = pf::make<GXCoverArtPreviewControl>();
    control->setFrame({0, 0, 400, 300});
    show(control);
    control->setImageProxy(asProxy(proxy));
    // A default picture in the proxy is not shown merely because the real one is absent; the
    // control waits until it hears that the id has no picture.
    EXPECT_EQ(shown(*control), nullptr);

    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXImageNotAvailable, pf::make<GXImageIDObject>("late").get());
    ASSERT_NE(shown(*control), nullptr);
    EXPECT_EQ(control->availableImageCount(), 1u);

    // The real picture takes the place of the default instead of joining it. If both were kept,
    // the count would be 2 and the control would start cycling.
    announce("late", solidImage(300, 400));
    EXPECT_EQ(control->availableImageCount(), 1u);
    ASSERT_NE(shown(*control), nullptr);
    EXPECT_FALSE(control->cycling());
    announce("late", solidImage(300, 400));
    // No proxy of this control has this id, so the picture must be ignored.
    announce("stranger", solidImage(300, 400));
    EXPECT_EQ(control->availableImageCount(), 1u);

    // A 3:4 picture in 400 x 300.
    control->layoutIfNeeded();
    // The frame is settled by the layout pass above, so it can't be read earlier. The origin is
    // compared exactly, the fractional size with a tolerance.
    pf::Rect frame = control->subviews()[0]->frame();
    EXPECT_EQ(frame.origin.x, 131);
    EXPECT_EQ(frame.origin.y, 0);
    EXPECT_NEAR(frame.size.width, 149.625, 1e-3);
    EXPECT_NEAR(frame.size.height, 249.5, 1e-3);
}

TEST_F(GXCoverArtScreen, PerspectiveAt1080Lines) {
    useSize(1920, 1080);
    (void)ui();
    // The distance grows with the screen: 1000 at the default size becomes 1500 here, the same 1.5
    // as 1080 lines to 720.
    EXPECT_EQ(pf::make<GXCoverArtPreviewControl>()->layer()->sublayerTransform().m34, -1.0 / 1500);
}

TEST_F(GXCoverArtScreen, TheLayerShowsTheDefaultAfterASecondUnlessThePictureComes) {
    (void)ui();
    for (bool pictureArrives : {false, true}) {
        SCOPED_TRACE(pictureArrives);
        // Each pass has its own id, so a picture announced in one can't answer for the other.
        std::string id = pictureArrives ? "cover-arrives" : "cover-missing";
        auto proxy = proxyWith(id, nullptr);
        proxy->defaultImage = solidImage(50, 50, 0xff444444);
        auto layer = pf::make<GXCoverArtImageLayer>();
        layer->setFrame({0, 0, 200, 200});
        show(layer);
        // Taken before the proxy is set, since the count runs on across both passes and setting
        // the proxy may itself post. Either way the total rises by two.
        size_t updates = ui().notificationCount(GXCoverArtImageLayerUpdatedNotification);
        layer->setImageProxy(asProxy(proxy));
        EXPECT_EQ(layer->image(), nullptr);
        // The default is due after one second. The picture comes at 0.5 s, and by 1.1 s the layer
        // shows either that picture, 400 wide, or the default, 50 wide.
        ui().advance(0.5);
        if (pictureArrives) announce(id, solidImage(400, 400));
        ui().advance(0.6);
        ASSERT_NE(layer->image(), nullptr);
        EXPECT_EQ(layer->image()->pixelBounds().size.width, pictureArrives ? 400 : 50);
        EXPECT_EQ(ui().notificationCount(GXCoverArtImageLayerUpdatedNotification), updates + 2);
        // Waiting on shows that the default does not replace a picture that came in time.
        ui().advance(2);
        EXPECT_EQ(layer->image()->pixelBounds().size.width, pictureArrives ? 400 : 50);
    }
    auto bordered = pf::make<GXCoverArtImageLayer>();
    bordered->setShowsBorder(true);
    EXPECT_EQ(bordered->layer()->borderWidth(), 1.0);
    EXPECT_TRUE(bordered->layer()->borderColor()->isEqual(*PFColor::colorWithRGBA(1, 1, 1, 0.12f)));
    EXPECT_EQ(bordered->layer()->edgeAntialiasingMask(), 15u);
    bordered->setShowsBorder(false);
    EXPECT_EQ(bordered->layer()->borderWidth(), 0);
}
