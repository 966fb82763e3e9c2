/*
 * Checks the parade in which up to five reflected pictures march along one path, 4.5 s apart. The
 * control feeds its proxies to a provider, which loads and reduces pictures, and the layer takes
 * them from there whenever the front marcher finishes. The tests read the layer's subviews as a
 * list running from the marcher furthest along to the newest, and measure each one's progress by
 * the age of its animation. Pausing, running out of pictures and the provider's size limit are
 * covered as well.
 */
#include "ui/controls/GXMediaParadeControl.h"

#include "platform/base/Format.h"
#include "platform/graphics/AnimationGroup.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "tests/ui/controls/PosterTestSupport.h"
#include "ui/controls/GXMediaParadeLayer.h"
#include "ui/controls/GXMediaParadeProvider.h"
#include "ui/controls/GXReflectionControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vtest::solidImage;
using vtest::TestProxy;

class GXMediaParadeScreen : public vtest::PosterScreen {
protected:
    // Proxies whose medium pictures are at hand, `width` x `height` each.
    std::vector<pf::IRef<GXImageProxy>> proxies(int count, int width = 300, int height = 200) {
        // `images` keeps the same pictures in the same order and grows over calls, so images[i]
        // belongs to proxy i only for the first list a test makes.
        std::vector<pf::IRef<GXImageProxy>> list;
        for (int i = 0; i < count; ++i) {
            auto proxy = pf::make<TestProxy>();
            std::string id = pf::format("parade%d-%dx%d", i, width, height);
            proxy->ids = {{4, id}};
            proxy->images[id] = solidImage(width, height, 0xff000000 | uint32_t(40 * i));
            images.push_back(proxy->images[id]);
            list.push_back(pf::IRef<GXImageProxy>(proxy));
        }
        return list;
    }
    pf::Ref<GXMediaParadeControl> parade(std::vector<pf::IRef<GXImageProxy>> list, bool serialize = true) {
        auto control = pf::make<GXMediaParadeControl>();
        control->setSerializeArtwork(serialize);
        control->setFrame({100, 100, 1000, 400});
        control->setImageProxies(std::move(list));
        return control;
    }
    // A child of another type would appear as null and still be counted, so the size checks cover
    // every subview.
    static std::vector<GXReflectedImageControl*> marchers(const GXMediaParadeLayer& layer) {
        std::vector<GXReflectedImageControl*> list;
        for (auto& child : layer.subviews()) list.push_back(dynamic_cast<GXReflectedImageControl*>(child.get()));
        return list;
    }
    // Seconds since the march began: 0 means just entered, and -1 means that no march is attached,
    // as while paused.
    static double offsetOf(GXControl& control) {
        pf::Animation* march = control.animationForKey(GXMediaParadeLayer::kAnimationKey);
        return march ? pf::graphicsNow() - march->beginTime() : -1;
    }
    std::vector<pf::Ref<KRXImage>> images;
};

}  // namespace

TEST_F(GXMediaParadeScreen, ThreeImagesMarchBehindTwoEmptyPlaces) {
    auto control = parade(proxies(3));
    show(control);
    GXMediaParadeLayer& layer = *control->mediaParadeLayer();
    // The loader fills its whole queue, going round three proxies again; the layer is handed
    // three pictures as a provider that has no more gives them.
    layer.setImages(images);
    auto list = marchers(layer);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0]->image(), nullptr);
    EXPECT_EQ(list[1]->image(), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[size_t(2 + i)]->image(), images[size_t(i)].get());
    // Place i has been under way for (5 - i) * 4.5 s. The front one, at 22.5, has thus used up the
    // whole duration from the start.
    const double offsets[] = {22.5, 18.0, 13.5, 9.0, 4.5};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(offsetOf(*list[i]), offsets[i], 1e-9);
        auto* group = dynamic_cast<pf::AnimationGroup*>(list[i]->animationForKey(GXMediaParadeLayer::kAnimationKey));
        ASSERT_NE(group, nullptr);
        EXPECT_DOUBLE_EQ(group->duration(), 22.5);
        EXPECT_FALSE(group->isRemovedOnCompletion());
        EXPECT_EQ(group->fillMode(), pf::FillMode::Both);
        EXPECT_TRUE(group->timingFunction()->isEqual(*pf::TimingFunction::easeIn()));
        EXPECT_EQ(group->animations().size(), 4u);
    }

    // The path for 1000 x 400.
    EXPECT_EQ(layer.maxImageBounds(), (pf::Size{680, 274}));
    // The five points are evenly spaced, 347 apart in x and 570 in z, with the middle one at depth
    // 0.
    const double xs[] = {1116, 769, 422, 75, -272}, zs[] = {-1140, -570, 0, 570, 1140};
    pf::Value positions = layer.valueForKey("kDataPositionArrayKey"), depths = layer.valueForKey("kDataZPositionArrayKey");
    ASSERT_EQ(positions.count(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pf::pointFromValue(positions[i])->x, xs[i]);
        EXPECT_EQ(depths[i].doubleValue(), zs[i]);
    }
    EXPECT_EQ(layer.layer()->sublayerTransform(), pf::Transform3D::makePerspective(1000));

    // Every 4.5 s the front one leaves and a new one enters at the start of the path; by the
    // second the loader has gone round its proxies again.
    ui().runUntilIdle();
    // The clock has not moved: the front marcher was already at its end, so handling its
    // completion is enough to bring in a new one at offset 0.
    list = marchers(layer);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_NEAR(offsetOf(*list[4]), 0, 1e-9);
    GXReflectedImageControl* entered = list[4];
    ui().advance(4.5);
    list = marchers(layer);
    ASSERT_EQ(list.size(), 5u);
    // One step later the newcomer has moved up one place, which shows that the list shifts and is
    // not built anew.
    EXPECT_EQ(list[3], entered);
    EXPECT_NEAR(offsetOf(*list[4]), 0, 1e-9);
    EXPECT_NE(list[4]->image(), nullptr);
}

