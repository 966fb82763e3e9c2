#include "platform/markupkit/LKAppContext.h"
#include "platform/markupkit/LKAppDOMPlayer.h"

#include "platform/foundation/Thread.h"
#include "platform/markupkit/LKAppDataStorage.h"
#include "platform/markupkit/LKAppDocument.h"
#include "platform/markupkit/LKElementClasses.h"
#include "platform/markupkit/LKJSLumoraStore.h"
#include "platform/markupkit/LKScriptContext.h"
#include "tests/platform/markupkit/AppContextDoubles.h"
#include "tests/platform/markupkit/MarkupKitTestSupport.h"
#include "tests/platform/services/JavaScriptTestSupport.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <chrono>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace {

using krxjstest::runMainUntil;

using vtest::RecordingShell;
using vtest::ScriptServer;
using vtest::TestApplication;
using vtest::jsString;

const char* kDocument =
    "<document><stackTemplate id=\"s\"><collectionList><shelf><lockup><title>T</title></lockup></shelf>"
    "</collectionList></stackTemplate></document>";

class LKAppContextTest : public testing::Test {
protected:
    void SetUp() override { vtest::registerShellElements(); }

    pf::Ref<LKAppContext> startApp(const std::string& script, const std::string& path = "/a/app.js") {
        return harness.start(script, path);
    }
    void stopApp(const pf::Ref<LKAppContext>& context) { harness.stop(context); }

    vtest::AppHarness harness;
    vtest::TestRoot& root = harness.root;
    ScriptServer& server = harness.server;
    pf::Ref<TestApplication>& application = harness.application;
    pf::Ref<RecordingShell>& shell = harness.shell;
};

TEST_F(LKAppContextTest, RunsThePreludeThenTheScriptThenOnStartWithTheLaunchParameters) {
    shell->prelude = "var order = ['prelude'];";
    application->launchParams = pf::Value::dictionary({{"from", "menu"}});
    auto context = startApp(
        "order.push('app');"
        "kit.onStart = function (options) {"
        "  order.push('start ' + options.from + ' ' + kit.device.systemLanguage);"
        "  var doc = kit.parse('<document><listTemplate id=\"' + order.join('|') + '\"/></document>');"
        "  kit.navigation.push(doc);"
        "};");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    ASSERT_EQ(shell->pushed.size(), 1u);
    EXPECT_EQ(shell->pushed[0]->identifier(), "prelude|app|start menu de");
    EXPECT_TRUE(shell->pushed[0]->templateElement()->isKindOfClass(LKListTemplate::elementClass()));
    EXPECT_EQ(shell->calls(), (std::vector<std::string>{"evaluateAppJavaScript", "validate",
                                                         "push prelude|app|start menu de", "didStart"}));
    EXPECT_FALSE(shell->offMainCall);
    stopApp(context);
}

TEST_F(LKAppContextTest, NavigationCallsOfOneEvaluationArriveInOrderWithTheirDocumentsBuilt) {
    auto context = startApp(
        "kit.onStart = function () {"
        "  var a = kit.parse(" + jsString(kDocument) + ");"
        "  var b = kit.parse('<document><listTemplate id=\"b\"/></document>');"
        "  kit.navigation.push(a); kit.navigation.replace(a, b); kit.navigation.pop();"
        "  kit.navigation.insert(b, a); kit.navigation.popTo(b); kit.navigation.popToRoot();"
        "  kit.navigation.remove(b); kit.navigation.clear();"
        "  record(kit.navigation.documents().length);"
        "};"
        "kit.onStop = function () {"
        "  var ids = kit.navigation.documents().map(function (d) { return d.documentElement.children[0]"
        ".getAttribute('id'); });"
        "  record(ids.join(','));"
        "};");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    auto calls = shell->calls();
    std::vector<std::string> navigation(calls.begin() + 3, calls.end() - 1);
    EXPECT_EQ(navigation, (std::vector<std::string>{"push s", "replace s b", "pop", "insert b s", "popTo b",
                                                    "popToRoot", "remove b", "clear"}));
    ASSERT_EQ(shell->pushed.size(), 1u);
    auto stack = shell->pushed[0]->templateElement();
    EXPECT_EQ(stack->elementType(), 130);
    auto shelf = pf::dynamicCast<LKCollectionElement>(
        stack->elementForProperty("collectionList")->elementsForProperty("collections").at(0));
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->sections().at(0)->items().at(0)->elementType(), 66);
    EXPECT_FALSE(shell->offMainCall);
    stopApp(context);
    // The controller's documents, asked while starting (none yet) and while stopping.
    EXPECT_EQ(shell->recorded(), (std::vector<std::string>{"0", "s"}));
}

