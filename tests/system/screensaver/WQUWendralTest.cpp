/*
 * Checks the floating-picture screen saver from the outside: its control, the front, middle and
 * back planes, the image loaders that feed them, and the plugin that wraps the control. Numbered
 * fake pictures go in through a provider, the loaders prepare them on other threads, and the tests
 * wait for full queues before they look at timers and tiles. A fixed random source and a clock the
 * tests step by hand make positions and intervals exact enough to compare with worked-out numbers.
 * Preferences, the plugin registry and the demo manager are shared by the whole process, so tests
 * that depend on them set them first.
 */
#include "system/screensaver/WQUWendralArtLoader.h"
#include "system/screensaver/WQUWendralControl.h"
#include "system/screensaver/WQUWendralPlane.h"
#include "system/screensaver/WQUWendralPlaneImagePosition.h"
#include "system/screensaver/WQUWendralScreenSaver.h"

#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXImageProxyProvider.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXDevice.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "system/screensaver/WQUSlideShowControl.h"
#include "system/screensaver/WQUSlideshowScreenSaver.h"
#include "tests/support/TestImages.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXWindow.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/window/GXScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace {

// One test picture, handed over at once or only when the test delivers it.
class Art final : public pf::Object, public GXImageProxy {
public:
    Art(int index, bool atHand) : index(index), atHand(atHand) {}
    std::string imageID() const { return "wendral-art-" + std::to_string(index); }
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return imageID(); }
    // The flag is read at each call, so a picture that first answered null answers with an image
    // once a test sets atHand. A null here stands for a picture still being fetched.
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return atHand ? picture() : nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return nullptr; }

    static pf::Ref<KRXImage> picture() { return KRXImage::initWithData(vtest::markedJPEG(64, 48)); }

    const int index;
    // A picture delivered once is at hand from then on, as a cached one is.
    bool atHand;
};

// `count` pictures numbered from `first`.
pf::IRef<GXProvider> pictures(int count, bool atHand, std::vector<pf::Ref<Art>>* made = nullptr, int first = 0) {
    // Each picture's ID comes from its number alone, so two providers that must not be confused
    // need ranges that don't overlap: 12 from 0 give wendral-art-0 to wendral-art-11, and 12 from
    // 100 give wendral-art-100 to wendral-art-111. Pass `made` to keep hold of the pictures and
    // deliver them later.
    pf::Value list = pf::Value::array();
    for (int i = first; i < first + count; ++i) {
        auto art = pf::make<Art>(i, atHand);
        if (made) made->push_back(art);
        list.append(pf::Value(pf::Ref<pf::Object>(art)));
    }
    return pf::IRef<GXProvider>(GXImageProxyProvider::providerWithImageProxies(list));
}

pf::Ref<KRXImage> solid(int width, int height) {
    // Every pixel has the one body colour, so any other colour found in a processed result must
    // come from the processing, such as a shadow or a blended edge.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), vtest::kTestImageBody);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// Shared set-up and waiting for the tests below. Most of them drive a control that stands outside
// the window and call its methods directly; a test that needs drawing adds the control to the root
// view itself.
class WendralTest : public vtest::UIHarnessTest {
protected:
    // A control of the screen's size, not in the window, so that only its own timers step the clock.
    pf::Ref<WQUWendralControl> control() {
        ui();
        auto made = pf::make<WQUWendralControl>();
        // A constant in place of real randomness: anything the control draws from this source
        // comes out the same on every run, which lets the tests compare positions with fixed
        // numbers.
        made->setRandomSource([] { return uint32_t(500); });
        pf::Transaction::begin();
        // With actions disabled the frame takes effect at once. A moved centre otherwise starts a
        // three-second position animation, which would still be running when a test begins.
        pf::Transaction::setDisableActions(true);
        made->setFrame(GXScreen::drawingBounds());
        pf::Transaction::commit();
        return made;
    }

    // Waits for the loaders' workers: the main loop runs until the condition holds.
    // The pictures load on other threads, which a loaded machine may hold back for seconds: the
    // bound is only there so that a fault fails the test instead of hanging it.
    bool waitFor(const std::function<bool()>& condition) {
        // Up to 60000 rounds with a sleep of at least 1 ms each, so a condition that never holds
        // gives up after a minute or more. The condition is called many times and once more at the
        // end, so it must not change anything. Callers have to check the result, since giving up
        // only returns false.
        for (int i = 0; i < 60000 && !condition(); ++i) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ui().runUntilIdle();
        return condition();
    }

    static std::vector<WQUWendralPlane*> planes(const WQUWendralControl& control) {
        // Front, middle, back: the provider test pairs its caps and queue sizes with the planes by
        // this order. The pointers are plain ones, so keep the control alive while using them.
        return {control.frontPlane(), control.middlePlane(), control.backPlane()};
    }
    // Not the opposite of allPull: with only one or two planes pulling, this is true and allPull
    // is false. Tests use this one to show that nothing runs and allPull to show that everything
    // does.
    static bool anyPulls(const WQUWendralControl& control) {
        for (auto* plane : planes(control))
            if (plane->pullsImages()) return true;
        return false;
    }
    static bool allPull(const WQUWendralControl& control) {
        for (auto* plane : planes(control))
            if (!plane->pullsImages()) return false;
        return true;
    }
};

}  // namespace

