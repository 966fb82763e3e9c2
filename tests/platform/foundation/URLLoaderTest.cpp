/*
 * Drives the loader, and the connection class that uses it, against small loopback servers whose
 * lambdas choose a reply from the request. Many tests go through load, which turns a synchronous
 * request into a body, a response and an error to compare; others follow completions, delegate
 * calls and cancellation through promises. The server's record of requests shows what was really
 * sent, which tells a cached answer from a fetched one. Handlers run while the test's own thread
 * waits in a load, so the port and the version number they share with it are atomic.
 */
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLCache.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"

#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <mutex>

namespace {

using pf::HTTPURLResponse;
using pf::Ref;
using pf::URL;
using pf::URLLoader;
using pf::URLRequest;
using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

struct Result {
    std::string body;
    Ref<HTTPURLResponse> response;
    Ref<pf::Error> error;
    // Gives 0 when there is no error, so a table of cases can list 0 for a load that should
    // succeed.
    int64_t code() const { return error ? error->code() : 0; }
};

Result load(URLLoader& loader, const URLRequest& request) {
    Result result;
    // A failed load returns no data and leaves the body empty, just as an empty reply does; the
    // error tells the two apart.
    std::optional<pf::Bytes> data = loader.sendSynchronousRequest(request, &result.response, &result.error);
    if (data) result.body.assign(data->begin(), data->end());
    return result;
}

URLRequest requestFor(const std::string& url) { return URLRequest(URL::URLWithString(url)); }

// A loader with storage and cache of its own, so tests do not see each other's cookies.
Ref<URLLoader> freshLoader() {
    // The cache has 1 << 20 = 1048576 bytes of memory and no disk space, so nothing outlives the
    // loader's own cache.
    return pf::make<URLLoader>(pf::make<pf::HTTPCookieStorage>(), pf::make<pf::URLCache>(1 << 20, 0));
}

TEST(URLLoader, SendsMethodsHeadersAndBodiesAndReadsResponses) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/missing") {
            reply.status = 404;
            reply.body = "nope";
            return reply;
        }
        // The type is sent in mixed case, and the response is expected to report it in lower case.
        // X-Echo returns the token to prove that the request's header arrived.
        reply.headers = {{"Content-Type", "Text/Plain; charset=UTF-8"}, {"X-Echo", r.header("X-Token").value_or("")}};
        reply.body = r.method + " " + r.target + " " + r.body;
        return reply;
    });
    Ref<URLLoader> loader = freshLoader();

    URLRequest get = requestFor(server.url("/path?q=1#ignored"));
    get.setValueForHTTPHeaderField("secret", "X-Token");
    Result got = load(*loader, get);
    ASSERT_FALSE(got.error) << got.error->description();
    // The handler joins method, target and body with spaces, so the empty body leaves a space at
    // the end. The fragment is not sent.
    EXPECT_EQ(got.body, "GET /path?q=1 ");
    EXPECT_EQ(got.response->statusCode(), 200);
    EXPECT_EQ(got.response->valueForHTTPHeaderField("x-echo"), "secret");
    EXPECT_EQ(got.response->mimeType(), "text/plain");
    EXPECT_EQ(got.response->textEncodingName(), "utf-8");
    EXPECT_EQ(got.response->expectedContentLength(), int64_t(got.body.size()));

    struct Case { const char* method; std::string body; const char* expected; };
    const Case cases[] = {
        {"POST", "a=1&b=2", "POST /form a=1&b=2"},
        {"put", std::string(100000, 'x'), nullptr},  // large enough to need several writes
        {"DELETE", "", "DELETE /form "},
        {"POST", "", "POST /form "},
    };
    for (const auto& c : cases) {
        URLRequest request = requestFor(server.url("/form"));
        request.setHTTPMethod(c.method);
        request.setHTTPBody(pf::Bytes(c.body.begin(), c.body.end()));
        Result sent = load(*loader, request);
        ASSERT_FALSE(sent.error) << c.method;
        // Null stands for the body too long for the table, whose expected echo is built here. The
        // method was given as "put" and has to arrive in upper case.
        if (c.expected)
            EXPECT_EQ(sent.body, c.expected);
        else
            EXPECT_EQ(sent.body, "PUT /form " + c.body);
    }

    URLRequest head = requestFor(server.url("/head"));
    head.setHTTPMethod("HEAD");
    Result headed = load(*loader, head);
    ASSERT_FALSE(headed.error);
    // The handler fills in a body for HEAD as well, but the load must deliver none.
    EXPECT_EQ(headed.body, "");
    EXPECT_EQ(server.requests().back().method, "HEAD");

    // An HTTP error status is a response, not a failure.
    Result missing = load(*loader, requestFor(server.url("/missing")));
    EXPECT_FALSE(missing.error);
    EXPECT_EQ(missing.response->statusCode(), 404);
    EXPECT_EQ(missing.body, "nope");
}

