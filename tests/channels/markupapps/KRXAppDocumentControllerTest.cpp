#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "platform/markupkit/LKElementClasses.h"
#include "channels/markupapps/KRXAppMarkupControlFactory.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAlertController.h"

namespace {

using vtest::RecordingPlayer;
using vtest::TestScreen;

class KRXAppDocumentControllerTest : public vtest::KRXAppTest {
protected:
    void SetUp() override {
        KRXAppTest::SetUp();
        bgPlayer = pf::make<RecordingPlayer>();
        info = pf::make<KRXAppInfo>(vtest::merchantInfo(pf::Value::dictionary({{"merchant", "m1"}, {"menu-title", "Flix"}})));
    }
    pf::Ref<KRXAppDocumentController> controllerFor(const std::string& text) {
        return pf::make<KRXAppDocumentController>(info, document(text), bgPlayer);
    }
    pf::Ref<TestScreen> screenOf(const KRXAppDocumentController& controller) {
        return factory.screenFor(controller.appDocument()->templateElement());
    }
    void show(const pf::Ref<GXController>& controller) {
        ui().pushController(controller);
        ui().runUntilIdle();
    }
    size_t count(const std::vector<std::string>& calls, const std::string& call) {
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

    pf::Ref<RecordingPlayer> bgPlayer;
    pf::Ref<KRXAppInfo> info;
};

const char* kStack = "<document><stackTemplate id=\"s\"><collectionList/></stackTemplate></document>";
const char* kList = "<document><listTemplate id=\"l\"/></document>";

TEST_F(KRXAppDocumentControllerTest, TheFirstActivationLoadsShowsAndPlaysTheScreensAudio) {
    struct Case {
        const char* what;
        pf::Ref<pf::Object> audio;
        std::string played;
    };
    auto element = pf::make<LKAudioElement>();
    const Case cases[] = {
        {"no audio stops it", nullptr, "play none"},
        {"the null marker leaves it", KRXAppNullAudio(), "play null-marker"},
        {"an element plays", element, "play " + element->description()},
    };
    for (const Case& c : cases) {
        bgPlayer->calls.clear();
        auto controller = controllerFor(kStack);
        auto screen = screenOf(*controller);
        ASSERT_TRUE(screen) << c.what;
        EXPECT_EQ(screen->parentController(), controller.get());
        EXPECT_TRUE(controller->viewNeedsLoad());
        EXPECT_EQ(controller->identifier(), "s");
        screen->audio = c.audio;
        const size_t posted = ui().notificationsRecorded();
        show(controller);
        EXPECT_EQ(ui().notificationCount(KRXAppDocumentDidAppearNotification, posted), 1u) << c.what;
        EXPECT_EQ(controller->view(), screen->control.get()) << c.what;
        EXPECT_EQ(count(screen->calls, "load"), 1u) << c.what;
        EXPECT_GE(count(screen->calls, "activated"), 1u) << c.what;
        EXPECT_EQ(bgPlayer->calls, std::vector<std::string>{c.played}) << c.what;
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppDocumentControllerTest, AReusedControlIsNotReloadedAndABoundsChangeWhileShownRebuildsAtOnce) {
    auto controller = controllerFor(kStack);
    auto screen = screenOf(*controller);
    show(controller);
    const size_t asked = factory.asked.size();
    const size_t posted = ui().notificationsRecorded();
    controller->documentDidUpdate(controller->appDocument().get());
    EXPECT_EQ(factory.asked.size(), asked + 1);
    EXPECT_EQ(screenOf(*controller), screen) << "the factory reused it";
    EXPECT_EQ(ui().notificationCount(KRXAppDocumentDidAppearNotification, posted), 0u) << "nothing new was shown";
    EXPECT_EQ(count(screen->calls, "load"), 1u) << "a reused screen is not loaded again";
    EXPECT_EQ(bgPlayer->calls.size(), 2u) << "its audio is asked for again";

    controller->_handleWindowMaxBoundsChanged(nullptr);
    EXPECT_EQ(factory.asked.size(), asked + 2);
    EXPECT_FALSE(controller->viewNeedsRefresh());
}

TEST_F(KRXAppDocumentControllerTest, AChangeWhileCoveredWaitsForTheUncovering) {
    auto below = controllerFor(kStack);
    auto screen = screenOf(*below);
    show(below);
    auto above = controllerFor(kList);
    show(above);
    EXPECT_EQ(count(screen->calls, "buried"), 1u);
    EXPECT_GE(count(screen->calls, "deactivated"), 1u);

    const size_t asked = factory.asked.size();
    below->documentDidUpdate(below->appDocument().get());
    below->_handleWindowMaxBoundsChanged(nullptr);
    EXPECT_EQ(factory.asked.size(), asked) << "nothing is built while covered";
    EXPECT_TRUE(below->viewNeedsRefresh());

    bgPlayer->calls.clear();
    ui().stack().popController();
    ui().runUntilIdle();
    EXPECT_EQ(factory.asked.size(), asked + 1);
    EXPECT_FALSE(below->viewNeedsRefresh());
    EXPECT_EQ(count(screen->calls, "exhumed"), 1u);
    EXPECT_EQ(bgPlayer->calls, std::vector<std::string>{"play none"}) << "its audio plays again";
    EXPECT_EQ(below->view(), screen->control.get());
}

TEST_F(KRXAppDocumentControllerTest, AScreenStillLoadingWhenPoppedNeverShows) {
    auto controller = controllerFor(kStack);
    auto screen = screenOf(*controller);
    screen->deferLoad = true;
    const size_t posted = ui().notificationsRecorded();
    show(controller);
    EXPECT_FALSE(controller->view());
    EXPECT_EQ(ui().notificationCount(KRXAppDocumentDidAppearNotification, posted), 0u);
    EXPECT_TRUE(bgPlayer->calls.empty());
    ui().stack()._removeAllControllersForTesting();
    EXPECT_EQ(count(screen->calls, "deactivated"), 0u) << "a screen that never showed is not told it leaves";
}

TEST_F(KRXAppDocumentControllerTest, TheDocumentAppearsWhenItsScreenFinishesLoading) {
    auto controller = controllerFor(kStack);
    auto screen = screenOf(*controller);
    screen->deferLoad = true;
    show(controller);
    const size_t posted = ui().notificationsRecorded();
    ASSERT_TRUE(screen->pendingLoad);
    screen->pendingLoad();
    ui().runUntilIdle();
    EXPECT_EQ(controller->view(), screen->control.get());
    EXPECT_EQ(ui().notificationCount(KRXAppDocumentDidAppearNotification, posted), 1u);
}

TEST_F(KRXAppDocumentControllerTest, AnErrorShowsTheAlertOnlyInPlaceOfALoadingOrMissingTemplate) {
    struct Case {
        const char* what;
        const char* document;
        bool alert;
    };
    const Case cases[] = {
        {"a loading template", "<document><loadingTemplate id=\"w\"/></document>", true},
        {"a real template", kStack, false},
    };
    for (const Case& c : cases) {
        auto controller = controllerFor(c.document);
        show(controller);
        GXControl* shown = controller->view();
        controller->appDocument()->setError(pf::Error::withDescription("Test", 7, "broken feed"));
        controller->documentDidUpdate(controller->appDocument().get());
        auto* alert = dynamic_cast<GXAlertController*>(controller->view());
        EXPECT_EQ(alert != nullptr, c.alert) << c.what;
        if (alert) {
            EXPECT_EQ(alert->alertType(), 3);
            EXPECT_EQ(alert->primaryText(), "Flix failed");
            EXPECT_EQ(alert->secondaryText(), "") << "no details on a user build";
        } else {
            EXPECT_EQ(controller->view(), shown) << c.what;
        }
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppDocumentControllerTest, ATemplateTheFactoryCannotBuildShowsTheErrorAlert) {
    KRXDevice::setInternalBuildOverrideForTesting(true);
    factory.makesNothing.insert("stackTemplate");
    auto controller = controllerFor(kStack);
    show(controller);
    auto* alert = dynamic_cast<GXAlertController*>(controller->view());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->primaryText(), "Flix failed");
    EXPECT_EQ(alert->secondaryText(), "The template makes no screen");
    EXPECT_TRUE(bgPlayer->calls.empty());

    KRXAppControlFactory::setShared(nullptr);
    auto without = controllerFor(kList);
    show(without);
    EXPECT_TRUE(dynamic_cast<GXAlertController*>(without->view())) << "no factory installed: the same";
}

}  // namespace

namespace {

// The program's own factory behind the document controller: a dialog document shows its alert.
class KRXAppControlFactoryDocumentTest : public vtest::KRXAppTest {};

TEST_F(KRXAppControlFactoryDocumentTest, ADialogDocumentShowsItsAlert) {
    KRXInstallMarkupControlFactory();
    auto info = pf::make<KRXAppInfo>(vtest::merchantInfo(pf::Value::dictionary({{"merchant", "m1"}, {"menu-title", "Flix"}})));
    auto controller = pf::make<KRXAppDocumentController>(
        info, document("<document><dialogTemplate type=\"1\"><title>Gone</title><description>Try later</description>"
                       "</dialogTemplate></document>"),
        pf::make<RecordingPlayer>());
    ui().pushController(controller);
    ui().runUntilIdle();
    ASSERT_EQ(controller->subviews().size(), 1u) << ui().dump();
    auto alert = pf::dynamicCast<GXAlertControl>(controller->subviews().front());
    ASSERT_TRUE(alert) << ui().dump();
    EXPECT_EQ(alert->type(), 2);
    EXPECT_EQ(alert->primaryText(), "Gone");
}

}  // namespace
