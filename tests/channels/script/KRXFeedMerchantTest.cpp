/*
 * Drives feed merchants from start to stop, with scripts served by local test servers. A merchant
 * is built from a vendor bag, started directly or by pushing its root screen, and judged by what
 * its script context, the controller stack and the captured log show. Most work finishes later on
 * the main loop, so tests spin the loop until a condition holds, and give it an extra turn before
 * checking that something did not happen. The fixture replaces process-wide objects, such as the
 * shared resource manager and the maker of catalog screens, and resets them when it goes. Requests
 * are checked both as built and as they arrive at a loopback server.
 */
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "channels/script/KRXLumoraFeedMerchant.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "channels/pages/KRXAction.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "platform/foundation/NotificationCenter.h"
#include "channels/script/KRXFeedRootController.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/script/KRXJSContext.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Thread.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/KRXURLDocument.h"
#include "merchants/KRXVendorBag.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URLLoader.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXAlertController.h"
#include "ui/widgets/KRXProxyViewController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"

#include <fstream>

using namespace vtest;

namespace {

// Keeps the URL it was asked to show and loads nothing, so a test can see which root the merchant
// chose.
class CatalogScreen final : public GXController, public KRXCatalogApplianceControllerInterface {
public:
    void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request, const pf::Ref<GXMerchant>&) override {
        url = request->url().absoluteString();
    }
    std::string url;
};

// Traits that `TaggedPlayer` takes its answers from: songs only, no video.
struct AudioTag {
    static std::vector<pf::Ref<GXMediaType>> types() { return {GXMediaType::song()}; }
    static constexpr bool multiple = false, video = false;
};
using AudioPlayer = TaggedPlayer<AudioTag>;

// Holds what the merchants of a test need around them. Merchants made through `merchant` are
// remembered, so a test that stops early still has its applications torn down.
class KRXFeedMerchantTest : public testing::Test {
protected:
    KRXFeedMerchantTest() {
        // Several tests look for lines of these two components, so both are switched on before the
        // first merchant is made.
        KRXLogEnableComponent(kKRXFeedParserLog);
        KRXLogEnableComponent(kKRXJSLogComponent);
        KRXInstallScriptNetworking();
        // Set for the whole process, not for one manager, so the destructor has to reset it.
        KRXInstallableResourceManager::setExtraTrustAnchorFile(root.pathFor("script-ca.pem"));
        // The ownership callback answers true whatever the name, so ownership plays no part in
        // these tests.
        resources = KRXInstallableResourceManager::initWithPathFolderOwnership(root.pathFor("cache/MerchantResources"),
                                                                              [](const std::string&) { return true; });
        // Passes a bare pointer; `resources` is what keeps the manager alive, and the destructor
        // clears the pointer before that member is destroyed.
        KRXInstallableResourcesInterface::setShared(resources.get());
        KRXCatalogApplianceControllerInterface::setMaker([]() -> pf::Ref<GXController> { return pf::make<CatalogScreen>(); });
        (void)stackScope.stack();
    }
    // The order matters: the screens go first, then the applications behind them, and last the
    // shared objects both may use. The members are still alive while this body runs.
    ~KRXFeedMerchantTest() override {
        stackScope.stack()->_removeAllControllersForTesting();
        for (auto& m : merchants) m->_tearDownApp();
        KRXCatalogApplianceControllerInterface::setMaker(nullptr);
        KRXInstallableResourcesInterface::setShared(nullptr);
        KRXInstallableResourceManager::setExtraTrustAnchorFile("");
    }