TEST(URLLoader, RefusesWhatItCannotLoad) {
    // A port that nothing listens on: bound once, then closed again.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the system to pick a free one. getsockname then reports it in network
    // byte order, hence the ntohs below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    std::string closedPort = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    Ref<URLLoader> loader = freshLoader();
    URLRequest injected = requestFor("http://127.0.0.1:1/");
    // A line break in a value would begin a second header on the wire, so the whole request is
    // refused, with the same code as a bad URL.
    injected.setValueForHTTPHeaderField("1\r\nX-Evil: 2", "X-Field");
    struct Case { URLRequest request; int64_t code; };
    // The last case points at the closed port as well, yet expects another code than the first:
    // with an empty cache and a policy that forbids loading, no connection is tried.
    const Case cases[] = {
        {requestFor(closedPort), pf::PFURLErrorCannotConnectToHost},
        {requestFor("ftp://127.0.0.1/file"), pf::PFURLErrorUnsupportedURL},
        {requestFor("file:///etc/hostname"), pf::PFURLErrorUnsupportedURL},
        {URLRequest(), pf::PFURLErrorBadURL},
        {injected, pf::PFURLErrorBadURL},
        {URLRequest(URL::URLWithString(closedPort), pf::URLRequestCachePolicy::ReturnCacheDataDontLoad),
         pf::PFURLErrorResourceUnavailable},
    };
    for (const auto& c : cases) {
        Result result = load(*loader, c.request);
        ASSERT_TRUE(result.error) << c.request.url().absoluteString();
        EXPECT_EQ(result.error->domain(), pf::PFURLErrorDomain);
        EXPECT_EQ(result.code(), c.code) << c.request.url().absoluteString();
        EXPECT_TRUE(result.body.empty());
    }
}

TEST(URLLoader, FollowsRedirectsUpToTheLimit) {
    // The handler needs the server's port, which is known only once the server exists, so it is
    // filled in below before the first request.
    std::atomic<int> port{0};
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/start") {
            reply.status = 302;
            reply.headers = {{"Location", "next?x=1"}};
        } else if (r.target == "/next?x=1") {
            reply.status = 301;
            reply.headers = {{"Location", "http://127.0.0.1:" + std::to_string(port) + "/final"}};
        } else if (r.target == "/post") {
            reply.status = 303;
            reply.headers = {{"Location", "/final"}};
        } else if (r.target == "/spaced") {
            reply.status = 302;
            reply.headers = {{"Location", "/final page/\xC3\xA9"}};
        } else if (r.target == "/keep") {
            reply.status = 307;
            reply.headers = {{"Location", "/final"}};
        } else if (r.target == "/elsewhere") {
            // This leads back to the same server and port, but under another host name, which is
            // enough to make it another origin.
            reply.status = 302;
            reply.headers = {{"Location", "http://localhost:" + std::to_string(port) + "/final"}};
        } else if (r.target.rfind("/loop", 0) == 0) {
            // Each hop raises the number, /loop0 to /loop1 and so on, so no URL comes twice and
            // only a count of hops can end the chain.
            reply.status = 302;
            reply.headers = {{"Location", "/loop" + std::to_string(std::stoi(r.target.substr(5)) + 1)}};
        } else {
            reply.body = r.method + " " + r.body + " auth=" + r.header("Authorization").value_or("-");
        }
        return reply;
    });
    port = server.port();
    Ref<URLLoader> loader = freshLoader();

    // Takes three requests: /start names the relative "next?x=1", which resolves to /next?x=1, and
    // that names the absolute address of /final.
    Result followed = load(*loader, requestFor(server.url("/start")));
    ASSERT_FALSE(followed.error);
    EXPECT_EQ(followed.body, "GET  auth=-");
    EXPECT_EQ(followed.response->url().absoluteString(), server.url("/final"));

    Result spaced = load(*loader, requestFor(server.url("/spaced")));
    ASSERT_FALSE(spaced.error);
    // The raw space and the two bytes C3 A9 in the Location are percent-escaped, not refused. The
    // response carries the URL that ended the chain, not the one first asked for.
    EXPECT_EQ(spaced.response->url().absoluteString(), server.url("/final%20page/%C3%A9"));

    struct Case { const char* path; const char* expected; };
    const Case cases[] = {
        {"/post", "GET  auth=Bearer t"},       // 303: GET without the body
        {"/keep", "POST body auth=Bearer t"},  // 307: method and body kept
        {"/elsewhere", "GET  auth=-"},         // another origin: no credentials
    };
    for (const auto& c : cases) {
        URLRequest post = requestFor(server.url(c.path));
        post.setHTTPMethod("POST");
        post.setHTTPBody(pf::Bytes{'b', 'o', 'd', 'y'});
        post.setValueForHTTPHeaderField("Bearer t", "Authorization");
        Result result = load(*loader, post);
        ASSERT_FALSE(result.error) << c.path;
        EXPECT_EQ(result.body, c.expected) << c.path;
    }

    size_t before = server.requestCount();
    Result looped = load(*loader, requestFor(server.url("/loop0")));
    EXPECT_EQ(looped.code(), pf::PFURLErrorHTTPTooManyRedirects);
    // The first request is not a redirect, hence the one extra. The redirect that answers the last
    // request is reported as an error and not followed.
    EXPECT_EQ(server.requestCount() - before, size_t(URLLoader::kMaximumRedirects + 1));
}

