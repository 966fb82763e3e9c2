/*
 * Drives the asynchronous image control with fake artwork proxies and a real image manager: which
 * size it asks for, how it crops or scales on a worker, what it shows while waiting or after a
 * failure, and where badges and titles go. Control, proxy and manager meet through image ids; the
 * fixture installs its manager as the shared one, with a cache under the test's own folder. A
 * fetch starts from a layout once the control is in the view and has a size. Results are delivered
 * on the test's thread, so tests run the harness's queue or advance its clock before looking.
 */
#include "ui/controls/GXAsyncImageControl.h"

#include <memory>

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/URL.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXTextControl.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <unicode/uloc.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

namespace {

using vtest::TestProxy;
using vtest::asProxy;
using vtest::solidImage;

// Holds an image manager, installed as the shared one while a test runs, and a full-screen view on
// a pushed controller, into which show() puts the controls.
class GXAsyncImageScreen : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The theme's pictures (the missing image among them) from the build's resources.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        // The resources are linked into the bundle folder, not copied, and this happens before the
        // first ui() so that they are in place when the harness starts.
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI",
                                                  bundle + "/NewUI");
        (void)ui();
        // The cache folder lies under root(), which lets a test look through root() and tell files
        // written inside the cache from files written elsewhere.
        manager = GXImageManager::create(root().path() + "/Caches/Images", false, 10,
                                         GXImageManager::kNoCountLimit, 1, 5, false);
        GXImageManagerInterface::setShared(manager.get());
        view = GXControl::control();
        view->setFrame({0, 0, 1280, 720});
        auto screen = pf::make<GXViewController>();
        screen->setView(view);
        ui().pushController(screen);
    }
    void TearDown() override {
        // The shared manager is set as a raw pointer, so it is cleared while the manager member
        // still holds the object; members are destroyed only after TearDown.
        GXImageManagerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }

    // Makes the control without adding it to the view. Options such as setCropAndFill or
    // addActivationDelay belong between this call and show(), because show() can start the fetch
    // at once.
    pf::Ref<GXAsyncImageControl> control(pf::Ref<TestProxy> proxy, pf::Rect frame) {
        auto c = GXAsyncImageControl::imageControlWithImageProxy(asProxy(proxy));
        c->setFrame(frame);
        return c;
    }
    // The layout runs before this returns, so tests can read the proxy's recorded requests
    // straight afterwards.
    void show(const pf::Ref<GXControl>& c) {
        view->addSubview(c);
        c->layoutIfNeeded();
    }
    // The worker's crop or scale, and its completion on this thread.
    void finishTask(GXAsyncImageControl& c) {
        // Up to 5000 rounds of about a millisecond: the sleep gives the worker time, and
        // runUntilIdle delivers its completion here. A failed assertion leaves only this helper,
        // so callers check the image again themselves.
        for (int i = 0; i < 5000 && c.imageProcessingTask(); ++i) {
            ui().runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(c.imageProcessingTask(), nullptr);
    }

    pf::Ref<GXImageManager> manager;
    pf::Ref<GXControl> view;
};

}  // namespace

TEST_F(GXAsyncImageScreen, TheSizeCodeFollowsTheSizeNeeded) {
    // The cases sit on both sides of the steps: 100 still gets code 1 and 101 gets 2, 300 still
    // gets 2 and 301 gets 4. One long side is enough, as 301 by 10 shows.
    struct Case {
        pf::Size size;
        GXImageSize code;
    } cases[] = {{{100, 100}, 1}, {{101, 100}, 2}, {{300, 300}, 2}, {{301, 10}, 4}, {{601, 10}, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size.width);
        EXPECT_EQ(GXAsyncImageControl::imageSizeCodeForSize(c.size), c.code);
        auto proxy = pf::make<TestProxy>();
        // An id for each code, so the control never has to fall back and the request shows the
        // code it chose.
        proxy->ids = {{1, "one"}, {2, "two"}, {4, "four"}, {8, "eight"}};
        auto ctl = control(proxy, {0, 0, c.size.width, c.size.height});
        show(ctl);
        // Asserted, not just expected, because the next line reads the first element.
        ASSERT_EQ(proxy->imageRequests.size(), 1u);
        EXPECT_EQ(proxy->imageRequests[0], c.code);
        EXPECT_EQ(ctl->requestedSize(), c.code);
    }
    // Empty bounds fetch nothing; a missing code falls back to the medium one.
    auto empty = pf::make<TestProxy>();
    empty->ids = {{1, "one"}};
    show(control(empty, {0, 0, 0, 0}));
    EXPECT_TRUE(empty->imageRequests.empty());
    auto fallback = pf::make<TestProxy>();
    // A size of 200 by 200 asks for code 2, which this proxy does not have. The request, the
    // recorded size and the id must then all be those of code 4.
    fallback->ids = {{4, "four"}};
    auto ctl = control(fallback, {0, 0, 200, 200});
    show(ctl);
    EXPECT_EQ(fallback->imageRequests, (std::vector<GXImageSize>{4}));
    EXPECT_EQ(ctl->requestedSize(), 4u);
    EXPECT_EQ(ctl->imageID(), "four");
}

