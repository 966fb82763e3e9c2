/*
 * Runs a whole channel application against local servers and checks how its script puts pages onto
 * the controller stack, directly, through a DOMView or through a ProxyDocument. The script keeps
 * page events and callback results in global arrays. Since evaluation and loading finish at
 * different times, a test turns the main run loop until the arrays, the stack or the log show the
 * expected state. Doubles for page screens, the catalog screen and the catalog agent record what
 * they are given. Much of the setup is global, so the fixtures take it back when they end.
 */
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
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant_LMRS.h"
#include "merchants/KRXVendorBag.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "platform/store/QVURLRequestProperties.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/widgets/KRXProxyViewController.h"
#include "ui/controllers/GXViewController.h"
#include "VimmeraBuildPaths.h"

using namespace vtest;

namespace {

// `dialog` parses a new document at every call, so loads do not share one. Its ids are fixed: "d"
// is what the page events report, and "t" is the title that tests edit. The optional argument goes
// inside the dialog element.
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
    // The members are already built when this body runs, so root can give paths and the log
    // capture is in place before anything is logged. Image managers are reset here and again in
    // the destructor, so a test starts with none left from the one before.
    KRXJSDocumentLoaderTest() {
        KRXLogEnableComponent(kKRXJSLogComponent);
        KRXInstallScriptNetworking();
        KRXInstallScriptDOM();
        KRXJSPageDocumentUpdating::installDocumentUpdateHandler();
        // Contexts and the resource manager each have an extra trust anchor of their own, and both
        // are pointed at the same certificate, because the scripts come over https from the test's
        // server.
        KRXJSContext::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        KRXInstallableResourceManager::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        resources = KRXInstallableResourceManager::initWithPathFolderOwnership(root.pathFor("cache/MerchantResources"),
                                                                              [](const std::string&) { return true; });
        // The shared interface gets a bare pointer while `resources` keeps the object alive, so
        // the destructor clears the pointer before that member is released.
        KRXInstallableResourcesInterface::setShared(resources.get());
        pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
        // Image requests pass the store frameworks, which want a bag named; artwork hosts are not it.
        QVStoreConfiguration::setBagURL(pf::URL::URLWithString("https://127.0.0.1:9/bag"));
        GXImageManager::_resetSharedManagersForTesting();
        GXURLImageProxy::installFactory();
        (void)stackScope.stack();
    }
    ~KRXJSDocumentLoaderTest() override {
        // Screens go first, while the channel and its context still exist, then the application is
        // torn down, and the global settings are cleared last.
        stackScope.stack()->_removeAllControllersForTesting();
        // There is no channel in a test that never called start, such as the one that makes a
        // context for the store's merchant.
        if (channel) channel->_tearDownApp();
        KRXInstallableResourcesInterface::setShared(nullptr);
        KRXInstallableResourceManager::setExtraTrustAnchorFile("");
        KRXJSContext::setExtraTrustAnchorFile("");
        QVStoreConfiguration::setBagURL(pf::URL());
        GXImageManager::_resetSharedManagersForTesting();
    }