TEST(URLLoader, TimesOutWhenTheServerNeverAnswers) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.hang = true;
        return reply;
    });
    URLRequest request = requestFor(server.url("/slow"));
    // The server holds the request without answering, so this limit is what ends the load.
    request.setTimeoutInterval(0.2);
    Result result = load(*freshLoader(), request);
    EXPECT_EQ(result.code(), pf::PFURLErrorTimedOut);
    // The error names the URL that was asked for in its user info.
    EXPECT_EQ(result.error->userInfo()[pf::PFURLErrorKey].stringValue(), server.url("/slow"));
    EXPECT_FALSE(result.response);
}

TEST(URLLoader, CancelledTasksCompleteOnceAsCancelledWithoutData) {
    std::promise<void> arrived;
    std::atomic<bool> first{true};
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/hang") {
            reply.hang = true;
            // A promise can be fulfilled only once, so the exchange lets just the first arrival
            // through should the request come again.
            if (first.exchange(false)) arrived.set_value();
        } else {
            reply.body = "done";
        }
        return reply;
    });
    Ref<URLLoader> loader = freshLoader();
    Ref<pf::DispatchQueue> queue = pf::DispatchQueue::serial("test.completions");
    std::mutex mutex;
    std::vector<int64_t> codes;
    std::vector<std::string> bodies;
    std::vector<bool> onQueue;
    // Builds a completion that notes code, body and queue before it fulfils its promise, so a test
    // that has waited finds all three. A second completion of the same task would make set_value
    // throw.
    auto recorder = [&](std::promise<void>& done) {
        return [&](pf::Bytes data, Ref<HTTPURLResponse>, Ref<pf::Error> error) {
            std::lock_guard lock(mutex);
            codes.push_back(error ? error->code() : 0);
            bodies.emplace_back(data.begin(), data.end());
            onQueue.push_back(pf::DispatchQueue::current() == queue.get());
            done.set_value();
        };
    };

    // Cancelled while the server holds the request.
    std::promise<void> hangingDone;
    Ref<pf::URLTask> hanging = loader->loadRequest(requestFor(server.url("/hang")), recorder(hangingDone), queue);
    // Waits until the server has the request, so that the cancel meets a load under way. The
    // second cancel must have no effect.
    arrived.get_future().wait();
    hanging->cancel();
    hanging->cancel();
    hangingDone.get_future().wait();

    // Answered, but cancelled while its completion still waits behind a busy queue.
    std::promise<void> release;
    // Holds the serial queue until release is set, so no later completion can run before the
    // cancel. The shared future can be copied, and with it the block that holds it.
    queue->async([gate = release.get_future().share()] { gate.wait(); });
    std::promise<void> quickDone;
    Ref<pf::URLTask> quick = loader->loadRequest(requestFor(server.url("/quick")), recorder(quickDone), queue);
    while (server.requestCount() < 2) std::this_thread::yield();
    // Both requests, /hang and /quick, have reached the server by now. Whether or not the answer
    // is back, its completion is stuck behind the gate, so the cancel comes first and the data
    // must be dropped.
    quick->cancel();
    release.set_value();
    quickDone.get_future().wait();

    std::lock_guard lock(mutex);
    EXPECT_EQ(codes, (std::vector<int64_t>{pf::PFURLErrorCancelled, pf::PFURLErrorCancelled}));
    EXPECT_EQ(bodies, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(onQueue, (std::vector<bool>{true, true}));
}

