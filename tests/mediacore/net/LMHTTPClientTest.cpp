/*
 * Tests the HTTP client against local servers: queueing, time-outs, cancellation, redirects,
 * cookies, credentials, trust and reading a body as it streams. Most tests enqueue a request with
 * a completion that fulfils a promise, wait for it, and then look at the response and at what the
 * server received. Servers often echo request headers in the body, which lets a test see what the
 * client really sent. The cookie storage, trust file and reachability flags reach beyond a single
 * client, so tests that change them also set them back.
 */
#include "mediacore/net/LMHTTPClient.h"

#include "mediacore/net/LMGzip.h"
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "platform/services/HostReachability.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPMessage.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

// Receives the results of one request. The client fills response and finalURL through pointers, so
// the object must outlive the request, and they are read only after the status has arrived. A
// promise can be fulfilled only once, so every request needs its own Outcome.
struct Outcome {
    std::promise<OSStatus> status;
    pf::Ref<pf::HTTPMessage> response;
    pf::Value finalURL;
};

// The completion for requests whose refCon is an Outcome; setting the status is what wakes the
// waiting test.
void recordOutcome(OSStatus status, void* refCon) { static_cast<Outcome*>(refCon)->status.set_value(status); }

// A gate the server's handler waits at until the test opens it.
class Gate {
public:
    // Uses up one permit per caller, because _open is a count and not a switch. With three
    // handlers waiting, release(1) sets it to 1, the first to wake takes it back to 0, and the
    // other two find the condition false and go on waiting.
    void wait() {
        std::unique_lock lock(_mutex);
        ++_waiting;
        // Tells waitForWaiting that the count has grown. It shares the condition variable with the
        // handlers, so everyone has to be woken; a single wake-up might go to a handler that
        // cannot proceed.
        _changed.notify_all();
        _changed.wait(lock, [this] { return _open > 0; });
        --_open;
        --_waiting;
    }
    // Permits add up and stay until used, so releasing before a handler arrives is not lost.
    void release(int count = 1) {
        std::lock_guard lock(_mutex);
        _open += count;
        _changed.notify_all();
    }
    // Gives up after ten seconds and returns false, so a request that never arrives fails the test
    // instead of blocking it.
    bool waitForWaiting(int count) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _waiting >= count; });
    }
    int waiting() {
        std::lock_guard lock(_mutex);
        return _waiting;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _waiting = 0;
    int _open = 0;
};

pf::Ref<pf::HTTPMessage> get(const std::string& url, const std::string& method = "GET") {
    return pf::HTTPMessage::createRequest(method, url);
}

// A missing response reads as an empty string, which lets the redirect table expect an empty body
// for requests that fail.
std::string bodyOf(const pf::Ref<pf::HTTPMessage>& message) {
    return message ? std::string(message->body().begin(), message->body().end()) : std::string();
}

class LMHTTPClientTest : public ::testing::Test {
protected:
    // Runs before each test, so in one process initialization must also succeed when it was done
    // before.
    void SetUp() override { ASSERT_EQ(LMHTTPInitialize(), 0); }

    // One request through a client of one connection, waited for.
    OSStatus send(pf::HTTPMessage* request, Outcome* outcome, uint32_t callerFlags = 0, double timeout = 10) {
        LMHTTPClient* client = nullptr;
        EXPECT_EQ(LMHTTPClientCreate(&client, 1), 0);
        EXPECT_EQ(LMHTTPClientEnqueue(client, request, callerFlags, timeout, &outcome->response, &outcome->finalURL,
                                      nullptr, recordOutcome, outcome), 0);
        // Waits for the completion before disposing of the client. When send returns, the response
        // and final URL are therefore ready to be read.
        OSStatus status = outcome->status.get_future().get();
        EXPECT_EQ(LMHTTPClientDispose(client), 0);
        return status;
    }

    vtest::TestRoot _root;
};

}  // namespace