TEST_F(WendralTest, PluginsNeitherPlayVideoAndOnlyTheSlideshowTakesTheAutoFiredFlag) {
    ui();
    auto floating = pf::make<WQUWendralScreenSaver>();
    auto slideshow = pf::make<WQUSlideshowScreenSaver>();
    EXPECT_FALSE(floating->usesVideoPlayback());
    EXPECT_FALSE(slideshow->usesVideoPlayback());
    // The plugin hands out the same object through the general interface and through its own typed
    // accessor, so settings made on one are seen through the other.
    EXPECT_EQ(floating->screenSaverControl().get(), floating->control());
    EXPECT_EQ(slideshow->screenSaverControl().get(), slideshow->control());

    const float before = floating->control()->spinFrequency();
    floating->setScreenSaverAutoFired(true);
    EXPECT_EQ(floating->control()->spinFrequency(), before);
    slideshow->setScreenSaverAutoFired(true);
    EXPECT_TRUE(slideshow->control()->screenSaverAutoFired());

    // Registered, the identifiers make these savers.
    WQUWendralScreenSaver::registerPlugin();
    WQUSlideshowScreenSaver::registerPlugin();
    // The cast gives null both when nothing is made for the identifier and when another kind of
    // saver is made, so one check covers both.
    EXPECT_TRUE(dynamic_cast<WQUWendralScreenSaver*>(KRXScreenSaverPlugins::makePlugin(kKRXScreenSaverPhotoIdentifier).get()));
    EXPECT_TRUE(dynamic_cast<WQUSlideshowScreenSaver*>(KRXScreenSaverPlugins::makePlugin(kKRXScreenSaverSlideshowIdentifier).get()));
}

