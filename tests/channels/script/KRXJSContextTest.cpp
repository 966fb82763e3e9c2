/*
 * Runs small scripts in script contexts and compares what they answer, as JSON text, with expected
 * strings. A context is made with a configuration number from 0 to 3 and sometimes a merchant,
 * which together decide the objects a script sees and the script URLs that may load. Asynchronous
 * work reports through completion handlers, so the tests turn the main run loop with runMainUntil
 * until a handler has set its flag. Object installers, the internal-build override and the menu
 * maker belong to classes, not to one context, so they must be set before the step that relies on
 * them.
 */
#include "channels/script/KRXJSContext.h"

#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/script/KRXJSPopUpMenuControlInterface.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "ui/controllers/GXController.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPreferences.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/SelfSignedTLSServer.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "VimmeraBuildPaths.h"

#include <atomic>
#include <regex>
#include <set>
#include <condition_variable>
#include <thread>

using namespace vtest;

namespace {

constexpr const char* kAddSiteSettingsKey = "7A0D93E5-2B1F-4CE9-A714-90E6FD3B15C2";

// Adds two helpers to the shared script fixture: a blocking form of the asynchronous URL load, and
// a switch for the preference that lets user-added sites load plain http.
class KRXJSContextTest : public ScriptContextTest {
protected:
    // Evaluates the script at the URL; the success and whether the completion came on the main thread.
    std::pair<bool, bool> fetch(const pf::Ref<KRXJSContext>& context, const std::string& url) {
        // All three start as false, so a load whose handler does not run in time comes back as
        // {false, false}, the same as a failure reported off the main thread.
        bool done = false, success = false, onMain = false;
        context->evaluateScriptAtURLCompletionHandler(pf::URL::URLWithString(url), [&](bool ok) {
            success = ok;
            onMain = pf::Thread::isMainThread();
            // Set last, so the wait below ends only when both results are filled in.
            done = true;
        });
        // EXPECT and not ASSERT, because a fatal googletest assertion needs a function returning
        // void. The URL is streamed to tell the many loads of one test apart.
        EXPECT_TRUE(runMainUntil([&] { return done; })) << url;
        return {success, onMain};
    }
    void setAddingSites(bool on) {
        // Stores a dictionary with this one entry under the key, so switching off writes an
        // explicit false instead of removing the setting.
        sharedDorvanePreferences()->setObjectForKey(pf::Value::dictionary({{"EnableAddSite", on}}), kAddSiteSettingsKey);
    }
};

// Installs stand-in objects for rows other parts own, for the test's lifetime.
class StandInRows {
public:
    // Create this before the contexts that should see the objects; the installers are registered
    // by name on KRXJSContext itself.
    explicit StandInRows(std::vector<std::string> names) : _names(std::move(names)) {
        for (const auto& name : _names) {
            // Captures a copy of the name, so the installer does not depend on the loop's
            // reference.
            KRXJSContext::setGlobalObjectInstaller(name, [name](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
                JSObjectRef object = JSObjectMake(js, nullptr, nullptr);
                // The row property carries the installer's own name, so a script can prove which
                // installer made an object: lmrs.URLBag.row must read "URLBag".
                KRXJSSetYXProperty(js, object, "row", name, kJSPropertyAttributeNone, nullptr);
                return object;
            });
        }
    }
    ~StandInRows() {
        // Registers nullptr under the same names, so later tests do not find these installers.
        for (const auto& name : _names) KRXJSContext::setGlobalObjectInstaller(name, nullptr);
    }

private:
    std::vector<std::string> _names;
};

}  // namespace