TEST_F(LMHTTPClientTest, CollectsBodiesAndUndoesGzipUnlessAsked) {
    pf::Bytes plain = {'h', 'e', 'l', 'l', 'o'};
    pf::Value gz = LMGzipCompressData(nullptr, pf::Value(plain));
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/gzip") {
            reply.headers = {{"Content-Encoding", "gzip"}};
            reply.body.assign(gz.dataValue().begin(), gz.dataValue().end());
        } else if (r.target == "/empty-gzip") {
            reply.headers = {{"Content-Encoding", "gzip"}};  // and no body at all
        } else if (r.target == "/401") {
            reply.status = 401;
            reply.headers = {{"WWW-Authenticate", "Basic realm=\"r\""}};
            reply.body = "denied";
        } else {
            // Echoes the Accept-Encoding header, so the body reveals what the client added to a
            // request that set none itself.
            reply.body = "plain " + r.header("Accept-Encoding").value_or("none");
        }
        return reply;
    });
    Outcome decoded, raw, plainOutcome, denied;
    EXPECT_EQ(send(get(server.url("/gzip")).get(), &decoded), 0);
    EXPECT_EQ(bodyOf(decoded.response), "hello");
    EXPECT_EQ(decoded.finalURL.stringValue(), server.url("/gzip"));
    // The caller flag 0x100 leaves the body as it was sent, still compressed, so the bytes equal
    // the gzip data the server holds.
    EXPECT_EQ(send(get(server.url("/gzip")).get(), &raw, 0x100), 0);
    EXPECT_EQ(raw.response->body(), gz.dataValue());
    Outcome empty;
    // A gzip header on a response without a body must not count as damaged data.
    EXPECT_EQ(send(get(server.url("/empty-gzip")).get(), &empty), 0);
    EXPECT_EQ(bodyOf(empty.response), "");
    EXPECT_EQ(send(get(server.url("/plain")).get(), &plainOutcome), 0);
    EXPECT_EQ(bodyOf(plainOutcome.response), "plain gzip");
    // An HTTP error status is a response, not a failure.
    EXPECT_EQ(send(get(server.url("/401")).get(), &denied), 0);
    EXPECT_EQ(denied.response->responseStatusCode(), 401);
    EXPECT_EQ(bodyOf(denied.response), "denied");
}

TEST_F(LMHTTPClientTest, MaximumConnectionsHoldTheRestAndQueuedTimeOutsAreTheirOwn) {
    // Declared before the server because the handler refers to it, so it is also destroyed after
    // the server.
    Gate gate;
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        if (r.target == "/hold") gate.wait();
        HTTPReply reply;
        reply.hang = r.target == "/hang";
        reply.body = r.target;
        return reply;
    });
    LMHTTPClient* client = nullptr;
    ASSERT_EQ(LMHTTPClientCreate(&client, 3), 0);
    Outcome outcomes[4];
    for (Outcome& o : outcomes)
        ASSERT_EQ(LMHTTPClientEnqueue(client, get(server.url("/hold")).get(), 0, 20, &o.response, nullptr, nullptr,
                                      recordOutcome, &o), 0);
    // Three handlers at the gate mean that all three allowed connections are in use.
    ASSERT_TRUE(gate.waitForWaiting(3));
    // Gives a fourth connection time to show up if the limit were not kept. A count still at three
    // means that the request is waiting in the client.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.requestCount(), 3u);
    gate.release(1);
    ASSERT_TRUE(gate.waitForWaiting(3));  // the fourth took the freed place
    // Three more permits make four in all, one for each held request.
    gate.release(3);
    for (Outcome& o : outcomes) EXPECT_EQ(o.status.get_future().get(), 0);
    EXPECT_EQ(server.requestCount(), 4u);

    Outcome late;
    // The server never answers this target, so only the request's own limit of 0.3 seconds can end
    // it. The result is the client's own time-out status, which differs from a loader error.
    ASSERT_EQ(LMHTTPClientEnqueue(client, get(server.url("/hang")).get(), 0, 0.3, &late.response, nullptr, nullptr,
                                  recordOutcome, &late), 0);
    EXPECT_EQ(late.status.get_future().get(), kLMQueuedRequestTimedOutErr);
    EXPECT_EQ(LMHTTPClientDispose(client), 0);
}

TEST_F(LMHTTPClientTest, CancelAllEndsPendingAtOnceAndTheActiveAtItsTick) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.hang = true;
        return reply;
    });
    LMHTTPClient* client = nullptr;
    // With one connection, the first request becomes active and the other two stay pending, which
    // is the split this test needs.
    ASSERT_EQ(LMHTTPClientCreate(&client, 1), 0);
    struct Log {
        std::mutex mutex;
        std::vector<std::pair<int, OSStatus>> entries;
    } log;
    // Each entry carries its index and a pointer to the common log, so the log shows the order in
    // which completions ran as well as their status.
    struct Entry { Log* log; int index; pf::Ref<pf::HTTPMessage> response; } entries[3] = {{&log, 0, {}}, {&log, 1, {}}, {&log, 2, {}}};
    for (Entry& e : entries)
        ASSERT_EQ(LMHTTPClientEnqueue(client, get(server.url("/x")).get(), 0, 0, &e.response, nullptr, nullptr,
                                      [](OSStatus status, void* refCon) {
                                          auto* entry = static_cast<Entry*>(refCon);
                                          // Completions may run on a different thread from the
                                          // test's, so the log is locked for each entry.
                                          std::lock_guard lock(entry->log->mutex);
                                          entry->log->entries.emplace_back(entry->index, status);
                                      }, &e), 0);
    // Waits up to five seconds, 500 times 10 ms, for the first request to reach the server.
    // Cancelling earlier might find it not yet active, and the expected order depends on that.
    for (int i = 0; i < 500 && server.requestCount() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(LMHTTPClientCancelAll(client), 0);
    // The two pending requests end first, in the order they were queued, and the active one last.
    // The log is compared right after the call, so cancelling must return only when all three
    // completions have run.
    std::vector<std::pair<int, OSStatus>> expected = {{1, -128}, {2, -128}, {0, -128}};
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(LMHTTPClientDispose(client), 0);
    EXPECT_EQ(LMHTTPClientCancelAll(nullptr), kLMParamErr);
}