TEST_F(LKAppContextTest, ARefusedDocumentMakesParseThrowUnlessValidationIsIgnored) {
    const std::string script =
        "kit.onStart = function () {"
        "  try { kit.navigation.push(kit.parse('<document><listTemplate id=\"x\"/></document>')); }"
        "  catch (e) { kit.navigation.push(kit.parse('<document><listTemplate id=\"' + e.message + '\"/></document>')); }"
        "};";
    for (bool ignore : {false, true}) {
        shell = pf::make<RecordingShell>();
        shell->refuseDocuments = true;
        application->ignoreValidation = ignore;
        auto context = startApp(script);
        ASSERT_TRUE(runMainUntil([&] { return shell->started || shell->failure; }));
        if (ignore) {
            ASSERT_EQ(shell->pushed.size(), 1u);
            EXPECT_EQ(shell->pushed[0]->identifier(), "x");
        } else {
            // The fallback document is refused too, so nothing is pushed and the start fails.
            EXPECT_TRUE(shell->pushed.empty());
            ASSERT_TRUE(shell->failure);
            EXPECT_EQ(shell->failure->code(), kLKAppContextErrorScript);
            EXPECT_NE(shell->failure->localizedDescription().find("kit.parse: refused by the shell"),
                      std::string::npos);
        }
        stopApp(context);
    }
}

TEST_F(LKAppContextTest, ParseThrowsTheReasonForABrokenDocument) {
    auto context = startApp(
        "kit.onStart = function () {"
        "  var reason = '';"
        "  try { kit.parse('<document><stackTemplate>'); } catch (e) { reason = e.message; }"
        "  kit.navigation.push(kit.parse('<document><listTemplate id=\"' + (reason.indexOf('kit.parse: ') == 0) + "
        "'\"/></document>'));"
        "};");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    ASSERT_EQ(shell->pushed.size(), 1u);
    EXPECT_EQ(shell->pushed[0]->identifier(), "true");
    stopApp(context);
}

TEST_F(LKAppContextTest, FailuresReachTheDelegateWithTheirCode) {
    struct Case {
        const char* what;
        std::string url;  // "" for none; "SERVER:" prefix for a path on the test server
        std::string script;
        int64_t code;
        size_t requests;
    };
    const Case cases[] = {
        {"no URL", "", "", kLKAppContextErrorNoScriptURL, 0},
        {"http URL", "http://127.0.0.1:1/app.js", "", kLKAppContextErrorURLRefused, 0},
        {"not found", "SERVER:/missing.js", "", kLKAppContextErrorFetchFailed, 1},
        {"script error", "SERVER:/bad.js", "1 +", kLKAppContextErrorScript, 1},
        {"onStart throws", "SERVER:/throws.js", "kit.onStart = function () { throw new Error('boom'); };",
         kLKAppContextErrorScript, 1},
    };
    for (const Case& c : cases) {
        shell = pf::make<RecordingShell>();
        shell->prelude = "var evaluated = true;";
        size_t before = server.requestCount();
        if (c.url.rfind("SERVER:", 0) == 0) {
            std::string path = c.url.substr(7);
            if (!c.script.empty()) server.serve(path, c.script);
            application->url = pf::URL::URLWithString(server.url(path));
        } else {
            application->url = pf::URL::URLWithString(c.url);
        }
        auto context = LKAppContext::initWithApplicationModeDelegate(pf::IRef<LKApplication>(application), 0,
                                                                     pf::IWeak<LKAppContextDelegate>(shell));
        context->start();
        ASSERT_TRUE(runMainUntil([&] { return bool(shell->failure); })) << c.what;
        EXPECT_EQ(shell->failure->domain(), LKAppContextErrorDomain) << c.what;
        EXPECT_EQ(shell->failure->code(), c.code) << c.what;
        EXPECT_EQ(server.requestCount() - before, c.requests) << c.what;
        EXPECT_FALSE(shell->started) << c.what;
        stopApp(context);
    }
    EXPECT_FALSE(LKAppContext::initWithApplicationModeDelegate(pf::IRef<LKApplication>(application), 1,
                                                               pf::IWeak<LKAppContextDelegate>(shell)));
}