    // Fills in the two entries a test left out. A test that needs channels told apart has to pass
    // its own `merchant`, since otherwise they are both `demo`.
    pf::Ref<KRXFeedMerchant> merchant(pf::Value bag) {
        if (!bag.containsKey("merchant")) bag.setObjectForKey(pf::Value("demo"), "merchant");
        if (!bag.containsKey("menu-title")) bag.setObjectForKey(pf::Value("Demo"), "menu-title");
        auto m = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(std::move(bag), false)));
        merchants.push_back(m);
        return m;
    }
    // `done` is the test's own flag, the others are the completion's: whether the start succeeded,
    // whether a script was loaded and whether its entry was called. A channel without a script
    // gives true, false, false.
    struct Start {
        bool done = false, success = false, loaded = false, called = false;
    };
    Start start(const pf::Ref<KRXFeedMerchant>& m) {
        // Shared with the completion, so a completion that comes after the wait has given up still
        // writes to a live object.
        auto outcome = std::make_shared<Start>();
        m->startApplicationWithPreflightScriptCompletion(std::nullopt, [outcome](bool s, bool l, bool c) {
            *outcome = {true, s, l, c};
        });
        EXPECT_TRUE(runMainUntil([&] { return outcome->done; }));
        return *outcome;
    }
    std::string script(const std::string& path, const std::string& text) {
        servers.serve(path, 200, text);
        return servers.https(path);
    }
    // Without a context it returns a text that no expectation matches, so it can be polled while
    // the application is still starting or after it has gone.
    std::string js(const pf::Ref<KRXFeedMerchant>& m, const std::string& expression) {
        pf::Ref<KRXJSContext> context = m->javaScriptContext();
        return context ? scriptJSON(context, expression) : "(no context)";
    }
    // Searches for part of a line. Some scripts throw an error with a marker text from their exit
    // function: the line stays in the log after the context is gone, when a variable could no
    // longer be read.
    bool jsLogged(const std::string& text) const {
        for (const std::string& line : log.linesOf(kKRXJSLogComponent))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<pf::Ref<GXController>> controllers() const { return stackScope.stack()->controllers(); }
    // Looks at the top controller only, and gives null for an empty stack as well as for another
    // kind of screen.
    CatalogScreen* catalogOnTop() const {
        auto list = controllers();
        return list.empty() ? nullptr : dynamic_cast<CatalogScreen*>(list.back().get());
    }
    // A bootstrap archive: one folder with the files given (name, text).
    std::string bootstrap(const std::vector<std::pair<std::string, std::string>>& files) {
        // The folder is the same for each call, so files of an earlier archive would be packed
        // again unless the caller removes `src` in between.
        const std::string folder = root.pathFor("src/boot");
        for (const auto& [name, text] : files) {
            const std::string path = folder + "/" + name;
            // Makes the parent first, because a name may hold a folder, as
            // `en.lproj/Localizable.strings` does.
            EXPECT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
            // The temporary stream is closed at the end of the statement, so the text is on disk
            // before `tar` reads it.
            std::ofstream(path) << text;
        }
        const std::string out = root.pathFor("boot.tgz");
        // Changing into `src` makes the archive's names start with `boot/` instead of the full
        // path of the test's folder.
        EXPECT_EQ(std::system(("tar czf " + out + " -C " + root.pathFor("src") + " boot").c_str()), 0);
        std::optional<pf::Bytes> bytes = pf::readFile(out);
        servers.serve("/boot.tgz", 200, std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        return servers.https("/boot.tgz");
    }

    // The members below depend on this order: the servers take the root, and the merchants,
    // declared last, are destroyed first.
    TestRoot root;
    ScriptServers servers{root};
    LogCapture log{kKRXFeedParserLog, kKRXJSLogComponent};
    MainStackScope stackScope;
    pf::Ref<KRXInstallableResourceManager> resources;
    std::vector<pf::Ref<KRXFeedMerchant>> merchants;
};

}  // namespace

TEST_F(KRXFeedMerchantTest, PushingTheRootScreenInstallsTheBootstrapAndStartsTheScript) {
    for (bool loadsRoot : {true, false}) {
        SCOPED_TRACE(loadsRoot ? "the script loads its root" : "the root URL is loaded");
        // The connecting prompt comes after a delay, and a manual clock lets the test stand on
        // either side of it without really waiting.
        ManualClockScope clock;
        // The names check order and choice. The scripts are to run as A, b, C, which ignores case,
        // where plain byte order would put `C.JS` before `b.js`. The ending is matched in capitals
        // too, and `n.txt` is not run. Only `A.js` declares `order`, so it has to come first.
        const std::string boot = bootstrap({{"b.js", "order.push('b');"},
                                            {"A.js", "var order = []; order.push('A');"},
                                            {"C.JS", "order.push('C');"},
                                            {"n.txt", "order.push('n');"},
                                            {"en.lproj/Localizable.strings", "\"LumoraMusicStoreConnecting\" = \"Opening %@\";\n"}});
        const std::string app = script("/app.js", std::string("var entries = 0; krx.onAppEntry = function() { entries++; };"
                                                              "krx.config = {doesJavaScriptLoadRoot: ") +
                                                      (loadsRoot ? "true" : "false") + "};");
        // Each pass names its own bootstrap version, as both use the same merchant identifier and
        // the same resource manager.
        pf::Value bag = pf::Value::dictionary({{"root-url", "https://channel.test/root.xml"},
                                               {"bootstrap-url", boot},
                                               {"bootstrap-version", loadsRoot ? "1" : "2"},
                                               {"javascript-url", app}});
        auto m = merchant(bag);
        auto screen = KRXFeedRootController::controllerWithMerchant(m);
        stackScope.stack()->pushController(screen);
        // Reads "(no context)" until the script is up, so this one wait covers the bootstrap, the
        // script's loading and the entry call.
        ASSERT_TRUE(runMainUntil([&] { return js(m, "entries") == "1"; }));
        EXPECT_EQ(js(m, "order"), "[\"A\",\"b\",\"C\"]");
        if (loadsRoot) {
            // Checked before the clock moves: the prompt must not show at once.
            EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view()));
            clock.advance(2.0);
            ASSERT_TRUE(runMainUntil([&] { return dynamic_cast<GXWaitPromptControl*>(screen->view()) != nullptr; }));
            // The format comes from the strings file inside the bootstrap, and `%@` is filled with
            // the menu title.
            EXPECT_EQ(dynamic_cast<GXWaitPromptControl*>(screen->view())->promptText(), "Opening Demo");
            // The script promised to load its own root, so the merchant pushes nothing and the
            // root screen stays alone.
            EXPECT_EQ(controllers().size(), 1u);
        } else {
            ASSERT_TRUE(runMainUntil([&] { return catalogOnTop() != nullptr; }));
            EXPECT_EQ(catalogOnTop()->url, "https://channel.test/root.xml");
            clock.advance(2.0);
            // Gives a prompt that is wrongly due the chance to appear before its absence is
            // checked.
            pf::RunLoop::main()->runOnce(0.05);
            EXPECT_FALSE(dynamic_cast<GXWaitPromptControl*>(screen->view())) << "covered before the delay: no prompt";
        }
        // Both passes use the merchant `demo`, so the first one has to be gone before the second
        // is made.
        stackScope.stack()->_removeAllControllersForTesting();
        m->_tearDownApp();
        (void)pf::removeItem(root.pathFor("src"));
    }
}