// One table row holds an expression and its answer for every configuration. typeof suits this
// because it gives "undefined" for a name that does not exist, where a plain read of a missing
// global such as lmrs would throw.
TEST_F(KRXJSContextTest, EachConfigurationGetsItsObjects) {
    StandInRows rows({"player", "nowPlaying", "slideShow", "View", "Node", "ProxyDocument", "XMLHttpRequest"});
    struct Case {
        const char* expression;
        // Indexed by the configuration number. The answers are JSON text, so a string keeps its
        // quotes: typeof giving object is written "\"object\"".
        const char* answers[4];  // configurations 0 to 3
    };
    const Case cases[] = {
        {"typeof krx", {"\"object\"", "\"object\"", "\"object\"", "\"object\""}},
        {"typeof krx.localStorage", {"\"object\"", "\"object\"", "\"object\"", "\"object\""}},
        {"typeof krx.sessionStorage", {"\"object\"", "\"object\"", "\"object\"", "\"undefined\""}},
        {"typeof krx.crypto.MD5", {"\"function\"", "\"function\"", "\"function\"", "\"function\""}},
        {"JSON.stringify(krx.config)", {"\"{}\"", "\"{}\"", "\"{}\"", "\"{}\""}},
        {"typeof krx.player", {"\"object\"", "\"undefined\"", "\"undefined\"", "\"undefined\""}},
        {"typeof krx.nowPlaying", {"\"undefined\"", "\"object\"", "\"undefined\"", "\"undefined\""}},
        {"typeof krx.slideShow", {"\"undefined\"", "\"object\"", "\"undefined\"", "\"undefined\""}},
        {"typeof krx.View", {"\"object\"", "\"object\"", "\"undefined\"", "\"undefined\""}},
        {"typeof krx.Node", {"\"object\"", "\"object\"", "\"object\"", "\"object\""}},
        {"typeof krx.ProxyDocument", {"\"object\"", "\"object\"", "\"object\"", "\"undefined\""}},
        {"typeof XMLHttpRequest", {"\"object\"", "\"object\"", "\"object\"", "\"object\""}},
        {"typeof krx.loadXML", {"\"function\"", "\"function\"", "\"function\"", "\"undefined\""}},
        {"typeof krx.exitApp", {"\"function\"", "\"function\"", "\"undefined\"", "\"undefined\""}},
        {"typeof krx.setTimeout", {"\"function\"", "\"function\"", "\"function\"", "\"function\""}},
        {"typeof lmrs", {"\"undefined\"", "\"undefined\"", "\"undefined\"", "\"undefined\""}},
        {"typeof krx.parvelAuthToken", {"\"undefined\"", "\"undefined\"", "\"undefined\"", "\"undefined\""}},
    };
    for (int configuration = 0; configuration < 4; ++configuration) {
        // A new context for each configuration keeps objects of one from showing up in the next.
        auto context = make(configuration);
        for (const auto& c : cases)
            EXPECT_EQ(json(context, c.expression), c.answers[configuration]) << c.expression << " in " << configuration;
    }
}

// Installers for all these names are registered, so an undefined object here means that the
// merchant was not entitled to it, not that nobody could make it.
TEST_F(KRXJSContextTest, MerchantObjectsComeOnlyForTheirMerchants) {
    StandInRows rows({"lmrs", "URLBag", "SignIn", "MediaToken", "MediaTokenService", "QVURLRequestProperties",
                      "QVURLConnectionRequest", "flickr", "duzuraz"});
    auto store = make(0, makeScriptMerchant("lmrs", pf::Value::dictionary({{"lumora-client-enabled", true}})));
    // Reads the marker of lmrs and of six objects hanging below it in one script; the array keeps
    // the order, so two swapped installers would show.
    EXPECT_EQ(json(store, "[lmrs.row, lmrs.URLBag.row, lmrs.SignIn.row, lmrs.MediaToken.row, lmrs.MediaTokenService.row,"
                          " lmrs.QVURLRequestProperties.row, lmrs.QVURLConnectionRequest.row]"),
              R"(["lmrs","URLBag","SignIn","MediaToken","MediaTokenService","QVURLRequestProperties","QVURLConnectionRequest"])");
    EXPECT_EQ(json(store, "delete lmrs"), "false");
    EXPECT_EQ(json(store, "typeof krx.flickr"), "\"undefined\"");
    // Both flickr and duzuraz have installers, yet this merchant gets just its own object, and
    // that even in configuration 3, the one with the fewest objects.
    auto photos = make(3, makeScriptMerchant("flickr"));
    EXPECT_EQ(json(photos, "[typeof lmrs, krx.flickr.row, typeof krx.duzuraz]"), R"(["undefined","flickr","undefined"])");
}