TEST_F(WendralTest, TheStoredSpinFrequencyTimesTheTurnsNeverBelowFiveSeconds) {
    struct Case {
        const char* name;
        pf::Value stored;
        double seconds;
    } cases[] = {{"three", pf::Value(3), 5}, {"none", pf::Value(), 60}, {"twenty", pf::Value(20), 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the saver is made, so the value is in place whenever the saver first reads
        // it. Each case makes a new saver, so no interval carries over from the case before.
        sharedDorvanePreferences()->setObjectForKey(c.stored, "WendralSpinFrequency");
        auto saver = pf::make<WQUWendralScreenSaver>();
        WQUWendralControl* spinning = saver->control();
        spinning->setProvider(pictures(8, true));
        spinning->controlWasActivated();
        // Activation alone doesn't create the spin timer. It appears when the loaders' queues are
        // full, and they fill on other threads, so the interval can only be read after this wait.
        ASSERT_TRUE(waitFor([&] { return spinning->spinTimer() != nullptr; }));
        EXPECT_DOUBLE_EQ(spinning->spinTimer()->timeInterval(), c.seconds);
        EXPECT_TRUE(spinning->spinTimer()->repeats());
        spinning->controlWasDeactivated();
    }
}

TEST_F(WendralTest, ConstructionBuildsABlackPerspectiveSpaceOfThreePlanes) {
    auto scene = control();
    ASSERT_TRUE(scene->backgroundColor());
    EXPECT_TRUE(scene->backgroundColor()->isEqual(*GXColorBlack()));
    const pf::Transform3D& base = scene->layer()->sublayerTransform();
    // m34 is the perspective term: the smaller the viewing distance it is made from, the more
    // strongly depth shrinks things. m43 pushes the whole space back by 1400, the exact opposite
    // of the front plane's z of 1400 below, while the middle plane, at 400, ends up 1000 behind
    // the front one and the back plane, at -1100, 2500 behind it (all before scaling to the
    // screen).
    EXPECT_FLOAT_EQ(base.m34, -1.0 / GXScaleWidthToScreen(1000));
    EXPECT_FLOAT_EQ(base.m43, GXScaleWidthToScreen(-1400));

    struct Row {
        const char* name;
        WQUWendralPlane* plane;
        size_t entries;
        pf::Size maxSize;
        pf::Size multiplier;
        float z;
    } rows[] = {
        {"front", scene->frontPlane(), 8, {600, 600}, {1.02, 2.9}, GXScaleWidthToScreen(1400)},
        {"middle", scene->middlePlane(), 13, {300, 300}, {1.2, 3.0}, GXScaleWidthToScreen(400)},
        {"back", scene->backPlane(), 20, {200, 200}, {1.2, 3.5}, GXScaleWidthToScreen(-1100)},
    };
    for (const auto& row : rows) {
        // The further back a plane is, the more entries its table has and the smaller its pictures
        // may be, so a change to one plane's numbers shifts the balance between all three.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.plane->entryCount(), row.entries);
        EXPECT_EQ(row.plane->provider()->maxSize(), row.maxSize);
        EXPECT_EQ(row.plane->provider()->fillStrategy(), GXImageLoader::kFillAfterEachImage);
        EXPECT_TRUE(row.plane->provider()->randomize());
        EXPECT_FLOAT_EQ(row.plane->frameMultiplier().width, row.multiplier.width);
        EXPECT_FLOAT_EQ(row.plane->frameMultiplier().height, row.multiplier.height);
        EXPECT_FLOAT_EQ(row.plane->zPosition(), row.z);
    }

    // The host's layout at the screen's size moves nothing; a new centre glides there over three
    // seconds.
    auto hosted = pf::make<WQUWendralControl>();
    hosted->setFrame(pf::Rect(pf::Point{0, 0}, GXScreen::drawingBounds().size));
    EXPECT_FALSE(hosted->animationForKey("position"));
    // No transaction disables actions here, unlike in control(), so the change of centre starts
    // the implicit position animation looked up next.
    scene->setCenter({scene->center().x + 40, scene->center().y});
    auto* glide = dynamic_cast<PFBasicAnimation*>(scene->animationForKey("position"));
    ASSERT_TRUE(glide);
    EXPECT_DOUBLE_EQ(glide->duration(), 3.0);
}

TEST_F(WendralTest, AProviderIsSpreadOverTheThreeLoaders) {
    struct Case {
        int32_t dataCount;
        // 30 pictures reach every cap (3, 6, 12). Five pictures give 2 everywhere, below even the
        // smallest cap, so the cap plays no part. One picture, or none, still gives 1: the count
        // never drops to zero for an empty provider.
        int32_t asked[3];
    } cases[] = {{1, {1, 1, 1}}, {5, {2, 2, 2}}, {30, {3, 6, 12}}, {0, {1, 1, 1}}};
    const int32_t caps[] = {3, 6, 12};
    const int32_t queueSizes[] = {1, 2, 4};
    auto scene = control();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataCount);
        scene->setProvider(pictures(c.dataCount, false));
        auto all = planes(*scene);
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(WQUWendralControl::_segmentCountForDataCountCap(c.dataCount, caps[i]), c.asked[i]) << i;
            EXPECT_EQ(all[i]->provider()->queueSize(), queueSizes[i]) << i;
            // Every loader is given the whole provider, not a share of it: with 5 pictures each of
            // the three counts 5. What differs between them is the number of stretches and the
            // queue size.
            EXPECT_EQ(all[i]->provider()->imageCount(), c.dataCount) << i;
        }
    }
    // The loader's own rule (at least five stretches) applies to what it is asked.
    auto fresh = control();
    fresh->setProvider(pictures(30, false));
    // The front plane asks for 3 stretches and gets 5, while the 6 and 12 asked for by the others
    // are already above the minimum and stay as they are.
    EXPECT_EQ(fresh->frontPlane()->provider()->segmentCount(), 5);
    EXPECT_EQ(fresh->middlePlane()->provider()->segmentCount(), 6);
    EXPECT_EQ(fresh->backPlane()->provider()->segmentCount(), 12);
}