TEST_F(KRXFeedMerchantTest, StartOutcomesDecideTheFirstScreen) {
    const std::string rootURL = "https://channel.test/root.xml";
    // `success`, `loaded` and `called` are what a direct start reports; `expected` and `line` are
    // what the root screen makes of the same bag.
    struct Case {
        const char* name;
        std::optional<std::string> script;  // served as app.js when set
        bool withRoot;
        bool success, loaded, called;
        std::string expected;  // "catalog", "alert" or "nothing"
        std::string line;      // a FEED_PARSER line
    };
    // Having no script is a success, and the root URL is then needed. A script without an entry
    // function also leads to the root URL, and its throwing `krx.config` getter is not touched.
    // The string `'true'` does not count as true. An entry that throws gives an alert even though
    // a root URL is there.
    const std::vector<Case> cases = {
        {"no script", std::nullopt, true, true, false, false, "catalog", ""},
        {"no script and no root URL", std::nullopt, false, true, false, false, "alert",
         "Error starting application. Root URL not specified; it is required if the JavaScript doesn't load the root controller"},
        {"no entry function", "krx.config = {get doesJavaScriptLoadRoot() { throw new Error('read'); }};", true, true, true,
         false, "catalog", ""},
        {"a string is no boolean", "krx.onAppEntry = function() {}; krx.config = {doesJavaScriptLoadRoot: 'true'};", true,
         true, true, true, "catalog", ""},
        {"a throwing entry", "krx.onAppEntry = function() { throw new Error('entry'); };", true, false, true, true, "alert",
         "Error starting application. Likely cause is bootstrap install failure or bootstrap javascript error."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own merchant name and script path, so nothing kept for one case can
        // answer for the next.
        pf::Value bag = pf::Value::dictionary({{"merchant", "s" + std::to_string(n)}});
        if (c.withRoot) bag.setObjectForKey(pf::Value(rootURL), "root-url");
        if (c.script) bag.setObjectForKey(pf::Value(script("/s" + std::to_string(n) + ".js", *c.script)), "javascript-url");
        ++n;
        // The case runs twice: first started directly to read the three flags, then behind a root
        // screen to see what is shown.
        auto direct = merchant(bag);
        Start outcome = start(direct);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.loaded, c.loaded);
        EXPECT_EQ(outcome.called, c.called);
        // The second merchant has the same identifier, so the first application is taken down
        // before it starts.
        direct->_tearDownApp();

        auto m = merchant(bag);
        stackScope.stack()->pushController(KRXFeedRootController::controllerWithMerchant(m));
        if (c.expected == "catalog") {
            ASSERT_TRUE(runMainUntil([&] { return catalogOnTop() != nullptr; }));
            EXPECT_EQ(catalogOnTop()->url, rootURL);
        } else {
            // Two controllers are the root screen and the alert above it.
            ASSERT_TRUE(runMainUntil([&] { return controllers().size() == 2; }));
            auto* alert = dynamic_cast<GXAlertController*>(controllers().back().get());
            ASSERT_TRUE(alert);
            EXPECT_EQ(alert->alertType(), 3);
            EXPECT_FALSE(alert->title());
            EXPECT_TRUE(log.contains(3, kKRXFeedParserLog, c.line));
        }
        // The log is not cleared between cases, so this also covers the ones before.
        EXPECT_FALSE(jsLogged("read")) << "krx.config is read only after an entry call";
        stackScope.stack()->_removeAllControllersForTesting();
        // Lets work queued by the removal run now and not in the middle of the next case.
        pf::RunLoop::main()->runOnce(0);
    }
}

TEST_F(KRXFeedMerchantTest, AJsInvokeActionCallsTheChannelsFunctionWithItsParameters) {
    auto m = merchant(pf::Value::dictionary(
        {{"root-url", "https://channel.test/root.xml"},
         {"javascript-url", script("/invoke.js", "krx.onAppEntry = function() {};"
                                                  "krx.chosen = function(p) { krx.seen = (krx.seen || []).concat([p]); };")}}));
    ASSERT_TRUE(start(m).success);
    auto action = pf::make<KRXJSInvokeAction>();
    // `function` names what to call, and the rest are parameters for it.
    action->setParameters(pf::Value::dictionary({{"function", "krx.chosen"}, {"item", "42"}}));
    // The action finds the script through its merchant, so this has to be set before it is
    // invoked.
    action->setMerchant(m);
    action->invoke();
    // The call reaches the script some time after `invoke` returns. `krx.seen` is undefined until
    // then, which the `&&` allows for.
    ASSERT_TRUE(runMainUntil([&] { return js(m, "krx.seen && krx.seen.length") == "1"; }));
    // The whole dictionary arrives, with `function` still in it.
    EXPECT_EQ(js(m, "krx.seen[0]"), R"({"function":"krx.chosen","item":"42"})");
}