TEST_F(GXAsyncImageScreen, OversizedPicturesAreProcessedOnceAndCached) {
    auto proxy = pf::make<TestProxy>();
    proxy->ids = {{2, "poster"}};
    // Exactly the control's size, so no task is started and the layer shows the picture itself;
    // the check compares addresses.
    proxy->images["poster"] = solidImage(200, 150);
    auto exact = control(proxy, {0, 0, 200, 150});
    show(exact);
    EXPECT_EQ(exact->imageProcessingTask(), nullptr);
    ASSERT_NE(exact->image(), nullptr);
    EXPECT_EQ(exact->layer()->contents(), exact->image()->image().get());

    for (bool crop : {true, false}) {
        SCOPED_TRACE(crop);
        auto wideProxy = pf::make<TestProxy>();
        // Each round has its own id, so neither can meet a variant that the other left in the
        // cache.
        std::string id = crop ? "wide-crop" : "wide-scale";
        wideProxy->ids = {{2, id}};
        // One pixel wider than the control is already enough to start a crop or a scale.
        wideProxy->images[id] = solidImage(201, 150);
        auto wide = control(wideProxy, {0, 0, 200, 150});
        wide->setCropAndFill(crop);
        show(wide);
        ASSERT_NE(wide->imageProcessingTask(), nullptr);
        // The oversized original is not shown in the meantime; the control stays empty until the
        // task is done.
        EXPECT_EQ(wide->image(), nullptr);
        finishTask(*wide);
        ASSERT_NE(wide->image(), nullptr);
        EXPECT_LE(wide->image()->pixelBounds().size.width, 200);

        // The next control of that size finds the written variant and asks nothing.
        auto next = pf::make<TestProxy>();
        // This proxy names the id but has no picture for it, so whatever the second control shows
        // must have come from the cache.
        next->ids = {{2, id}};
        auto again = control(next, {300, 0, 200, 150});
        again->setCropAndFill(crop);
        // The variant can reach the cache after the first control has shown it. This waits up to
        // about two seconds for the one of the right kind and size, so the next control does not
        // look too early.
        for (int i = 0; i < 2000 && !(crop ? manager->imageNamedCroppedToSizeCreate(id, {200, 150}, false)
                                           : manager->imageNamedScaledToSize(id, {200, 150})); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        show(again);
        EXPECT_EQ(again->imageProcessingTask(), nullptr);
        ASSERT_NE(again->image(), nullptr);
        EXPECT_TRUE(next->imageRequests.empty());
    }
}

TEST_F(GXAsyncImageScreen, ACancelledTaskNeverShowsItsResultAndIdsStayInTheCache) {
    auto proxy = pf::make<TestProxy>();
    // The id reads like a path that leads out of its folder. The second half of the test looks at
    // where the copy made under it ends up.
    proxy->ids = {{2, "../x"}};
    proxy->images["../x"] = solidImage(400, 300);
    auto ctl = control(proxy, {0, 0, 200, 150});
    int disposed = 0;
    ctl->setWillDisposeImageBlock([&](GXAsyncImageControl&, KRXImage&) { ++disposed; });
    show(ctl);
    ASSERT_NE(ctl->imageProcessingTask(), nullptr);
    // An extra reference keeps the task alive after the control lets go of it, so a late result
    // could still arrive if the cancelling did not hold.
    pf::Ref<GXAsyncTask> task(ctl->imageProcessingTask());
    ctl->removeFromSuperview();
    EXPECT_EQ(ctl->imageProcessingTask(), nullptr);
    // Taking the control away calls the dispose block once, although no picture was ever shown.
    EXPECT_EQ(disposed, 1);
    // Many rounds of the queue give a stray completion the chance to be delivered before the image
    // is checked.
    for (int i = 0; i < 200; ++i) ui().runUntilIdle();
    EXPECT_EQ(ctl->image(), nullptr);

    // The same id cropped to the end: its copy is written inside the cache folder only.
    auto writer = control(proxy, {0, 0, 200, 150});
    writer->setCropAndFill(true);
    show(writer);
    finishTask(*writer);
    ASSERT_NE(writer->image(), nullptr);
    const std::string cache = root().path() + "/Caches/Images/";
    // The write leaves the queue on a worker; wait for its file.
    auto filesInCache = [&] {
        size_t count = 0;
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(cache, error);
             it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file() && it->path().extension() != ".tmp") ++count;
        return count;
    };
    for (int i = 0; i < 5000 && filesInCache() == 0; ++i) {
        ui().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    size_t inside = 0;
    // Walks the whole test folder, not just the cache. The iterator does not follow directory
    // links by default, so the linked theme resources are left out.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root().path())) {
        if (!entry.is_regular_file()) continue;
        std::string path = entry.path().string();
        // A prefix test. The trailing slash in cache keeps a sibling folder such as "Images2" from
        // counting as inside.
        if (path.rfind(cache, 0) == 0) {
            ++inside;
            continue;
        }
        std::string name = entry.path().filename().string();
        // Outside the cache, neither "x" nor a name like "x.png" may turn up; "xy.png" would not
        // count.
        EXPECT_FALSE(name == "x" || name.rfind("x.", 0) == 0) << path;
    }
    // Guards against an empty pass: if nothing had been written at all, the loop above would have
    // found no stray file either.
    EXPECT_GT(inside, 0u);
}

