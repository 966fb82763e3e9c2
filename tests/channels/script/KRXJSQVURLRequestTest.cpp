/*
 * Drives the `lmrs` request objects from script and checks three things: what the script reads
 * back, what the local test store receives, and what the finish callback is given. A properties
 * object is built from a URL and may then be handed to a connection request, whose
 * `onRequestDidFinish` stores its outcome in a script global. Answers come after the script has
 * returned, so a test that sends waits on that global before it reads it or counts the store's
 * requests. The last test sends nothing and calls the native finish method itself.
 */
#include "channels/script/KRXJSQVURLConnectionRequest.h"
#include "platform/base/Error.h"
#include "platform/store/QVDevice.h"
#include "tests/channels/script/StoreScriptTestSupport.h"

namespace {

using KRXJSQVURLRequestTest = vtest::StoreScriptTest;

}  // namespace

// The property and header rows share one `p`, so the read-back at the end shows whether a rejected
// call left anything behind.
TEST_F(KRXJSQVURLRequestTest, WrongCallsThrowTheirMessagesAndChangeNothing) {
    ASSERT_TRUE(run("var p = new lmrs.QVURLRequestProperties('" + store.url("/echo") + "');"));
    struct Case {
        const char* call;
        const char* message;
    };
    // The rows also fix the order of the checks: argument count first, then type, then emptiness.
    // The constructor with no argument reports the count, with 5 the type, and only an empty
    // string gets as far as the non-empty rule. A plain object is named "dictionary" where a
    // string is wanted, but "null" where a QVURLRequestProperties is wanted.
    const Case cases[] = {
        {"new lmrs.QVURLRequestProperties()", "QVURLRequestProperties constructor expected 1 argument but got 0"},
        {"new lmrs.QVURLRequestProperties(5)", "QVURLRequestProperties constructor expected string argument but got integer"},
        {"new lmrs.QVURLRequestProperties('')", "QVURLRequestProperties must use non-empty string"},
        {"p.url = 3", "url expected string argument but got integer"},
        {"p.url = ''", "url must use non-empty string"},
        {"p.body = true", "body expected string argument but got bool"},
        {"p.method = {}", "method expected string argument but got dictionary"},
        {"p.allowedRetryCount = 'x'", "allowedRetryCount expected number argument but got string"},
        {"p.isLumoraStore = 'x'", "isLumoraStore expected number or bool argument but got string"},
        {"p.setRequestHeader('a')", "setRequestHeader expected 2 arguments but got 1"},
        {"p.setRequestHeader(1, 'b')", "setRequestHeader expected argument[0] to be a string but got integer"},
        {"p.setRequestHeader('a', 2)", "setRequestHeader expected argument[1] to be a string but got integer"},
        {"p.setRequestParameter('a', 'b', 'c')", "setRequestParameter expected 2 arguments but got 3"},
        {"new lmrs.QVURLConnectionRequest()", "QVURLConnectionRequest constructor expected 1 argument but got 0"},
        {"new lmrs.QVURLConnectionRequest({})",
         "QVURLConnectionRequest constructor expected QVURLRequestProperties argument but got null"},
    };
    for (const Case& c : cases) EXPECT_EQ(thrown(c.call), c.message) << c.call;
    // These are the values of an object on which only the URL has been set.
    EXPECT_EQ(json("[p.url, p.method, p.body, p.allowedRetryCount, p.isLumoraStore]"),
              "[\"" + store.url("/echo") + "\",\"GET\",null,0,false]");
}