TEST(URLLoader, CompletesOnTheMainRunLoopUnlessAQueueIsNamed) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.body = "hello";
        return reply;
    });
    // Plain variables are enough because the completion is due on this thread, inside runOnce.
    bool done = false;
    bool onMain = false;
    std::string body;
    // Neither the loader nor the returned task is kept here, so the load has to hold on to what it
    // needs until it completes.
    freshLoader()->loadRequest(requestFor(server.url("/")), [&](pf::Bytes data, Ref<HTTPURLResponse>, Ref<pf::Error>) {
        onMain = pf::RunLoop::current() == pf::RunLoop::main();
        body.assign(data.begin(), data.end());
        done = true;
    });
    while (!done) pf::RunLoop::main()->runOnce(1.0);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(body, "hello");
}

TEST(URLLoader, StoresAndSendsCookiesByHost) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/login") {
            reply.status = 302;
            // The first cookie covers the whole site, the second only paths under /account, where
            // the redirect leads.
            reply.headers = {{"Set-Cookie", "session=abc; Path=/"}, {"Set-Cookie", "narrow=1; Path=/account"},
                             {"Location", "/account/home"}};
        }
        reply.body = r.header("Cookie").value_or("-");
        return reply;
    });
    Ref<URLLoader> loader = freshLoader();
    // The cookies set by the redirect travel with the hop it leads to.
    EXPECT_EQ(load(*loader, requestFor(server.url("/login"))).body, "narrow=1; session=abc");
    // This path lies outside /account, so the narrower cookie stays behind. Above, both matched,
    // and the one with the longer path came first.
    EXPECT_EQ(load(*loader, requestFor(server.url("/other"))).body, "session=abc");
    // The same server by another name is another host.
    EXPECT_EQ(load(*loader, requestFor(server.url("/other", "localhost"))).body, "-");

    URLRequest without = requestFor(server.url("/other"));
    without.setHTTPShouldHandleCookies(false);
    EXPECT_EQ(load(*loader, without).body, "-");
    URLRequest own = requestFor(server.url("/other"));
    // A Cookie header set by the caller replaces the stored cookies; the two are not merged.
    own.setValueForHTTPHeaderField("mine=1", "Cookie");
    EXPECT_EQ(load(*loader, own).body, "mine=1");
    EXPECT_EQ(loader->cookieStorage()->cookies().size(), 2u);
}