TEST_F(GXAsyncImageScreen, TheSpinnerShowsOnlyForALateImage) {
    // Arrival times in seconds after the control is shown. The spinner must be turning by 1.99 s,
    // just before the late picture comes.
    struct Case {
        double arrival;
        bool spun;
    } cases[] = {{1.0, false}, {2.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arrival);
        auto proxy = pf::make<TestProxy>();
        std::string id = c.spun ? "late" : "soon";
        proxy->ids = {{2, id}};
        auto ctl = control(proxy, {100, 100, 200, 200});
        ctl->setUseLoadingSpinner(true);
        show(ctl);
        ASSERT_NE(ctl->spinner(), nullptr);
        // The spinner control exists from the first layout but stands still; the wait decides
        // whether it starts.
        EXPECT_FALSE(ctl->spinner()->spins());
        double h = GXThemeInfo::sharedTheme()->listIconHeight();
        // In the control's own coordinates, where 100 is half of its 200 by 200 size and not its
        // place in the view. With a height of 45 the corner is 77.5 rounded down to 77.
        EXPECT_EQ(ctl->spinner()->frame(), pf::Rect(std::floor(100 - h / 2), std::floor(100 - h / 2), h, h));
        ui().advance(c.arrival - 0.01);
        if (c.spun) {
            ASSERT_NE(ctl->spinner(), nullptr);
            EXPECT_TRUE(ctl->spinner()->spins());
        }
        // Hands the picture to the manager under the awaited id, as a finished download would; the
        // proxy itself has none to give.
        manager->receivedRemoteImageForID(solidImage(200, 200), id);
        ui().advance(0.02);
        EXPECT_EQ(ctl->spinner(), nullptr);
        ASSERT_NE(ctl->image(), nullptr);
        // A start of the spinner still pending from before must not bring it back once the picture
        // is there.
        ui().advance(1.0);
        EXPECT_EQ(ctl->spinner(), nullptr);
    }
}