TEST_F(KRXFeedMerchantTest, VisitsAreCountedAndTheIdleTimeFollowsTheChannel) {
    auto m = merchant(pf::Value::dictionary({{"root-url", "https://channel.test/r.xml"},
                                             {"use-short-now-playing-idle-presentation-time", true}}));
    // The counter's name ends with the merchant's identifier, so each channel has its own.
    const std::string key = "com.zelto.vimmera.visit.demo";
    // The counter belongs to the whole process and may already have been raised by another test,
    // so the check compares with this value and not with zero.
    const int64_t before = pf::AggregateDictionary::shared().scalarValueForKey(key);
    auto manager = GXMediaPlayerManager::sharedInstance();
    // Two visits of one merchant, each with a new root screen, have to raise the counter by two.
    for (int visit = 0; visit < 2; ++visit) {
        auto screen = KRXFeedRootController::controllerWithMerchant(m);
        stackScope.stack()->pushController(screen);
        ASSERT_TRUE(runMainUntil([&] { return catalogOnTop() != nullptr; }));
        // The bag asks for the short idle time, which holds only while the channel is open; once
        // its screens are gone the value is back at 110.
        EXPECT_EQ(manager->autoPresentTimeout(), 45.0);
        stackScope.stack()->_removeAllControllersForTesting();
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(manager->autoPresentTimeout(), 110.0);
        // The local reference keeps the screen alive, so the missing merchant is the work of the
        // pop and not of the screen's destruction.
        EXPECT_FALSE(screen->merchant()) << "a popped root screen lets its merchant go";
    }
    EXPECT_EQ(pf::AggregateDictionary::shared().scalarValueForKey(key), before + 2);
}

TEST_F(KRXFeedMerchantTest, AudioThatPlaysOnKeepsTheApplicationInTheBackground) {
    ManagerScope players;
    // The class has to be registered before the manager is asked for its audio player.
    players.manager->registerPlayerClass<AudioPlayer>();
    auto player = pf::dynamicCast<ScriptedPlayer>(players.manager->audioPlayer());
    ASSERT_TRUE(player);
    const std::string app = script("/bg.js",
                                   "var active = 0, background = 0;"
                                   "krx.onAppDidBecomeActive = function() { active++; };"
                                   "krx.onAppDidEnterBackground = function() { background++; };"
                                   "krx.onAppExit = function() { throw new Error('exit-called'); };");
    // The order of the passes matters for the log: the first ends with the exit marker too, so it
    // clears the log before the second waits for the same text.
    for (bool playsOn : {true, false}) {
        SCOPED_TRACE(playsOn ? "audio plays on" : "audio stops");
        auto m = merchant(pf::Value::dictionary({{"javascript-url", app}, {"allow-audio-playback-on-exit", playsOn}}));
        ASSERT_TRUE(start(m).success);
        auto item = pf::make<PlayableAsset>(GXMediaType::song());
        // Makes the playing song the channel's own. Both outcomes below depend on that link.
        item->channel = pf::IRef<GXMerchantInterface>(m);
        player->item = item;
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        m->stopApplication();
        if (!playsOn) {
            // With no audio allowed to go on, stopping ends the player, runs the exit function and
            // drops the context.
            EXPECT_EQ(player->state, kGXMediaPlayerStateStopped) << "the channel's audio stops with it";
            EXPECT_TRUE(runMainUntil([&] { return jsLogged("exit-called"); }));
            EXPECT_FALSE(m->javaScriptContext());
            continue;
        }
        EXPECT_TRUE(m->isApplicationBackgrounded());
        ASSERT_TRUE(m->javaScriptContext());
        // Going to the background is told to the script, and the context stays to receive it.
        EXPECT_TRUE(runMainUntil([&] { return js(m, "background") == "1"; }));
        // Starting a backgrounded application reports loaded and called as a first start does,
        // though the script is already there.
        Start again = start(m);
        EXPECT_TRUE(again.success && again.loaded && again.called);
        // One call came from the first start and one from the return. Loading the script again
        // would run `var active = 0` once more and leave 1.
        EXPECT_EQ(js(m, "active"), "2") << "only the became-active call, the script is not loaded again";
        EXPECT_FALSE(m->isApplicationBackgrounded());

        m->stopApplication();
        ASSERT_TRUE(m->isApplicationBackgrounded());
        // Neither trip to the background has run the exit function.
        EXPECT_FALSE(jsLogged("exit-called"));
        // The end of the audio is what ends a backgrounded application: the exit runs, the context
        // goes and the flag is cleared.
        player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
        EXPECT_TRUE(runMainUntil([&] { return jsLogged("exit-called"); }));
        EXPECT_FALSE(m->javaScriptContext());
        EXPECT_FALSE(m->isApplicationBackgrounded());
        log.clear();
    }
}

