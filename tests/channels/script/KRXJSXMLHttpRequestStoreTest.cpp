#include "channels/script/KRXJSXMLHttpRequest.h"

#include "channels/script/KRXJSURLRequestInterface.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <atomic>

namespace {

// Scripts against the stand-in store: its https host is one the signed bag names.
class KRXJSXMLHttpRequestStoreTest : public FakeStoreTest {
protected:
    KRXJSXMLHttpRequestStoreTest() {
        KRXLogSetLevel(6);
        KRXLogEnableComponent(kKRXJSLogComponent, [](const std::string&) {});
        KRXInstallScriptNetworking();
        // The store's certificate authority is set before the context is created, so the context
        // starts with it already in place.
        KRXJSContext::setExtraTrustAnchorFile(store.caPath());
        // Recognisable values that the tests look for at the server; "User-Agent" is among them
        // because an ordinary request can have one too.
        KRXJSXMLHttpRequestSetStoreHeadersProvider(
            [] { return pf::Value::dictionary({{"X-Dsid", "4242"}, {"X-Zelto-Store-Front", "143441-1,29"}, {"User-Agent", "store"}}); });
        context = KRXJSContext::contextWithConfigurationMerchant(0, vtest::makeScriptMerchant("s"));
    }
    // Provider and anchor file are set for the whole process and not for one context, so they are
    // put back for later tests. The wait keeps `destroyed` alive until the completion has written
    // to it.
    ~KRXJSXMLHttpRequestStoreTest() override {
        KRXJSXMLHttpRequestSetStoreHeadersProvider(nullptr);
        KRXJSContext::setExtraTrustAnchorFile("");
        bool destroyed = false;
        if (context) context->destroy([&] { destroyed = true; });
        (void)spinMainUntil([&] { return destroyed; });
    }
    // The base class goes first, and the bag is loaded here because its hosts decide where store
    // headers may go.
    void SetUp() override {
        FakeStoreTest::SetUp();
        ASSERT_TRUE(context);
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }

    // True only if the evaluation completed and succeeded; a timeout and a script error both give
    // false. The flags are locals captured by reference, so the wait has to come before the
    // return.
    bool run(const std::string& script) {
        std::atomic<bool> done{false};
        std::atomic<bool> succeeded{false};
        context->evaluateScriptSourceURLCompletionHandler(script, "test.js", [&](bool success) {
            succeeded = success;
            done = true;
        });
        return spinMainUntil([&] { return done.load(); }) && succeeded;
    }
    std::string json(const std::string& expression) { return vtest::scriptJSON(context, expression); }
    // A request made by native code, as the store object makes one, kept as the script's `name`.
    void makeRequest(const std::string& name, bool isStoreRequest) {
        std::atomic<bool> made{false};
        context->evaluate([&, name, isStoreRequest](JSContextRef js) {
            pf::Ref<KRXJSXMLHttpRequest> request = KRXJSXMLHttpRequest::initWithContextIsStoreRequest(js, isStoreRequest);
            if (request)
                (void)KRXJSSetProperty(js, JSContextGetGlobalObject(js), name, request->jsObjectRef(), kJSPropertyAttributeNone, nullptr);
            made = true;
        });
        ASSERT_TRUE(spinMainUntil([&] { return made.load(); }));
    }
    // Sends `name` to the URL asynchronously and waits for state 4; the states seen are `states`.
    bool load(const std::string& name, const std::string& url) {
        if (!run("var states = []; var done = false; var x = " + name + ";"
                 "x.onreadystatechange = function() { states.push([x.readyState, x.status]); if (x.readyState == 4) done = true; };"
                 "x.open('GET', '" + url + "'); x.send();"))
            return false;
        return spinMainUntil([&] { return json("done") == "true"; });
    }
    bool loggedStartingWith(const std::string& start) {
        // Holds the lock while reading, so that lines logged meanwhile cannot disturb the loop.
        std::lock_guard lock(logMutex);
        for (const auto& line : logLines)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }

    pf::Ref<KRXJSContext> context;
};

}  // namespace

TEST_F(KRXJSXMLHttpRequestStoreTest, StoreHeadersGoOnlyWithStoreRequestsToTheBagsHosts) {
    const std::string port = store.url("").substr(std::string("https://127.0.0.1").size());
    struct Case {
        bool isStoreRequest;
        std::string url;
        bool carriesStoreHeaders;
    };
    // The headers need both a store request and a host from the bag. In the last row "localhost"
    // reaches the same server under a name the bag does not have, so the request arrives but
    // without them.
    const Case cases[] = {
        {false, store.url("/echo?ordinary"), false},
        {false, store.plainURL("/echo?ordinary-http"), false},
        {true, store.url("/echo?store"), true},
        {true, "https://localhost" + port + "/echo?elsewhere", false},
    };
    for (const Case& c : cases) {
        makeRequest("r", c.isStoreRequest);
        ASSERT_TRUE(load("r", c.url)) << c.url;
        auto arrived = store.requestsTo("/echo");
        ASSERT_FALSE(arrived.empty()) << c.url;
        // The list grows from case to case, so the newest entry is the one this case sent.
        const auto& last = arrived.back();
        EXPECT_EQ(last.header("X-Dsid"), c.carriesStoreHeaders ? "4242" : "") << c.url;
        EXPECT_EQ(last.header("X-Zelto-Store-Front"), c.carriesStoreHeaders ? "143441-1,29" : "") << c.url;
        // Compared only with "store", since a request without store headers may still send a user
        // agent of its own.
        EXPECT_EQ(last.header("User-Agent") == "store", c.carriesStoreHeaders) << c.url;
    }
}