TEST_F(KRXJSQVURLRequestTest, TheBoxIdentifierGoesOnlyToTheStoresHostsOverHttps) {
    const std::string identifier = QVDevice::currentDevice()->uniqueDeviceIdentifier();
    ASSERT_FALSE(identifier.empty());
    // What is left after the scheme and host is the port with its colon, say ":4443". The
    // localhost row can then name the same port under another host name.
    const std::string port = store.url("").substr(std::string("https://127.0.0.1").size());
    struct Case {
        std::string url;
        bool carriesIdentifier;
    };
    // Each refused row differs from the accepted one in a single respect: the second in its
    // scheme, the third in its host name.
    const Case cases[] = {
        {store.url("/echo"), true},
        {store.plainURL("/echo"), false},
        {"https://localhost" + port + "/echo", false},
    };
    // The header is read right after construction and nothing is sent, so the properties object
    // itself decides who gets the identifier.
    for (const Case& c : cases) {
        EXPECT_EQ(json("new lmrs.QVURLRequestProperties('" + c.url + "').headers['X-Guid']"),
                  c.carriesIdentifier ? "\"" + identifier + "\"" : "undefined")
            << c.url;
    }
    // Moving a request away from the store takes the identifier with it.
    EXPECT_EQ(json("(function() { var p = new lmrs.QVURLRequestProperties('" + store.url("/echo") + "'); p.url = '" +
                   store.plainURL("/echo") + "'; return p.headers['X-Guid']; })()"),
              "undefined");
}

TEST_F(KRXJSQVURLRequestTest, PropertiesReadBackAsTheScriptSetThem) {
    // The values are picked to show the conversions: 2.7 is cut to 2 and the number 1 becomes
    // true. Setting a header or parameter to null removes it, so of `q` and `r` only `q` is left.
    ASSERT_TRUE(run("var p = new lmrs.QVURLRequestProperties('" + store.url("/echo") + "');"
                    "p.method = 'POST'; p.body = 'größe'; p.allowedRetryCount = 2.7; p.isLumoraStore = 1;"
                    "p.setRequestHeader('X-A', '1'); p.setRequestHeader('X-B', '2'); p.setRequestHeader('X-B', null);"
                    "p.setRequestParameter('q', 'v'); p.setRequestParameter('r', 's'); p.setRequestParameter('r', null);"));
    EXPECT_EQ(json("[p.method, p.body, p.allowedRetryCount, p.isLumoraStore, p.headers['X-A'], p.headers['X-B'], p.parameters]"),
              "[\"POST\",\"größe\",2,true,\"1\",null,{\"q\":\"v\"}]");
    EXPECT_EQ(json("(p.isLumoraStore = false, p.isLumoraStore)"), "false");
}

TEST_F(KRXJSQVURLRequestTest, AConnectionRequestSendsThePropertiesAndAnswersOnce) {
    ASSERT_TRUE(run("var answers = [];"
                    "var p = new lmrs.QVURLRequestProperties('" + store.url("/echo") + "');"
                    "p.setRequestHeader('X-Script', 'yes'); p.setRequestParameter('q', 'a b');"
                    "var c = new lmrs.QVURLConnectionRequest(p);"
                    "c.onRequestDidFinish = function(body, error) { answers.push([typeof body, error]); };"
                    "c.start();"));
    // The answer cannot arrive inside the evaluation that calls `start`, so the script global is
    // polled.
    ASSERT_TRUE(waitFor("answers.length == 1"));
    EXPECT_EQ(json("answers"), "[[\"string\",null]]");
    auto arrived = store.requestsTo("/echo");
    ASSERT_EQ(arrived.size(), 1u);
    EXPECT_EQ(arrived[0].header("X-Script"), "yes");
    // The parameter travels in the query string, with the space of 'a b' written as %20 and not as
    // a plus sign.
    EXPECT_EQ(arrived[0].path, "/echo?q=a%20b");
    EXPECT_EQ(arrived[0].header("X-Guid"), QVDevice::currentDevice()->uniqueDeviceIdentifier());

    // Nothing listens on port 1 of the loopback address: the failure reaches the script.
    ASSERT_TRUE(run("var c2 = new lmrs.QVURLConnectionRequest(new lmrs.QVURLRequestProperties('https://127.0.0.1:1/x'));"
                    "c2.onRequestDidFinish = function(body, error) { answers.push([typeof body, typeof error]); }; c2.start();"));
    // Both requests push to the same array. A second answer from the first one would land in
    // answers[1] and fail the comparison below.
    ASSERT_TRUE(waitFor("answers.length == 2"));
    EXPECT_EQ(json("answers[1]"), "[\"undefined\",\"string\"]");
}