TEST(URLLoader, AnswersFromTheCacheAndRevalidatesWithTheServer) {
    // The number goes into both the body and the ETag, so the body of an answer tells which state
    // of the server it comes from.
    std::atomic<int> version{1};
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        std::string tag = "\"v" + std::to_string(version.load()) + "\"";
        if (r.target == "/fresh") {
            reply.headers = {{"Cache-Control", "max-age=600"}};
        } else if (r.target == "/validated") {
            reply.headers = {{"Cache-Control", "no-cache"}, {"ETag", tag}};
            // A request without the field never equals the tag and falls through to the full
            // reply.
            if (r.header("If-None-Match") == tag) {
                reply.status = 304;
                reply.headers.push_back({"X-Revalidated", "yes"});
                return reply;
            }
        } else if (r.target == "/dated") {
            reply.headers = {{"Cache-Control", "max-age=0, must-revalidate"},
                             {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}};
            if (r.header("If-Modified-Since") == "Sun, 06 Nov 1994 08:49:37 GMT") {
                reply.status = 304;
                return reply;
            }
        } else if (r.target == "/secret") {
            reply.headers = {{"Cache-Control", "no-store, max-age=600"}};
        }
        reply.body = r.target + " body " + std::to_string(version.load());
        return reply;
    });
    Ref<URLLoader> loader = freshLoader();
    // Counts the requests for a path that reached the server; a count that stays the same means
    // the cache answered.
    auto hits = [&](const std::string& path) {
        size_t count = 0;
        for (const auto& r : server.requests()) count += r.target == path;
        return count;
    };

    EXPECT_EQ(load(*loader, requestFor(server.url("/fresh"))).body, "/fresh body 1");
    // From here a fetched answer would read "body 2", so getting "body 1" again shows that the
    // stored copy was used.
    version = 2;
    EXPECT_EQ(load(*loader, requestFor(server.url("/fresh"))).body, "/fresh body 1");
    EXPECT_EQ(hits("/fresh"), 1u);
    URLRequest reload = requestFor(server.url("/fresh"));
    // This policy skips the lookup although the entry is still fresh, but the answer is stored all
    // the same.
    reload.setCachePolicy(pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(load(*loader, reload).body, "/fresh body 2");
    EXPECT_EQ(hits("/fresh"), 2u);
    // The reload replaced the stored entry.
    URLRequest offline = requestFor(server.url("/fresh"));
    offline.setCachePolicy(pf::URLRequestCachePolicy::ReturnCacheDataDontLoad);
    EXPECT_EQ(load(*loader, offline).body, "/fresh body 2");

    // Must stay the same for the next two loads: the stored tag "v1" then matches, and the server
    // answers 304 instead of sending a body.
    version = 1;
    EXPECT_EQ(load(*loader, requestFor(server.url("/validated"))).body, "/validated body 1");
    // The server's reply is a bare 304. The caller sees the stored body and the stored status 200,
    // with the header that only the 304 carried merged in.
    Result revalidated = load(*loader, requestFor(server.url("/validated")));
    EXPECT_EQ(revalidated.body, "/validated body 1");
    EXPECT_EQ(revalidated.response->statusCode(), 200);
    EXPECT_EQ(revalidated.response->valueForHTTPHeaderField("X-Revalidated"), "yes");
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"v1\"");
    version = 3;  // the tag changes: a full response replaces the entry
    EXPECT_EQ(load(*loader, requestFor(server.url("/validated"))).body, "/validated body 3");
    // The first fetch, the 304 and the full reply after the tag changed make three.
    EXPECT_EQ(hits("/validated"), 3u);

    EXPECT_EQ(load(*loader, requestFor(server.url("/dated"))).body, "/dated body 3");
    // With max-age=0 the entry is stale at once, so the second load asks with If-Modified-Since.
    // The 304 keeps "body 3" although the server is at 4, and two hits show that it was asked.
    version = 4;
    EXPECT_EQ(load(*loader, requestFor(server.url("/dated"))).body, "/dated body 3");
    EXPECT_EQ(hits("/dated"), 2u);

    // The no-store beats the max-age beside it: the next load fetches again and sees the new
    // version.
    EXPECT_EQ(load(*loader, requestFor(server.url("/secret"))).body, "/secret body 4");
    version = 5;
    EXPECT_EQ(load(*loader, requestFor(server.url("/secret"))).body, "/secret body 5");

    // A caller's own conditional request gets the 304 itself.
    URLRequest own = requestFor(server.url("/validated"));
    // The tag matches the server's version 5, while the stored entry dates from version 3.
    // Answering this 304 with the stored body would give the caller outdated content.
    own.setValueForHTTPHeaderField("\"v5\"", "If-None-Match");
    version = 5;
    EXPECT_EQ(load(*loader, own).response->statusCode(), 304);
}

// Writes down what a connection tells it, in order.
class RecordingDelegate final : public pf::Object, public pf::URLConnectionDelegate {
public:
    std::vector<std::string> events;
    std::string body;
    // Fulfilled by failure or finish, whichever ends the load. It can be set only once, so each
    // connection needs a delegate of its own.
    std::promise<void> ended;