    // Starts the channel; its application context runs kApplication.
    pf::Ref<KRXJSContext> start(bool storeChannel = false) {
        // The script has to be on the server before the channel starts, since the bag's
        // javascript-url is where the channel gets it from.
        servers.serve("/app.js", 200, kApplication);
        pf::Value bag = pf::Value::dictionary(
            {{"merchant", "loader"}, {"menu-title", "Loader"}, {"javascript-url", servers.https("/app.js")}});
        if (storeChannel) bag.setObjectForKey(pf::Value(true), "lumora-client-enabled");
        channel = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(bag, false)));
        bool done = false;
        channel->startApplicationWithPreflightScriptCompletion(std::nullopt, [&](bool, bool, bool) { done = true; });
        // Waits for the startup to report back before asking for the context. What it returns can
        // still be null after a failed start, so the tests assert on it.
        EXPECT_TRUE(runMainUntil([&] { return done; }));
        return channel->javaScriptContext();
    }
    // Returns when the evaluation has completed, which is not when its loads have. The
    // completion's flag is ignored, so a script that raises does not fail the test here; raised is
    // there for that.
    void run(const std::string& script) {
        bool finished = false;
        app->evaluateScriptSourceURLCompletionQueueCompletionHandler(script, "", pf::DispatchQueue::main(),
                                                                     [&](bool) { finished = true; });
        EXPECT_TRUE(runMainUntil([&] { return finished; }));
    }
    std::string json(const std::string& expression) { return scriptJSON(app, expression); }
    // The message comes back as JSON text, with its quotes, which is why the tables below add
    // quotes to what they expect. A statement that raises nothing gives "none".
    std::string raised(const std::string& statement) {
        return json("(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
    // The alert on top of the stack, as a loaded dialog page shows it.
    GXAlertControl* alertOnTop() const {
        auto controllers = stackScope.stack()->controllers();
        if (controllers.empty()) return nullptr;
        // The alert is not a controller itself but the view of one. An empty stack, another kind
        // of controller or another view all give null.
        auto* wrapper = dynamic_cast<GXViewController*>(controllers.back().get());
        return wrapper ? dynamic_cast<GXAlertControl*>(wrapper->view()) : nullptr;
    }
    // Finds the text anywhere within a line of the script component and at whatever level, so a
    // case can name just the fixed start of a message.
    bool logged(const std::string& text) const {
        for (const std::string& line : log.linesOf(kKRXJSLogComponent))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // The order of the members matters: servers is built from root, and destruction runs
    // backwards, so the context, channel and resources are released before the stack, the servers
    // and the folder.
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
    // The document is a global, so the statements that follow can all use it without parsing it
    // again.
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
    // Nothing is expected to happen, so there is no state to wait for. Twenty turns of the loop
    // give a load that was started by mistake the chance to push a page or call `done`.
    for (int turn = 0; turn < 20; ++turn) pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(stackScope.stack()->controllers().empty());
    EXPECT_EQ(json("results"), "[]");
}

TEST_F(KRXJSDocumentLoaderTest, OnlyAChannelRuntimeLoadsPages) {
    auto store = pf::make<KRXMerchant_LMRS>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "lmrs"}}), false)));
    // This context is made directly and not by a starting channel, so the application script is
    // run by hand to define `dialog`.
    app = KRXJSContext::contextWithConfigurationMerchant(0, store);
    ASSERT_TRUE(app);
    run(kApplication);
    EXPECT_EQ(raised("krx.loadXML(dialog())"), "\"loadXML can only work with a KRXFeedMerchant but got a KRXMerchant_LMRS\"");
    // The fixture's destructor tears down only what `channel` holds, which is nothing here, so the
    // context is destroyed in the test and waited for.
    bool destroyed = false;
    app->destroy([&] { destroyed = true; });
    EXPECT_TRUE(runMainUntil([&] { return destroyed; }));
}

TEST_F(KRXJSDocumentLoaderTest, ADialogPageIsPushedAndItsLifeReachesTheScript) {
    app = start();
    ASSERT_TRUE(app);
    // A plain controller lies at the bottom, so that popping the page leaves a stack that is not
    // empty.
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
    // One page goes through its whole life: covered by another controller it is buried, uncovered
    // it is exhumed, and popped it is unloaded.
    stackScope.stack()->pushController(cover);
    ASSERT_TRUE(runMainUntil([&] { return json("buried") == "[\"d\"]"; }));
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("exhumed") == "[\"d\"]"; }));
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"d\"]"; }));
    // Coming back into view counts as exhumed and not as a second load, so the list still has one
    // entry.
    EXPECT_EQ(json("loads"), "[\"d\"]");
}