TEST_F(GXAsyncImageScreen, ActivationDelaysAndTheirCancellation) {
    auto proxy = pf::make<TestProxy>();
    proxy->ids = {{2, "delayed"}};
    auto ctl = control(proxy, {0, 0, 200, 200});
    // Set before show(), so the first layout already has to wait: no request at 1.9 s, one by 2.1
    // s.
    ctl->addActivationDelay(2);
    show(ctl);
    EXPECT_TRUE(proxy->imageRequests.empty());
    ui().advance(1.9);
    EXPECT_TRUE(proxy->imageRequests.empty());
    ui().advance(0.2);
    EXPECT_EQ(proxy->imageRequests.size(), 1u);

    auto cancelled = pf::make<TestProxy>();
    cancelled->ids = {{2, "never"}};
    auto other = control(cancelled, {0, 0, 200, 200});
    other->addActivationDelay(2);
    show(other);
    ui().advance(1.0);
    // Removed halfway through its delay. The clock then runs to 3 s, well past the 2 s mark, and
    // the request must still not be made.
    other->removeFromSuperview();
    ui().advance(2.0);
    EXPECT_TRUE(cancelled->imageRequests.empty());
}

TEST_F(GXAsyncImageScreen, OnlyTheAwaitedIdActsAndAFailureShowsTheMissingImage) {
    auto proxy = pf::make<TestProxy>();
    proxy->ids = {{2, "awaited"}};
    auto ctl = control(proxy, {0, 0, 200, 200});
    ctl->setUseLoadFailureImage(true);
    show(ctl);
    // Goes through the same manager under another id, which this control has to ignore.
    manager->receivedRemoteImageForID(solidImage(50, 50), "someone-else");
    ui().advance(0.1);
    EXPECT_EQ(ctl->image(), nullptr);

    // Taken just before the failure, so the checks below count only what it adds.
    size_t loaded = ui().notificationCount(GXAsyncImageControlLoadedNotification);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXImageNotAvailable, pf::make<GXImageIDObject>("awaited").get());
    ui().advance(0.1);
    // A failure ends the load as well, so the control posts its loaded notification for it too.
    EXPECT_EQ(ui().notificationCount(GXAsyncImageControlLoadedNotification), loaded + 1);
    auto missing = GXThemeInfo::sharedTheme()->missingImage();
    ASSERT_NE(missing, nullptr);
    ASSERT_NE(ctl->layer()->contents(), nullptr);
    EXPECT_EQ(ctl->layer()->contents()->size(), missing->image()->size());
    // The mode and the layer's gravity go together: the missing image is centred at its own size
    // instead of being stretched over the control.
    EXPECT_EQ(ctl->contentMode(), 4);
    EXPECT_EQ(ctl->layer()->contentsGravity(), "center");
    // A second announcement of the failure is not an event of this control any more.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXImageNotAvailable, pf::make<GXImageIDObject>("awaited").get());
    ui().advance(0.1);
    EXPECT_EQ(ui().notificationCount(GXAsyncImageControlLoadedNotification), loaded + 1);
}

// Artwork an item lacks is drawn: the title's initials on its gradient, at the control's own
// shape, once the load has failed, or at once for an item that names no artwork; while a load
// is still under way the placeholder stays.
TEST_F(GXAsyncImageScreen, MissingArtworkShowsTheTitlesInitialsAtThePostersShape) {
    auto failing = pf::make<TestProxy>();
    failing->ids = {{2, "awaited"}};
    auto ctl = control(failing, {0, 0, 120, 180});
    // The title is taken from the accessibility label, so the label is set before the control is
    // shown. The proxy knows an id but has no picture, which leaves the load open until the
    // failure is posted.
    ctl->setAccessibilityLabel("Night Train");
    show(ctl);
    ui().advance(0.1);
    EXPECT_EQ(ctl->layer()->contents(), nullptr) << "nothing drawn before the load has failed";
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXImageNotAvailable, pf::make<GXImageIDObject>("awaited").get());
    ui().advance(0.1);
    ASSERT_NE(ctl->layer()->contents(), nullptr);
    // The drawing takes the control's shape, 120 by 180, and not a fixed square.
    EXPECT_EQ(ctl->layer()->contents()->size(), pf::Size(120, 180));
    // A new size draws them again at that size.
    ctl->setFrame({0, 0, 150, 150});
    ctl->layoutIfNeeded();
    ASSERT_NE(ctl->layer()->contents(), nullptr);
    EXPECT_EQ(ctl->layer()->contents()->size(), pf::Size(150, 150));

    // A proxy without a single id gives the control nothing to wait for, so no failure has to be
    // announced first.
    auto none = pf::make<TestProxy>();
    auto bare = control(none, {200, 0, 100, 100});
    bare->setAccessibilityLabel("The Harbour");
    show(bare);
    ui().advance(0.1);
    ASSERT_NE(bare->layer()->contents(), nullptr) << "an item without artwork shows its initials at once";
    EXPECT_EQ(bare->layer()->contents()->size(), pf::Size(100, 100));

    // Without a title there is nothing to draw from: the control stays as it was.
    auto untitled = control(pf::make<TestProxy>(), {400, 0, 100, 100});
    show(untitled);
    ui().advance(0.1);
    EXPECT_EQ(untitled->layer()->contents(), nullptr);
}

