/*
 * Runs the script-visible XMLHttpRequest against real loopback connections and checks what a
 * script sees. A test passes script text to a context, the request goes to a server whose reply
 * answer() picks by path, and the outcome is read back from script globals as JSON. start() sets
 * up the globals x, states and done, and finished() runs the main loop until the handler sets
 * done, so asynchronous results are read only after both. Synchronous requests need no such wait
 * and are checked as soon as run() returns.
 */
#include "channels/script/KRXJSXMLHttpRequest.h"

#include "tests/channels/script/ScriptTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vtest;

namespace {

HTTPReply reply(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
    HTTPReply r;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
}

// Fills only the raw text, so the caller supplies the status line, the headers and the blank line
// itself, as the two oversized replies do.
HTTPReply raw(std::string text) {
    HTTPReply r;
    r.raw = std::move(text);
    return r;
}

// What the test server answers, by path.
HTTPReply answer(const HTTPRequestRecord& request) {
    // The query is cut off before matching, so "/large?token=secret" is answered as "/large".
    // Without a '?' find() gives npos and substr() keeps the whole target.
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (path == "/404") return reply(404, "gone");
    if (path == "/abc") return reply(200, "abc");
    if (path == "/bad-xml") return reply(200, "<a");
    if (path == "/xml") return reply(200, "<a><b/></a>");
    // X-B comes before X-A on purpose: the header test expects the order sent, not an alphabetical
    // one.
    if (path == "/headers") return reply(200, "h", {{"X-B", "2"}, {"X-A", "1"}});
    // These bytes are valid Latin-1 but not UTF-8: 0xe9 opens a three-byte sequence there, and the
    // 't' after it is no continuation byte.
    if (path == "/latin1") return reply(200, "\xe9t\xe9");
    if (path == "/close") return raw("");
    // Declares 70000000 bytes but carries only the five of "small", so nothing but the declared
    // length can take this reply past the cap.
    if (path == "/declared-large") return raw("HTTP/1.1 200 OK\r\nContent-Length: 70000000\r\nConnection: close\r\n\r\nsmall");
    // No length: the body runs until the server closes, past the cap.
    if (path == "/large")
        return raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(KRXJSXMLHttpRequest::kMaximumResponseLength + 1, 'x'));
    return reply(200, "hello");
}

// Takes one connection on 127.0.0.1, never answers, and notes when the client closes it.
class SilentListener {
public:
    // Binding to port 0 lets the system pick a free port, which getsockname() then reads back. If
    // bind or listen fails, the constructor leaves _port at 0 and starts no thread.
    SilentListener() {
        _socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(_socket, 1) != 0) return;
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        // Set before the thread starts and not changed afterwards, so url() can read it without
        // the lock.
        _port = ntohs(address.sin_port);
        _thread = std::thread([this] {
            // Blocks until a client connects. A negative result ends the thread with both flags
            // still false, as when the destructor shuts the listener down before anyone came.
            int client = ::accept(_socket, nullptr, nullptr);
            if (client < 0) return;
            {
                std::lock_guard guard(_lock);
                _accepted = true;
            }
            // The only waiter tests _closed, so this first wake-up does not make waitUntilClosed()
            // return early.
            _changed.notify_all();
            char buffer[4096];
            // Reads the request and throws it away. recv() returns 0 when the client closes in
            // order and -1 on a reset, and either one counts as closed.
            while (::recv(client, buffer, sizeof(buffer), 0) > 0) {
            }
            ::close(client);
            {
                std::lock_guard guard(_lock);
                _closed = true;
            }
            _changed.notify_all();
        });
    }
    // The listener is shut down before the join so that a thread still in accept() can wake. Once
    // a client has been taken, the join lasts until that client closes, because the accepted
    // socket is not touched here. The join must come before the members go, since the thread uses
    // the lock and the flags.
    ~SilentListener() {
        ::shutdown(_socket, SHUT_RDWR);
        ::close(_socket);
        if (_thread.joinable()) _thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/"; }
    bool accepted() {
        std::lock_guard guard(_lock);
        return _accepted;
    }
    // Bounded only so that a fault fails the test instead of hanging it.
    bool waitUntilClosed() {
        std::unique_lock guard(_lock);
        // The condition is tested before the first wait, so a close that has already happened
        // returns true at once. After 30 seconds the result is whatever _closed then holds.
        return _changed.wait_for(guard, std::chrono::seconds(30), [&] { return _closed; });
    }

private:
    int _socket = -1;
    int _port = 0;
    std::thread _thread;
    // Guards _accepted and _closed, which the thread writes while the test reads them.
    std::mutex _lock;
    std::condition_variable _changed;
    bool _accepted = false;
    bool _closed = false;
};

