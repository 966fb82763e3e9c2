#include "channels/script/KRXJSDocumentLoader.h"

#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSPageDocumentUpdating.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedController.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVStoreConfiguration.h"
#include "shell/merchants/GXMerchantInfo.h"
#include "shell/merchants/KRXMerchant_LMRS.h"
#include "shell/merchants/KRXVendorBag.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/controllers/GXViewController.h"

using namespace vtest;

namespace {

constexpr const char* kApplication =
    "var loads = [], unloads = [], buried = [], exhumed = [], results = [];"
    "krx.onPageLoad = function(id) { loads.push(id); };"
    "krx.onPageUnload = function(id) { unloads.push(id); };"
    "krx.onPageBuried = function(id) { buried.push(id); };"
    "krx.onPageExhumed = function(id) { exhumed.push(id); };"
    "function done(ok) { results.push(ok); }"
    "function dialog(extra) { return krx.parseXML('<krx><body><dialog id=\"d\"><title id=\"t\">Hi</title>'"
    " + '<description>There</description>' + (extra || '') + '</dialog></body></krx>'); }";

// A running channel application whose script loads pages onto the application's stack.
class KRXJSDocumentLoaderTest : public testing::Test {
protected:
    KRXJSDocumentLoaderTest() {
        KRXLogEnableComponent(kKRXJSLogComponent);
        KRXInstallScriptNetworking();
        KRXInstallScriptDOM();
        KRXJSPageDocumentUpdating::installDocumentUpdateHandler();
        KRXJSContext::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        KRXInstallableResourceManager::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        resources = KRXInstallableResourceManager::initWithPathFolderOwnership(root.pathFor("cache/MerchantResources"),
                                                                              [](const std::string&) { return true; });
        KRXInstallableResourcesInterface::setShared(resources.get());
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        // Image requests pass the store frameworks, which want a bag named; artwork hosts are not it.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();
        GXURLImageProxy::installFactory();
        (void)stackScope.stack();
    }
    ~KRXJSDocumentLoaderTest() override {
        stackScope.stack()->_removeAllControllersForTesting();
        if (channel) channel->_tearDownApp();
        KRXInstallableResourcesInterface::setShared(nullptr);
        KRXInstallableResourceManager::setExtraTrustAnchorFile("");
        KRXJSContext::setExtraTrustAnchorFile("");
        QVStoreConfiguration::setBagURL(pf::URL());
        GXImageManager::_resetSharedManagersForTesting();
    }

    // Starts the channel; its application context runs kApplication.
    pf::Ref<KRXJSContext> start() {
        servers.serve("/app.js", 200, kApplication);
        channel = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(
            pf::Value::dictionary({{"merchant", "loader"}, {"menu-title", "Loader"}, {"javascript-url", servers.https("/app.js")}}),
            false)));
        bool done = false;
        channel->startApplicationWithPreflightScriptCompletion(std::nullopt, [&](bool, bool, bool) { done = true; });
        EXPECT_TRUE(runMainUntil([&] { return done; }));
        return channel->javaScriptContext();
    }
    void run(const std::string& script) {
        bool finished = false;
        app->evaluateScriptSourceURLCompletionQueueCompletionHandler(script, "", pf::DispatchQueue::main(),
                                                                     [&](bool) { finished = true; });
        EXPECT_TRUE(runMainUntil([&] { return finished; }));
    }
    std::string json(const std::string& expression) { return scriptJSON(app, expression); }
    std::string raised(const std::string& statement) {
        return json("(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
    // The alert on top of the stack, as a loaded dialog page shows it.
    GXAlertControl* alertOnTop() const {
        auto controllers = stackScope.stack()->controllers();
        if (controllers.empty()) return nullptr;
        auto* wrapper = dynamic_cast<GXViewController*>(controllers.back().get());
        return wrapper ? dynamic_cast<GXAlertControl*>(wrapper->view()) : nullptr;
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : log.linesOf(kKRXJSLogComponent))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    TestRoot root;
    ScriptServers servers{root};
    LogCapture log{kKRXJSLogComponent};
    MainStackScope stackScope;
    pf::Ref<KRXInstallableResourceManager> resources;
    pf::Ref<KRXFeedMerchant> channel;
    pf::Ref<KRXJSContext> app;
};

TEST_F(KRXJSDocumentLoaderTest, WrongArgumentsRaiseAndLoadNothing) {
    app = start();
    ASSERT_TRUE(app);
    run("var d = dialog();");
    struct Case {
        const char* statement;
        const char* exception;
    };
    const Case cases[] = {
        {"krx.loadXML(d, done, 3)", "loadXML expected 1 or 2 arguments but got 3"},
        {"krx.loadAndSwapXML()", "loadAndSwapXML expected 1 or 2 arguments but got 0"},
        {"krx.loadXML(5)", "Object is not a Node."},
        {"krx.loadXML(d.rootElement)", "loadXML expected argument to be a Document but got a KRXJSElement"},
        {"krx.loadXML(d, 5)", "loadXML expected argument to be a callback function but it's not even an object."},
        {"krx.loadXML(d, {})", "loadXML expected argument to be a callback function but it's not."},
    };
    for (const Case& c : cases) EXPECT_EQ(raised(c.statement), std::string("\"") + c.exception + "\"") << c.statement;
    for (int turn = 0; turn < 20; ++turn) pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(stackScope.stack()->controllers().empty());
    EXPECT_EQ(json("results"), "[]");
}

TEST_F(KRXJSDocumentLoaderTest, OnlyAChannelRuntimeLoadsPages) {
    auto store = pf::make<KRXMerchant_LMRS>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "lmrs"}}), false)));
    app = KRXJSContext::contextWithConfigurationMerchant(0, store);
    ASSERT_TRUE(app);
    run(kApplication);
    EXPECT_EQ(raised("krx.loadXML(dialog())"), "\"loadXML can only work with a KRXFeedMerchant but got a KRXMerchant_LMRS\"");
    bool destroyed = false;
    app->destroy([&] { destroyed = true; });
    EXPECT_TRUE(runMainUntil([&] { return destroyed; }));
}