TEST_F(KRXJSDocumentLoaderTest, APageWithItsOwnContextAndTheApplicationBothHearOfIt) {
    // The page's script tells the application through the channel's shared storage.
    servers.serve("/page.js", 200,
                  "krx.onPageLoad = function(id) { krx.localStorage.setItem('page', 'load ' + id); };"
                  "krx.onPageUnload = function(id) { krx.localStorage.setItem('page', 'unload ' + id); };");
    app = start();
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    // The key is set before the load, so a value left by something earlier cannot pass for the
    // page's message.
    run("krx.localStorage.setItem('page', 'none');"
        "krx.loadXML(krx.parseXML('<krx><head><script src=\"" + servers.https("/page.js") +
        "\"/></head><body><dialog id=\"p\"><title>T</title></dialog></body></krx>'), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true]"; }));
    ASSERT_TRUE(runMainUntil([&] { return json("krx.localStorage.getItem('page')") == "\"load p\""; }));
    ASSERT_TRUE(runMainUntil([&] { return json("loads") == "[\"p\"]"; }));
    // The page's context lives on with its screen, which is no page screen, until it goes.
    for (int turn = 0; turn < 20; ++turn) pf::RunLoop::main()->runOnce(0);
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("krx.localStorage.getItem('page')") == "\"unload p\""; }));
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"p\"]"; }));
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
    // Results add up over the cases, so the expected text is kept without its closing bracket: "["
    // becomes "[false", compared as "[false]", and then "[false,false". The size test puts in the
    // comma from the second case on.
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
    // Shows that the image was really asked for and missed, and that the second case did not fail
    // before reaching the server.
    EXPECT_GE(servers.httpRequests(), 1u);
}

// A page screen that counts the updates it is given.
class RecordingPage final : public KRXFeedController {
public:
    using KRXFeedController::KRXFeedController;
    // Does not call the base class, so an update is counted and nothing is rebuilt. Despite its
    // name, lastTitle receives the element's identifier, or an empty string when it has none.
    void updateWithFeedElement(KRXFeedRootElement& element) override {
        ++updates;
        lastTitle = element.identifier().value_or("");
    }
    // Stands in the control registry as the maker for a page element. An element that is not a
    // page root gives null, which means no screen.
    static pf::Ref<GXControl> make(KRXFeedElement& element) {
        auto root = pf::Ref<KRXFeedRootElement>(dynamic_cast<KRXFeedRootElement*>(&element));
        if (!root) return nullptr;
        auto page = pf::make<RecordingPage>(root);
        shown = page;
        return page;
    }
    int updates = 0;
    std::string lastTitle;
    // Lets a test reach the page last made without holding it. The reference is weak, so a page
    // that has left the stack is not kept alive by it.
    static inline pf::Weak<RecordingPage> shown;

private:
    // Being private, it keeps a page from being created on the stack or deleted directly, so it
    // has to live behind its references.
    ~RecordingPage() override = default;
};

class KRXJSDOMViewTest : public KRXJSDocumentLoaderTest {
protected:
    // Gives -1 when no page is alive, to be told apart from 0, a shown page that has had no
    // update.
    int updates() const {
        pf::Ref<RecordingPage> page = RecordingPage::shown.strongRef();
        return page ? page->updates : -1;
    }
    // Runs the script and waits until the page has had `count` updates.
    bool updatedAfter(const std::string& script, int count) {
        // The count is the total since the page was made and must match exactly, so an evaluation
        // that causes two updates can run past the number waited for.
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
    // The view's onUnload and the application's onPageUnload both follow from this one call, and
    // the controller beneath the page stays on the stack.
    run("view.unload();");
    ASSERT_TRUE(runMainUntil([&] { return json("unloaded") == "1"; }));
    EXPECT_EQ(stackScope.stack()->controllers().size(), 1u);
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"d\"]"; }));
    // Read after the unload has been reported, so a second onUnload or a repeated page load would
    // show as a 2.
    EXPECT_EQ(json("[unloaded, loads.length]"), "[1,1]");
    EXPECT_EQ(raised("view.load(5)"), "\"Object is not a Node.\"");
}

