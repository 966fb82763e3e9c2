/*
 * Runs a script's `krx.onGenerateRequest` handler on native requests and checks what the handler
 * may change. The fixture wraps a `pf::URLRequest` in a script object, calls the handler with it
 * inside the context and waits, after which each test reads the same native request back. A
 * loopback server records what is really sent, which only the first test needs. The handler must
 * be installed with `run` before `decorate`, since `decorate` looks it up at call time.
 */
#include "channels/script/KRXJSURLRequest.h"

#include "channels/script/KRXJSURLRequestInterface.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "tests/channels/script/ScriptTestSupport.h"

#include <atomic>

using namespace vtest;

namespace {

class KRXJSURLRequestTest : public ScriptContextTest {
protected:
    KRXJSURLRequestTest() {
        KRXLogEnableComponent("FEED_PARSER", [](const std::string&) {});
        context = make(0);
    }

    // Hands the request to "krx.onGenerateRequest" as the channel runtime does, inside the
    // context, and waits until the call has returned.
    void decorate(const std::shared_ptr<pf::URLRequest>& request) {
        // The lambda holds the request and the flag by value, so both stay alive even if the wait
        // below gives up before the evaluation has run.
        auto called = std::make_shared<std::atomic<bool>>(false);
        context->evaluate([request, called](JSContextRef js) {
            JSValueRef object = KRXJSURLRequestInterface::requestMaker()(js, request);
            JSObjectRef krx = KRXObjectRefForPath(js, "krx");
            // A script exception lands here and is dropped, so a handler that throws still lets
            // the flag be set and the wait end.
            JSValueRef exception = nullptr;
            if (object && krx) (void)KRXInvokeFunctionOnJSObject(js, krx, "onGenerateRequest", 1, &object, &exception);
            called->store(true);
        });
        // A failed assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(runMainUntil([&] { return called->load(); }));
    }

    std::shared_ptr<pf::URLRequest> requestFor(const std::string& url) {
        return std::make_shared<pf::URLRequest>(pf::URL::URLWithString(url));
    }

    LoopbackHTTPServer server{[](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.body = "ok";
        return reply;
    }};
    pf::Ref<KRXJSContext> context;
};

}  // namespace

TEST_F(KRXJSURLRequestTest, AHeaderTheScriptSetsArrivesAtTheServer) {
    // The request starts at the server's root, so appending 'moved?q=1' to a URL ending in "/"
    // gives "/moved?q=1".
    ASSERT_TRUE(run(context, "krx.onGenerateRequest = function(r) { r.setRequestHeader('X-A', '1'); r.url = r.url + 'moved?q=1'; };"));
    auto request = requestFor(server.url("/"));
    // The field has a value before the script runs, so the server seeing exactly "1" proves
    // replacement and not a joined "channel, 1".
    request->setValueForHTTPHeaderField("channel", "X-A");
    decorate(request);
    EXPECT_EQ(request->url().absoluteString(), server.url("/moved?q=1"));
    pf::Ref<pf::URLResponse> response;
    ASSERT_TRUE(pf::URLConnection::sendSynchronousRequestReturningResponseError(*request, &response, nullptr));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("X-A"), "1") << "the script's header replaces the channel's";
    EXPECT_EQ(server.requests()[0].target, "/moved?q=1");
}

TEST_F(KRXJSURLRequestTest, TheURLMovesOnlyWithinTheSameOrigin) {
    // These requests are decorated but not sent, so the h.test hosts need not exist.
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string start;
        std::string target;
        bool moves;
    };
    const Case cases[] = {
        {"https://h.test:" + port + "/a", "https://h.test:" + port + "/other?q=1", true},
        {"https://h.test/a", "https://h.test:443/b", true},
        {"https://h.test:" + port + "/a", "https://other.test:" + port + "/a", false},
        {"https://h.test:" + port + "/a", "https://H.test:" + port + "/a", false},
        {"https://h.test:" + port + "/a", "http://h.test:" + port + "/a", false},
        {"https://h.test:" + port + "/a", "https://h.test:1/a", false},
        {"https://h.test/a", "/relative", false},
    };
    for (const Case& c : cases) {
        // `seen` is read straight after the assignment, within the same handler call, so it shows
        // whether a refused URL is visible to the script even briefly.
        ASSERT_TRUE(run(context, "var seen; krx.onGenerateRequest = function(r) { r.url = '" + c.target + "'; seen = r.url; };"));
        auto request = requestFor(c.start);
        decorate(request);
        const std::string expected = c.moves ? c.target : c.start;
        EXPECT_EQ(request->url().absoluteString(), expected) << c.target;
        EXPECT_EQ(json(context, "seen"), "\"" + expected + "\"") << "the getter reads the request: " << c.target;
    }
}

TEST_F(KRXJSURLRequestTest, BadHeaderCallsThrowAndAreLoggedAsPageProblems) {
    struct Case {
        std::string call;
        std::string message;
    };
    const Case cases[] = {
        {"r.setRequestHeader('X-A')", "setRequestHeader did not receive 2 arguments"},
        {"r.setRequestHeader('X-A', null)", "setRequestHeader contained nil header name or value (X-A = (null))"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(run(context, "var message; krx.onGenerateRequest = function(r) { try { " + c.call +
                                     "; } catch (e) { message = e.message; } };"));
        auto request = requestFor(server.url("/"));
        decorate(request);
        // `json` returns JSON text, so a string comes back with its quotes.
        EXPECT_EQ(json(context, "message"), "\"" + c.message + "\"");
        EXPECT_TRUE(log.contains(3, "FEED_PARSER", c.message)) << c.message;
        // A call that throws must leave the native request without the field.
        EXPECT_FALSE(request->valueForHTTPHeaderField("X-A"));
    }
}