TEST_F(WendralTest, StartsOnceActiveAndEveryQueueIsFullAndStopsOnDeactivation) {
    auto scene = control();
    scene->controlWasActivated();
    // Activated without a provider, the control only notes that it is waiting. Being active and
    // having full queues are both needed, and they may come in either order.
    EXPECT_TRUE(scene->waitingForQueue());
    EXPECT_FALSE(scene->spinTimer());
    EXPECT_FALSE(anyPulls(*scene));

    // The front and middle queues fill; the back one waits for pictures still being fetched.
    std::vector<pf::Ref<Art>> late;
    scene->setProvider(pictures(12, true));
    // The flush drops what the back loader was already preparing.
    scene->backPlane()->provider()->flushQueue();
    // Numbered from 100, so the IDs posted below match only these late pictures and not the 0 to
    // 11 that the front and middle loaders hold.
    scene->backPlane()->provider()->setProvider(pictures(12, false, &late, 100));
    ASSERT_TRUE(waitFor([&] {
        return scene->frontPlane()->provider()->queueReady() && scene->middlePlane()->provider()->queueReady();
    }));
    EXPECT_TRUE(scene->waitingForQueue());
    EXPECT_FALSE(scene->spinTimer());
    EXPECT_FALSE(anyPulls(*scene));

    for (const auto& art : late) {
        // Set before the notification goes out, so a loader that asks the picture again in
        // response gets an image and not another null.
        art->atHand = true;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, art->imageID()}, {GXImageKey, pf::Value(Art::picture())}}));
    }
    ASSERT_TRUE(waitFor([&] { return scene->spinTimer() != nullptr; }));
    EXPECT_FALSE(scene->waitingForQueue());
    EXPECT_DOUBLE_EQ(scene->spinTimer()->timeInterval(), scene->spinFrequency());
    EXPECT_TRUE(allPull(*scene));
    const size_t inFlight = scene->frontPlane()->photoLayers().size();
    // A plane places its first tile as soon as it starts to pull, not after the first interval, so
    // one tile is already rising here.
    EXPECT_EQ(inFlight, 1u);

    scene->controlWasDeactivated();
    EXPECT_FALSE(scene->spinTimer());
    EXPECT_FALSE(anyPulls(*scene));
    EXPECT_FALSE(scene->frontPlane()->pullTimer());
    // The tiles in flight rise on.
    ASSERT_EQ(scene->frontPlane()->photoLayers().size(), inFlight);
    EXPECT_TRUE(scene->frontPlane()->photoLayers()[0]->animationForKey(WQUWendralPlane::kRiseAnimationKey));

    // Once the queues have refilled, a second activation starts at once.
    ASSERT_TRUE(waitFor([&] {
        // The first run took pictures out of the queues, so they need time to fill up again.
        // Without this wait the second activation might go back to waiting, and the checks after
        // it, which follow with no wait of their own, would fail.
        for (auto* plane : planes(*scene))
            if (!plane->provider()->queueReady()) return false;
        return true;
    }));
    scene->controlWasActivated();
    EXPECT_TRUE(scene->spinTimer());
    EXPECT_TRUE(allPull(*scene));
    scene->controlWasDeactivated();
}