TEST_F(LKAppContextTest, StopRunsOnStopBeforeTheDelegateHearsOfIt) {
    auto storage = LKAppDataStorage::initWithFilePathIdentifier(root.pathFor("stop.plist"), "app");
    application->storage = storage;
    auto context = startApp(
        "kit.onStart = function () {};"
        "kit.onStop = function () { kit.localStorage.setItem('stopped', 'yes'); };");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    EXPECT_FALSE(storage->getItem("stopped"));
    context->stop();
    ASSERT_TRUE(runMainUntil([&] { return shell->stopped; }));
    EXPECT_EQ(storage->getItem("stopped").value_or(""), "yes");
    EXPECT_EQ(shell->calls().back(), "didStop");
    EXPECT_FALSE(context->jsContext());
}

TEST_F(LKAppContextTest, AStopWhileOnStartRunsEndsTheApplicationWithoutItsStart) {
    // The script thread is still inside onStart when the main thread stops the application.
    auto context = startApp("kit.onStart = function () { var t = Date.now(); while (Date.now() - t < 600) {} };");
    ASSERT_TRUE(runMainUntil([&] { return server.requestCount() >= 1; }));
    const auto served = std::chrono::steady_clock::now();
    ASSERT_TRUE(runMainUntil([&] { return std::chrono::steady_clock::now() - served > std::chrono::milliseconds(200); }));
    context->stop();
    ASSERT_TRUE(runMainUntil([&] { return shell->stopped; }));
    EXPECT_FALSE(shell->started);
}

TEST_F(LKAppContextTest, ScriptStorageIsAPrivatePropertyListWithAQuota) {
    const std::string path = root.pathFor("preferences.plist");
    application->storage = LKAppDataStorage::initWithFilePathIdentifier(path, "app");
    auto context = startApp(
        "kit.onStart = function () {"
        "  kit.localStorage.setItem('k', 5);"
        "  var big = new Array(1024 * 1024 + 1).join('x');"
        "  var reason = '';"
        "  try { kit.localStorage.setItem('big', big); } catch (e) { reason = e.message; }"
        "  kit.navigation.push(kit.parse('<document><listTemplate id=\"' + reason + '|' +"
        "    kit.localStorage.getItem('big') + '|' + kit.localStorage.getItem('k') + '|' + kit.vendorStorage +"
        "    '\"/></document>'));"
        "};");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    ASSERT_EQ(shell->pushed.size(), 1u);
    EXPECT_EQ(shell->pushed[0]->identifier(), "Storage quota exceeded|null|5|null");
    application->storage->synchronize();

    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Another program reads the file.
    std::string command = "plistutil -i " + path + " -f xml";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string output;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_NE(output.find("<key>k</key>"), std::string::npos) << output;
    EXPECT_NE(output.find("<string>5</string>"), std::string::npos) << output;
    EXPECT_EQ(output.find("big"), std::string::npos);
    stopApp(context);

    // A storage file that does not parse is moved aside, and the storage starts empty.
    std::ofstream(path) << "not a plist";
    auto reopened = LKAppDataStorage::initWithFilePathIdentifier(path, "app");
    EXPECT_FALSE(reopened->getItem("k"));
    EXPECT_EQ(vtest::readFile(path + ".corrupt"), "not a plist");
}

class RecordingStore : public LKJSLumoraStore {
public:
    using LKJSLumoraStore::LKJSLumoraStore;
    std::vector<std::pair<std::string, size_t>> exportedMethods() const override { return {{"loadStoreURL", 2}}; }
    pf::Value callMethod(const std::string& name, const pf::Value::Array& arguments) override {
        std::lock_guard lock(_lock);
        calls.push_back(name);
        received = arguments;
        return "answered";
    }
    std::mutex _lock;
    std::vector<std::string> calls;
    pf::Value::Array received;
};