    void connectionDidReceiveResponse(pf::URLConnection&, const Ref<pf::URLResponse>& response) override {
        events.push_back("response " + std::to_string(pf::dynamicCast<HTTPURLResponse>(response)->statusCode()));
    }
    void connectionDidReceiveData(pf::URLConnection&, const pf::Bytes& data) override {
        // Pieces that follow each other count as one event, since the number a body arrives in is
        // not fixed. A response must come first, because back() needs an entry to look at.
        if (events.back() != "data") events.push_back("data");
        body.append(data.begin(), data.end());
    }
    void connectionDidFailWithError(pf::URLConnection&, const Ref<pf::Error>& error) override {
        events.push_back("fail " + std::to_string(error->code()));
        ended.set_value();
    }
    void connectionDidFinishLoading(pf::URLConnection&) override {
        events.push_back("finish");
        ended.set_value();
    }

private:
    // Private, so instances can't be locals or be deleted from outside; they go when their last
    // reference does.
    ~RecordingDelegate() override = default;
};

TEST(URLConnection, ReportsResponseDataAndEndToItsDelegateInOrder) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/hang") {
            reply.hang = true;
            return reply;
        }
        reply.status = r.target == "/gone" ? 410 : 200;
        reply.body = std::string(300000, 'z');
        return reply;
    });
    Ref<URLLoader> loader = freshLoader();
    struct Case { const char* path; double timeout; std::vector<std::string> events; };
    // A 410 still runs through response, data and finish; only the load that gets no answer ends
    // in a failure.
    const Case cases[] = {
        {"/ok", 60, {"response 200", "data", "finish"}},
        {"/gone", 60, {"response 410", "data", "finish"}},
        {"/hang", 0.1, {"fail -1001"}},
    };
    for (const auto& c : cases) {
        auto delegate = pf::make<RecordingDelegate>();
        URLRequest request = requestFor(server.url(c.path));
        request.setTimeoutInterval(c.timeout);
        // Created without starting, so that the delegate queue can be set before there is
        // something to report.
        auto connection = pf::make<pf::URLConnection>(request, pf::IWeak<pf::URLConnectionDelegate>(delegate),
                                                      false, loader);
        connection->setDelegateQueue(pf::DispatchQueue::serial("test.delegate"));
        connection->start();
        connection = nullptr;  // a started connection keeps itself alive
        // The connection refers to its delegate weakly, so the local reference has to last until
        // the end has been reported.
        delegate->ended.get_future().wait();
        EXPECT_EQ(delegate->events, c.events) << c.path;
        if (c.events.size() == 3) {
            // The pieces that were folded into one event must still add up to the whole body.
            EXPECT_EQ(delegate->body.size(), 300000u);
        }
    }
}

TEST(URLConnection, TellsNothingAfterCancel) {
    std::promise<void> arrived;
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) {
        arrived.set_value();
        HTTPReply reply;
        reply.hang = true;
        return reply;
    });
    auto delegate = pf::make<RecordingDelegate>();
    // Counted once the delegate exists, so whatever the block below creates has to be gone again
    // for the count to come back down.
    int64_t before = pf::Object::liveObjectCount();
    {
        // Started on creation: no start() follows, and the wait below ends only when the request
        // reaches the server.
        auto connection = pf::make<pf::URLConnection>(requestFor(server.url("/hang")),
                                                      pf::IWeak<pf::URLConnectionDelegate>(delegate), true,
                                                      freshLoader());
        arrived.get_future().wait();
        connection->cancel();
    }
    // The cancelled load ends on the network thread, and with it the connection, its task and
    // its loader.
    (void)load(*freshLoader(), requestFor("http://127.0.0.1:1/"));  // a barrier: runs after the cancel
    // The last references are dropped on another thread, so the count is polled, at most 200 times
    // with 5 ms between, about a second, and less if it falls sooner.
    for (int i = 0; i < 200 && pf::Object::liveObjectCount() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_LE(pf::Object::liveObjectCount(), before);
    EXPECT_TRUE(delegate->events.empty());
}