TEST_F(WendralTest, TilesRiseFromBelowThePlaneToAboveItInTheTablesRhythm) {
    // Comes before control(), which takes its frame from the screen's size at that moment. The
    // positions below hold for 1920 by 1080 only.
    useSize(1920, 1080);
    auto scene = control();
    ASSERT_EQ(scene->bounds().size, (pf::Size{1920, 1080}));
    scene->setProvider(pictures(6, true));
    ASSERT_TRUE(waitFor([&] { return scene->frontPlane()->provider()->queueReady(); }));
    WQUWendralPlane* front = scene->frontPlane();
    front->setPullsImages(true);

    ASSERT_EQ(front->photoLayers().size(), 1u);
    // A counted reference, because the plane lets go of the tile when its rise ends and the last
    // line of the test still asks it for its superview.
    pf::Ref<GXControl> tile = front->photoLayers()[0];
    EXPECT_EQ(tile->superview(), scene.get());
    EXPECT_NEAR(tile->bounds().size.width, 921.6, 1e-3);
    EXPECT_NEAR(tile->bounds().size.height, 921.6, 1e-3);
    EXPECT_NEAR(tile->center().x, 1367.232, 1e-3);
    // The plane is 2.9 × 1080 = 3132 high and centred at 540, so it reaches 1566 either way. Half
    // a tile more, 460.8, puts the tile just out of it: 540 - 1566 - 460.8 = -1486.8 at the start
    // and 540 + 1566 + 460.8 = 2566.8 at the end. y grows upwards here, so the growing value is a
    // rise.
    EXPECT_NEAR(tile->center().y, -1486.8, 1e-3);
    EXPECT_FLOAT_EQ(tile->layer()->zPosition(), front->zPosition());
    EXPECT_TRUE(tile->layer()->contents());
    auto* rise = dynamic_cast<PFBasicAnimation*>(tile->animationForKey(WQUWendralPlane::kRiseAnimationKey));
    ASSERT_TRUE(rise);
    auto end = pf::pointFromValue(rise->toValue());
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->x, 1367.232, 1e-3);
    EXPECT_NEAR(end->y, 2566.8, 1e-3);
    // The way from -1486.8 to 2566.8 is 4053.6, which at 84 a second takes about 48.26 s.
    EXPECT_NEAR(rise->duration(), 4053.6 / 84, 1e-3);
    // The finished animation stays and holds the tile at its end point until the plane takes the
    // tile away. If it were removed by itself, the tile could show for a moment at its resting
    // position.
    EXPECT_FALSE(rise->isRemovedOnCompletion());
    EXPECT_EQ(rise->fillMode(), pf::FillMode::Both);

    // The next tile follows 10 s later; the queue, empty now, gives a tile without a picture.
    ASSERT_TRUE(front->pullTimer());
    EXPECT_DOUBLE_EQ(front->pullTimer()->timeInterval(), 0.3f / 0.03);
    front->provider()->flushQueue();
    // These pictures are never delivered, so the flushed queue stays empty until the next pull. An
    // empty queue must not stop the rhythm: the tile is placed all the same, just without
    // contents.
    front->provider()->setProvider(pictures(6, false, nullptr, 100));
    ui().advance(9.9);
    EXPECT_EQ(front->photoLayers().size(), 1u);
    ui().advance(0.2);
    ASSERT_EQ(front->photoLayers().size(), 2u);
    EXPECT_FALSE(front->photoLayers()[1]->layer()->contents());
    // The index names the entry to be placed next, so after entries 0 and 1 it is 2.
    EXPECT_EQ(front->currentEntryIndex(), 2u);

    // An interrupted rise leaves its tile; a finished one takes it away.
    pf::Ref<GXControl> second = front->photoLayers()[1];
    second->removeAnimationForKey(WQUWendralPlane::kRiseAnimationKey);
    EXPECT_EQ(front->photoLayers().size(), 2u);
    EXPECT_EQ(second->superview(), scene.get());
    // Stops new tiles first: the step below lasts about 38 s, long enough for further pulls to
    // upset the count.
    front->setPullsImages(false);
    // 10.1 s have passed already, so this brings the total to 0.1 s past the first tile's 48.26 s.
    // The first tile has then finished, and only the second, whose animation was taken off early,
    // is left.
    ui().advance(4053.6 / 84 - 10.1 + 0.1);
    ASSERT_EQ(front->photoLayers().size(), 1u);
    EXPECT_EQ(front->photoLayers()[0], second);
    EXPECT_FALSE(tile->superview());
}