TEST_F(KRXJSDocumentLoaderTest, ADialogPageIsPushedAndItsLifeReachesTheScript) {
    app = start();
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    // The load works on the document as it was: the later edit does not reach the screen.
    run("var d = dialog(); krx.loadXML(d, function(ok) { results.push([ok, loads.length]); });"
        "d.getElementById('t').textContent = 'Changed';");
    ASSERT_TRUE(runMainUntil([&] { return json("results.length") == "1"; }));
    // The page was shown (and the script told) before the callback.
    EXPECT_EQ(json("results"), "[[true,1]]");
    ASSERT_TRUE(alertOnTop());
    EXPECT_EQ(alertOnTop()->primaryText(), "Hi");
    EXPECT_EQ(alertOnTop()->secondaryText(), "There");
    ASSERT_TRUE(runMainUntil([&] { return json("loads") == "[\"d\"]"; }));

    auto cover = pf::make<GXController>();
    stackScope.stack()->pushController(cover);
    ASSERT_TRUE(runMainUntil([&] { return json("buried") == "[\"d\"]"; }));
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("exhumed") == "[\"d\"]"; }));
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"d\"]"; }));
    EXPECT_EQ(json("loads"), "[\"d\"]");
}

TEST_F(KRXJSDocumentLoaderTest, APageThatCannotBeShownReportsFalse) {
    app = start();
    ASSERT_TRUE(app);
    struct Case {
        std::string script;
        std::string logLine;
    };
    const Case cases[] = {
        {"krx.loadXML(krx.parseXML('<krx><body><noSuchPage/></body></krx>'), done)",
         "loadXML got an error processing the XML document. "},
        {"krx.loadXML(dialog('<extra required=\"true\">" + servers.http("/missing.png") + "</extra>'), done)",
         "loadXML failed to load a required image resource."},
    };
    std::string expected = "[";
    for (const Case& c : cases) {
        run(c.script);
        expected += std::string(expected.size() > 1 ? "," : "") + "false";
        ASSERT_TRUE(runMainUntil([&] { return json("results") == expected + "]"; })) << c.script;
        EXPECT_TRUE(logged(c.logLine)) << c.logLine;
        EXPECT_TRUE(stackScope.stack()->controllers().empty());
    }
    EXPECT_EQ(json("loads"), "[]");
    EXPECT_TRUE(logged("The page's first element is not a page root."));
    EXPECT_GE(servers.httpRequests(), 1u);
}

// A page screen that counts the updates it is given.
class RecordingPage final : public KRXFeedController {
public:
    using KRXFeedController::KRXFeedController;
    void updateWithFeedElement(KRXFeedRootElement& element) override {
        ++updates;
        lastTitle = element.identifier().value_or("");
    }
    static pf::Ref<GXControl> make(KRXFeedElement& element) {
        auto root = pf::Ref<KRXFeedRootElement>(dynamic_cast<KRXFeedRootElement*>(&element));
        if (!root) return nullptr;
        auto page = pf::make<RecordingPage>(root);
        shown = page;
        return page;
    }
    int updates = 0;
    std::string lastTitle;
    static inline pf::Weak<RecordingPage> shown;

private:
    ~RecordingPage() override = default;
};