TEST_F(KRXJSDOMViewTest, ALoadWithoutAScreenCallsNoUnload) {
    // With no rows in the registry there is no screen for any page element. The load then fails
    // after its document has been accepted, and since nothing was shown, nothing may be reported
    // as unloaded.
    KRXFeedControlFactory::ScopedRegistryForTesting registry(std::vector<KRXFeedControlTypeRow>{});
    app = start();
    ASSERT_TRUE(app);
    run("var view = new krx.DOMView(); var unloaded = 0; view.onUnload = function() { unloaded++; }; view.load(dialog(), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[false]"; }));
    EXPECT_TRUE(logged("load failed because the result controller was nil."));
    // A callback that raises is only logged.
    run("new krx.DOMView().load(dialog(), function() { throw new Error('boom'); });");
    ASSERT_TRUE(runMainUntil([&] { return logged("Exception calling load callback. Error: boom"); }));
    EXPECT_TRUE(stackScope.stack()->controllers().empty());
    EXPECT_EQ(json("[unloaded, loads.length]"), "[0,0]");
}

class KRXJSPageDocumentUpdatingTest : public KRXJSDOMViewTest {
protected:
    // The registry has a single row, so a dialog page gets the recording screen in place of the
    // usual alert. As a member of the fixture it is in force before the test body starts the
    // channel.
    KRXFeedControlFactory::ScopedRegistryForTesting registry{std::vector<KRXFeedControlTypeRow>{
        {{"dialog", nullptr}, RecordingPage::make, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr}}};
};

TEST_F(KRXJSPageDocumentUpdatingTest, OneEvaluationsEditsReachTheShownPageOnce) {
    app = start();
    ASSERT_TRUE(app);
    run("var d = dialog(); var view = new krx.DOMView(); view.load(d, done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true]"; }));
    // Showing the page is not an update, so the count starts from zero.
    ASSERT_EQ(updates(), 0);
    // Five edits in one evaluation give one update, and the single edit in the evaluation after it
    // gives the second. Edits are gathered per evaluation and not passed on one by one.
    EXPECT_TRUE(updatedAfter("var t = d.getElementById('t'); for (var i = 0; i < 5; i++) t.setAttribute('n', i);", 1));
    EXPECT_TRUE(updatedAfter("t.setAttribute('n', 'again')", 2));

    // A new root alone is no change; the change after it brings a page that no longer builds,
    // which is logged while the screen stays.
    auto failures = [&] {
        // rfind with position 0 can match only at the start of the line, so this counts lines that
        // begin with the text and not lines that merely contain it.
        size_t count = 0;
        for (const std::string& line : log.linesOf(kKRXJSLogComponent))
            if (line.rfind("Error updating feed document with new XML document: ", 0) == 0) ++count;
        return count;
    };
    // Makes the dialog element itself the root, which leaves the document without its krx and body
    // elements. The evaluation after it only reads, so the count stays at 2 and no failure is
    // logged.
    run("d.rootElement = d.getElementById('d');");
    EXPECT_TRUE(updatedAfter("t.textContent", 2));
    EXPECT_EQ(failures(), 0u);
    // This attribute is the change that sends the document on. It can no longer be built as a
    // page, so one failure is logged and the shown page keeps its two updates.
    run("d.rootElement.setAttribute('x', '1');");
    ASSERT_TRUE(runMainUntil([&] { return failures() == 1; }));
    EXPECT_EQ(updates(), 2);
    EXPECT_EQ(stackScope.stack()->controllers().size(), 1u);

    // Put back into a page, in one evaluation of several edits: one update again.
    EXPECT_TRUE(updatedAfter("var k = d.makeElementNamed('krx'), b = d.makeElementNamed('body');"
                             "k.appendChild(b); b.appendChild(d.rootElement); d.rootElement = k;", 3));
    // The update carried the rebuilt page, whose identifier is still that of the dialog. The
    // failure count stays at 1, so the repaired document logged nothing new.
    EXPECT_EQ(RecordingPage::shown.strongRef()->lastTitle, "d");
    EXPECT_EQ(failures(), 1u);
}