TEST_F(WendralTest, EachPlaneWalksItsTableInOnePassAndStartsAgain) {
    struct Case {
        const char* name;
        WQUWendralPlane* (WQUWendralControl::*plane)() const;
        size_t entries;
        double passSeconds;
    } cases[] = {{"front", &WQUWendralControl::frontPlane, 8, 111},
                 {"middle", &WQUWendralControl::middlePlane, 13, 116.6667},
                 {"back", &WQUWendralControl::backPlane, 20, 160}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = control();
        WQUWendralPlane* plane = (scene.get()->*c.plane)();
        plane->setPullsImages(true);
        double pass = 0;
        for (size_t placed = 1; placed <= c.entries; ++placed) {
            // The first entry is placed by setPullsImages itself, so the front plane's index runs
            // 1, 2, up to 7, then 0 once the eighth is placed. The last fire of the loop places
            // entry 0 again and leaves the index at 1.
            EXPECT_EQ(plane->currentEntryIndex(), placed % c.entries);
            ASSERT_TRUE(plane->pullTimer());
            // The interval is read before firing, since each fire leads to a timer with the next
            // entry's wait. Firing by hand walks through a pass of up to 160 s without moving the
            // clock, and without a provider, as placing doesn't depend on pictures.
            pass += plane->pullTimer()->timeInterval();
            plane->pullTimer()->fire();
        }
        EXPECT_NEAR(pass, c.passSeconds, 1e-3);
        // The first placement again.
        EXPECT_EQ(plane->currentEntryIndex(), 1u);
        plane->setPullsImages(false);
    }
}

TEST_F(WendralTest, TheTurnEasesAFullRotationInAndOutWhileTheSceneRecedes) {
    ui();
    const float depth = GXScaleWidthToScreen(-1100);
    struct Case {
        int frame;
        float direction;
        float rotation;
        // Left empty for frame 89, where the depth is only nearly back to zero and is compared
        // after the loop with a tolerance of a thousandth of the full depth. Frame 45 of 90 is the
        // halfway point: half a turn and the furthest recession. The direction flips the sign of
        // the rotation but has no part in the depth.
        std::optional<float> z;
    } cases[] = {
        {0, 1, 0, 0.0f},
        {45, 1, std::numbers::pi_v<float>, depth},
        {45, -1, -std::numbers::pi_v<float>, depth},
        {89, 1, 2 * std::numbers::pi_v<float>, std::nullopt},
        {89, -1, -2 * std::numbers::pi_v<float>, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " direction " << c.direction);
        EXPECT_NEAR(WQUWendralControl::_rotationForFrameTotalFrameCountDirectionFactor(c.frame, 90, c.direction), c.rotation,
                    1e-3);
        if (c.z) {
            EXPECT_NEAR(WQUWendralControl::_zTranslationForFrameTotalFrameCount(c.frame, 90), *c.z, 1e-2);
        }
    }
    EXPECT_NEAR(WQUWendralControl::_zTranslationForFrameTotalFrameCount(89, 90), 0, std::abs(depth) * 1e-3);
}

