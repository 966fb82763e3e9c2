#include "channels/markupapps/KRXMainTemplateController.h"
#include "channels/markupapps/KRXAppBackgroundPlayer.h"
#include "channels/markupapps/KRXAppDocumentController.h"
#include "channels/markupapps/KRXAppInfo.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXImageControl.h"
#include "ui/widgets/KRXNavigationBar.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using vtest::markupDocument;

class KRXAppMainTemplateTest : public vtest::KRXAppTemplateTest {
protected:
    void SetUp() override {
        KRXAppTemplateTest::SetUp();
        for (const char* path : {"/a.png", "/b.png", "/c.png"}) art.serve(path, vtest::markedPNG(16, 9));
    }
    std::string mainTemplate(const std::vector<std::string>& paths, const std::string& interval = "") {
        std::string images;
        for (const auto& path : paths) images += path.empty() ? "<img/>" : "<img src=\"" + art.url(path) + "\"/>";
        return "<mainTemplate><background" + interval + ">" + images +
               "</background><menuBar><menuItem><title>Grid</title></menuItem><menuItem><title>List</title></menuItem>"
               "</menuBar></mainTemplate>";
    }
    pf::Ref<KRXMainTemplateController> screenFor(const std::vector<std::string>& paths, const std::string& interval = "") {
        return controllerFor<KRXMainTemplateController>(mainTemplate(paths, interval), "mainTemplate");
    }
    static bool available(const std::string& url) {
        return GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(url))->imageForImageSizeIsAvailable(GXImageSizeLarge).value_or(false);
    }
    // Puts a picture into the image cache.
    bool cache(const std::string& path) {
        auto proxy = GXURLImageProxy::proxyWithURL(pf::URL::URLWithString(art.url(path)));
        proxy->imageForImageSize(GXImageSizeLarge);
        return spinUntil([&] { return available(art.url(path)); });
    }
    std::string shownPath(const KRXMainTemplateController& screen) {
        if (!screen.outlineView()->backgroundImage()) return "";
        const std::string url = screen.imageProxies()[screen.displayImageIndex()]->url().absoluteString();
        return url.substr(url.rfind('/'));
    }
    // Loads the screen and shows it on the window, as the document controller does.
    void loadAndShow(const pf::Ref<KRXMainTemplateController>& screen, int* loads) {
        screen->loadWithCompletion([loads] { ++*loads; });
        show(screen->view());
        screen->viewWasActivated();
    }
    void postImageNotification(const char* name, const std::string& imageID, bool asObject) {
        if (asObject) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                name, pf::make<GXImageIDObject>(imageID).get(), pf::Value());
        } else {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                name, nullptr, pf::Value::dictionary({{GXImageIDKey, imageID}}));
        }
    }

    vtest::ArtServer art;
};

TEST_F(KRXAppMainTemplateTest, ABackgroundWithoutPicturesLoadsAtOnceAndNeverRotates) {
    auto screen = screenFor({"", ""});  // pictures without a URL get no proxy
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->imageProxies().empty());
    int loads = 0;
    screen->loadWithCompletion([&] { ++loads; });
    EXPECT_EQ(loads, 1);
    screen->viewWasActivated();
    EXPECT_FALSE(screen->displayIntervalTimer());
    auto* bar = dynamic_cast<KRXNavigationBar*>(screen->outlineView()->menuBar());
    ASSERT_TRUE(bar);
    EXPECT_EQ(screen->outlineView()->defaultFocus(), bar);
}