TEST_F(GXMediaParadeScreen, PicturesFitTheBoxWithRoomForTheirReflection) {
    auto control = parade(proxies(1, 400, 400));
    show(control);
    auto list = marchers(*control->mediaParadeLayer());
    ASSERT_EQ(list.size(), 5u);
    // 400 x 400 is scaled to 274 x 274, the height limit of the 680 x 274 box, and a quarter more
    // for the reflection gives 342.5, rounded up to 343.
    EXPECT_EQ(list[4]->bounds().size, (pf::Size{274, 343}));
    // Half of 343 is 171.5, so the picture and its reflection span y from -6 to 337.
    EXPECT_EQ(list[4]->center().y, 165.5);
    EXPECT_TRUE(list[4]->layer()->shouldRasterize());
    // An empty place is sized as a square.
    EXPECT_EQ(list[0]->bounds().size, (pf::Size{274, 343}));
}

TEST_F(GXMediaParadeScreen, CountsOfImages) {
    auto none = parade({});
    show(none);
    EXPECT_TRUE(none->mediaParadeLayer()->subviews().empty());
    EXPECT_TRUE(none->waitingForQueue());

    auto many = parade(proxies(7));
    show(many);
    auto list = marchers(*many->mediaParadeLayer());
    ASSERT_EQ(list.size(), 5u);
    // With five places for seven pictures, the first picture is furthest along and images[5] and
    // images[6] are not shown yet.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(list[i]->image(), images[i].get());  // in the given order
}

TEST_F(GXMediaParadeScreen, PausingResumesWhereEachHadGot) {
    auto control = parade(proxies(5));
    show(control);
    GXMediaParadeLayer& layer = *control->mediaParadeLayer();
    ui().advance(1);
    std::vector<double> before;
    for (auto* m : marchers(layer)) before.push_back(offsetOf(*m));
    layer.setPaused(true);
    EXPECT_TRUE(layer.isHidden());
    // Pausing removes the animations, so the progress of each marcher has to be kept elsewhere for
    // the resume.
    for (auto* m : marchers(layer)) EXPECT_EQ(m->animationForKey(GXMediaParadeLayer::kAnimationKey), nullptr);
    ui().advance(3);
    layer.setPaused(false);
    EXPECT_FALSE(layer.isHidden());
    auto after = marchers(layer);
    ASSERT_EQ(after.size(), before.size());
    // The 3 s spent paused must not count: a marcher 5.5 s along before the pause is at 5.5 again,
    // not 8.5.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_NEAR(offsetOf(*after[i]), before[i], 1e-9);

    // Deactivation pauses, empties and flushes.
    control->removeFromSuperview();
    EXPECT_TRUE(layer.paused());
    EXPECT_TRUE(layer.subviews().empty());
    EXPECT_FALSE(control->pumpPrimed());
    // With this strategy the provider loads nothing more while the parade is off the screen.
    EXPECT_EQ(control->provider()->fillStrategy(), GXImageLoader::kFillNever);
}

TEST_F(GXMediaParadeScreen, AFinishedImageWithNothingToFollowLeavesAnEmptyPlace) {
    auto layer = pf::make<GXMediaParadeLayer>();
    // It is given no proxies, so it has no picture to offer when the front marcher finishes.
    auto empty = pf::make<GXMediaParadeProvider>();
    layer->setProvider(empty.get());
    layer->setFrame({0, 0, 1000, 400});
    view->addSubview(layer);
    layer->setImages({solidImage(100, 100), solidImage(100, 100), solidImage(100, 100), solidImage(100, 100),
                      solidImage(100, 100)});
    layer->layoutIfNeeded();
    ui().runUntilIdle();
    auto list = marchers(*layer);
    ASSERT_EQ(list.size(), 5u);
    // The empty place enters at offset 0 like a picture, so the spacing of the others is kept.
    EXPECT_EQ(list[4]->image(), nullptr);
    EXPECT_NEAR(offsetOf(*list[4]), 0, 1e-9);
}

TEST_F(GXMediaParadeScreen, TheProviderKeepsPicturesWithin600) {
    auto provider = pf::make<GXMediaParadeProvider>();
    EXPECT_TRUE(provider->isImageFinalForm(*solidImage(600, 600)));
    // 600 itself is allowed, and one side over the limit is enough to need reducing, however small
    // the other is.
    EXPECT_FALSE(provider->isImageFinalForm(*solidImage(601, 10)));
    auto reduced = provider->finalFormForImage(solidImage(1200, 800));
    ASSERT_NE(reduced, nullptr);
    // Both sides are halved, so the proportions stay.
    EXPECT_EQ(reduced->pixelBounds().size, (pf::Size{600, 400}));
    provider->setDeletterboxAssetArtwork(true);
    // With this option on, even a picture well within the limit has to go through
    // finalFormForImage.
    EXPECT_FALSE(provider->isImageFinalForm(*solidImage(100, 100)));

    // Large pictures reach the queue reduced, by way of a worker.
    auto control = parade(proxies(1, 1408, 792));
    // The worker runs in real time, which advancing the harness clock would not wait for, so the
    // loop sleeps and lets the main loop take in the result. The bound of 3000 rounds ends the
    // wait if the queue never fills, and the null check below then fails.
    for (int i = 0; i < 3000 && !control->provider()->queueReady(); ++i) {
        ui().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto next = control->provider()->nextImage();
    ASSERT_NE(next, nullptr);
    EXPECT_LE(next->pixelBounds().size.width, 600);
}