TEST(URLLoader, RefusesResponsesItCannotRead) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/garbage") reply.raw = "this is not HTTP\r\n\r\n";
        if (r.target == "/nothing") reply.raw = "";
        // Announces 100 bytes but sends 9, so the connection ends in the middle of the body.
        if (r.target == "/short") reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this";
        // The length is right, 5 bytes announced and sent, but they are not gzip data, so the
        // failure comes from decoding and not from the connection.
        if (r.target == "/badgzip")
            reply.raw = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 5\r\n\r\nnotgz";
        return reply;
    });
    struct Case { const char* path; int64_t code; };
    const Case cases[] = {
        {"/garbage", pf::PFURLErrorBadServerResponse},
        {"/nothing", pf::PFURLErrorBadServerResponse},
        {"/short", pf::PFURLErrorNetworkConnectionLost},
        {"/badgzip", pf::PFURLErrorCannotDecodeContentData},
    };
    Ref<URLLoader> loader = freshLoader();
    for (const auto& c : cases) {
        Result result = load(*loader, requestFor(server.url(c.path)));
        EXPECT_EQ(result.code(), c.code) << c.path;
        // For /short some of the body did arrive, but a failed load passes none of it on.
        EXPECT_TRUE(result.body.empty()) << c.path;
    }
}

// A body beyond the request's bound ends the load, whether its length was announced or not; a body
// within it, or a request without one, loads whole.
TEST(URLLoader, ABodyBeyondTheRequestsBoundEndsTheLoad) {
    const std::string body(1000, 'x');
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        // With no Content-Length the body lasts until the connection closes, so the loader can
        // notice the excess only by counting what it receives.
        if (r.target == "/unannounced") reply.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
        else reply.body = body;
        return reply;
    });
    struct Case {
        const char* path;
        size_t bound;
        int64_t code;
    };
    // The bound is inclusive: a body of 1000 bytes fails at 999 and passes at 1000. A bound of 0
    // means there is none.
    const Case cases[] = {
        {"/announced", 999, pf::PFURLErrorDataLengthExceedsMaximum},
        {"/unannounced", 999, pf::PFURLErrorDataLengthExceedsMaximum},
        {"/announced", 1000, 0},
        {"/unannounced", 1000, 0},
        {"/announced", 0, 0},
    };
    Ref<URLLoader> loader = freshLoader();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.bound);
        URLRequest request = requestFor(server.url(c.path));
        request.setMaximumBodyLength(c.bound);
        Result result = load(*loader, request);
        EXPECT_EQ(result.code(), c.code);
        // Going over the bound yields nothing at all, not the first 999 bytes.
        EXPECT_EQ(result.body, c.code ? std::string() : body);
    }
}

TEST(URLLoader, TheSharedLoaderUsesTheCacheThatIsSharedWhenALoadStarts) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.headers = {{"Cache-Control", "max-age=600"}};
        reply.body = "cached";
        return reply;
    });
    // Fetched before the new cache is installed, so the checks below fail if the loader holds on
    // to the cache that was shared earlier.
    Ref<URLLoader> shared = URLLoader::sharedLoader();
    auto installed = pf::make<pf::URLCache>(65536, 0);
    pf::URLCache::setSharedURLCache(installed);
    EXPECT_EQ(shared->cache(), installed);
    ASSERT_EQ(load(*shared, requestFor(server.url("/page"))).body, "cached");
    EXPECT_TRUE(installed->cachedResponseForRequest(requestFor(server.url("/page"))));
}


TEST(URLLoader, AnswersFromADiskCacheLeftByAnEarlierProcess) {
    vtest::TestRoot root;
    std::string folder = root.pathFor("var/mobile/Library/Caches/URLs");
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.headers = {{"Cache-Control", "max-age=600"}, {"Content-Type", "application/x-plist"}};
        reply.body = "<plist/>";
        return reply;
    });
    {
        // The block lets go of the first loader and its memory cache, so what remains of the reply
        // is in the folder.
        auto first = pf::make<URLLoader>(nullptr, pf::make<pf::URLCache>(1 << 16, 1 << 20, folder));
        ASSERT_EQ(load(*first, requestFor(server.url("/bag"))).body, "<plist/>");
    }
    auto second = pf::make<URLLoader>(nullptr, pf::make<pf::URLCache>(1 << 16, 1 << 20, folder));
    Result cached = load(*second, requestFor(server.url("/bag")));
    EXPECT_EQ(cached.body, "<plist/>");
    EXPECT_EQ(cached.response->mimeType(), "application/x-plist");
    // The second load added no request: the file answered it, well within its 600 seconds, and
    // brought the content type along with the body.
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