// The catalog page screen, recording what it is asked to load and how it was set up before it
// went onto the stack.
class CatalogScreen final : public GXController, public KRXCatalogApplianceControllerInterface {
public:
    // Keeps the address of each request in order, so a test can see both what was loaded and how
    // many times.
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request, const pf::Ref<GXMerchant>&) override {
        urls.push_back(request->url().absoluteString());
    }
    void setMerchant(const pf::Ref<GXMerchant>& given) override {
        // The value is taken only while the screen is on no stack. A caller that sets it after the
        // push leaves the member null, and the test's comparison fails. The next method keeps the
        // same rule for its flag.
        if (!stack()) merchant = given;
    }
    void setShouldStartWaitPromptTimerOnActivate(bool shouldStart) override {
        if (!stack()) waitPromptOnActivate = shouldStart;
    }
    std::vector<std::string> urls;
    pf::Ref<GXMerchant> merchant;
    bool waitPromptOnActivate = false;
};

// Answers for the part of the program that plays or shows a property list item, and notes the id
// of what it was told to play.
class CatalogAgent final : public KRXFeedCatalogAgentInterface {
public:
    void playItem(const pf::Value& item) override { played.push_back(item["id"].stringValue()); }
    pf::Ref<pf::Object> controlForItem(const pf::Value& item) override {
        // The type "nothing" gives an object that is not a control, so it is not null and yet
        // cannot be pushed as a screen.
        if (item["type"].stringValue() == "nothing") return pf::make<pf::Object>();
        return pf::make<GXControl>();
    }
    std::vector<std::string> played;
};

class KRXJSProxyDocumentTest : public KRXJSDocumentLoaderTest {
protected:
    // The agent is a member, so it exists by the time this body takes its address. The destructor
    // clears the shared pointer while the agent is still there, along with the catalog screen
    // maker a test may have set.
    KRXJSProxyDocumentTest() { KRXFeedCatalogAgentInterface::setShared(&agent); }
    ~KRXJSProxyDocumentTest() override {
        KRXFeedCatalogAgentInterface::setShared(nullptr);
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
    }
    // Gives the top controller as the asked type. An empty stack and a top of another type both
    // give null, so a null does not say that the stack is empty.
    template <typename T> T* top() const {
        auto controllers = stackScope.stack()->controllers();
        return controllers.empty() ? nullptr : dynamic_cast<T*>(controllers.back().get());
    }
    size_t depth() const { return stackScope.stack()->controllers().size(); }
    bool loggedAt(int level, const std::string& line) const { return log.contains(level, kKRXJSLogComponent, line); }

    CatalogAgent agent;
};

// Running this text again makes a new proxy and sets the cancel count back to zero, which the test
// of a cancelled load relies on.
constexpr const char* kProxy = "var p = new krx.ProxyDocument(); var cancels = 0; p.onCancel = function() { cancels++; };";

TEST_F(KRXJSProxyDocumentTest, MenuOnTheWaitingScreenCancelsOnceAndLaterURLsAreIgnored) {
    app = start();
    ASSERT_TRUE(app);
    EXPECT_EQ(raised("new krx.ProxyDocument(1)"), "\"ProxyDocument constructor expected 0 arguments but got 1.\"");
    // In a channel without the store's flag the method does not exist at all, so script can test
    // for it by its type.
    EXPECT_EQ(json("typeof new krx.ProxyDocument().loadPlist"), "\"undefined\"");
    stackScope.stack()->pushController(pf::make<GXController>());
    run(std::string(kProxy) + "p.show();");
    ASSERT_TRUE(runMainUntil([&] { return top<KRXProxyViewController>() != nullptr; }));
    // Without a catalog screen a URL has nowhere to load: the waiting screen stays.
    run("p.loadURL('https://pages.test/a?token=secret');");
    ASSERT_TRUE(runMainUntil([&] { return loggedAt(3, "ProxyDocument loadURL: no catalog screen to load https://pages.test/a"); }));
    EXPECT_TRUE(top<KRXProxyViewController>());
    // Taking the waiting screen off the stack is what the proxy hears as leaving it. This is the
    // one cancel, and the URL given afterwards is dropped with a log line and adds none.
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("cancels") == "1"; }));
    run("p.loadURL('https://pages.test/b');");
    ASSERT_TRUE(runMainUntil([&] {
        return loggedAt(4, "Ignoring call to ProxyDocument loadURL because the user already menu'd out.");
    }));
    EXPECT_EQ(json("cancels"), "1");
    EXPECT_EQ(depth(), 1u);
}