class KRXJSXMLHttpRequestTest : public ScriptContextTest {
protected:
    KRXJSXMLHttpRequestTest() { context = make(0); }

    // The statement's exception message, or "none".
    std::string raised(const std::string& statement) {
        // Wrapping the statement in a function keeps its var declarations local, so cases do not
        // see each other's variables. The result is JSON, so callers compare it with the quotes
        // included.
        return json(context, "(function(){ try { " + statement + "; return 'none'; } catch (e) { return e.message; } })()");
    }
    // Starts a request `x` that records [readyState, status, statusText] at every notification.
    void start(const std::string& method, const std::string& url, const std::string& more = "x.send();") {
        // The handler is set before open(), so the notification for state 1 is recorded too. The
        // globals are assigned afresh, which lets a test call this several times. `more` runs
        // after open(), the place for request headers, and an empty `more` opens without sending.
        // A failed assertion here leaves only start(), not the test that called it.
        ASSERT_TRUE(run(context, "var states = []; var done = false; var x = new XMLHttpRequest();"
                                 "x.onreadystatechange = function() { states.push([x.readyState, x.status, x.statusText]);"
                                 "  if (x.readyState == 4) done = true; };"
                                 "x.open('" + method + "', '" + url + "'); " + more));
    }
    bool finished() {
        return runMainUntil([&] { return json(context, "done") == "true"; });
    }
    std::string states() { return json(context, "states"); }

    // Declared before the context, so it is destroyed after the context's reference has been
    // released.
    LoopbackHTTPServer server{answer};
    pf::Ref<KRXJSContext> context;
};

}  // namespace

TEST_F(KRXJSXMLHttpRequestTest, OpenRefusesWhatItCannotSendAndLogsTheRefusal) {
    const std::string url = server.url("/");
    struct Case {
        std::string call;
        std::string message;
    };
    // The rows show details of the checks: the scheme is matched by case, since "HTTP:" is
    // refused; the method is put in capitals first, since 'track' is reported as TRACK; and an
    // explicit undefined still counts as an argument, so the user parameter is refused rather than
    // ignored.
    const Case cases[] = {
        {"x.open('GET', 'HTTP://127.0.0.1/')", "XMLHttpRequest.open set with invalid url HTTP://127.0.0.1/"},
        {"x.open('GET', 'ftp://127.0.0.1/')", "XMLHttpRequest.open set with invalid url ftp://127.0.0.1/"},
        {"x.open('CONNECT', '" + url + "')", "XMLHttpRequest.open security exception, invalid method CONNECT"},
        {"x.open('track', '" + url + "')", "XMLHttpRequest.open security exception, invalid method TRACK"},
        {"x.open('" + url + "')", "XMLHttpRequest.open set with incorrect number of arguments 1"},
        {"x.open('GET', '" + url + "', true, 1, 2, 3)", "XMLHttpRequest.open set with incorrect number of arguments 6"},
        {"x.open('GET', '" + url + "', true, undefined)", "XMLHttpRequest.open does not currently support user parameter"},
        {"x.open(null, '" + url + "')", "XMLHttpRequest.open set with nil method"},
        {"x.open('GET', null)", "XMLHttpRequest.open set with nil url"},
    };
    ASSERT_TRUE(run(context, "var x = new XMLHttpRequest();"));
    EXPECT_EQ(json(context, "[x.readyState, x.status, x.statusText]"), R"([0,0,""])");
    for (const Case& c : cases) {
        EXPECT_EQ(raised(c.call), "\"" + c.message + "\"") << c.call;
        EXPECT_TRUE(logged(3, c.message)) << c.message;
        // The same x serves all the rows, so a refused open() must leave it in state 0 for the
        // next one.
        EXPECT_EQ(json(context, "x.readyState"), "0") << c.call;
    }
}