TEST_F(KRXJSXMLHttpRequestStoreTest, AHeaderTheScriptSetsReplacesTheStoreHeaderOfThatName) {
    makeRequest("s", true);
    // The header is set between `open` and `send`, as `XMLHttpRequest` requires.
    ASSERT_TRUE(run("var done = false; s.onreadystatechange = function() { if (s.readyState == 4) done = true; };"
                    "s.open('GET', '" + store.url("/echo?replaced") + "'); s.setRequestHeader('User-Agent', 'mine'); s.send();"));
    ASSERT_TRUE(spinMainUntil([&] { return json("done") == "true"; }));
    auto arrived = store.requestsTo("/echo");
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.back().header("User-Agent"), "mine");
    // Only the header of the same name gives way; the other store headers are still added.
    EXPECT_EQ(arrived.back().header("X-Dsid"), "4242");
}

TEST_F(KRXJSXMLHttpRequestStoreTest, AStoreLoadReportsItsStatesInStoreOrder) {
    makeRequest("s", true);
    ASSERT_TRUE(load("s", store.url("/echo")));
    // State 3 comes before state 2 for a store load, and the status is still 0 at that point; 200
    // appears with state 2.
    EXPECT_EQ(json("states"), "[[1,0],[3,0],[2,200],[4,200]]");
    EXPECT_EQ(json("x.responseText.length > 0"), "true");

    // Nothing listens on port 1 of the loopback address.
    ASSERT_TRUE(load("s", "https://127.0.0.1:1/echo?token=secret"));
    EXPECT_EQ(json("states[states.length - 1]"), "[4,0]");
    EXPECT_TRUE(loggedStartingWith("store XHR load failed: ")) << allLogText();
    // The failure is logged, but the query of the URL must not be, because it can hold a token.
    EXPECT_EQ(allLogText().find("secret"), std::string::npos);
}

TEST_F(KRXJSXMLHttpRequestStoreTest, AStoreRequestCannotLoadSynchronously) {
    makeRequest("s", true);
    // Counted beforehand, so the comparison at the end shows that nothing was sent.
    const size_t before = store.requests().size();
    // The third argument, false, asks for a synchronous load. It fails inside `send`, so both
    // states are there when `run` returns and no further wait is needed.
    ASSERT_TRUE(run("var states = []; s.onreadystatechange = function() { states.push([s.readyState, s.status]); };"
                    "s.open('GET', '" + store.url("/echo") + "', false); s.send();"));
    EXPECT_EQ(json("states"), "[[1,0],[4,0]]");
    EXPECT_TRUE(loggedStartingWith("XHR failure: Cannot load store request synchronously.")) << allLogText();
    EXPECT_EQ(store.requests().size(), before);
}

TEST_F(KRXJSXMLHttpRequestStoreTest, DecoratedStorePropertiesCarryTheScriptsHeader) {
    // The new URL differs from the old one only in its query, so it stays within the same origin.
    ASSERT_TRUE(run("krx.onGenerateRequest = function(r) { r.setRequestHeader('X-A', '1'); r.url = r.url + '?moved'; };"));
    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(store.url("/echo")));
    std::atomic<bool> decorated{false};
    context->evaluate([&](JSContextRef js) {
        JSValueRef object = KRXJSURLRequestInterface::propertiesMaker()(js, properties.get());
        JSValueRef exception = nullptr;
        if (object) (void)KRXInvokeFunctionOnJSObject(js, KRXObjectRefForPath(js, "krx"), "onGenerateRequest", 1, &object, &exception);
        decorated = true;
    });
    // The script has to be done before the request below is built from the same properties, or its
    // header and URL could come too late.
    ASSERT_TRUE(spinMainUntil([&] { return decorated.load(); }));
    std::atomic<bool> answered{false};
    // The answer's content does not matter, only that the exchange is over and the store has
    // recorded the request.
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [&](pf::Bytes, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error>) { answered = true; });
    ASSERT_TRUE(spinMainUntil([&] { return answered.load(); }));
    auto arrived = store.requestsTo("/echo");
    ASSERT_FALSE(arrived.empty());
    EXPECT_EQ(arrived.back().header("X-A"), "1");
    // The recorded path includes the query, so "?moved" proves that the script's URL was the one
    // used.
    EXPECT_EQ(arrived.back().path, "/echo?moved");
}