TEST_F(GXAsyncImageScreen, ThePictureRectangleBadgesAndTheTitle) {
    auto ctl = GXAsyncImageControl::imageControlWithImage(solidImage(200, 100));
    ctl->setFrame({0, 0, 200, 180});
    size_t moves = ui().notificationCount(kGXControlFocusCursorFrameChangedNotification);
    show(ctl);
    // The picture fills the width at its own size, and the spare height of 180 - 100 = 80 is split
    // evenly, which puts its lower edge at 40.
    EXPECT_EQ(ctl->currentImageRect(), pf::Rect(0, 40, 200, 100));
    // The focus cursor follows the picture and not the control's frame, so a moved picture
    // rectangle has to be announced.
    EXPECT_EQ(ui().notificationCount(kGXControlFocusCursorFrameChangedNotification), moves + 1);
    ctl->setImageAlignsToBottom(true);
    ctl->layoutIfNeeded();
    EXPECT_EQ(ctl->currentImageRect(), pf::Rect(0, 0, 200, 100));
    // The picture gets to the bottom by shifting the layer's contents down by the 40 that centring
    // had left under it.
    EXPECT_EQ(ctl->layer()->contentsTransform(), pf::Transform3D::makeTranslation(0, -40, 0));
    EXPECT_EQ(ui().notificationCount(kGXControlFocusCursorFrameChangedNotification), moves + 2);
    // Back to the centred place, because the badge frames below are worked out with the picture's
    // lower edge at 40.
    ctl->setImageAlignsToBottom(false);
    ctl->layoutIfNeeded();

    std::vector<pf::Ref<GXControl>> badges;
    pf::Size inset = KRXNormFromSize({4, 2}, 0);
    for (int32_t position = 0; position < 3; ++position) {
        auto badge = GXControl::control();
        badge->setFrame({0, 0, 20, 10});
        ctl->setBadgeControlBadgePositionBadgeInset(badge, position, inset);
        badges.push_back(badge);
    }
    ctl->layoutIfNeeded();
    // Position 0 is the middle of the picture and ignores the inset: the picture's centre is (100,
    // 90), and half of 20 by 10 comes off. Positions 1 and 2 are the lower left and right corners,
    // inset by 4 and 2: the right one starts at 200 - 20 - 4 = 176.
    EXPECT_EQ(badges[0]->frame(), pf::Rect(90, 85, 20, 10));
    EXPECT_EQ(badges[1]->frame(), pf::Rect(4, 42, 20, 10));
    EXPECT_EQ(badges[2]->frame(), pf::Rect(176, 42, 20, 10));
    EXPECT_EQ(badges[1]->superview(), ctl.get());
    // Giving a position the badge it already holds must not take that badge out of the view; a
    // null badge clears the position.
    ctl->setBadgeControlBadgePositionBadgeInset(badges[1], 1, {});
    EXPECT_EQ(badges[1]->superview(), ctl.get());
    ctl->setBadgeControlBadgePositionBadgeInset(nullptr, 1, {});
    EXPECT_EQ(badges[1]->superview(), nullptr);
    EXPECT_EQ(ctl->badgeAtPosition(1), nullptr);

    // A title shown only while focused fades in late and out at once.
    ctl->setDisplaysTitleOnlyOnFocus(true);
    ctl->setTitleInsetWidthOffsetHeight(pf::AttributedString::withString("Title"), 0, 0);
    ctl->layoutIfNeeded();
    ASSERT_NE(ctl->titleControl(), nullptr);
    EXPECT_EQ(ctl->titleControl()->alpha(), 0);
    ctl->_setControlFocused(true);
    // The alpha has its final value at once; the fade is an animation laid over it.
    EXPECT_EQ(ctl->titleControl()->alpha(), 1);
    auto* fadeIn = dynamic_cast<PFBasicAnimation*>(ctl->titleControl()->animationForKey("FadeAnimation"));
    ASSERT_NE(fadeIn, nullptr);
    EXPECT_EQ(fadeIn->duration(), 0.2);
    EXPECT_NEAR(fadeIn->beginTime(), pf::graphicsNow() + 0.3, 1e-6);
    // Filling backwards applies the animation's starting value during the 0.3 s before it begins.
    // Without it the title would appear at full alpha, vanish and then fade in.
    EXPECT_EQ(fadeIn->fillMode(), pf::FillMode::Backwards);
    EXPECT_TRUE(fadeIn->timingFunction()->isEqual(*pf::TimingFunction::easeInEaseOut()));
    ctl->_setControlFocused(false);
    EXPECT_EQ(ctl->titleControl()->alpha(), 0);
    // Found under the same key as the fade-in, so there is one fade at a time on the title. This
    // one starts without a delay.
    auto* fadeOut = dynamic_cast<PFBasicAnimation*>(ctl->titleControl()->animationForKey("FadeAnimation"));
    ASSERT_NE(fadeOut, nullptr);
    EXPECT_EQ(fadeOut->duration(), 0.2);
    EXPECT_NEAR(fadeOut->beginTime(), pf::graphicsNow(), 1e-6);
    EXPECT_TRUE(fadeOut->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
}

namespace {

// A photo with a fixed title and kind, the two parts the label is put together from.
class PhotoAsset final : public GXPhotoMediaAsset {
public:
    PhotoAsset() : GXPhotoMediaAsset(nullptr) {}
    std::optional<std::string> title() const override { return "Beach"; }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::photo(); }
};

// Artwork of one object.
class ObjectProxy final : public pf::Object, public GXImageProxy {
public:
    explicit ObjectProxy(pf::Ref<pf::Object> object) : _object(std::move(object)) {}
    // Names an id but never supplies a picture: the label tests need object() alone, and nothing
    // is loaded.
    std::optional<std::string> imageIDForImageSize(GXImageSize) const override { return "object-art"; }
    pf::Ref<KRXImage> imageForImageSize(GXImageSize) const override { return nullptr; }
    pf::Ref<KRXImage> defaultImageForImageSize(GXImageSize) const override { return nullptr; }
    bool supportsImageForImageSize(GXImageSize) const override { return true; }
    void cancelImageRequestsForImageSizes(GXImageSize) override {}
    pf::Ref<pf::Object> object() const override { return _object; }

private:
    pf::Ref<pf::Object> _object;
};

}  // namespace