TEST_F(KRXAppMainTemplateTest, DisplayInterval) {
    struct Case {
        std::string attribute;
        double seconds;
    } cases[] = {{"", 10}, {" transitionInterval=\"0\"", 10}, {" transitionInterval=\"4.5\"", 4.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        auto screen = screenFor({"/a.png"}, c.attribute);
        ASSERT_TRUE(screen);
        EXPECT_DOUBLE_EQ(screen->displayInterval(), c.seconds);
    }
}

TEST_F(KRXAppMainTemplateTest, ACachedFirstPictureIsShownBeforeTheLoadReturns) {
    ASSERT_TRUE(cache("/a.png"));
    auto screen = screenFor({"/a.png", "/b.png"});
    ASSERT_TRUE(screen);
    int loads = 0;
    screen->loadWithCompletion([&] { ++loads; });
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(shownPath(*screen), "/a.png");
    EXPECT_TRUE(screen->displayIntervalTimer());
}

TEST_F(KRXAppMainTemplateTest, AFailedPictureLeavesTheRotation) {
    art.remove("/b.png");
    auto screen = screenFor({"/a.png", "/b.png", "/c.png"}, " transitionInterval=\"4\"");
    ASSERT_TRUE(screen);
    int loads = 0;
    loadAndShow(screen, &loads);
    ASSERT_TRUE(spinUntil([&] { return loads == 1; }));
    EXPECT_EQ(shownPath(*screen), "/a.png");
    ASSERT_TRUE(spinUntil([&] { return screen->imageProxies().size() == 2 && available(art.url("/c.png")); }));
    // The third arrived while the timer ran: the first stays until it fires.
    EXPECT_EQ(shownPath(*screen), "/a.png");
    EXPECT_EQ(art.requestsFor("/b.png"), 1u);
    const char* expected[] = {"/c.png", "/a.png", "/c.png"};  // and round again
    for (const char* path : expected) {
        SCOPED_TRACE(path);
        auto timer = screen->displayIntervalTimer();
        ASSERT_TRUE(timer);
        const double left = timer->fireDate().timeIntervalSinceDate(pf::Clock::currentDate());
        EXPECT_LE(left, 4.0);
        ui().advance(left - 0.1);
        EXPECT_NE(shownPath(*screen), path);
        ui().advance(0.2);
        EXPECT_EQ(shownPath(*screen), path);
    }
    EXPECT_EQ(loads, 1);
}

TEST_F(KRXAppMainTemplateTest, DeactivationStopsTheRotationAndActivationRestartsAFullInterval) {
    ASSERT_TRUE(cache("/a.png") && cache("/b.png"));
    auto screen = screenFor({"/a.png", "/b.png"}, " transitionInterval=\"4.5\"");
    ASSERT_TRUE(screen);
    int loads = 0;
    loadAndShow(screen, &loads);
    ASSERT_EQ(loads, 1);
    ui().advance(2);
    screen->viewWasDeactivated();
    EXPECT_FALSE(screen->displayIntervalTimer());
    ui().advance(10);
    EXPECT_EQ(shownPath(*screen), "/a.png");
    screen->viewWasActivated();
    ASSERT_TRUE(screen->displayIntervalTimer());
    ui().advance(4.4);
    EXPECT_EQ(shownPath(*screen), "/a.png");
    ui().advance(0.2);
    EXPECT_EQ(shownPath(*screen), "/b.png");
    // Later pictures dissolve over the one before.
    EXPECT_TRUE(screen->outlineView()->animationForKey("transition"));
    EXPECT_EQ(screen->outlineView()->subviews().front().get(), screen->outlineView()->backgroundImage());
}

TEST_F(KRXAppMainTemplateTest, AFailedPictureWithCachedOnesBehindItStillEndsTheLoadOnce) {
    art.hold("/a.png");
    auto screen = screenFor({"/a.png", "/b.png"});
    ASSERT_TRUE(screen);
    int loads = 0;
    screen->loadWithCompletion([&] { ++loads; });
    ASSERT_TRUE(spinUntil([&] { return art.requestsFor("/a.png") == 1; }));
    ASSERT_TRUE(cache("/b.png"));
    EXPECT_EQ(loads, 0);
    const std::string failed = *screen->imageProxies()[0]->imageIDForImageSize(GXImageSizeLarge);
    // News of other pictures changes nothing.
    postImageNotification(GXImageNotAvailable, "other", true);
    postImageNotification(GXImageUpdated, "other", false);
    EXPECT_EQ(screen->imageProxies().size(), 2u);
    EXPECT_EQ(loads, 0);
    // The image manager names a picture it cannot have by its object.
    postImageNotification(GXImageNotAvailable, failed, true);
    EXPECT_EQ(loads, 1);
    ASSERT_EQ(screen->imageProxies().size(), 1u);
    EXPECT_EQ(shownPath(*screen), "/b.png");
    postImageNotification(GXImageNotAvailable, failed, false);
    EXPECT_EQ(loads, 1);
}

// The channel's home screen as its document shows it: the screen is shown, and so activated,
// only once its load has ended.
TEST_F(KRXAppMainTemplateTest, AMissingFirstPictureLeavesTheDocumentTheNextOneToShow) {
    art.remove("/a.png");
    auto controller =
        pf::make<KRXAppDocumentController>(nullptr, markupDocument(mainTemplate({"/a.png", "/b.png", "/c.png"})), nullptr);
    auto screen = pf::dynamicCast<KRXMainTemplateController>(controller->templateControl());
    ASSERT_TRUE(screen);
    ui().pushController(controller);
    ASSERT_TRUE(spinUntil([&] { return controller->view() == screen->outlineView().get(); }));
    EXPECT_EQ(shownPath(*screen), "/b.png");
    EXPECT_EQ(screen->imageProxies().size(), 2u);
    EXPECT_EQ(art.requestsFor("/a.png"), 1u);
    // Shown, the screen goes on to the picture after it.
    EXPECT_TRUE(spinUntil([&] { return available(art.url("/c.png")); }));
    EXPECT_EQ(art.requestsFor("/c.png"), 1u);
}

TEST_F(KRXAppMainTemplateTest, EveryPictureFailingEndsTheLoadWithoutABackground) {
    art.remove("/a.png");
    art.remove("/b.png");
    auto screen = screenFor({"/a.png", "/b.png"});
    ASSERT_TRUE(screen);
    int loads = 0;
    loadAndShow(screen, &loads);
    ASSERT_TRUE(spinUntil([&] { return loads == 1; }));
    EXPECT_TRUE(screen->imageProxies().empty());
    EXPECT_FALSE(screen->outlineView()->backgroundImage());
    EXPECT_FALSE(screen->displayIntervalTimer());
}

TEST_F(KRXAppMainTemplateTest, Layout) {
    auto view = pf::make<KRXMainTemplateView>();
    view->setFrame(pf::Rect(0, 0, 1920, 1080));
    auto bar = pf::make<GXControl>();
    auto banner = pf::make<GXControl>();
    banner->setBounds(pf::Rect(0, 0, 1920, 200));
    view->setMenuBar(bar);
    view->setBannerView(banner);
    view->setBackgroundImage(pf::make<GXImageControl>());
    EXPECT_FALSE(view->animationForKey("transition"));  // the first picture just appears
    view->layoutSubcontrols();
    EXPECT_EQ(bar->frame(), pf::Rect(0, 70, 1920, 106));
    EXPECT_EQ(banner->frame(), pf::Rect(0, 880, 1920, 200));
    EXPECT_EQ(view->backgroundImage()->frame(), pf::Rect(0, 0, 1920, 1080));
    EXPECT_FALSE(view->backgroundImage()->acceptsFocus());
    EXPECT_TRUE(bar->acceptsFocus());
    view->setBannerView(nullptr);
    view->setBackgroundImage(nullptr);
    EXPECT_EQ(view->subviews().size(), 1u);
}

}  // namespace