TEST_F(KRXFeedMerchantTest, StoppingSignsOutAStoreAccountThatHasNoPassword) {
    auto store = QVAccountStore::defaultStore();
    for (bool passwordSet : {false, true}) {
        SCOPED_TRACE(passwordSet ? "password set" : "no password");
        auto account = pf::make<QVAccount>("buyer", 7);
        account->setPasswordSet(passwordSet);
        store->setActiveAccount(account);
        // This merchant is never started; stopping it is enough to trigger the sign-out.
        auto m = merchant(pf::Value::dictionary());
        m->stopApplication();
        // Both sides are booleans: the very same account is still active exactly when its password
        // is set.
        EXPECT_EQ(store->activeAccount() == account, passwordSet);
        // The account store is shared by the process, so no account is left behind for other
        // tests.
        store->setActiveAccount(nullptr);
    }
}

TEST_F(KRXFeedMerchantTest, ScreenSaverPhotoSelectionRunsItsOwnScriptBehindAPlaceholder) {
    struct Case {
        const char* name;
        const char* script;
        bool entered;
    };
    // Errors serve as markers in the log: `selection-exit` is expected, while `app-entry` would
    // mean that the ordinary entry ran as well. The second script loads but defines no selection
    // entry, which is a start that fails.
    const Case cases[] = {
        {"with an entry", "var entered = 0; krx.onScreensaverPhotosSelectionEntry = function() { entered++; };"
                          "krx.onScreensaverPhotosSelectionExit = function() { throw new Error('selection-exit'); };"
                          "krx.onAppEntry = function() { throw new Error('app-entry'); };",
         true},
        {"without one", "var entered = 0;", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = merchant(pf::Value::dictionary(
            {{"merchant", "ss" + std::to_string(n)}, {"javascript-url", script("/ss" + std::to_string(n) + ".js", c.script)}}));
        ++n;
        // The placeholder is handed out at once, before the script has loaded, and the result
        // shows up in it later.
        pf::Ref<GXController> screen = m->controllerForScreensaverPhotosSelection();
        auto* proxy = dynamic_cast<KRXProxyViewController*>(screen.get());
        ASSERT_TRUE(proxy);
        // The cast brings the merchant to the interface type the proxy returns, so that the two
        // pointers can be compared.
        EXPECT_EQ(proxy->merchant(), static_cast<GXMerchantInterface*>(m.get()));
        // The main menu below it, so that popping leaves the selection.
        stackScope.stack()->pushController(pf::make<GXController>());
        stackScope.stack()->pushController(screen);
        if (c.entered) {
            ASSERT_TRUE(runMainUntil([&] { return js(m, "entered") == "1"; }));
            // The context is made for the selection and not for the application, which is why the
            // ordinary entry stays silent.
            EXPECT_EQ(m->javaScriptContext()->configuration(), KRXJSContext::kKRXJSContextConfigurationScreensaverPhotosSelection);
            EXPECT_FALSE(jsLogged("app-entry"));
            // Leaving the screen is the only signal given; the test does not stop the merchant
            // itself.
            stackScope.stack()->popController();
            EXPECT_TRUE(runMainUntil([&] { return jsLogged("selection-exit"); })) << "the exit runs before the context goes";
            EXPECT_FALSE(m->javaScriptContext());
        } else {
            // The failure replaces the placeholder's own view with an alert and pushes no screen
            // over it.
            ASSERT_TRUE(runMainUntil([&] { return dynamic_cast<GXAlertControl*>(proxy->view()) != nullptr; }));
            EXPECT_EQ(dynamic_cast<GXAlertControl*>(proxy->view())->type(), 2);
            EXPECT_FALSE(m->javaScriptContext()) << "a selection that cannot start leaves nothing running";
        }
        stackScope.stack()->_removeAllControllersForTesting();
        pf::RunLoop::main()->runOnce(0);
    }
}

TEST_F(KRXFeedMerchantTest, TheConnectingTextComesFromTheStoreTablesWithTheMenuTitle) {
    // The main bundle's path is set for the whole process, so it is remembered here and put back
    // at the end.
    const std::string previous = pf::Bundle::mainBundle()->bundlePath();
    const std::string bundle = root.pathFor("TextsBundle");
    ASSERT_TRUE(pf::createDirectory(bundle + "/en.lproj", true));
    ASSERT_TRUE(pf::writeFileAtomically(bundle + "/en.lproj/Localizable.strings",
                                        std::string("\"FeedConnecting\" = \"Connecting to %@\";\n")));
    // Switched only after the strings file is written, so the bundle is complete when the text is
    // looked up.
    pf::Bundle::setMainBundlePath(bundle);
    auto m = merchant(pf::Value::dictionary({{"menu-title", "Foo"}}));
    // The key asked for is not in the table. The text comes from the more general
    // `FeedConnecting`, and the menu title takes the place of `%@`.
    EXPECT_EQ(m->localizedStringForKey("LumoraMusicStoreConnecting"), "Connecting to Foo");
    pf::Bundle::setMainBundlePath(previous);
}

TEST_F(KRXFeedMerchantTest, TextsTakeTheMenuTitleOnceAsPlainText) {
    auto m = merchant(pf::Value::dictionary({{"menu-title", "Foo"},
                                             {"feed-resources", pf::Value::dictionary({{"show", "Show %s, %@ and %@"},
                                                                                       {"plain", "100%"}})}}));
    // Only the first `%@` is replaced. `%s` and the second `%@` stay as they are, which would not
    // be so if the text were used as a format string.
    EXPECT_EQ(m->localizedStringForKey("show"), "Show %s, Foo and %@");
    // A lone percent sign at the end passes through as well.
    EXPECT_EQ(m->localizedStringForKey("plain"), "100%");
}

TEST_F(KRXFeedMerchantTest, TheAccountTypeIsTheOneOfTheChannelsIdentifier) {
    // A channel of its own kind gets a type of its own name, one a known kind the known type.
    struct Case { const char* identifier; pf::Ref<GXAccountType> expected; } cases[] = {
        {"demo", nullptr},
        {"other-demo", nullptr},
        {"Lanshare", GXAccountType::lanshare()},
    };
    for (const auto& c : cases) {
        auto m = merchant(pf::Value::dictionary({{"merchant", c.identifier}}));
        // A plain pointer; the merchant, kept by the fixture, is still there while it is used.
        GXAccountType* type = m->accountType();
        ASSERT_NE(type, nullptr) << c.identifier;
        EXPECT_EQ(type->typeString(), c.identifier);
        // Looking the type up by name gives the same object, so an account with that type can be
        // matched to the channel by pointer.
        EXPECT_EQ(type, GXAccountType::typeForString(c.identifier).get()) << "registered under the identifier";
        if (c.expected) {
            EXPECT_EQ(type, c.expected.get()) << c.identifier;
        }
        // Asking again must not make a second type, because accounts made earlier would then no
        // longer match.
        EXPECT_EQ(m->accountType(), type) << "kept";
    }
    // Both names are outside the known kinds, and they still must not end up sharing one type.
    EXPECT_NE(merchant(pf::Value::dictionary({{"merchant", "demo"}}))->accountType(),
              merchant(pf::Value::dictionary({{"merchant", "other-demo"}}))->accountType());
}

TEST_F(KRXFeedMerchantTest, TheScriptDecoratesRequestsWhereItCanBeWaitedFor) {
    // For a URL with `throw` in it, the script sets a header first and then fails, so the test can
    // see whether half-done changes are kept.
    const std::string app = script("/req.js",
                                   "krx.onGenerateRequest = function(r) {"
                                   "  if (r.url.indexOf('throw') >= 0) { r.setRequestHeader('X-A', 'thrown'); throw new Error('no'); }"
                                   "  r.setRequestHeader('X-A', '1'); };");
    auto m = merchant(pf::Value::dictionary({{"javascript-url", app}}));
    ASSERT_TRUE(start(m).success);
    const std::string url = "https://channel.test/a";

    // Filled on the worker thread and read after `offMainThread` is done.
    pf::URLRequest worker;
    pf::URLRequest thrown;
    offMainThread([&] {
        worker = m->generateRequestForURLHeadersMethodBodyTimeout(url, pf::Value::dictionary({{"X-Given", "g"}}), std::nullopt);
        thrown = m->generateRequestForURLHeadersMethodBodyTimeout("https://channel.test/throw", pf::Value(), std::nullopt);
    });
    // The script's header joins the one the caller gave. With no method named the request is a
    // GET, and its wait is the channel's 60 seconds.
    EXPECT_EQ(worker.valueForHTTPHeaderField("X-A").value_or(""), "1");
    EXPECT_EQ(worker.valueForHTTPHeaderField("X-Given").value_or(""), "g");
    EXPECT_EQ(worker.httpMethod(), "GET");
    EXPECT_EQ(worker.timeoutInterval(), 60.0);
    EXPECT_EQ(worker.cachePolicy(), pf::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    EXPECT_FALSE(thrown.valueForHTTPHeaderField("X-A")) << "a throwing script leaves the request as built";

    // The box's neutral headers sit under the given ones.
    const pf::Value neutral = krxHeaders(*KRXStoreFront::sharedInstance());
    // Asserted non-empty because the first entry is picked out further down.
    ASSERT_TRUE(neutral.isDictionary() && neutral.count() > 0);
    for (const auto& [name, value] : neutral.dictionaryValue()) {
        // A header the caller gave wins over a neutral one of the same name, so that name is left
        // out of the comparison.
        if (name == "X-Given") continue;
        EXPECT_EQ(worker.valueForHTTPHeaderField(name).value_or("(none)"), value.stringValue()) << name;
    }
    // Whichever neutral header comes first will do; giving it a value of our own has to replace
    // the neutral one.
    const std::string overridden = neutral.dictionaryValue().begin()->first;
    pf::URLRequest given;
    offMainThread([&] {
        given = m->generateRequestForURLHeadersMethodBodyTimeout(url, pf::Value::dictionary({{overridden, "mine"}}), std::nullopt);
    });
    EXPECT_EQ(given.valueForHTTPHeaderField(overridden).value_or(""), "mine");

    // What the script set arrives at the server.
    std::mutex seenLock;
    std::optional<std::string> seen;
    // The handler may run on a server thread, so `seen` is guarded by the lock on both sides.
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord& request) {
        std::lock_guard guard(seenLock);
        seen = request.header("X-A");
        return vtest::HTTPReply{};
    });
    offMainThread([&] {
        pf::URLRequest sent = m->generateRequestForURLHeadersMethodBodyTimeout(server.url("/a"), pf::Value(), std::nullopt);
        pf::Ref<pf::Error> error;
        (void)pf::URLLoader::sharedLoader()->sendSynchronousRequest(sent, nullptr, &error);
    });
    {
        std::lock_guard guard(seenLock);
        EXPECT_EQ(seen.value_or("(none)"), "1");
    }

    // On the main thread the script cannot be waited for: the request comes back with its POST
    // method but without the script's header, and the refusal is logged.
    pf::URLRequest onMain = m->generateRequestForURLHeadersMethodBodyTimeout(url, pf::Value(), std::string("POST"));
    EXPECT_FALSE(onMain.valueForHTTPHeaderField("X-A"));
    EXPECT_EQ(onMain.httpMethod(), "POST");
    EXPECT_TRUE(log.contains(3, kKRXJSLogComponent, "Synchronous JavaScript call refused on the main thread"));

    int completions = 0;
    bool onMainThread = false;
    std::optional<std::string> header;
    // The completion form does not wait, so it can be called from the main thread and still bring
    // the script's header.
    m->generateRequestForURLHeadersMethodBodyCompletion(url, pf::Value(), std::nullopt, std::nullopt, [&](pf::URLRequest r) {
        ++completions;
        onMainThread = pf::Thread::isMainThread();
        header = r.valueForHTTPHeaderField("X-A");
    });
    ASSERT_TRUE(runMainUntil([&] { return completions > 0; }));
    // One more turn of the loop, so that a second call of the completion would be counted.
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(header.value_or(""), "1");

    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
    bool decorated = false;
    // Changes the properties in place; they carry the header once the completion has run.
    m->decorateRequestPropertiesCompletion(properties, [&] { decorated = true; });
    ASSERT_TRUE(runMainUntil([&] { return decorated; }));
    EXPECT_EQ(properties->httpHeaders().value("X-A").value_or(""), "1");

    // With the application gone there is no script to ask, and the completion still has to come.
    m->_tearDownApp();
    bool without = false;
    m->generateRequestForURLHeadersMethodBodyCompletion(url, pf::Value(), std::nullopt, std::nullopt, [&](pf::URLRequest r) {
        without = !r.valueForHTTPHeaderField("X-A");
    });
    EXPECT_TRUE(runMainUntil([&] { return without; })) << "without a context the request is as built";
}