class KRXJSDOMViewTest : public KRXJSDocumentLoaderTest {
protected:
    int updates() const {
        pf::Ref<RecordingPage> page = RecordingPage::shown.strongRef();
        return page ? page->updates : -1;
    }
    // Runs the script and waits until the page has had `count` updates.
    bool updatedAfter(const std::string& script, int count) {
        run(script);
        return runMainUntil([&] { return updates() == count; });
    }
};

TEST_F(KRXJSDOMViewTest, ALoadedPageIsPushedUntilTheScriptUnloadsIt) {
    app = start();
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    run("var view = new krx.DOMView(); var unloaded = 0; view.onUnload = function() { unloaded++; };"
        "view.load(dialog(), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true]"; }));
    ASSERT_TRUE(alertOnTop());
    // One context is both the page's and the application's: it hears of the page once.
    ASSERT_TRUE(runMainUntil([&] { return json("loads") == "[\"d\"]"; }));
    run("view.unload();");
    ASSERT_TRUE(runMainUntil([&] { return json("unloaded") == "1"; }));
    EXPECT_EQ(stackScope.stack()->controllers().size(), 1u);
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"d\"]"; }));
    EXPECT_EQ(json("[unloaded, loads.length]"), "[1,1]");
    EXPECT_EQ(raised("view.load(5)"), "\"Object is not a Node.\"");
}

TEST_F(KRXJSDOMViewTest, ALoadWithoutAScreenCallsNoUnload) {
    KRXFeedControlFactory::ScopedRegistryForTesting registry(std::vector<KRXFeedControlTypeRow>{});
    app = start();
    ASSERT_TRUE(app);
    run("var view = new krx.DOMView(); var unloaded = 0; view.onUnload = function() { unloaded++; }; view.load(dialog(), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[false]"; }));
    EXPECT_TRUE(logged("load failed because the result controller was nil."));
    EXPECT_TRUE(stackScope.stack()->controllers().empty());
    EXPECT_EQ(json("[unloaded, loads.length]"), "[0,0]");
}

class KRXJSPageDocumentUpdatingTest : public KRXJSDOMViewTest {
protected:
    KRXFeedControlFactory::ScopedRegistryForTesting registry{std::vector<KRXFeedControlTypeRow>{
        {{"dialog", nullptr}, RecordingPage::make, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}}};
};

TEST_F(KRXJSPageDocumentUpdatingTest, OneEvaluationsEditsReachTheShownPageOnce) {
    app = start();
    ASSERT_TRUE(app);
    run("var d = dialog(); var view = new krx.DOMView(); view.load(d, done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true]"; }));
    ASSERT_EQ(updates(), 0);
    EXPECT_TRUE(updatedAfter("var t = d.getElementById('t'); for (var i = 0; i < 5; i++) t.setAttribute('n', i);", 1));
    EXPECT_TRUE(updatedAfter("t.setAttribute('n', 'again')", 2));

    // A new root alone is no change; the change after it brings a page that no longer builds,
    // which is logged while the screen stays.
    auto failures = [&] {
        size_t count = 0;
        for (const std::string& line : log.linesOf(kKRXJSLogComponent))
            if (line.rfind("Error updating feed document with new XML document: ", 0) == 0) ++count;
        return count;
    };
    run("d.rootElement = d.getElementById('d');");
    EXPECT_TRUE(updatedAfter("t.textContent", 2));
    EXPECT_EQ(failures(), 0u);
    run("d.rootElement.setAttribute('x', '1');");
    ASSERT_TRUE(runMainUntil([&] { return failures() == 1; }));
    EXPECT_EQ(updates(), 2);
    EXPECT_EQ(stackScope.stack()->controllers().size(), 1u);

    // Put back into a page, in one evaluation of several edits: one update again.
    EXPECT_TRUE(updatedAfter("var k = d.makeElementNamed('krx'), b = d.makeElementNamed('body');"
                             "k.appendChild(b); b.appendChild(d.rootElement); d.rootElement = k;", 3));
    EXPECT_EQ(RecordingPage::shown.strongRef()->lastTitle, "d");
    EXPECT_EQ(failures(), 1u);
}

}  // namespace