TEST_F(KRXJSProxyDocumentTest, AURLLoadsInTheCatalogScreen) {
    // The maker's return type is written out because the lambda makes a CatalogScreen and the
    // maker has to return a reference to the base controller.
    KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return pf::make<CatalogScreen>(); });
    app = start();
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    run(std::string(kProxy) + "p.show(); p.loadURL('https://pages.test/a');");
    // Waits for the request as well as the screen, since the list is empty until the screen is
    // asked to load something.
    ASSERT_TRUE(runMainUntil([&] { return top<CatalogScreen>() && !top<CatalogScreen>()->urls.empty(); }));
    EXPECT_EQ(top<CatalogScreen>()->urls, std::vector<std::string>{"https://pages.test/a"});
    // Shown as a waiting screen of this channel: its prompt comes up on its own while nothing loads.
    EXPECT_TRUE(top<CatalogScreen>()->waitPromptOnActivate);
    EXPECT_EQ(top<CatalogScreen>()->merchant.get(), static_cast<GXMerchant*>(channel.get()));
    // The catalog screen took over: leaving it is no cancellation of the proxy.
    stackScope.stack()->popController();
    // No cancel is expected, so there is nothing to wait for. One more evaluation and twenty turns
    // of the loop give a late onCancel the time to run.
    run("var after = 1;");
    for (int turn = 0; turn < 20; ++turn) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(json("cancels"), "0");
}

// The catalog screen the program installs, loading a dialog page from loopback: the dialog is
// shown inside it, and leaving it still ends the proxy's wait.
TEST_F(KRXJSProxyDocumentTest, ADialogPageLoadedByURLKeepsTheProxysPoppedHook) {
    KRXCatalogApplianceControllerInterface::setMaker(
        []() -> pf::Ref<GXController> { return KRXCatalogApplianceController::control(); });
    servers.serve("/dialog.xml", 200,
                  "<krx><body><dialog id=\"d\"><title>Hi</title><description>There</description></dialog></body></krx>");
    app = start();
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    run(std::string(kProxy) + "p.show(); p.loadURL('" + servers.http("/dialog.xml") + "');");
    // The top controller remains the catalog screen. The dialog is looked for inside it, as the
    // control it holds, and not as a controller of its own on the stack.
    ASSERT_TRUE(runMainUntil([&] {
        auto* catalog = top<KRXCatalogApplianceController>();
        return catalog && pf::dynamicCast<GXAlertControl>(catalog->catalogControl());
    }));
    ASSERT_TRUE(runMainUntil([&] { return json("loads") == "[\"d\"]"; }));
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"d\"]"; }));
    // The second address is refused as after a Menu press, although onCancel is not called. The
    // two are separate: leaving the page ends the proxy's use, while cancels counts only
    // departures from the waiting screen.
    run("p.loadURL('" + servers.http("/dialog.xml") + "');");
    ASSERT_TRUE(runMainUntil([&] {
        return loggedAt(4, "Ignoring call to ProxyDocument loadURL because the user already menu'd out.");
    }));
    EXPECT_EQ(json("cancels"), "0") << "the page had taken over the waiting screen";
    EXPECT_EQ(depth(), 1u);
}

TEST_F(KRXJSProxyDocumentTest, ALoadedPageTakesTheWaitingScreensPlace) {
    app = start();
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    auto cover = pf::make<GXController>();
    run(std::string(kProxy) + "p.show();");
    ASSERT_TRUE(runMainUntil([&] { return top<KRXProxyViewController>() != nullptr; }));
    run("p.loadXML(dialog(), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true]"; }));
    ASSERT_TRUE(alertOnTop());
    // Two controllers are the one at the bottom and the page. Had the page been pushed over the
    // waiting screen, there would be three.
    EXPECT_EQ(depth(), 2u);
    stackScope.stack()->popController();
    ASSERT_TRUE(runMainUntil([&] { return json("unloads") == "[\"d\"]"; }));
    EXPECT_EQ(json("cancels"), "0");

    // Cancelled first: the page is not shown and the script hears false.
    run(std::string(kProxy) + "p.show(); p.cancel(); p.loadXML(dialog(), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true,false]"; }));
    EXPECT_EQ(depth(), 1u);
}