// A page's pings go out from the main thread, where the script cannot be waited for: it decorates
// them all the same.
TEST_F(KRXFeedMerchantTest, TheScriptDecoratesThePagesPings) {
    const std::string app = script("/ping.js", "krx.onGenerateRequest = function(r) { r.setRequestHeader('X-A', 'pinged'); };");
    auto m = merchant(pf::Value::dictionary({{"javascript-url", app}}));
    ASSERT_TRUE(start(m).success);
    // Answers with an empty reply; only the request matters here.
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{}; });
    auto ping = pf::make<KRXPingAction>();
    ping->setParameters(pf::Value::dictionary({{"pings", pf::Value::array({pf::Value(server.url("/seen"))})}}));
    // The ping is decorated by the script of this merchant, so it is set before the action is
    // invoked.
    ping->setMerchant(m);
    ping->invoke();
    ASSERT_TRUE(runMainUntil([&] { return server.requestCount() == 1; }));
    const auto requests = server.requests();
    // Asserted, because the first request is read next.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("X-A").value_or("(none)"), "pinged");
    // Had the ping used the waiting form, this line would be in the log and the header would be
    // missing.
    EXPECT_FALSE(log.contains(3, kKRXJSLogComponent, "Synchronous JavaScript call refused on the main thread"));
}