TEST_F(KRXJSContextTest, FixedObjectsCannotBeDeletedButUUIDCan) {
    auto context = make(0);
    // Outside strict mode, delete answers false for a property that may not be removed instead of
    // throwing, so four attempts fit in one expression.
    EXPECT_EQ(json(context, "[delete krx.localStorage, delete krx.crypto, delete krx.sessionStorage, delete krx]"),
              "[false,false,false,false]");
    EXPECT_EQ(json(context, "delete krx.config"), "true");
    EXPECT_EQ(json(context, "delete krx.uuid"), "true");
    // delete also answers true for a property that was never there, so this check shows that uuid
    // is really gone.
    EXPECT_EQ(json(context, "typeof krx.uuid"), "\"undefined\"");
}

TEST_F(KRXJSContextTest, UUIDsAreCanonicalAndNew) {
    auto context = make(1);
    pf::Value ids = value(context, "[krx.uuid(), krx.uuid(), krx.uuid()]");
    ASSERT_EQ(ids.arrayValue().size(), 3u);
    std::set<std::string> seen;
    for (const auto& id : ids.arrayValue()) {
        // Upper-case hex in groups of 8, 4, 4, 4 and 12: 32 digits and four hyphens, 36
        // characters. The anchors reject anything before or after them.
        EXPECT_TRUE(std::regex_match(id.stringValue(), std::regex("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))) << id.stringValue();
        seen.insert(id.stringValue());
    }
    // A set drops duplicates, so three entries mean that the three calls gave three different
    // values.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(KRXJSContextTest, ContextsAreNamedAfterTheirApplicationOrPage) {
    auto nameOf = [](const pf::Ref<KRXJSContext>& context) {
        // Shared with the block, so the string stays alive for as long as the block does, whatever
        // becomes of this call.
        auto name = std::make_shared<std::string>();
        EXPECT_TRUE(context->evaluateSynchronously([name](JSContextRef js) {
            // A Copy function of JavaScriptCore hands its result to the caller, hence the release
            // below. It returns null for a context without a name, and then the result stays
            // empty.
            JSStringRef copied = JSGlobalContextCopyName(JSContextGetGlobalContext(js));
            if (copied) {
                *name = KRXYXStringFromJSString(copied);
                JSStringRelease(copied);
            }
        }));
        return *name;
    };
    EXPECT_EQ(nameOf(make(0)), "Application: m");

    pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
    KRXBaseFeedDocumentFactory::resetSchemaForTesting();
    // A page builds its own context, so its name, configuration and document are checked on a
    // parsed feed and not on a context from make.
    auto page = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        "<krx><body><scroller id=\"front\"/></body></krx>", merchant, std::nullopt, nullptr);
    // These two are fatal because the lines below dereference both the page and its context.
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->javaScriptContext());
    EXPECT_EQ(page->javaScriptContext()->configuration(), KRXJSContext::kKRXJSContextConfigurationPage);
    // "front" is the id of the scroller in the XML above, so the name comes from the page's
    // content, unlike the application's.
    EXPECT_EQ(nameOf(page->javaScriptContext()), "Page: front");
    EXPECT_EQ(json(page->javaScriptContext(), "typeof document"), "\"object\"");
    // The context must lead back to the very document that created it.
    EXPECT_EQ(page->javaScriptContext()->feedDocument(), page);
    KRXBaseFeedDocumentFactory::resetSchemaForTesting();
}

TEST_F(KRXJSContextTest, HTTPSScriptsRunInEveryConfigurationAndReportOnTheMainThread) {
    ScriptServers servers(root);
    // Served by path alone; the request below adds a query, which does not change the answer.
    servers.serve("/app.js", 200, "var loaded = 'yes';");
    for (int configuration = 0; configuration < 4; ++configuration) {
        auto context = make(configuration);
        // The pair is success first, then arrival on the main thread, so both are compared at
        // once.
        EXPECT_EQ(fetch(context, servers.https("/app.js?t=1")), std::make_pair(true, true)) << configuration;
        EXPECT_EQ(json(context, "loaded"), "\"yes\"") << configuration;
    }
}

// Goes through the ways plain http can be let in: none at first, then an internal build, then a
// user-added site. The request count at the end proves which loads reached the server.
TEST_F(KRXJSContextTest, PlainHTTPIsRefusedUnlessAnOverrideAllowsIt) {
    ScriptServers servers(root);
    servers.serve("/app.js", 200, "var loaded = 'yes';");
    const std::string url = servers.http("/app.js?t=1");
    // The address as the log shows it, without the query: a load of /app.js?t=1 is logged as
    // /app.js.
    const std::string shown = pf::format("http://127.0.0.1:%d/app.js", servers.httpPort());
    for (int configuration : {0, 1}) {
        auto context = make(configuration);
        EXPECT_EQ(fetch(context, url).first, false);
        EXPECT_TRUE(logged(3, "Can't load an unsecure JavaScript URL: " + shown)) << configuration;
        EXPECT_EQ(json(context, "typeof loaded"), "\"undefined\"");
    }
    EXPECT_EQ(fetch(make(0), "ftp://127.0.0.1/app.js").first, false);
    // Zero requests show that a refusal comes before anything is sent, not after an answer was
    // thrown away.
    EXPECT_EQ(servers.httpRequests(), 0u);

    // An internal build loads it, saying so.
    KRXDevice::setInternalBuildOverrideForTesting(true);
    auto internal = make(1);
    EXPECT_TRUE(fetch(internal, url).first);
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    EXPECT_TRUE(logged(3, "Loading an unsecure JavaScript URL on an internal build: " + shown));
    EXPECT_EQ(json(internal, "loaded"), "\"yes\"");

    // A user-added site's application script, while adding sites is on.
    auto site = makeScriptMerchant("site", pf::Value::dictionary({{"vendorBagLoadedByAddSite", true}}));
    setAddingSites(false);
    EXPECT_FALSE(fetch(make(0, site), url).first);
    setAddingSites(true);
    // The refusals above logged the same message, so without clearing, the check below would find
    // an old line.
    log.clear();
    EXPECT_FALSE(fetch(make(1, site), url).first) << "the site's pages stay on https";
    EXPECT_TRUE(logged(3, "Can't load an unsecure JavaScript URL: " + shown));
    auto application = make(0, site);
    EXPECT_TRUE(fetch(application, url).first);
    EXPECT_TRUE(logged(3, "Loading an unsecure JavaScript URL for a user-added site: " + shown));
    EXPECT_EQ(json(application, "loaded"), "\"yes\"");
    // One request from the internal build and one from the site's application; the refused loads
    // in between added none.
    EXPECT_EQ(servers.httpRequests(), 2u);
}

// Each bad answer would leave a trace if it were evaluated: two of the scripts set leaked, and the
// redirect's target sits on a server that counts requests.
TEST_F(KRXJSContextTest, OnlyWellFormedSuccessfulAnswersAreEvaluated) {
    ScriptServers servers(root);
    servers.serve("/missing.js", 404, "var leaked = 1;");
    // The byte E9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, and the quote that
    // follows cannot continue it, so the body does not decode to a string.
    servers.serve("/latin1.js", 200, std::string("var s = '\xe9';"));
    servers.serve("/away.js", 302, servers.http("/app.js"));
    servers.serve("/app.js", 200, "var leaked = 2;");
    auto context = make(0);
    const std::string base = pf::format("https://127.0.0.1:%d", std::stoi(servers.https("/").substr(18)));
    EXPECT_FALSE(fetch(context, servers.https("/missing.js")).first);
    EXPECT_TRUE(logged(3, "Failed to fetch script body from " + base + "/missing.js, status: 404"));
    EXPECT_FALSE(fetch(context, servers.https("/latin1.js")).first);
    // A body that cannot be decoded is reported as having no script at all, not as a failed fetch.
    EXPECT_TRUE(logged(3, "Javascript to evaluate is nil"));
    EXPECT_FALSE(fetch(context, servers.https("/away.js")).first) << "a redirect may not leave https";
    EXPECT_EQ(json(context, "typeof leaked"), "\"undefined\"");
    // The redirect was stopped before it was followed, so the http server saw nothing.
    EXPECT_EQ(servers.httpRequests(), 0u);
    bool nilDone = false;
    // A missing URL still has to call the handler. The flag turns true only for a negative answer,
    // so a wrong success would make the wait below fail.
    context->evaluateScriptAtURLCompletionHandler(std::nullopt, [&](bool ok) { nilDone = !ok; });
    EXPECT_TRUE(runMainUntil([&] { return nilDone; }));
}

TEST_F(KRXJSContextTest, AnUntrustedCertificateIsAFetchFailure) {
    SelfSignedTLSServer untrusted;
    auto context = make(0);
    EXPECT_FALSE(fetch(context, pf::format("https://127.0.0.1:%d/app.js", untrusted.port())).first);
    const std::string prefix = pf::format("Failed to fetch script body from https://127.0.0.1:%d/app.js, error: ", untrusted.port());
    bool found = false;
    // rfind with position 0 tests whether the line starts with the prefix. The error text after it
    // is left open, as its wording belongs to the networking layer.
    for (const auto& line : lines()) found = found || line.rfind(prefix, 0) == 0;
    EXPECT_TRUE(found);
}

TEST_F(KRXJSContextTest, AnExceptionIsLoggedAndTheContextGoesOn) {
    auto context = make(0);
    EXPECT_FALSE(run(context, "throw new Error('x')"));
    EXPECT_TRUE(log.contains(3, "JavaScript", "Error: x"));
    // Run in the same context as the throw, to show that an exception ends one script and not the
    // context.
    EXPECT_TRUE(run(context, "var after = 1;"));
    EXPECT_EQ(json(context, "after"), "1");
    // success starts as true, so the false expected below can only have come from the handler.
    bool done = false, success = true;
    // No source at all, as opposed to an empty script, counts as a failure. The queue is null, and
    // the main loop is turned until the handler has run.
    context->evaluateScriptSourceURLCompletionQueueCompletionHandler(std::nullopt, "", nullptr, [&](bool ok) {
        success = ok;
        done = true;
    });
    EXPECT_TRUE(runMainUntil([&] { return done; }));
    EXPECT_FALSE(success);
}

TEST_F(KRXJSContextTest, SynchronousCallsAnswerWithTheFunctionsResult) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.onGenerateRequest = function(a, b) { return {a: a + b}; };"
                             "krx.fails = function() { throw new Error('no'); };"));
    pf::Value result;
    // The dotted path is looked up from the global object and the array becomes the arguments: 0
    // and 1 arrive as a and b, and {a: 0 + 1} comes back as {"a": 1}.
    EXPECT_TRUE(context->callSynchronousFunctionWithArgumentsReturnValue("krx.onGenerateRequest", pf::Value::array({0, 1}), &result));
    EXPECT_EQ(result, pf::Value::dictionary({{"a", 1}}));
    // A function that throws, a missing last step, a missing first step and an empty path.
    for (const char* path : {"krx.fails", "krx.missing", "nothing.here.at.all", ""}) {
        // A leftover value shows that a failed call sets the result to null instead of leaving it
        // untouched.
        result = pf::Value("stale");
        EXPECT_FALSE(context->callSynchronousFunctionWithArgumentsReturnValue(path, pf::Value::array(), &result)) << path;
        EXPECT_TRUE(result.isNull()) << path;
    }
    EXPECT_TRUE(logged(3, "Error: no"));

    // From another thread too.
    bool fromWorker = false;
    // The main thread sits in join meanwhile and turns no run loop, so the call must finish
    // without its help. A null result pointer is allowed when the value is not wanted. Reading the
    // flag after join needs no lock.
    std::thread worker([&] { fromWorker = context->callSynchronousFunctionWithArgumentsReturnValue("krx.onGenerateRequest", pf::Value::array({1, 1}), nullptr); });
    worker.join();
    EXPECT_TRUE(fromWorker);
}