TEST_F(KRXJSXMLHttpRequestTest, RefusalsOfTheOtherFunctionsAreThrownAndLogged) {
    const std::string url = server.url("/");
    struct Case {
        std::string statement;
        std::string message;
    };
    // Each row makes its own request, because the refusal depends on its state. In the fifth row
    // the synchronous send() has already reached state 4, so the second one is refused. The rows
    // for reading headers and for abort() use a request that was never opened, so their argument
    // checks do not depend on open().
    const Case cases[] = {
        {"var y = new XMLHttpRequest(); y.setRequestHeader('A', 'b')", "XMLHttpRequest.setRequestHeader must be called in OPEN readyState"},
        {"var y = new XMLHttpRequest(); y.open('GET', '" + url + "'); y.setRequestHeader('A')", "XMLHttpRequest.setRequestHeader did not receive 2 arguments"},
        {"var y = new XMLHttpRequest(); y.open('GET', '" + url + "'); y.setRequestHeader('A', null)", "XMLHttpRequest.setRequestHeader contained nil header name or value (A = (null))"},
        {"var y = new XMLHttpRequest(); y.send()", "XMLHttpRequest.send called on request that is not in state OPENED"},
        {"var y = new XMLHttpRequest(); y.open('GET', '" + url + "', false); y.send(); y.send()", "XMLHttpRequest.send called on request that is not in state OPENED"},
        {"var y = new XMLHttpRequest(); y.open('GET', '" + url + "'); y.send('a', 'b')", "XMLHttpRequest.send called with more than one argument"},
        {"var y = new XMLHttpRequest(); y.getResponseHeader()", "XMLHttpRequest.getResponseHeader did not receive 1 argument"},
        {"var y = new XMLHttpRequest(); y.getResponseHeader(null)", "XMLHttpRequest.getResponseHeader requested nil header name"},
        {"var y = new XMLHttpRequest(); y.getAllResponseHeaders(1)", "XMLHttpRequest.getAllResponseHeaders called with arguments, expected none"},
        {"var y = new XMLHttpRequest(); y.abort(1)", "XMLHttpRequest.abort called with arguments, expected none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised(c.statement), "\"" + c.message + "\"") << c.statement;
        EXPECT_TRUE(logged(3, c.message)) << c.message;
    }
}

TEST_F(KRXJSXMLHttpRequestTest, AnAsynchronousGetReportsEveryStateAndTheWholeBody) {
    // A server of its own, so that the slow sending does not touch the fixture's server.
    LoopbackHTTPServer trickling(answer);
    trickling.setTrickle(2, 30);
    // The method is given in small letters and must reach the server as "GET". `early` is taken
    // between open() and send(), where responseText is empty but responseXML throws.
    start("get", trickling.url("/"),
          "var early = [x.responseText, (function(){ try { x.responseXML; return 'none'; } catch (e) { return e.message; } })()];"
          "x.send();");
    ASSERT_TRUE(finished());
    EXPECT_EQ(json(context, "early"), R"(["","responseXML data not ready"])");
    const pf::Value recorded = value(context, "states");
    // At least four entries: states 1, 2 and 4 and one or more of state 3. State 3 may repeat
    // while the body comes in, so the exact count is left open.
    ASSERT_GE(recorded.count(), 4u) << states();
    EXPECT_EQ(json(context, "states[0]"), R"([1,0,""])");
    EXPECT_EQ(json(context, "states[1]"), R"([2,200,"no error"])");
    EXPECT_EQ(json(context, "states.filter(function(s) { return s[0] == 3; }).length > 0"), "true");
    EXPECT_EQ(json(context, "states[states.length - 1]"), R"([4,200,"no error"])");
    EXPECT_EQ(json(context, "x.responseText"), R"("hello")");
    ASSERT_EQ(trickling.requests().size(), 1u);
    EXPECT_EQ(trickling.requests()[0].method, "GET");
    // The script set no such header, so it must have been added on the way.
    EXPECT_EQ(trickling.requests()[0].header("User-Agent").has_value(), true);
}

