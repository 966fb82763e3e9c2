#include "tests/channels/markupapps/KRXAppTestSupport.h"

#include "platform/graphics/PFScreen.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKElementRegistrations.h"
#include "platform/markupkit/LKViewElementFactory.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXWaitSpinnerControl.h"

namespace {

const char* kLog = "function log(x) { kit.localStorage.setItem('log', (kit.localStorage.getItem('log') || '') + x + ';'); }";

std::string pushOnStart(const std::string& id) {
    return std::string(kLog) +
           "kit.onStart = function () {"
           "  var doc = kit.parse('<document><stackTemplate id=\"" + id + "\"><collectionList/></stackTemplate></document>');"
           "  ['load', 'appear', 'update', 'disappear', 'unload'].forEach(function (n) {"
           "    doc.addEventListener(n, function (e) { log(e.type); }); });"
           "  kit.navigation.push(doc);"
           "};"
           "kit.onStop = function () { log('stop'); };";
}

class KRXAppControllerTest : public vtest::KRXAppTest {
protected:
    std::string scriptLog(const KRXAppController& app) {
        return app.appInfo()->localStorage()->getItem("log").value_or("");
    }
    GXAlertController* alertOf(const KRXAppController& app) { return dynamic_cast<GXAlertController*>(app.view()); }
    std::vector<std::string> documentIDs(const KRXAppController& app) {
        std::vector<std::string> ids;
        for (const auto& document : app.documents()) ids.push_back(document->identifier());
        return ids;
    }
    bool logged(const std::string& text) {
        for (const auto& line : ui().logLines()) {
            if (line.message.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(KRXAppControllerTest, TheFirstControllerRegistersTheElementTableOnce) {
    auto factory = LKViewElementFactory::sharedInstance();
    const auto& rows = LKShellElementRegistrations();
    ASSERT_EQ(rows.size(), 52u);
    EXPECT_EQ(std::string(rows.front().name), "activityIndicator");
    EXPECT_EQ(rows.front().type, 4);
    EXPECT_EQ(std::string(rows.back().name), "navigationBar");
    EXPECT_EQ(rows.back().type, 74);
    size_t images = 0, texts = 0;
    for (const auto& row : rows) {
        images += row.type == 49;
        texts += row.type == 136;
    }
    EXPECT_EQ(images, 4u);
    EXPECT_EQ(texts, 6u);
    // As the first controller of a process finds it, whatever ran before in this one.
    LKResetShellElementsForTesting();
    EXPECT_EQ(factory->elementTypeForElementName("activityIndicator"), 0) << "nothing registered before";

    ASSERT_TRUE(channelApp(""));
    for (const auto& row : rows) EXPECT_EQ(factory->elementTypeForElementName(row.name), row.type) << row.name;

    // A second controller leaves the table as it finds it.
    factory->registerClassForElementNameElementType(LKViewElement::elementClass(), "title", 999);
    ASSERT_TRUE(channelApp(""));
    EXPECT_EQ(factory->elementTypeForElementName("title"), 999);
    LKResetShellElementsForTesting();  // the later tests of the process get the shell's table
}

TEST_F(KRXAppControllerTest, AScriptThatShowsNothingGetsTheWaitPromptAtOneAndAHalfSeconds) {
    auto app = channelApp(kStartsQuietly);
    ASSERT_TRUE(app);
    ui().pushController(app);
    ui().runUntilIdle();
    EXPECT_TRUE(app->appContext()->isRunning());
    waitForStart(app);
    ui().advance(1.4);
    EXPECT_FALSE(app->view());
    ui().advance(0.1);
    EXPECT_TRUE(dynamic_cast<GXWaitPromptControl*>(app->view()));
    ui().advance(10);
    EXPECT_TRUE(dynamic_cast<GXWaitPromptControl*>(app->view())) << "kept until a document arrives";
}

TEST_F(KRXAppControllerTest, ADocumentBeforeTheDelayMeansNoWaitPromptEver) {
    auto app = channelApp(pushOnStart("first"));
    ASSERT_TRUE(app);
    ui().pushController(app);
    ui().advance(1.0);
    ASSERT_TRUE(spinUntil([&] { return app->appStack()->count() == 1; }));
    EXPECT_EQ(app->view(), app->appStack());
    ui().advance(5);
    EXPECT_EQ(app->view(), app->appStack());
    EXPECT_EQ(documentIDs(*app), std::vector<std::string>{"first"});
    EXPECT_TRUE(spinUntil([&] { return scriptLog(*app) == "load;appear;"; })) << scriptLog(*app);
}

TEST_F(KRXAppControllerTest, AFailingScriptShowsTheAlertWithDetailsOnlyWhereTheyMayBeShown) {
    const struct {
        const char* title;
        bool internal;
        bool addSite;
        const char* primary;
        bool details;
    } cases[] = {
        {"Flix", false, false, "Flix failed", false},
        {"Flix", true, false, "Flix failed", true},
        {"Flix", false, true, "Flix failed", true},
        {"", false, false, "LumoraMusicStoreCannotProcessRequest", false},
    };
    for (const auto& c : cases) {
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        pf::Value bag = pf::Value::dictionary({{"merchant", "m1"}, {"menu-title", c.title},
                                               {"javascript-url", server.url("/missing.js")}});
        if (c.addSite) bag.setObjectForKey(true, "vendorBagLoadedByAddSite");
        auto app = channelApp("", bag);
        ui().pushController(app);
        ASSERT_TRUE(spinUntil([&] { return alertOf(*app) != nullptr; })) << c.title << c.internal << c.addSite;
        GXAlertController* alert = alertOf(*app);
        EXPECT_EQ(alert->alertType(), 3);
        EXPECT_FALSE(alert->title());
        EXPECT_EQ(alert->primaryText(), c.primary);
        EXPECT_EQ(alert->secondaryText().empty(), !c.details) << alert->secondaryText();
        EXPECT_TRUE(app->appContext()) << "the context is not stopped";
        EXPECT_EQ(ui().stack().peekController(), app.get());
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppControllerTest, TheDeviceIsReadWhenAsked) {
    auto app = channelApp("");
    EXPECT_EQ(app->preferredVideoFormat(), 0);
    sharedDorvanePreferences()->setBoolForKey(false, "LumoraStorePreferHDVideo");
    EXPECT_EQ(app->preferredVideoFormat(), 1);
    EXPECT_EQ(app->preferredVideoPreviewFormat(), 1);
    pf::Ref<PFScreen> screen = PFScreen::mainScreen();
    const pf::Size expected = screen ? screen->bounds().size : pf::Size{};
    EXPECT_EQ(app->screenSize(), expected);
    EXPECT_FALSE(app->isTimeZoneSet()) << "no time-zone utility installed";
    EXPECT_EQ(app->systemLanguage(), "en");
}

TEST_F(KRXAppControllerTest, NavigationFollowsTheApplicationsStack) {
    ui().captureLog({kKRXSystemLog}, 6);
    auto app = channelApp("");
    auto a = document("<document><stackTemplate id=\"a\"/></document>");
    auto b = document("<document><listTemplate id=\"b\"/></document>");
    auto c = document("<document><listTemplate id=\"c\"/></document>");
    auto d = document("<document><listTemplate id=\"d\"/></document>");

    app->pushDocumentOptions(nullptr, {});
    EXPECT_FALSE(app->view());
    EXPECT_EQ(app->appStack()->count(), 0u);
    for (const auto& document : {a, b, c}) app->pushDocumentOptions(document, {});
    EXPECT_EQ(app->view(), app->appStack());
    EXPECT_EQ(documentIDs(*app), (std::vector<std::string>{"a", "b", "c"}));

    app->replaceDocumentWithDocumentOptions(b, d, {});
    EXPECT_TRUE(logged("Failed to replace document on stack"));
    EXPECT_EQ(documentIDs(*app), (std::vector<std::string>{"a", "b", "c"})) << "only the top is replaced";
    app->replaceDocumentWithDocumentOptions(c, d, {});
    EXPECT_EQ(documentIDs(*app), (std::vector<std::string>{"a", "b", "d"}));
    app->insertDocumentBeforeDocumentOptions(c, a, {});
    EXPECT_EQ(documentIDs(*app), (std::vector<std::string>{"a", "b", "d"}));

    app->pushDocumentOptions(a, {});
    app->removeDocument(a);
    EXPECT_EQ(documentIDs(*app), (std::vector<std::string>{"b", "d", "a"})) << "the lowest of two goes";
    app->pushDocumentOptions(b, {});
    app->popToDocument(b);
    EXPECT_EQ(documentIDs(*app), std::vector<std::string>{"b"}) << "the lowest of two becomes the top";
    app->popToDocument(c);
    app->removeDocument(c);
    EXPECT_EQ(documentIDs(*app), std::vector<std::string>{"b"});

    app->popToRootDocument();
    EXPECT_EQ(documentIDs(*app), std::vector<std::string>{"b"});
    app->pushDocumentOptions(c, {});
    app->pushDocumentOptions(d, {});
    app->popDocument();
    EXPECT_EQ(documentIDs(*app), (std::vector<std::string>{"b", "c"}));
    app->pushDocumentOptions(d, {});
    app->popToRootDocument();
    EXPECT_EQ(documentIDs(*app), std::vector<std::string>{"b"});
}

TEST_F(KRXAppControllerTest, PoppingTheLastDocumentEndsTheApplication) {
    auto app = channelApp(kStartsQuietly);
    auto below = pf::make<GXController>();
    ui().pushController(below);
    ui().pushController(app);
    waitForStart(app);
    app->pushDocumentOptions(document("<document><listTemplate id=\"only\"/></document>"), {});
    auto only = pf::Ref<GXController>(app->appStack()->peekController());
    app->popDocument();
    ASSERT_TRUE(spinUntil([&] { return ui().stack().peekController() == below.get(); }));
    EXPECT_FALSE(only->stack()) << "the last document was swapped out";
    EXPECT_TRUE(app->documents().empty());
    EXPECT_EQ(app->appStack()->count(), 1u);
}

TEST_F(KRXAppControllerTest, PoppingARunningApplicationUnloadsItsDocumentsAndStopsTheScript) {
    auto app = channelApp(pushOnStart("shown"));
    ui().pushController(pf::make<GXController>());  // the main stack never pops its last screen
    ui().pushController(app);
    ASSERT_TRUE(spinUntil([&] { return scriptLog(*app) == "load;appear;"; })) << scriptLog(*app);
    auto storage = app->appInfo()->localStorage();
    pf::Weak<KRXAppController> weakApp(app);
    auto context = app->appContext();
    ui().stack().popController();
    ui().runUntilIdle();
    EXPECT_FALSE(app->appContext());
    app = nullptr;
    ASSERT_TRUE(spinUntil([&] { return storage->getItem("log").value_or("").find("stop;") != std::string::npos; }));
    const std::string log = storage->getItem("log").value_or("");
    ASSERT_NE(log.find("disappear;"), std::string::npos) << log;
    EXPECT_LT(log.find("disappear;"), log.find("unload;")) << log;
    EXPECT_LT(log.find("unload;"), log.find("stop;")) << log;
    // The controller outlives its pop until the context has stopped, then goes.
    EXPECT_TRUE(spinUntil([&] { return !weakApp.strongRef(); }));
}

TEST_F(KRXAppControllerTest, AtMostOneApplicationOfTheStoreStaysOpenBelowANewOne) {
    server.serve("/extras.js", kStartsQuietly);
    auto extras = [&] {
        return KRXAppController::initWithAppInfo(
            KRXAppInfo::initWithExtrasLaunchURLLaunchParams(pf::URL::URLWithString(server.url("/extras.js")), {}));
    };
    auto channel = channelApp(kStartsQuietly);
    auto first = extras();
    auto second = extras();
    ui().pushController(pf::make<GXController>());
    ui().pushController(channel);
    waitForStart(channel);
    ui().pushController(first);
    waitForStart(first);
    ui().pushController(second);
    waitForStart(second);
    const auto controllers = ui().stack().controllers();
    EXPECT_EQ(controllers.size(), 3u);
    EXPECT_EQ(controllers.back(), second);
    EXPECT_NE(std::find(controllers.begin(), controllers.end(), channel), controllers.end()) << "a channel stays";
    EXPECT_EQ(std::find(controllers.begin(), controllers.end(), first), controllers.end()) << "the older one goes";
}

TEST_F(KRXAppControllerTest, TheKitStoppingTheContextTakesTheControllerOffItsStack) {
    auto app = channelApp(kStartsQuietly);
    ui().pushController(pf::make<GXController>());
    ui().pushController(app);
    waitForStart(app);
    app->appContextDidStopWithOptions(app->appContext().get(), {});
    ui().runUntilIdle();
    EXPECT_FALSE(app->appContext());
    EXPECT_NE(ui().stack().peekController(), app.get());
}

TEST_F(KRXAppControllerTest, AnElementOutsideTheSchemaFailsOnAUserBuildOnly) {
    const char* script =
        "kit.onStart = function () {"
        "  try { kit.navigation.push(kit.parse('<document><stackTemplate id=\"odd\"><blink/></stackTemplate></document>')); }"
        "  catch (e) { kit.localStorage.setItem('log', 'refused'); }"
        "};";
    const struct {
        bool internal;
        const char* outcome;
    } cases[] = {{false, "refused"}, {true, "pushed"}};
    for (const auto& c : cases) {
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        auto app = channelApp(script);
        app->appInfo()->localStorage()->removeItem("log");
        ui().pushController(app);
        ASSERT_TRUE(spinUntil([&] { return scriptLog(*app) == "refused" || app->appStack()->count() > 0; }));
        EXPECT_EQ(app->appStack()->count() > 0 ? "pushed" : "refused", std::string(c.outcome));
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppControllerTest, WithoutTheSchemaDocumentsFailClosedUntilItIsBack) {
    std::filesystem::rename(bundle + "/CPSDKBase.xsd", bundle + "/CPSDKBase.xsd.away");
    auto app = channelApp(pushOnStart("first"));
    ui().pushController(app);
    ASSERT_TRUE(spinUntil([&] { return alertOf(*app) != nullptr; }));
    EXPECT_EQ(app->appStack()->count(), 0u);
    EXPECT_EQ(alertOf(*app)->primaryText(), "Flix failed");

    std::filesystem::rename(bundle + "/CPSDKBase.xsd.away", bundle + "/CPSDKBase.xsd");
    pf::Ref<pf::Error> error;
    EXPECT_TRUE(app->appContextValidateDOMDocumentInContextError(
        nullptr, document("<document><stackTemplate id=\"x\"/></document>"), nullptr, &error));
}

}  // namespace