// The block already occupies the context, so a synchronous call from inside would wait for work
// that can start only after the block ends.
TEST_F(KRXJSContextTest, ASynchronousCallInsideItsOwnContextIsRefusedAtOnce) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.answer = function() { return 1; };"));
    // -1 means not answered yet, which keeps a refusal (0) distinct from a block that has not run.
    // It is atomic because the main thread polls it while the block may write it elsewhere.
    auto answered = std::make_shared<std::atomic<int>>(-1);
    context->evaluate([context, answered](JSContextRef) {
        *answered = context->callSynchronousFunctionWithArgumentsReturnValue("krx.answer", pf::Value::array(), nullptr) ? 1 : 0;
    });
    EXPECT_TRUE(runMainUntil([&] { return answered->load() != -1; }));
    EXPECT_EQ(answered->load(), 0);
    EXPECT_TRUE(logged(3, "Synchronous JavaScript call refused inside its own context"));
}

TEST_F(KRXJSContextTest, TheMainThreadWaitsHalfASecondForABusyContext) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.calls = 0; krx.count = function() { return ++krx.calls; };"));
    // Runs while the context is free and raises the counter to 1, the value the last check expects
    // to find unchanged.
    EXPECT_TRUE(context->callSynchronousFunctionWithArgumentsReturnValue("krx.count", pf::Value::array(), nullptr));

    // A block that holds the context until the test lets it go.
    auto gate = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
    auto open = std::make_shared<bool>(false);
    context->evaluate([gate, open](JSContextRef) {
        std::unique_lock lock(gate->first);
        // The predicate covers both orders: a flag set before the wait starts lets the block
        // through at once, and a spurious wake-up does not.
        gate->second.wait(lock, [&] { return *open; });
    });
    pf::Value result("stale");
    // The context is held, so this gives up by the time limit. The block stays where it is until
    // the gate opens.
    EXPECT_FALSE(context->callSynchronousFunctionWithArgumentsReturnValue("krx.count", pf::Value::array(), &result));
    EXPECT_TRUE(result.isNull());
    EXPECT_TRUE(logged(3, "Synchronous JavaScript call timed out after 0.5 s"));
    {
        // The flag changes under the mutex, so the block cannot miss the notification between
        // testing the flag and going to sleep.
        std::lock_guard lock(gate->first);
        *open = true;
    }
    gate->second.notify_all();
    // The abandoned call never runs late.
    EXPECT_EQ(json(context, "krx.calls"), "1");
}