TEST_F(KRXJSXMLHttpRequestTest, ResponseValuesFollowTheBody) {
    // An HTTP error is still a completed load: it keeps its status and text, unlike a broken
    // connection, which ends with status 0.
    start("GET", server.url("/404"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(json(context, "states[states.length - 1]"), R"([4,404,"not found"])");

    start("GET", server.url("/abc"));
    ASSERT_TRUE(finished());
    // The bytes 61 62 63 split into the six-bit groups 24, 22, 9 and 35, which Base64 writes as Y,
    // W, J and j.
    EXPECT_EQ(json(context, "x.responseDataAsBase64"), R"("YWJj")");

    start("GET", server.url("/bad-xml"));
    ASSERT_TRUE(finished());
    // Only the start of the message is compared, since the rest is the parser's own wording. If
    // nothing is thrown the function returns undefined, which fails the comparison too.
    EXPECT_EQ(json(context, "(function(){ try { x.responseXML; } catch (e) { return e.message.indexOf('responseXML got error. ') == 0; } })()"),
              "true");

    start("GET", server.url("/xml"));
    ASSERT_TRUE(finished());
    // Two reads give two different objects, so a script cannot rely on the identity of
    // responseXML.
    EXPECT_EQ(json(context, "[typeof x.responseXML, x.responseXML !== x.responseXML]"), R"(["object",true])");

    start("GET", server.url("/latin1"));
    ASSERT_TRUE(finished());
    // A body that does not decode gives null, which a script can tell from the empty string of a
    // request without a body yet.
    EXPECT_EQ(json(context, "x.responseText"), "null");

    // Both readers are called before send(): a single header is then null and the full list an
    // empty string, and neither call throws.
    start("GET", server.url("/headers"),
          "var before = [x.getResponseHeader('X-B'), x.getAllResponseHeaders()]; x.send();");
    ASSERT_TRUE(finished());
    EXPECT_EQ(json(context, "before"), R"([null,""])");
    // The lookup ignores case, as HTTP header names do: 'x-b' finds X-B.
    EXPECT_EQ(json(context, "x.getResponseHeader('x-b')"), R"("2")");
    // The list keeps the server's spelling and order and ends each header with CR LF. A substring
    // search leaves room for other headers around the two.
    EXPECT_EQ(json(context, "x.getAllResponseHeaders().indexOf('X-B: 2\\r\\nX-A: 1\\r\\n') >= 0"), "true");
}

TEST_F(KRXJSXMLHttpRequestTest, BodiesAndHeadersArriveAsTheScriptSetThem) {
    // The second value for X-A replaces the first instead of joining it, and the body given to a
    // GET is not sent.
    start("GET", server.url("/get"), "x.setRequestHeader('X-A', '1'); x.setRequestHeader('X-A', '2'); x.send('x');");
    ASSERT_TRUE(finished());
    start("HEAD", server.url("/head"), "x.send('x');");
    ASSERT_TRUE(finished());
    // The doubled backslash leaves the escape for the script engine to read. The one character
    // U+00E9 must arrive as the two UTF-8 bytes C3 A9.
    start("POST", server.url("/post"), "x.send('\\u00e9');");
    ASSERT_TRUE(finished());

    const auto requests = server.requests();
    // Each load finished before the next began, so the indexes follow the order of the calls
    // above.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].body, "");
    size_t seen = 0;
    // Walks the whole list because a repeated header would not show in a lookup that returns a
    // single value.
    for (const auto& [name, field] : requests[0].headers)
        if (name == "X-A") {
            ++seen;
            EXPECT_EQ(field, "2");
        }
    EXPECT_EQ(seen, 1u);
    EXPECT_EQ(requests[1].method, "HEAD");
    EXPECT_EQ(requests[1].body, "");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].body, "\xc3\xa9");
}