TEST_F(GXAsyncImageScreen, LabelsNameTheArtworkAndItsKind) {
    UErrorCode status = U_ZERO_ERROR;
    // Copied into a string, because the default it is read from is about to be replaced and has to
    // be restored at the end. The locale matters for how the date in a label is written.
    std::string previous = uloc_getDefault();
    uloc_setDefault("en_US", &status);

    auto photo = GXAsyncImageControl::imageControlWithImageProxy(
        pf::IRef<GXImageProxy>(pf::make<ObjectProxy>(pf::make<PhotoAsset>())));
    EXPECT_EQ(photo->accessibilityLabel(), "Beach, mediaTypePhoto");

    // This item has no title, so the label falls back to the date it was created.
    auto item = pf::make<KRXDataItem>(pf::make<KRXDataClient>("Photos", 0));
    // Noon local time stays twelve hours from midnight on either side, which keeps the day at the
    // 31st. Months count from 0, so 11 is December, years count from 1900, and -1 lets mktime work
    // out daylight saving time.
    struct tm noon {};
    noon.tm_year = 2012 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 31;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    double seconds = double(mktime(&noon));
    item->setValueWithoutTransactionForProperty(
        pf::Value(pf::Date(seconds - pf::Date::kTimeIntervalBetween1970AndReferenceDate)), kKRXDataPropertyDateCreated);
    auto dated = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(pf::make<ObjectProxy>(item)));
    EXPECT_EQ(dated->accessibilityLabel(), "December 31, 2012, mediaTypePhoto");

    auto plain = pf::make<TestProxy>();
    plain->ids = {{2, "plain-art"}};
    auto ctl = control(plain, {0, 0, 200, 200});
    show(ctl);
    // With no object behind the proxy, the image id is the last resort for a label. A label that
    // is set outright wins over it.
    EXPECT_EQ(ctl->accessibilityLabel(), "plain-art");
    ctl->setAccessibilityLabel("Given");
    EXPECT_EQ(ctl->accessibilityLabel(), "Given");
    // Empty parts are left out together with their separator, so "a", "" and "b" do not give "a, ,
    // b".
    EXPECT_EQ(GXAXJoinLabelsInArray({"a", "", "b"}), "a, b");
    uloc_setDefault(previous.c_str(), &status);
}