TEST_F(KRXJSContextTest, ACallerIsReleasedBeforeThePostEvaluateBlocksRun) {
    MainStackScope stack;
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.dump = function() { krx._debugDumpControllerStack(); return true; };"));
    pf::Value result;
    EXPECT_TRUE(context->callSynchronousFunctionWithArgumentsReturnValue("krx.dump", pf::Value::array(), &result));
    EXPECT_EQ(result, pf::Value(true));
    // Must come before the wait below, which turns the main loop and so lets the block run.
    EXPECT_FALSE(logged(4, "Dumping 0 controllers:")) << "the post-evaluate block runs only after the caller is back";
    EXPECT_TRUE(runMainUntil([&] { return logged(4, "Dumping 0 controllers:"); }));
}

TEST_F(KRXJSContextTest, ADestroyedContextAnswersNo) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.answer = function() { return 1; };"));
    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    // Made without waiting for the destroy handler: the refusal counts from the call to destroy,
    // not from its completion.
    EXPECT_FALSE(context->callSynchronousFunctionWithArgumentsReturnValue("krx.answer", pf::Value::array(), nullptr));
    EXPECT_TRUE(runMainUntil([&] { return destroyed; }));
    // Read after the handler has run, when the context has let go of its storage and its
    // application stack.
    EXPECT_FALSE(context->krxLocalStorage());
    EXPECT_FALSE(context->applicationStack());
}