TEST_F(LMHTTPClientTest, DisposeFromACompletionReturns) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return HTTPReply{}; });
    // Holds everything the completion touches. It has to outlive the request, as the response
    // pointer and the refCon both lead here.
    struct State {
        LMHTTPClient* client = nullptr;
        std::promise<OSStatus> disposed;
        pf::Ref<pf::HTTPMessage> response;
    } state;
    ASSERT_EQ(LMHTTPClientCreate(&state.client, 1), 0);
    pf::Ref<pf::HTTPMessage> second;
    ASSERT_EQ(LMHTTPClientEnqueue(state.client, get(server.url("/a")).get(), 0, 10, &state.response, nullptr, nullptr,
                                  [](OSStatus, void* refCon) {
                                      auto* s = static_cast<State*>(refCon);
                                      // Disposes of the client from inside its own completion. If
                                      // disposal waited for running completions to end, it would
                                      // wait for itself, and the promise would never be fulfilled.
                                      s->disposed.set_value(LMHTTPClientDispose(s->client));
                                  }, &state), 0);
    EXPECT_EQ(state.disposed.get_future().get(), 0);
}

TEST_F(LMHTTPClientTest, RedirectsFollowMethodRulesAndEndInLoops) {
    // Listens on another address, so that a redirect here changes the host, and echoes any
    // Authorization header that came along.
    LoopbackHTTPServer other([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        reply.body = "other auth=" + r.header("Authorization").value_or("none");
        return reply;
    }, "127.0.0.2");
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        auto redirect = [&](int status, const std::string& to) {
            reply.status = status;
            reply.headers = {{"Location", to}};
        };
        if (r.target == "/a") redirect(302, "/b");
        else if (r.target == "/b") redirect(302, "/a");
        else if (r.target.rfind("/n/", 0) == 0) {
            // The number after "/n/" is how many redirects remain: /n/2 leads to /n/1, then to
            // /n/0, which answers.
            int n = std::stoi(r.target.substr(3));
            if (n > 0) redirect(302, "/n/" + std::to_string(n - 1));
            else reply.body = "end";
        } else if (r.target == "/303") redirect(303, "/echo");
        else if (r.target == "/307") redirect(307, "/echo");
        else if (r.target == "/away") redirect(302, other.url("/there", "127.0.0.2"));
        else if (r.target == "/echo") reply.body = r.method + " [" + r.body + "] " + r.header("Content-Type").value_or("-");
        else reply.status = 404;
        return reply;
    });
    // Twenty redirects are followed, since /n/20 still reaches its end, while /n/21 needs one more
    // and fails as a loop, just as the endless /a and /b pair does. A 303 turns the POST into a
    // GET and drops the body with its Content-Type; a 307 repeats the request unchanged.
    struct Case { std::string path; std::string method; OSStatus status; std::string body; } cases[] = {
        {"/a", "GET", kLMRedirectLoopErr, ""},
        {"/n/20", "GET", 0, "end"},
        {"/n/21", "GET", kLMRedirectLoopErr, ""},
        {"/303", "POST", 0, "GET [] -"},
        {"/307", "POST", 0, "POST [payload] text/plain"},
    };
    for (const Case& c : cases) {
        auto request = get(server.url(c.path), c.method);
        if (c.method == "POST") {
            request->setBody({'p', 'a', 'y', 'l', 'o', 'a', 'd'});
            request->setHeaderFieldValue("Content-Type", "text/plain");
        }
        Outcome outcome;
        EXPECT_EQ(send(request.get(), &outcome), c.status) << c.path;
        EXPECT_EQ(bodyOf(outcome.response), c.body) << c.path;
    }
    auto authorized = get(server.url("/away"));
    // Set by the caller for the first host only. The other host must report none, or a redirect
    // could carry credentials to a server they were not meant for.
    authorized->setHeaderFieldValue("Authorization", "Basic dTpw");
    Outcome away;
    EXPECT_EQ(send(authorized.get(), &away), 0);
    EXPECT_EQ(bodyOf(away.response), "other auth=none");
    // The final URL is that of the last hop, not the one requested.
    EXPECT_EQ(away.finalURL.stringValue(), other.url("/there", "127.0.0.2"));
}