// A document decorates its request without waiting for the script: the store channel's client
// identifier goes with it all the same, before and after the channel's script runs, and the
// script cannot take it off.
TEST_F(KRXFeedMerchantTest, TheStoreChannelsDocumentsCarryItsClientIdentifier) {
    // The script sets a header of its own and also tries to change the client identifier, so one
    // request shows which of the two gets through.
    const std::string app = script("/store.js",
                                   "krx.onGenerateRequest = function(r) {"
                                   "  r.setRequestHeader('X-A', 'script');"
                                   "  r.setRequestHeader('X-Zelto-Client-Identifier', 'changed'); };");
    // Built by hand, because the fixture's `merchant` makes the plain class and this needs the
    // store's.
    const pf::Ref<KRXFeedMerchant> store = pf::make<KRXLumoraFeedMerchant>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "lumora-demo"}, {"menu-title", "Store"},
                                                      {"javascript-url", app}}),
                               false)));
    // Added to the fixture's list so that its application is torn down with the others.
    merchants.push_back(store);
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.body = "{}";
        return reply;
    });
    auto load = [&](const std::string& path) {
        auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(server.url(path)));
        auto document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, store);
        // Atomic, as the block may run on another thread than the one polling.
        std::atomic<bool> done{false};
        document->loadWithReponseBlock([&] { done = true; });
        EXPECT_TRUE(runMainUntil([&] { return done.load(); })) << path;
        // The server keeps the requests of both loads, so the right one is found by its path.
        for (const vtest::HTTPRequestRecord& request : server.requests())
            if (request.target == path) return request;
        ADD_FAILURE() << "no request for " << path;
        return vtest::HTTPRequestRecord{};
    };

    // The application has not been started here, so the identifier cannot have come from the
    // script.
    const vtest::HTTPRequestRecord before = load("/before");
    EXPECT_EQ(before.header("X-Zelto-Client-Identifier").value_or("(none)"), "KRX");

    ASSERT_TRUE(start(store).success);
    const vtest::HTTPRequestRecord after = load("/after");
    EXPECT_EQ(after.header("X-A").value_or("(none)"), "script") << "the script still decorates it";
    // The script ran, as its own header shows, and its new value for the identifier was still not
    // taken.
    EXPECT_EQ(after.header("X-Zelto-Client-Identifier").value_or("(none)"), "KRX");
}