TEST_F(WendralTest, EachTurnDriftsTowardsTheMiddleAndTurnsAgainstTheDrift) {
    auto scene = control();
    const double screenWidth = GXScreen::drawingBounds().size.width;
    // This is 2.5% of the screen's width. On a screen 1920 wide it is 48, so a centre at 480 moves
    // to 528 and one at 1440 moves to 1392, both towards 960.
    const double drift = 0.5 * screenWidth * 0.05;
    struct Case {
        const char* name;
        double startX;
        double endX;
        float direction;
    } cases[] = {{"left of the middle", screenWidth * 0.25, screenWidth * 0.25 + drift, -1},
                 {"right of the middle", screenWidth * 0.75, screenWidth * 0.75 - drift, 1}};
    const pf::Transform3D base = scene->layer()->sublayerTransform();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        scene->setCenter({c.startX, scene->center().y});
        pf::Transaction::commit();
        // Called directly, with no timer, so the control needs neither activation nor pictures for
        // a turn. The centre read next is already the end value, even though the move is animated.
        scene->_fireSpinAnimation(nullptr);
        EXPECT_NEAR(scene->center().x, c.endX, 1e-6);

        auto* spin = dynamic_cast<pf::KeyframeAnimation*>(scene->animationForKey(WQUWendralControl::kSpinAnimationKey));
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->keyPath(), "sublayerTransform");
        EXPECT_DOUBLE_EQ(spin->duration(), 3.0);
        // When the animation is removed, the layer shows its own sublayerTransform again, the
        // base. The first and last values must therefore lie close to the base, or the scene would
        // jump at either end of the turn.
        EXPECT_TRUE(spin->isRemovedOnCompletion());
        const auto& values = spin->values().arrayValue();
        // 90 values over 3 s make 30 steps a second.
        ASSERT_EQ(values.size(), 90u);
        auto near = [](const pf::Transform3D& a, const pf::Transform3D& b, double tolerance) {
            // Walks the sixteen entries as one run starting at m11, so it relies on Transform3D
            // holding them as doubles, one after another with nothing in between. The tolerance
            // applies to each entry on its own.
            const double* x = &a.m11;
            const double* y = &b.m11;
            for (int i = 0; i < 16; ++i)
                if (std::abs(x[i] - y[i]) > tolerance) return false;
            return true;
        };
        EXPECT_TRUE(near(*pf::transformFromValue(values.front()), base, 1e-9));
        // Looser than at the start: frame 89 of 90 is just short of the full turn, so the last
        // value only comes near the base.
        EXPECT_TRUE(near(*pf::transformFromValue(values.back()), base, 0.1));
        // A quarter of the way through, the turn has gone its direction's way around -y.
        const int quarter = 22;
        const double angle = WQUWendralControl::_rotationForFrameTotalFrameCountDirectionFactor(quarter, 90, c.direction);
        EXPECT_GT(angle * c.direction, 0);
        const double z = WQUWendralControl::_zTranslationForFrameTotalFrameCount(quarter, 90);
        // The sine and cosine undo the turn for the translation. If the shift acts in the already
        // turned axes, as in Core Animation, its sideways parts cancel and its depth parts add up
        // to z × (sin² + cos²) = z, so the scene recedes straight back whatever the angle.
        EXPECT_TRUE(near(*pf::transformFromValue(values[quarter]),
                         base.rotate(angle, 0, -1, 0).translate(z * std::sin(angle), 0, z * std::cos(angle)), 1e-6));
    }
}