TEST_F(GXAsyncImageScreen, AURLProxyLoadsOverHTTPAndA404ShowsTheMissingImageOnce) {
    // Shared configuration, set for this test and put back to an empty URL at its end.
    QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
    auto general = GXImageManager::generalPurposeManager();
    // Takes the place of the fixture's manager. The local reference keeps this one alive, and the
    // shared pointer is cleared below before that reference goes.
    GXImageManagerInterface::setShared(general.get());
    // Declared ahead of the server and filled before it starts, because the server's handler
    // refers to it.
    std::string png;
    {
        auto bytes = solidImage(120, 80)->image()->pngData();
        ASSERT_TRUE(bytes);
        png.assign(bytes->begin(), bytes->end());
    }
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& request) {
        vtest::HTTPReply reply;
        if (request.target == "/poster.png") {
            reply.headers = {{"Content-Type", "image/png"}};
            reply.body = png;
        } else {
            reply.status = 404;
        }
        return reply;
    });
    auto loaded = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(
        GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(server.url("/poster.png")))));
    loaded->setFrame({0, 0, 200, 200});
    auto failed = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(
        GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(server.url("/missing.png")))));
    failed->setUseLoadFailureImage(true);
    failed->setFrame({300, 0, 200, 200});
    size_t before = ui().notificationCount(GXAsyncImageControlLoadedNotification);
    show(loaded);
    show(failed);
    // Goes on until both are finished, the one with a picture and the other with the content mode
    // of the missing image, for at most 10000 rounds of about a millisecond.
    for (int i = 0; i < 10000 && (!loaded->image() || failed->contentMode() != 4); ++i) {
        ui().runUntilIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(loaded->image(), nullptr);
    EXPECT_EQ(loaded->image()->pixelBounds().size, pf::Size(120, 80));
    // The missing image is drawn on the layer only; image() stays null, which still tells a
    // failure from a loaded picture.
    EXPECT_EQ(failed->image(), nullptr);
    EXPECT_EQ(failed->contentMode(), 4);
    ASSERT_NE(failed->layer()->contents(), nullptr);
    // One notification for the picture and one for the failure: a repeated report of the 404 would
    // make it three.
    EXPECT_EQ(ui().notificationCount(GXAsyncImageControlLoadedNotification), before + 2);
    GXImageManagerInterface::setShared(nullptr);
    QVStoreConfiguration::setBagURL(pf::URL());
}

TEST_F(GXAsyncImageScreen, ANewMaximumSizeReleasesTheImageAndFetchesAfterTheNextLayout) {
    auto proxy = pf::make<TestProxy>();
    proxy->ids = {{2, "resized"}};
    proxy->images["resized"] = solidImage(200, 200);
    auto ctl = control(proxy, {0, 0, 200, 200});
    // Shared: the control may still dispose of an image when it goes, after this frame is gone.
    auto disposedCount = std::make_shared<int>(0);
    int& disposed = *disposedCount;
    ctl->setWillDisposeImageBlock([disposedCount](GXAsyncImageControl&, KRXImage&) { ++*disposedCount; });
    show(ctl);
    ASSERT_NE(ctl->image(), nullptr);
    // Lets go of the picture, with one call of the dispose block, and empties the bounds. Empty
    // bounds fetch nothing, so the request count stays at 1 until the control has a size again.
    ctl->windowMaxBoundsChanged();
    EXPECT_EQ(ctl->image(), nullptr);
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(ctl->bounds().isEmpty());
    EXPECT_EQ(proxy->imageRequests.size(), 1u);
    ctl->setFrame({0, 0, 200, 200});
    ctl->layoutIfNeeded();
    // The new frame has the same size as before, yet a second request is made, because the picture
    // was released and not kept aside.
    EXPECT_EQ(proxy->imageRequests.size(), 2u);
    EXPECT_NE(ctl->image(), nullptr);
}