// Pages, actions and scripts hold a channel as a GXMerchant: what the channel says its requests
// wait is what they wait, and a caller that names its own wait gets it.
TEST_F(KRXFeedMerchantTest, AChannelsRequestsWaitWhatItSaysWhoeverAsks) {
    auto bag = [](const char* identifier) {
        return GXMerchantInfo::infoWithVendorBag(pf::make<KRXVendorBag>(
            pf::Value::dictionary({{"merchant", identifier}, {"menu-title", "Demo"}}), false));
    };
    // Two classes of channel with the same expectation, so a subclass that answers differently
    // would be caught.
    const pf::Ref<KRXFeedMerchant> channels[] = {merchant(pf::Value::dictionary()),
                                                 pf::make<KRXLumoraFeedMerchant>(bag("lumora-demo"))};
    for (const pf::Ref<KRXFeedMerchant>& channel : channels) {
        SCOPED_TRACE(channel->description());
        // Called through the base class on purpose. C++ takes default arguments from the static
        // type, so a call that leaves the timeout out has to find the channel's 60 seconds from
        // here as well.
        GXMerchant& asked = *channel;
        EXPECT_DOUBLE_EQ(asked.requestTimeoutInterval(), 60.0);
        EXPECT_DOUBLE_EQ(asked.generateRequestForURLHeadersMethodBodyTimeout("https://channel.test/a", pf::Value(), "GET")
                             .timeoutInterval(),
                         60.0);
        // A wait named by the caller is used as given, 5 seconds in place of the channel's 60.
        EXPECT_DOUBLE_EQ(asked.generateRequestForURLHeadersMethodBodyTimeout("https://channel.test/a", pf::Value(), "GET",
                                                                             std::nullopt, 5.0)
                             .timeoutInterval(),
                         5.0);
        // Empty until the completion delivers the request, so it also serves as the condition to
        // wait for.
        std::optional<pf::URLRequest> built;
        channel->generateRequestForURLHeadersMethodBodyCompletion("https://channel.test/a", pf::Value(), std::nullopt,
                                                                  std::nullopt, [&](pf::URLRequest r) { built = r; });
        ASSERT_TRUE(runMainUntil([&] { return built.has_value(); }));
        EXPECT_DOUBLE_EQ(built->timeoutInterval(), 60.0);
    }
}

TEST_F(KRXFeedMerchantTest, ARemovedAccountOfTheChannelReachesAScriptThatSignsIn) {
    const std::string app = script("/logout.js", "var logouts = 0; krx.onLogout = function() { logouts++; };");
    // Both channels run the same script and differ in name and `auth-type`, so only the way of
    // signing in can explain a different count.
    auto scripted = merchant(pf::Value::dictionary({{"merchant", "js-auth"}, {"javascript-url", app}, {"auth-type", "js"}}));
    auto other = merchant(pf::Value::dictionary({{"merchant", "native-auth"}, {"javascript-url", app}, {"auth-type", "basic"}}));
    ASSERT_TRUE(start(scripted).success);
    ASSERT_TRUE(start(other).success);
    auto post = [](const pf::Ref<KRXFeedMerchant>& owner) {
        auto account = pf::make<GXAccount>("user");
        // The type is what ties the account to a channel; the user name is the same for both.
        account->setType(pf::Ref<GXAccountType>(owner->accountType()));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPreferredAccountRemoved, account.get());
    };
    post(scripted);
    post(other);
    // Waiting for the script that is told gives the other one time too, before its count is
    // expected to be 0.
    ASSERT_TRUE(runMainUntil([&] { return js(scripted, "logouts") == "1"; }));
    EXPECT_EQ(js(other, "logouts"), "0") << "a channel that signs in natively is not told";
    // Posted again, now with the first count settled, so a stray call would raise it to 2.
    post(other);
    pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(js(scripted, "logouts"), "1") << "another channel's account is not this one's";
}