TEST_F(KRXJSXMLHttpRequestTest, ASynchronousGetReturnsAfterTheBody) {
    // Opens x but does not send it, so the synchronous x2 below runs beside a request that is
    // still waiting.
    start("GET", server.url("/"), "");
    ASSERT_TRUE(run(context, "var x2 = new XMLHttpRequest(); var s2 = [];"
                             "x2.onreadystatechange = function() { s2.push(x2.readyState); };"
                             "x2.open('GET', '" + server.url("/") + "', false); x2.send();"
                             "var after = [s2, x2.status, x2.responseText];"));
    // A synchronous request notifies only for open and for the end; states 2 and 3 are not
    // reported.
    EXPECT_EQ(json(context, "after"), R"([[1,4],200,"hello"])");

    // A connection that closes without an answer does not make the synchronous send() throw. The
    // script sees it as state 4 with status 0.
    ASSERT_TRUE(run(context, "x2.open('GET', '" + server.url("/close") + "', false); x2.send();"));
    EXPECT_EQ(json(context, "[x2.readyState, x2.status, x2.statusText]"), R"([4,0,""])");
}

TEST_F(KRXJSXMLHttpRequestTest, AReusedRequestShowsNothingOfItsEarlierLoad) {
    start("GET", server.url("/"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(json(context, "x.status"), "200");
    // Keeps the same x and clears only the record. The second load fails, so it brings no values
    // of its own that could hide leftovers from the first.
    ASSERT_TRUE(run(context, "states = []; done = false; x.open('GET', '" + server.url("/close") + "');"));
    // open() alone must already clear the earlier 200 and "hello", before anything is sent.
    EXPECT_EQ(json(context, "[x.readyState, x.status, x.responseText]"), R"([1,0,""])");
    ASSERT_TRUE(run(context, "x.send();"));
    ASSERT_TRUE(finished());
    EXPECT_EQ(json(context, "[x.readyState, x.status, x.statusText]"), R"([4,0,""])");
    EXPECT_EQ(raised("x.send()"), R"("XMLHttpRequest.send called on request that is not in state OPENED")");
}

TEST_F(KRXJSXMLHttpRequestTest, AbortEndsALoadOnceAndLaterDataIsDropped) {
    LoopbackHTTPServer trickling(answer);
    trickling.setTrickle(1, 40);
    start("GET", trickling.url("/"));
    // Waiting for state 3 puts the abort in the middle of the body, when status is already 200.
    ASSERT_TRUE(runMainUntil([&] { return json(context, "x.readyState") == "3"; }));
    ASSERT_TRUE(run(context, "var before = states.length; x.abort();"));
    // One notification, not two: abort() moves to state 4 and takes status from 200 back to 0.
    EXPECT_EQ(json(context, "[states.length - before, x.readyState, x.status, x.statusText]"), R"([1,4,0,""])");
    // The server goes on sending; nothing of it reaches the script.
    const std::string count = json(context, "states.length");
    // A complete synchronous load on the other server gives the aborted connection time to deliver
    // more data before the count is compared again.
    ASSERT_TRUE(run(context, "var y = new XMLHttpRequest(); y.open('GET', '" + server.url("/") + "', false); y.send();"));
    std::this_thread::yield();
    EXPECT_EQ(json(context, "states.length"), count);

    // Outside a load abort goes back to 0 without a notification, and send needs a new open.
    start("GET", server.url("/"));
    ASSERT_TRUE(finished());
    ASSERT_TRUE(run(context, "var n = states.length; x.abort();"));
    // The status of the finished load stays at 200 although readyState is back at 0.
    EXPECT_EQ(json(context, "[states.length - n, x.readyState, x.status]"), R"([0,0,200])");
    EXPECT_EQ(raised("x.send()"), R"("XMLHttpRequest.send called on request that is not in state OPENED")");
}

TEST_F(KRXJSXMLHttpRequestTest, ABodyPastTheCapFailsTheLoad) {
    // The first path breaks the cap by its declared length, the second by the bytes that really
    // arrive, one more than the cap allows. The loop variable is a std::string so that the query
    // can be appended.
    for (const std::string path : {"/declared-large", "/large"}) {
        start("GET", server.url(path + "?token=secret"));
        ASSERT_TRUE(finished()) << path;
        // The 200 that came with the headers is withdrawn, and none of the partial body is shown.
        EXPECT_EQ(json(context, "[x.readyState, x.status, x.responseText]"), R"([4,0,""])") << path;
        // The expected text goes from the host straight to the path: it holds neither a port nor
        // the token from the query.
        EXPECT_TRUE(logged(3, "XHR response too large: http://127.0.0.1" + path)) << path;
    }
}

TEST_F(KRXJSXMLHttpRequestTest, AFinalisedRequestCancelsItsConnection) {
    SilentListener listener;
    start("GET", listener.url());
    // Waits for the connection itself, so that the request is truly in flight when the context
    // goes.
    ASSERT_TRUE(runMainUntil([&] { return listener.accepted(); }));
    // Destroying the context finalises every script object, the request in flight too.
    bool destroyed = false;
    // Destruction reports its end through a callback, which sets a local, so the test must wait
    // for it before going on.
    context->destroy([&] { destroyed = true; });
    ASSERT_TRUE(runMainUntil([&] { return destroyed; }));
    // The listener never answers or hangs up first, so only the client's side can end this
    // connection.
    EXPECT_TRUE(listener.waitUntilClosed()) << "the connection stayed open";
    // No callback reaches the finalised request; the next context works as before.
    auto next = make(0);
    ASSERT_TRUE(run(next, "var z = new XMLHttpRequest(); z.open('GET', '" + server.url("/") + "', false); z.send();"));
    EXPECT_EQ(json(next, "z.responseText"), R"("hello")");
}

TEST_F(KRXJSXMLHttpRequestTest, OrdinaryRequestsCarryNoStoreHeaders) {
    // Offers one header that no ordinary request has and one that it does have, so both an added
    // and a replaced header would show.
    KRXJSXMLHttpRequestSetStoreHeadersProvider([] { return pf::Value::dictionary({{"X-Dsid", "4242"}, {"User-Agent", "store"}}); });
    start("GET", server.url("/"));
    ASSERT_TRUE(finished());
    // The provider is set through a free function rather than on the context, so it is taken out
    // again before the checks.
    KRXJSXMLHttpRequestSetStoreHeadersProvider(nullptr);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].header("X-Dsid"));
    // The fallback is "store" as well, so a missing User-Agent fails just like one taken from the
    // provider.
    EXPECT_NE(server.requests()[0].header("User-Agent").value_or("store"), "store");
}