// Each hook records its name, its argument count and its first argument, so one array shows both
// the order of the calls and what they passed.
TEST_F(KRXJSContextTest, PageNotificationsPassThePageOrNothing) {
    auto context = make(1);
    ASSERT_TRUE(run(context, "var seen = [];"
                             "['onPageLoad', 'onPageUnload', 'onPageBuried', 'onPageExhumed'].forEach(function(name) {"
                             "  krx[name] = function() { seen.push([name, arguments.length, arguments[0]]); }; });"));
    context->pageLoad(pf::Value::dictionary({{"id", "p"}}));
    // A null page means a call with no argument. The count tells this from passing null, because
    // JSON writes the undefined arguments[0] as null as well.
    context->pageLoad(pf::Value());
    context->pageUnload(pf::Value("u"));
    context->pageBuried(pf::Value());
    context->pageExhumed(pf::Value(2));
    EXPECT_EQ(json(context, "seen"),
              R"([["onPageLoad",1,{"id":"p"}],["onPageLoad",0,null],["onPageUnload",1,"u"],["onPageBuried",0,null],["onPageExhumed",1,2]])");
}

TEST_F(KRXJSContextTest, PruningKeepsOnlyDefinedPaths) {
    auto context = make(0);
    ASSERT_TRUE(run(context, "krx.onAppExit = function() {};"));
    // An empty optional means no answer yet, which an empty set could not express, since that is a
    // possible answer.
    std::optional<std::set<std::string>> kept;
    context->pruneUndefinedFunctionsCompletionHandler({"krx.onAppEntry", "krx.onAppExit", "krx"},
                                                      [&](std::set<std::string> paths) { kept = paths; });
    EXPECT_TRUE(runMainUntil([&] { return kept.has_value(); }));
    // onAppEntry was not defined and drops out. krx stays although it is an object and not a
    // function, so being defined is the whole test.
    EXPECT_EQ(*kept, (std::set<std::string>{"krx", "krx.onAppExit"}));
}