TEST_F(WendralTest, FinalFormFitsThePictureAndDropsItsShadowInside) {
    auto loader = pf::make<WQUWendralArtLoader>();
    struct Case {
        const char* name;
        pf::Size maxSize;
        int width, height;
        int expectedWidth, expectedHeight;
        int blur, offset;
    } cases[] = {{"too large", {600, 600}, 1200, 800, 600, 400, 15, 4},
                 {"fits", {600, 600}, 300, 200, 300, 200, 8, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loader->setMaxSize(c.maxSize);
        pf::Ref<KRXImage> final = loader->finalFormForImage(solid(c.width, c.height));
        ASSERT_TRUE(final);
        const pf::Image& image = *final->image();
        ASSERT_EQ(image.width(), c.expectedWidth);
        ASSERT_EQ(image.height(), c.expectedHeight);
        // Drawn in a y-up bitmap at (blur + offset, blur - offset), blur smaller than the bitmap.
        const int left = c.blur + c.offset;
        const int bottom = c.blur - c.offset;
        // The bitmap keeps the fitted size and the picture inside it shrinks to make room for the
        // shadow. For 600 by 400: left is 15 + 4 = 19, bottom is 15 - 4 = 11, and top is 11 + 400
        // - 15 = 396.
        const int top = bottom + c.expectedHeight - c.blur;
        // Turns a height counted from the bottom into a row counted from the top: in a bitmap 400
        // high, height 11 is row 388. The samples keep a pixel or more away from the computed
        // edges, where rounding and smoothing mix the colours.
        auto at = [&](int x, int yUp) { return image.pixelAt(x, image.height() - 1 - yUp); };
        const int midY = c.expectedHeight / 2;
        EXPECT_TRUE(vtest::pixelNear(at(left + 2, midY), vtest::kTestImageBody)) << std::hex << at(left + 2, midY);
        EXPECT_FALSE(vtest::pixelNear(at(left - 3, midY), vtest::kTestImageBody));
        EXPECT_TRUE(vtest::pixelNear(at(c.expectedWidth / 2, bottom + 2), vtest::kTestImageBody));
        EXPECT_TRUE(vtest::pixelNear(at(c.expectedWidth / 2, top - 2), vtest::kTestImageBody));
        EXPECT_FALSE(vtest::pixelNear(at(c.expectedWidth / 2, top + 1), vtest::kTestImageBody));
        // Below the picture lies its dark shadow, moved down by the offset.
        const uint32_t below = at(c.expectedWidth / 2, bottom - 2);
        // The top byte is the alpha, so the shadow must be clearly there, and the two colour bytes
        // checked next must be close to black.
        EXPECT_GT(below >> 24, 0x40u) << std::hex << below;
        EXPECT_LT((below >> 16) & 0xff, 0x20u);
        EXPECT_LT(below & 0xff, 0x20u);
        // Above it, where the shadow does not reach as far, it is fainter.
        EXPECT_LT(at(c.expectedWidth / 2, top + 1) >> 24, below >> 24);
    }
}

TEST_F(WendralTest, ShownFullScreenTheRisingTilesAreDrawnInTheirDepths) {
    auto scene = control();
    // Only a control in the window is drawn, so this test needs the root view where the others
    // don't. The matching removal at the end keeps the control out of later screenshots.
    GXWindow::rootView()->addSubview(scene);
    scene->setProvider(pictures(12, true));
    scene->controlWasActivated();
    ASSERT_TRUE(waitFor([&] { return scene->spinTimer() != nullptr; }));
    ASSERT_EQ(scene->frontPlane()->photoLayers().size(), 1u);

    // Twenty seconds on in one step (frame by frame would draw twelve hundred frames): the first
    // front tile has risen into the lower right half of the screen.
    auto clock = std::dynamic_pointer_cast<pf::ManualClock>(pf::Clock::current());
    // The step needs the hand-driven clock; with any other clock the cast gives null and the test
    // ends here.
    ASSERT_TRUE(clock);
    clock->advance(20);
    ui().runUntilIdle();
    pf::Ref<pf::Image> frame = ui().screenshot();
    ASSERT_TRUE(frame);
    int body = 0;
    // Looks at every eighth pixel both ways in the lower right quarter, so more than 200 hits
    // stand for roughly 200 × 64 = 12800 pixels of picture. That is far more than a stray edge
    // could give, yet it leaves room for the tile's exact place and shape.
    for (int y = frame->height() / 2; y < frame->height(); y += 8)
        for (int x = frame->width() / 2; x < frame->width(); x += 8) body += vtest::pixelNear(frame->pixelAt(x, y), vtest::kTestImageBody);
    EXPECT_GT(body, 200);
    scene->controlWasDeactivated();
    scene->removeFromSuperview();
}

TEST_F(WendralTest, InStoreDemoModeEachActivationResetsTheBoxToTheDemo) {
    struct Case {
        const char* name;
        bool demo;
        bool reset;
    } cases[] = {{"a shop's box", true, true}, {"a home box", false, false}};
    auto demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written before the control is made and activated, so the activation finds the mode
        // already chosen. The second case writes an explicit false, not a missing value.
        demo->setObjectForKey(pf::Value(c.demo), KRXDevice::kKRXDeviceStoreDemoModeKey);
        auto scene = control();
        // A visitor's choice, which the demo's reset takes away.
        sharedDorvanePreferences()->setObjectForKey(pf::Value("a visitor's"), "SlideshowTransitionName");
        scene->controlWasActivated();
        // A preference the test has just written serves as the probe: it reads as null after a
        // reset and keeps its value without one.
        EXPECT_EQ(sharedDorvanePreferences()->objectForKey("SlideshowTransitionName").isNull(), c.reset);
        // Nothing resets the box again while the saver stays up.
        sharedDorvanePreferences()->setObjectForKey(pf::Value("again"), "SlideshowTransitionName");
        ui().advance(1);
        EXPECT_EQ(sharedDorvanePreferences()->objectForKey("SlideshowTransitionName"), pf::Value("again"));
        scene->controlWasDeactivated();
    }
    // Both outlive the test, so the demo flag is cleared and the manager dropped, to keep later
    // tests from starting in demo mode.
    demo->setObjectForKey(pf::Value(), KRXDevice::kKRXDeviceStoreDemoModeKey);
    KRXRetailDemoModeManager::setSingleton(nullptr);
}