TEST_F(LMHTTPClientTest, CredentialsInTheURLGoOnlyWhereNobodyReadsThem) {
    LoopbackHTTPServer other([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        reply.body = r.header("Authorization").value_or("none");
        return reply;
    }, "127.0.0.2");
    // The URL is plain HTTP, so its user and password are dropped instead of being sent, and the
    // final URL does not show them either. The HTTPS test further down covers the opposite case.
    std::string url = "http://u:p@127.0.0.2:" + std::to_string(other.port()) + "/";
    Outcome outcome;
    EXPECT_EQ(send(get(url).get(), &outcome), 0);
    EXPECT_EQ(bodyOf(outcome.response), "none");
    EXPECT_EQ(outcome.finalURL.stringValue().find("u:p"), std::string::npos);
}

TEST_F(LMHTTPClientTest, RedirectCookiesAreStoredAndTheNextHopCarriesItsOwn) {
    // The storage is shared, and a cookie left by an earlier test could be added to the second
    // request.
    pf::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/start") {
            reply.status = 302;
            // The cookie's path limits it to the redirect's target, so it has to be stored before
            // the next hop is built.
            reply.headers = {{"Location", "/next"}, {"Set-Cookie", "hop=1; Path=/next"}};
        } else {
            reply.body = "cookie=" + r.header("Cookie").value_or("none");
        }
        return reply;
    });
    auto request = get(server.url("/start"));
    // This header belongs to the first URL. The next hop must build its own from the storage, so
    // the echoed body shows hop=1 alone.
    request->setHeaderFieldValue("Cookie", "old=stale");
    Outcome outcome;
    EXPECT_EQ(send(request.get(), &outcome, 0x80), 0);  // caller bit 7: cookies on redirects
    EXPECT_EQ(bodyOf(outcome.response), "cookie=hop=1");
    pf::HTTPCookieStorage::sharedHTTPCookieStorage()->removeAllCookies();
}

TEST_F(LMHTTPClientTest, FlagTranslationAndStreamErrors) {
    // Caller flags are mapped to different bits, not passed through. The bits 0x3 are set in each
    // result, so 0x1, which adds 0x20, gives 0x23, while 0x4 adds nothing.
    EXPECT_EQ(LMHTTPClientTranslateFlags(0), 0x3u);
    EXPECT_EQ(LMHTTPClientTranslateFlags(0x1), 0x23u);
    EXPECT_EQ(LMHTTPClientTranslateFlags(0x4), 0x3u);
    EXPECT_EQ(LMHTTPClientTranslateFlags(0x8 | 0x20), 0x3u | 0x4 | 0x10);
    EXPECT_EQ(LMHTTPClientTranslateFlags(0x40 | 0x80), 0x3u | 0x800 | 0x1000);
    EXPECT_EQ(LMHTTPClientTranslateFlags(0x100), 0x3u | 0x4000);

    // Supplies a port where connecting is refused, and stays in scope until the request has
    // finished.
    vtest::RefusingPort refusing;
    const int closedPort = refusing.port();
    Outcome refused;
    OSStatus status = send(get("http://127.0.0.1:" + std::to_string(closedPort) + "/").get(), &refused);
    EXPECT_EQ(status, -1004);  // cannot connect: a loader code the client passes on unchanged
    EXPECT_EQ(refused.response, nullptr);
    Outcome bad;
    LMHTTPClient* client = nullptr;
    ASSERT_EQ(LMHTTPClientCreate(&client, 0), 0);
    // A null request is refused by the return value itself, so nothing waits on this promise.
    EXPECT_EQ(LMHTTPClientEnqueue(client, nullptr, 0, 0, &bad.response, nullptr, nullptr, recordOutcome, &bad), kLMParamErr);
    LMHTTPClientDispose(client);
}