namespace {

// A menu without a screen. The test sets visible by hand, and the counters record what the context
// asked for; dismiss leaves visible as it is.
class FakeMenu final : public pf::Object, public KRXJSPopUpMenuControlInterface {
public:
    bool isVisible() const override { return visible; }
    void dismiss() override {
        ++dismissals;
        // Calling an empty std::function throws, and a menu may be dismissed before a handler was
        // set.
        if (handler) handler();
    }
    void setDismissHandler(std::function<void()> h) override { handler = std::move(h); }
    void destroyJSObject() override { ++destroyed; }

    bool visible = false;
    int dismissals = 0;
    // Atomic, so the count may be raised on another thread than the one reading it.
    std::atomic<int> destroyed{0};
    std::function<void()> handler;
};

// Gives the test access to the menu that makeMenu created inside the context. It is null until the
// first one is made.
pf::Ref<FakeMenu>& lastMenu() {
    static pf::Ref<FakeMenu> menu;
    return menu;
}

pf::IRef<KRXJSPopUpMenuControlInterface> makeMenu(KRXJSContext& context, std::function<void(JSContextRef, JSObjectRef)> completion) {
    lastMenu() = pf::make<FakeMenu>();
    // A JavaScript object has to be created in its own context, so the completion runs in a block
    // there. It is captured by copy because this function may return first.
    context.evaluate([completion](JSContextRef js) { completion(js, JSObjectMake(js, nullptr, nullptr)); });
    return lastMenu();
}

}  // namespace

TEST_F(KRXJSContextTest, AContextMenuSessionEndsByItsMenu) {
    auto context = make(0);
    context->endContextMenuSessionByDismissing(true);  // none open: nothing happens
    // Must precede the first session, because the context gets its menu from this maker.
    KRXJSPopUpMenuControlInterface::setMaker(makeMenu);
    context->beginContextMenuSession();
    ASSERT_TRUE(context->_isContextMenuSessionValid());
    EXPECT_EQ(json(context, "typeof krx.contextMenu"), "\"object\"");
    auto first = lastMenu();
    context->beginContextMenuSession();
    // A second run of the maker would have replaced lastMenu, so the same pointer means that the
    // open session was kept.
    EXPECT_EQ(lastMenu(), first) << "one session at a time";

    first->visible = true;
    context->endContextMenuSessionByDismissing(false);
    EXPECT_TRUE(context->_isContextMenuSessionValid()) << "a visible menu stays unless dismissing is asked";
    // With the menu hidden, the same call that was ignored above now ends the session, removes
    // krx.contextMenu and destroys the script object once.
    first->visible = false;
    context->endContextMenuSessionByDismissing(false);
    EXPECT_FALSE(context->_isContextMenuSessionValid());
    EXPECT_EQ(json(context, "typeof krx.contextMenu"), "\"undefined\"");
    EXPECT_EQ(first->destroyed.load(), 1);

    context->beginContextMenuSession();
    auto second = lastMenu();
    second->visible = true;
    // Asked to dismiss, the context closes even a visible menu, and the session ends with it.
    context->endContextMenuSessionByDismissing(true);
    EXPECT_EQ(second->dismissals, 1);
    EXPECT_FALSE(context->_isContextMenuSessionValid());
    // The maker and the last menu outlive a test, so both are cleared here.
    KRXJSPopUpMenuControlInterface::setMaker(nullptr);
    lastMenu() = nullptr;
}