TEST_F(KRXJSXMLHttpRequestTest, ReopeningDuringALoadDropsWhatTheOldConnectionStillSends) {
    LoopbackHTTPServer trickling(answer);
    trickling.setTrickle(1, 40);
    start("GET", trickling.url("/"));
    ASSERT_TRUE(runMainUntil([&] { return json(context, "x.readyState") == "3"; }));
    // The record is cleared in the same script that reopens x, so the first entry belongs to the
    // new open().
    ASSERT_TRUE(run(context, "states = []; x.open('GET', '" + server.url("/abc") + "'); x.send();"));
    ASSERT_TRUE(finished());
    // State 2 follows state 1 directly: the old load adds neither a final state 4 nor a late state
    // 3 in between.
    EXPECT_EQ(json(context, "[states[0], states[1]]"), R"([[1,0,""],[2,200,"no error"]])");
    EXPECT_EQ(json(context, "x.responseText"), R"("abc")");
    EXPECT_EQ(json(context, "states.filter(function(s) { return s[0] == 4; }).length"), "1");
}

TEST_F(KRXJSXMLHttpRequestTest, EveryConfigurationHasThePlainConstructor) {
    for (int configuration = 0; configuration < 4; ++configuration) {
        // Each context gets a merchant of its own, "c0" to "c3".
        auto each = make(configuration, makeScriptMerchant("c" + std::to_string(configuration)));
        // The engine's plain constructors answer typeof as objects. The constructor is an
        // ordinary property of the global object: a script may delete it.
        EXPECT_EQ(json(each, "[typeof XMLHttpRequest, new XMLHttpRequest() instanceof XMLHttpRequest,"
                             " delete XMLHttpRequest, typeof XMLHttpRequest]"),
                  R"(["object",true,true,"undefined"])")
            << configuration;
    }
}