TEST_F(KRXJSProxyDocumentTest, AStoreChannelLoadsPropertyListsInPlaceOfTheWaitingScreen) {
    // Starts the channel with the store's flag in its bag, which is what gives its proxies
    // loadPlist.
    app = start(true);
    ASSERT_TRUE(app);
    stackScope.stack()->pushController(pf::make<GXController>());
    // The %s is filled in by the script's own replace, one type per load, while the id stays
    // "item" throughout.
    run(std::string(kProxy) + "var plist = '<plist version=\"1.0\"><dict><key>type</key><string>%s</string>"
        "<key>id</key><string>item</string></dict></plist>';");
    struct Case {
        const char* statement;
        const char* exception;
    };
    // A callback that is no object and an object that is no function raise different texts. The
    // type found is named for a wrong argument and for a list whose root is not a dictionary.
    const Case cases[] = {
        {"p.loadPlist(plist, 5)", "loadPlist: expected callback argument to be a function (not an object)"},
        {"p.loadPlist(plist, {})", "loadPlist: expected callback argument to be a function"},
        {"p.loadPlist()", "loadPlist expected 1 or 2 arguments but got 0"},
        {"p.loadPlist(5)", "loadPlist: unexpected type of plist argument: integer"},
        {"p.loadPlist('<plist version=\"1.0\"><array/></plist>')", "loadPlist: plist expected to have a root dictionary: array"},
    };
    for (const Case& c : cases) EXPECT_EQ(raised(c.statement), std::string("\"") + c.exception + "\"") << c.statement;
    // Only the start of the message is compared, because the rest depends on what the parser
    // reports for the broken text.
    EXPECT_EQ(raised("p.loadPlist('no plist')").rfind("\"loadPlist: error deserializing plist string: ", 0), 0u);

    run("p.show();");
    ASSERT_TRUE(runMainUntil([&] { return top<KRXProxyViewController>() != nullptr; }));
    // The agent answers this type with a control, which takes the place of the waiting screen: two
    // controllers remain, and the top one is no longer the proxy's.
    run("p.loadPlist(plist.replace('%s', 'screen'), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true]"; }));
    EXPECT_EQ(depth(), 2u);
    EXPECT_FALSE(top<KRXProxyViewController>());

    // A video asset plays, and the waiting screen (not whatever is on top) goes.
    run("var q = new krx.ProxyDocument(); q.show();");
    ASSERT_TRUE(runMainUntil([&] { return top<KRXProxyViewController>() != nullptr; }));
    auto above = pf::make<GXController>();
    // The stack now holds four: the bottom one, the control from the first list, the waiting
    // screen and this one. Playing the video takes out the third, which leaves three with this one
    // still on top.
    stackScope.stack()->pushController(above);
    run("q.loadPlist(plist.replace('%s', 'video-asset'), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true,true]"; }));
    // One entry shows that the video was played once and that the earlier list, which was shown as
    // a screen, was not played at all.
    EXPECT_EQ(agent.played, std::vector<std::string>{"item"});
    ASSERT_TRUE(runMainUntil([&] { return depth() == 3u; }));
    EXPECT_EQ(stackScope.stack()->controllers().back(), above);

    // This proxy was never shown and the agent's object is not a control, so the callback hears
    // false and the reason is logged.
    run("new krx.ProxyDocument().loadPlist(plist.replace('%s', 'nothing'), done);");
    ASSERT_TRUE(runMainUntil([&] { return json("results") == "[true,true,false]"; }));
    EXPECT_TRUE(logged("loadPList: Could not push control because "));
}

}  // namespace