TEST_F(LMHTTPClientTest, OverCheckedHTTPSTheURLsCredentialsGoAlongAndNoRedirectLeavesIt) {
    // The target of the redirect from HTTPS to HTTP; its request count shows whether the client
    // ever went there.
    vtest::LoopbackHTTPServer plain([](const vtest::HTTPRequestRecord&) { return vtest::HTTPReply{}; });
    // The server redirects /down to the plain server and otherwise answers with the Authorization
    // header it received.
    vtest::TestNginx nginx(_root.path(), "  location /down { return 302 " + plain.url("/") +
                                             "; }\n  location / { return 200 \"auth=$http_authorization\"; }");
    ASSERT_TRUE(nginx.isRunning()) << "nginx did not start";
    Outcome untrusted;
    EXPECT_NE(send(get(nginx.url("/")).get(), &untrusted), 0);  // its certificate is nobody's yet

    // This setting is not tied to a client or a request, so it applies to all that follow until it
    // is replaced at the end of the test.
    LMHTTPSetExtraTrustAnchorFile(nginx.certificate());
    Outcome secure;
    // Once the certificate is trusted, the credentials in the URL are sent as an Authorization
    // header, which the body echoes.
    EXPECT_EQ(send(get(nginx.url("/", "u:p@")).get(), &secure), 0);
    EXPECT_EQ(bodyOf(secure.response), "auth=Basic dTpw");
    Outcome down;
    // A redirect from HTTPS to plain HTTP is refused with an error. The count of zero below shows
    // that this happens before any connection to the new address is made.
    EXPECT_EQ(send(get(nginx.url("/down")).get(), &down), kLMBadURLErr);
    EXPECT_EQ(plain.requestCount(), 0u);
    LMHTTPSetExtraTrustAnchorFile("");
}

TEST_F(LMHTTPClientTest, ReachabilityIdleAnswersAndReadsOfAnOpenStream) {
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& r) {
        vtest::HTTPReply reply;
        reply.hang = r.target == "/hang";
        reply.body = "streamed body";
        return reply;
    });
    // Caller bit 1: check reachability first.
    pf::HostReachability::setFlagsForTesting(0);
    Outcome unreachable;
    // The check runs before connecting, so the request fails although the server is up, and the
    // server sees no request at all.
    EXPECT_EQ(send(get(server.url("/")).get(), &unreachable, 0x2), kLMHostNotReachableErr);
    pf::HostReachability::setFlagsForTesting(std::nullopt);
    EXPECT_EQ(server.requestCount(), 0u);

    // The counter is atomic because the callback may run on a different thread from the test's.
    struct Idle { std::atomic<int> calls{0}; } idle;
    LMCallbackProc procedure;
    LMCallbackProcInit(&procedure, &idle, [](LMCallbackProc* p, LMFourCharCode message, intptr_t, intptr_t, intptr_t,
                                             intptr_t, intptr_t) -> int32_t {
        // Returning 0 lets the request go on, and another value ends it with that value as its
        // status. The test of the message comes first, so only idle messages are counted, and the
        // third one stops the request.
        return message == kLMCallbackIdle && ++static_cast<Idle*>(p->refCon)->calls >= 3 ? 1234 : 0;
    }, nullptr, nullptr, nullptr);
    LMHTTPClient* client = nullptr;
    ASSERT_EQ(LMHTTPClientCreate(&client, 1), 0);
    Outcome stopped;
    ASSERT_EQ(LMHTTPClientEnqueue(client, get(server.url("/hang")).get(), 0, 0, &stopped.response, nullptr, &procedure,
                                  recordOutcome, &stopped), 0);
    // The server never answers and no time-out is given, so the value returned by the callback is
    // what ends the wait.
    EXPECT_EQ(stopped.status.get_future().get(), 1234);
    LMHTTPClientDispose(client);

    // Without collecting, the exchange completes at its first bytes and the body is read after.
    LMHTTPConnection connection;
    pf::Ref<pf::HTTPMessage> response;
    // Returns with the status and headers while the connection stays open; the loop below fetches
    // the body through the same connection object.
    ASSERT_EQ(LMHTTPSendSynchronous(0, &connection, get(server.url("/")).get(), &response, nullptr, nullptr, 0, 0), 0);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->responseStatusCode(), 200);
    std::string body;
    for (int i = 0; i < 1000; ++i) {
        // Four bytes are too few for the 13-byte body, so it takes at least four reads and the
        // pieces must join up in order.
        uint8_t buffer[4];
        uint32_t count = 0;
        OSStatus status = LMHTTPConnectionRead(&connection, buffer, sizeof(buffer), &count);
        // Appended before the status is checked, so bytes delivered together with the final status
        // are not lost.
        body.append(reinterpret_cast<char*>(buffer), count);
        if (status != 0) break;
        // No bytes with status 0 means that nothing has arrived yet, not that the body has ended,
        // so the loop pauses briefly and tries again.
        if (count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(body, "streamed body");
    LMHTTPConnectionClose(&connection);
}