// Two `start` calls on one object mean two requests at the store and two callbacks; the second
// call neither replaces the first nor is ignored.
TEST_F(KRXJSQVURLRequestTest, AStartedRequestStartedAgainIsSentAgainAndEachSendingIsAnswered) {
    ASSERT_TRUE(run("var answers = 0;"
                    "var c = new lmrs.QVURLConnectionRequest(new lmrs.QVURLRequestProperties('" + store.url("/echo") + "'));"
                    "c.onRequestDidFinish = function(body, error) { if (typeof body == 'string') answers++; };"
                    "c.start(); c.start();"));
    ASSERT_TRUE(waitFor("answers == 2"));
    EXPECT_EQ(store.requestsTo("/echo").size(), 2u);
    auto isProtected = [&] {
        // Starting from true makes the check fail if the block never gets to run.
        bool result = true;
        inside([&](JSContextRef js) {
            result = KRXJSQVURLConnectionRequest::fromJSValue(js, KRXObjectRefForPath(js, "c"))->isJSObjectProtected();
        });
        return result;
    };
    EXPECT_FALSE(isProtected()) << "the object is let go once every sending is answered";

    // Once answered, it can be sent once more.
    ASSERT_TRUE(run("c.start();"));
    // The count goes from 2 to 3, so one more `start` gives exactly one more answer, and the
    // protection is dropped again afterwards.
    ASSERT_TRUE(waitFor("answers == 3"));
    EXPECT_EQ(store.requestsTo("/echo").size(), 3u);
    EXPECT_FALSE(isProtected());
}

TEST_F(KRXJSQVURLRequestTest, AnswersWithoutResponseOrDescriptionReachTheScriptAsTheyAre) {
    // String() is applied to each argument because JSON would print undefined and null alike
    // inside an array. As text, "undefined" and "null" stay apart.
    ASSERT_TRUE(run("var got = [];"
                    "var c = new lmrs.QVURLConnectionRequest(new lmrs.QVURLRequestProperties('" + store.url("/echo") + "'));"
                    "c.onRequestDidFinish = function() { got.push(Array.prototype.slice.call(arguments).map(String)); };"));
    struct Case {
        bool hasResponse;
        std::string body;
        pf::Ref<pf::Error> error;
        const char* seen;
    };
    // Without a response the body is undefined, and an error lacking a description becomes
    // "unknown error". The bytes ff fe are not valid UTF-8, so a response that has them gives a
    // null body, not an undefined one.
    const Case cases[] = {
        {false, "", nullptr, "[\"undefined\",\"undefined\"]"},
        {false, "", pf::Error::errorWithDomainCodeUserInfo("d", 1), "[\"undefined\",\"unknown error\"]"},
        {false, "", pf::Error::withDescription("d", 1, "gone"), "[\"undefined\",\"gone\"]"},
        {true, "ok", nullptr, "[\"ok\",\"undefined\"]"},
        {true, "\xff\xfe", nullptr, "[\"null\",\"undefined\"]"},
    };
    for (const Case& c : cases) {
        inside([&](JSContextRef js) {
            JSValueRef object = KRXObjectRefForPath(js, "c");
            KRXJSQVURLConnectionRequest* request = KRXJSQVURLConnectionRequest::fromJSValue(js, object);
            ASSERT_TRUE(request);
            // `c` was never started, so this call is the only source of the entry that the check
            // below reads from the end of `got`.
            request->_requestDidFinish(js, pf::Bytes(c.body.begin(), c.body.end()), c.hasResponse, c.error);
        });
        EXPECT_EQ(json("got[got.length - 1]"), c.seen);
    }
}