TEST_F(LKAppContextTest, ScriptObjectsOfTheShellGetTheirArguments) {
    pf::Ref<RecordingStore> store;
    struct Installer : RecordingShell {
        pf::Ref<RecordingStore>* store = nullptr;
        void appContextEvaluateAppJavaScriptInContext(LKAppContext* context,
                                                      const pf::Ref<LKScriptContext>& script) override {
            *store = pf::make<RecordingStore>(pf::Ref<LKAppContext>(context));
            script->setGlobalObject("lmrs", *store);
            script->setGlobalFunction("twice", [](JSContextRef js, JSObjectRef, size_t count,
                                                  const JSValueRef arguments[], JSValueRef*) -> JSValueRef {
                return JSValueMakeNumber(js, count ? 2 * JSValueToNumber(js, arguments[0], nullptr) : 0);
            });
            RecordingShell::appContextEvaluateAppJavaScriptInContext(context, script);
        }
    };
    auto installer = pf::make<Installer>();
    installer->store = &store;
    shell = installer;
    auto context = startApp(
        "kit.onStart = function () {"
        "  var answer = lmrs.loadStoreURL('u', true);"
        "  kit.navigation.push(kit.parse('<document><listTemplate id=\"' + answer + twice(21) + '\"/></document>'));"
        "};");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->calls, std::vector<std::string>{"loadStoreURL"});
    EXPECT_EQ(store->received, (pf::Value::Array{"u", true}));
    EXPECT_EQ(shell->pushed.at(0)->identifier(), "answered42");
    EXPECT_EQ(store->appContext(), context);
    stopApp(context);
}

}  // namespace

namespace {

class RecordingPlayerScreen : public pf::Object, public LKAppPlayerDelegate {
public:
    pf::Ref<LKMediaElement> playing;
    int asked = 0;
    pf::Ref<LKMediaElement> currentAVMediaElementForPlayer(LKAppDOMPlayer*) override {
        EXPECT_TRUE(pf::Thread::isMainThread());
        ++asked;
        return playing;
    }
};

TEST_F(LKAppContextTest, ThePlaylistsPlayerAsksTheShellWhichItemPlays) {
    auto context = startApp(
        "var doc; kit.onStart = function () {"
        "  doc = kit.parse('<document><playlist><video id=\"v1\" src=\"a.m3u8\"/><audio id=\"v2\"/></playlist>"
        "</document>'); kit.navigation.push(doc); };");
    ASSERT_TRUE(runMainUntil([&] { return shell->started; }));
    auto playlist = pf::dynamicCast<LKPlaylistElement>(shell->pushed.at(0)->templateElement());
    ASSERT_TRUE(playlist);
    ASSERT_EQ(playlist->items().size(), 2u);
    EXPECT_TRUE(playlist->items()[0]->isKindOfClass(LKVideoElement::elementClass()));
    EXPECT_EQ(playlist->items()[0]->url().absoluteString(), server.url("/a/a.m3u8"));
    EXPECT_EQ(playlist->player(), playlist->player());

    auto screen = pf::make<RecordingPlayerScreen>();
    playlist->player()->setDelegate(pf::IWeak<LKAppPlayerDelegate>(screen));
    const std::string ask =
        "var item = doc.getElementsByTagName('playlist')[0].player.currentMediaItem;"
        "record(item ? item.getAttribute('id') : 'none');";
    auto runScript = [&](const std::string& script) {
        std::atomic<bool> ran{false};
        ASSERT_TRUE(context->evaluateInContext(
            [script](JSContextRef js) { KRXJSEvaluateScript(js, script, "", nullptr); }, [&](bool) { ran = true; }));
        ASSERT_TRUE(runMainUntil([&] { return ran.load(); }));
    };
    runScript(ask);
    screen->playing = playlist->items()[1];
    runScript(ask);
    auto recorded = shell->recorded();
    EXPECT_EQ(recorded, (std::vector<std::string>{"none", "v2"}));
    EXPECT_EQ(screen->asked, 2);
    stopApp(context);
}

}  // namespace
