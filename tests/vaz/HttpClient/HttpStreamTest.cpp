/*
 * Drives HttpStream over real loopback connections and checks both ends: what the stream reports
 * and what the server recorded. A typical test starts a server with a handler, opens a stream on
 * its URL, reads the body through the istream interface, then compares bytes, position and
 * lastError with the recorded requests. Later tests cover redirects, timeouts, aborts and TLS peer
 * checks, using a shared test CA whose root the fixture hands to the HTTP library. Handlers often
 * capture test locals by reference, so those locals must be declared before the server and given
 * their value before the open that triggers the handler.
 */
#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"

#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"
#include "vaz/vurozu-partners/src/HttpClient/X509Cert.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <openssl/pem.h>

#include <sys/resource.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::http;
using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;
using vaztest::reply;
using vaztest::rawReply;

namespace {

class HttpStreamTest : public vaztest::HttpLibFixture {
protected:
    // HTTP is started in the constructor, before a test body runs, with the test CA's root, so
    // that its servers' certificates can be verified.
    HttpStreamTest() { startHttp(vaztest::HttpTestCA::shared().rootFile()); }

    // A bound of -1 means it is not given: 0 and -1 ask for "bytes=0-", while -1 and -1 send no
    // Range line at all. The end is inclusive, so 100 and 199 ask for 100 bytes.
    static IHttpStream::Request get(const std::string& url, int64_t start = -1, int64_t end = -1) {
        IHttpStream::Request request;
        request.url = url;
        request.rangeStart = start;
        request.rangeEnd = end;
        return request;
    }
    // A read that comes up short sets failbit but still leaves its count in gcount, hence the
    // second condition. For 5000 bytes in blocks of 4096, the first read succeeds, the second
    // fails with 904 bytes that are still appended, and the third gets 0 and ends the loop. A
    // broken transfer ends it the same way as a complete one, so only lastError tells them apart.
    static std::string readAll(IHttpStream& stream, size_t block = 4096) {
        std::string out;
        std::string chunk(block, '\0');
        while (stream.read(chunk.data(), static_cast<std::streamsize>(block)) || stream.gcount() > 0)
            out.append(chunk.data(), static_cast<size_t>(stream.gcount()));
        return out;
    }
    // Longer than one block of readAll, so reading it also covers the short last block.
    const std::string body = vaztest::patternBody(5000);
};

TEST_F(HttpStreamTest, RangesAreSentAndPositionsFollowThem) {
    LoopbackHTTPServer server([&](const HTTPRequestRecord& request) { return vaztest::rangeReply(request, body); });
    // The expected size is that of the whole resource, not of the part asked for: the 100 byte
    // range still reports 5000.
    struct Case {
        int64_t start, end;
        std::optional<std::string> range;
        std::string expected;
        int64_t size;
    } cases[] = {
        {0, -1, "bytes=0-", body, 5000},
        {100, 199, "bytes=100-199", body.substr(100, 100), 5000},
        {-1, -1, std::nullopt, body, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        HttpStream stream;
        // The server is shared by the cases, so the count before the open is the index of the
        // request this case sends.
        size_t before = server.requestCount();
        ASSERT_TRUE(stream.open(get(server.url("/file"), c.start, c.end)));
        // A request without a start begins at position 0, not at -1.
        EXPECT_EQ(stream.tellgp(), std::max<int64_t>(c.start, 0));
        EXPECT_EQ(stream.size(), c.size);
        EXPECT_EQ(readAll(stream), c.expected);
        EXPECT_EQ(stream.lastError(), DZErr_OK);
        EXPECT_EQ(server.requests()[before].header("Range"), c.range);
    }
}

TEST_F(HttpStreamTest, TheNoRangeHeaderFlagKeepsThePositionOnly) {
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) { return reply(200, body.substr(300, 50)); });
    HttpStream stream;
    // The second argument suppresses the Range line because the URL itself names the range. The
    // server answers a plain 200 with just 50 bytes, and the stream must still count from 300,
    // ending at 350.
    ASSERT_TRUE(stream.open(get(server.url("/f?range=300-349"), 300, 349), true));
    EXPECT_EQ(stream.tellgp(), 300);
    EXPECT_EQ(readAll(stream), body.substr(300, 50));
    EXPECT_EQ(stream.tellgp(), 350);
    EXPECT_FALSE(server.requests()[0].header("Range"));
}

TEST_F(HttpStreamTest, GzipBodiesArriveInflatedUntilCompressionIsOff) {
    std::string gz;
    ASSERT_EQ(util::StringCompressor::deflateGzip(gz, body), DZErr_OK);
    LoopbackHTTPServer server([&](const HTTPRequestRecord& request) {
        // Compresses only when asked to, so a plain body in the second half of the test goes with
        // a request that carried no Accept-Encoding.
        if (request.header("Accept-Encoding")) return reply(200, gz, {{"Content-Encoding", "gzip"}});
        return reply(200, body);
    });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server.url("/gz"))));
    EXPECT_EQ(readAll(stream), body);
    EXPECT_EQ(server.requests()[0].header("Accept-Encoding"), "gzip;q=1.0, identity; q=0.5, *;q=0");

    stream.disableCompression();
    // Opening twice shows that the setting belongs to the stream and is not used up by the first
    // open.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(stream.open(get(server.url("/plain"))));
        EXPECT_EQ(readAll(stream), body);
    }
    EXPECT_FALSE(server.requests()[1].header("Accept-Encoding"));
    EXPECT_FALSE(server.requests()[2].header("Accept-Encoding"));
}

TEST_F(HttpStreamTest, HeadersMatchWithoutCaseAndAreTrimmed) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        // The lines vary on purpose: a trailing space, no space after the colon, a tab in its
        // place, and one name in two spellings. The two spellings must merge into one list in
        // order of arrival, "a" before "b".
        return rawReply("HTTP/1.1 200 OK\r\nx-hmac: v1 \r\nX-Other:v2\r\nX-Multi: a\r\nx-multi:\tb\r\n"
                         "Content-Length: 2\r\nConnection: close\r\n\r\nok");
    });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server.url("/h"))));
    EXPECT_EQ(stream.getHeader("X-HMAC"), std::vector<std::string>{"v1"});
    EXPECT_EQ(stream.getHeader("x-other"), std::vector<std::string>{"v2"});
    EXPECT_EQ(stream.getHeader("X-MULTI"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(stream.getHeader("Missing").empty());
    EXPECT_EQ(stream.getResponseCode(), 200);
}

TEST_F(HttpStreamTest, SizeComesFromContentRangeThenLength) {
    // Content-Range wins over Content-Length: 5000 is reported although only 100 bytes follow. A
    // total of "*" means unknown and gives -1, with no fallback to the length of 100. With neither
    // line the size is -1 as well.
    struct Case {
        std::string headers;
        int64_t size;
    } cases[] = {
        {"Content-Range: bytes 0-99/5000\r\nContent-Length: 100\r\n", 5000},
        {"Content-Range: bytes 0-99/*\r\nContent-Length: 100\r\n", -1},
        {"Content-Length: 100\r\n", 100},
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers);
        LoopbackHTTPServer server([&](const HTTPRequestRecord&) {
            return rawReply("HTTP/1.1 200 OK\r\n" + c.headers + "Connection: close\r\n\r\n" + std::string(100, 'x'));
        });
        HttpStream stream;
        ASSERT_TRUE(stream.open(get(server.url("/s"))));
        EXPECT_EQ(stream.size(), c.size);
        // An unknown size does not shorten the body; without a Content-Length it ends where the
        // server closes the connection.
        EXPECT_EQ(readAll(stream).size(), 100u);
    }
}

TEST_F(HttpStreamTest, SeeksReadAheadInTheRequestOrAskAgain) {
    const std::string big = vaztest::patternBody(100000);
    LoopbackHTTPServer server([&](const HTTPRequestRecord& request) { return vaztest::rangeReply(request, big); });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server.url("/big"), 0, -1)));
    std::string first(100, '\0');
    ASSERT_TRUE(stream.read(first.data(), 100));
    EXPECT_EQ(first, big.substr(0, 100));

    // The count is the running total of requests after the step, not those of the step alone. From
    // position 100, going to 8000 skips 7900 bytes within the open response. Going back to 10
    // needs a new request, and so does the jump from 74 to 40000. From 40064, the 436 bytes to
    // 40500 are skipped again without one.
    struct Step {
        int64_t target;
        size_t requests;
        std::optional<std::string> range;
    } steps[] = {
        {8000, 1, std::nullopt},
        {10, 2, "bytes=10-"},
        {40000, 3, "bytes=40000-"},
        {40500, 3, std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.target);
        stream.seekgp(step.target);
        ASSERT_TRUE(stream.good());
        EXPECT_EQ(stream.tellgp(), step.target);
        std::string chunk(64, '\0');
        ASSERT_TRUE(stream.read(chunk.data(), 64));
        EXPECT_EQ(chunk, big.substr(static_cast<size_t>(step.target), 64));
        // Counted after the read, so the check holds whether a new request goes out at the seek or
        // at the first read after it.
        ASSERT_EQ(server.requestCount(), step.requests);
        if (step.range) {
            EXPECT_EQ(server.requests().back().header("Range"), step.range);
        }
    }
    // A seek from the end depends on the known total size: 100000 - 5 puts the position at 99995.
    stream.seekgp(-5, std::ios_base::end);
    std::string tail(5, '\0');
    ASSERT_TRUE(stream.read(tail.data(), 5));
    EXPECT_EQ(tail, big.substr(big.size() - 5));
    // A negative absolute target is refused by failing the stream.
    stream.seekgp(-1);
    EXPECT_TRUE(stream.fail());
}

TEST_F(HttpStreamTest, PostsCarryBodyWithoutExpectAndHeadHasNoBody) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& request) {
        return reply(200, request.method == "POST" ? request.body : "body");
    });
    HttpStream stream;
    IHttpStream::Request post;
    // Method 1 is sent as POST and method 2, further down, as HEAD.
    post.method = 1;
    post.url = server.url("/p");
    post.headers = {"X-Sign: s1"};
    // A body this large is one that an HTTP client might announce with "Expect: 100-continue"
    // before sending it; the check below wants no such line.
    std::string payload(70000, 'p');
    post.body.assign(payload.begin(), payload.end());
    ASSERT_TRUE(stream.open(post));
    EXPECT_EQ(readAll(stream), payload);
    HTTPRequestRecord seen = server.requests()[0];
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.header("X-Sign"), "s1");
    EXPECT_FALSE(seen.header("Expect"));

    IHttpStream::Request head;
    head.method = 2;
    head.url = server.url("/h");
    ASSERT_TRUE(stream.open(head));
    EXPECT_EQ(stream.getResponseCode(), 200);
    // The handler supplies "body" for this request too, yet a HEAD answer must read as empty.
    EXPECT_EQ(readAll(stream), "");
    EXPECT_EQ(server.requests()[1].method, "HEAD");

    IHttpStream::Request other;
    // For this method the open succeeds and the stream stays good, but nothing is sent: the count
    // stays at the two requests made before.
    other.method = 3;
    other.url = server.url("/x");
    EXPECT_TRUE(stream.open(other));
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpStreamTest, AReceiveBufferSizeIsSetOnTheNextConnection) {
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) { return reply(200, body); });
    HttpStream stream;
    // Has to come before the open, since the size applies to the next connection made.
    stream.setTcpRecvBuffer(8192);
    ASSERT_TRUE(stream.open(get(server.url("/rcvbuf"))));
    EXPECT_EQ(readAll(stream), body);
    EXPECT_EQ(stream.getLocalIpAddress(), "127.0.0.1");
    EXPECT_EQ(stream.getEffectiveServerIpAddress(), "127.0.0.1");
    EXPECT_GE(stream.getConnectTime(), 0);
    // Response data cannot start before the connection stands, so the second time is never the
    // smaller one.
    EXPECT_GE(stream.getStartTransferTime(), stream.getConnectTime());
}

// A 404 is a completed exchange: the open succeeds, the error page can be read and lastError stays
// OK. Callers have to look at getResponseCode to notice it.
TEST_F(HttpStreamTest, HttpErrorStatusIsNoStreamFailure) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(404, "missing"); });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server.url("/none"))));
    EXPECT_EQ(stream.getResponseCode(), 404);
    EXPECT_EQ(readAll(stream), "missing");
    EXPECT_EQ(stream.lastError(), DZErr_OK);
}

TEST_F(HttpStreamTest, SignedPostsFollowRedirectsOnlyOverHttps) {
    auto& ca = vaztest::HttpTestCA::shared();
    // Echoes method and body, so "POST:hi" proves that both survived the 302, a status after which
    // many clients switch to GET.
    auto target = ca.server("good", [](const HTTPRequestRecord& request) {
        return reply(200, request.method + ":" + request.body);
    });
    LoopbackHTTPServer plain([](const HTTPRequestRecord&) { return reply(200, "plain"); });
    // The redirecting server reads this on each request, so assigning it before an open chooses
    // the target. It is declared before that server and therefore outlives it.
    std::string location;
    auto first = ca.server("good", [&](const HTTPRequestRecord&) {
        return reply(302, "", {{"Location", location}});
    });

    IHttpStream::Request post;
    post.method = 1;
    post.url = first->url("/start");
    post.headers = {"X-Signature: abc"};
    post.body = {'h', 'i'};

    location = target->url("/moved");
    HttpStream stream;
    ASSERT_TRUE(stream.open(post));
    EXPECT_EQ(readAll(stream), "POST:hi");
    EXPECT_EQ(stream.getEffectiveUrl(), location);
    ASSERT_EQ(target->requestCount(), 1u);
    EXPECT_EQ(target->requests()[0].header("X-Signature"), "abc");

    // From https to plain http with a signed line in the request: the open still succeeds, but the
    // exchange stops at the 302 and the caller gets that answer.
    location = plain.url("/downgrade");
    ASSERT_TRUE(stream.open(post));
    EXPECT_EQ(stream.lastError(), DZErr_OK);
    EXPECT_EQ(stream.getResponseCode(), 302);
    EXPECT_EQ(stream.getHeader("Location"), std::vector<std::string>{location});
    // The effective URL is the target that was not followed, not the URL that answered, so a
    // caller can see where the redirect pointed.
    EXPECT_EQ(stream.getEffectiveUrl(), location);
    EXPECT_EQ(plain.requestCount(), 0u);

    // Without signed lines the same downgrade is followed.
    ASSERT_TRUE(stream.open(get(first->url("/start"))));
    EXPECT_EQ(readAll(stream), "plain");
    EXPECT_EQ(stream.getEffectiveUrl(), location);

    // A scheme no request follows fails the transfer; only signed lines make it a 3xx answer.
    location = "ftp://127.0.0.1/elsewhere";
    EXPECT_FALSE(stream.open(get(first->url("/start"))));
    EXPECT_EQ(stream.lastError(), DZErr_BadParameter);
    ASSERT_TRUE(stream.open(post));
    EXPECT_EQ(stream.getResponseCode(), 302);
    EXPECT_EQ(stream.getEffectiveUrl(), location);
}

// Lines a request carries go on with a redirect only to its own host or to one the request
// trusts; towards any other host the exchange ends at the 3xx answer, and that host hears nothing.
TEST_F(HttpStreamTest, SignedLinesFollowARedirectOnlyToATrustedHost) {
    auto& ca = vaztest::HttpTestCA::shared();
    auto elsewhere = ca.server("localhost", [](const HTTPRequestRecord& request) {
        return reply(200, request.method + ":" + request.body);
    });
    // Shares the host of the first server and sends the request on to the other host, which makes
    // a chain of two redirects. The 307 status keeps method and body.
    auto sameHost = ca.server("good", [&](const HTTPRequestRecord&) {
        return reply(307, "", {{"Location", elsewhere->url("/moved", "localhost")}});
    });
    std::string location;
    auto first = ca.server("good", [&](const HTTPRequestRecord&) { return reply(302, "", {{"Location", location}}); });

    struct Case {
        const char* name;
        std::string location;
        bool signedLines;
        // Decides by host name whether the lines may go there. Left empty, it adds no host to the
        // request's own.
        std::function<bool(const std::string&)> trusted;
        bool followed;
    } cases[] = {
        {"another host", elsewhere->url("/moved", "localhost"), true, nullptr, false},
        {"another host the request does not trust", elsewhere->url("/moved", "localhost"), true,
         [](const std::string& host) { return host == "127.0.0.2"; }, false},
        {"a trusted host", elsewhere->url("/moved", "localhost"), true,
         [](const std::string& host) { return host == "localhost"; }, true},
        {"its own host, then another", sameHost->url("/next"), true, nullptr, false},
        {"another host without lines to keep", elsewhere->url("/moved", "localhost"), false, nullptr, true},
    };
    for (const Case& c : cases) {
        location = c.location;
        // The target server is shared by the cases, so its requests are compared with the count
        // before this open.
        const size_t before = elsewhere->requestCount();
        IHttpStream::Request post;
        post.method = 1;
        post.url = first->url("/start");
        // Without lines of its own the request is not bound by the host rule, and its redirect to
        // another host is followed.
        if (c.signedLines) post.headers = {"X-CTicket: t1"};
        post.body = {'h', 'i'};
        post.trustedRedirectHost = c.trusted;
        HttpStream stream;
        ASSERT_TRUE(stream.open(post)) << c.name;
        EXPECT_EQ(stream.lastError(), DZErr_OK) << c.name;
        if (c.followed) {
            EXPECT_EQ(readAll(stream), "POST:hi") << c.name;
            ASSERT_EQ(elsewhere->requestCount(), before + 1) << c.name;
            EXPECT_EQ(elsewhere->requests().back().header("X-CTicket"),
                      c.signedLines ? std::optional<std::string>("t1") : std::nullopt)
                << c.name;
        } else {
            // Dividing by 100 accepts either status: 302 when the first server's redirect is the
            // one held back, 307 when it is the second hop of the chain.
            EXPECT_EQ(stream.getResponseCode() / 100, 3) << c.name;
            // In the chained case this is the target of the second redirect, not the location set
            // above: the first hop was followed and only the next one held back.
            EXPECT_EQ(stream.getEffectiveUrl(), elsewhere->url("/moved", "localhost")) << c.name;
            EXPECT_EQ(elsewhere->requestCount(), before) << c.name << ": the lines reached the other host";
        }
    }
}

TEST_F(HttpStreamTest, ConnectionFailuresGiveTheirCodes) {
    HttpStream stream;
    vtest::RefusingPort refusing;
    EXPECT_FALSE(stream.open(get("http://127.0.0.1:" + std::to_string(refusing.port()) + "/")));
    EXPECT_EQ(stream.lastError(), DZErr_ConnRefused);
    EXPECT_TRUE(stream.fail());
    // The .invalid domain is reserved and never resolves, so this fails at the name lookup.
    EXPECT_FALSE(stream.open(get("http://nonexistent.invalid/")));
    EXPECT_EQ(stream.lastError(), DZErr_NotFound);
    // An unsupported scheme counts as a bad parameter, not as a connection failure.
    EXPECT_FALSE(stream.open(get("unknown://127.0.0.1/")));
    EXPECT_EQ(stream.lastError(), DZErr_BadParameter);
}

TEST_F(HttpStreamTest, SilentServerEndsTheReadShortWithTimedOut) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        // Announces 1000 bytes but sends 100, so the open succeeds and the read is left waiting
        // for the other 900.
        reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'a');
        reply.hang = true;
        return reply;
    });
    HttpStream stream;
    stream.setTimeout(300);
    ASSERT_TRUE(stream.open(get(server.url("/slow"))));
    std::string buffer(1000, '\0');
    // The server keeps the connection open and silent until it is destroyed, after the read:
    // only the limit can end the read, and a read that outwaited it would hang here.
    stream.read(buffer.data(), 1000);
    // Bytes that arrived before the limit are still handed over; the timeout shows only in
    // lastError.
    EXPECT_EQ(stream.gcount(), 100);
    EXPECT_EQ(stream.lastError(), DZErr_TimedOut);
}

TEST_F(HttpStreamTest, ATransferOutlastingTheTimeoutIsCutOffEvenWhileDataFlows) {
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) { return reply(200, vaztest::patternBody(4000)); });
    // 100 bytes every 40 ms: never silent for long, but 1.6 s in all.
    server.setTrickle(100, 40);
    HttpStream stream;
    // The limit covers the transfer as a whole, not just its silent stretches. At 100 bytes every
    // 40 ms, 300 ms let through roughly 700 of the 4000 bytes; the exact number depends on timing,
    // so only its bounds are checked.
    stream.setTimeout(300);
    ASSERT_TRUE(stream.open(get(server.url("/steady"))));
    std::string buffer(4000, '\0');
    stream.read(buffer.data(), 4000);
    EXPECT_GT(stream.gcount(), 0);
    EXPECT_LT(stream.gcount(), 4000);
    EXPECT_EQ(stream.lastError(), DZErr_TimedOut);
}

TEST_F(HttpStreamTest, ABrokenBodyFailsTheOpenOrTheReadThatMeetsIt) {
    {
        // The first body bytes and the break come in one delivery: the open itself failed.
        LoopbackHTTPServer server([](const HTTPRequestRecord&) {
            // The chunk size 258 is hexadecimal for 600, matching the bytes that follow. The next
            // size line, "zz", is no hexadecimal number and breaks the body.
            return rawReply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n258\r\n" + std::string(600, 'a') +
                                "\r\nzz\r\n",
                            true);
        });
        HttpStream stream;
        EXPECT_FALSE(stream.open(get(server.url("/broken"))));
        EXPECT_TRUE(stream.fail());
        // The failure sets failbit but not badbit; lastError holds the cause.
        EXPECT_FALSE(stream.bad());
        EXPECT_EQ(stream.lastError(), DZErr_Bad);
    }
    // A connection cut after the open: the read comes short.
    auto server = std::make_unique<LoopbackHTTPServer>([](const HTTPRequestRecord&) {
        // Promises 1000 bytes and delivers 600, so the end of the connection cannot pass for the
        // end of the body.
        return rawReply("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(600, 'a'), true);
    });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server->url("/cut"))));
    // The server is gone before the first read, yet the 600 bytes it sent must still come out
    // ahead of the error.
    server.reset();
    EXPECT_EQ(readAll(stream).size(), 600u);
    EXPECT_EQ(stream.lastError(), DZErr_ConnReset);
}

TEST_F(HttpStreamTest, AbortFromAnotherThreadEndsABlockedRead) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nxx";
        reply.hang = true;
        return reply;
    });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server.url("/hang"))));
    std::thread aborter([&] {
        // Wait until the read is blocked waiting on the socket, then abort it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stream.abort();
    });
    std::string buffer(1000, '\0');
    stream.read(buffer.data(), 1000);
    // Joined before the checks and the next open, so the abort cannot land on the later request.
    aborter.join();
    EXPECT_EQ(stream.gcount(), 2);
    // An abort is no error: the read ends with the 2 bytes received and the code stays OK.
    EXPECT_EQ(stream.lastError(), DZErr_OK);

    // The abort ends only the transfer it met; the same stream can be opened and read again.
    LoopbackHTTPServer next([](const HTTPRequestRecord&) { return reply(200, "again"); });
    ASSERT_TRUE(stream.open(get(next.url("/"))));
    EXPECT_EQ(readAll(stream), "again");
}

TEST_F(HttpStreamTest, SingleBytesKeepTheirValue) {
    // The explicit length keeps the zero byte, which would otherwise end the string after one
    // character.
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(200, std::string("\xff\x00\x7f", 3)); });
    HttpStream stream;
    ASSERT_TRUE(stream.open(get(server.url("/b"))));
    // The byte 0xff has to come back as 255. Sign-extended from a signed char it would be -1,
    // which is the usual value of eof.
    EXPECT_EQ(stream.get(), 255);
    EXPECT_EQ(stream.get(), 0);
    EXPECT_EQ(stream.get(), 127);
    EXPECT_EQ(stream.get(), std::char_traits<char>::eof());
}

TEST_F(HttpStreamTest, TlsPeersAreVerifiedAgainstTheCaFileAndTheRevocationCheck) {
    auto& ca = vaztest::HttpTestCA::shared();
    // The certificate for localhost is accepted in the redirect test, where the URL names that
    // host; here the server is addressed by its default URL and the same certificate is refused.
    // The three refusals share one code, so lastError does not tell their causes apart.
    struct Case {
        std::string leaf;
        DZErrors error;
    } cases[] = {
        {"good", DZErr_OK},
        {"stranger", DZErr_SSLUntrusted},
        {"localhost", DZErr_SSLUntrusted},
        {"revoked", DZErr_SSLUntrusted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        auto server = ca.server(c.leaf, [](const HTTPRequestRecord&) { return reply(200, "secret"); });
        HttpStream stream;
        EXPECT_EQ(stream.open(get(server->url("/"))), c.error == DZErr_OK);
        EXPECT_EQ(stream.lastError(), c.error);
        if (c.error == DZErr_OK) {
            EXPECT_EQ(readAll(stream), "secret");
        }
    }
    auto cache = zud::ZUDVelorn::instance().validCertCache();
    ASSERT_TRUE(cache);
    // The accepted peer leaves an entry behind. The cache belongs to a shared instance that other
    // tests may fill too, hence a lower bound and not an exact count.
    EXPECT_GE(cache->size(), 1u);
}

// A peer whose revocation status cannot be found is tolerated until the service asks that such
// peers be refused. A fresh box reads the service's flag as on, yet nothing was sent.
TEST_F(HttpStreamTest, APeerWhoseStatusCannotBeFoundIsRefusedOnlyOnceTheServiceEnforces) {
    auto& ca = vaztest::HttpTestCA::shared();
    struct Case {
        const char* name;
        std::optional<bool> sent;  // the service's flag; none on a fresh box, so first
        bool accepted;
    } cases[] = {
        {"a fresh box", std::nullopt, true},
        {"enforce off", false, true},
        {"enforce on", true, false},
        {"enforce off again", false, true},
    };
    // The cache id is computed from the certificate file itself, so that the loop can remove and
    // look up exactly the entry of the peer it connects to.
    BIO* file = BIO_new_file(ca.path("twoips.pem").c_str(), "r");
    ASSERT_TRUE(file);
    X509* loaded = PEM_read_bio_X509(file, nullptr, nullptr, nullptr);
    BIO_free(file);
    ASSERT_TRUE(loaded);
    const std::string id = certstatus::X509Cert(loaded).createCertEntry().getId();
    X509_free(loaded);
    auto& velorn = zud::ZUDVelorn::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.sent)
            systemData().setCertStatusEnable(*c.sent);
        else
            EXPECT_TRUE(systemData().certStatusEnable());
        // Both caches outlive a case. Clearing the peer's entry from each makes the case decide
        // afresh, without a result recorded by an earlier one.
        velorn.validCertCache()->remove(id);
        velorn.certErrorCache()->remove(id);
        ca.setListUnavailable(true);
        auto server = ca.server("twoips", [](const HTTPRequestRecord&) { return reply(200, "secret"); });
        HttpStream stream;
        EXPECT_EQ(stream.open(get(server->url("/"))), c.accepted);
        EXPECT_EQ(stream.lastError(), c.accepted ? DZErr_OK : DZErr_SSLUntrusted);
        if (c.accepted) {
            EXPECT_EQ(readAll(stream), "secret");
        }
        // The CA is shared with other tests, so its list is made available again as soon as the
        // exchange is over.
        ca.setListUnavailable(false);
        // Recorded as undeterminable, not vouched for.
        EXPECT_TRUE(velorn.certErrorCache()->contains(id));
        EXPECT_FALSE(velorn.validCertCache()->contains(id));
        velorn.certErrorCache()->remove(id);
    }
}

TEST_F(HttpStreamTest, ManyOpenDescriptorsDoNotBreakTheWait) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 1200) GTEST_SKIP() << "the hard descriptor limit is too low";
    rlimit raised = limit;
    raised.rlim_cur = std::max<rlim_t>(limit.rlim_cur, 1200);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    // New descriptors take the lowest free number, so with 1100 held the sockets opened below get
    // numbers above 1024, the usual FD_SETSIZE. A wait built on select cannot handle those. The
    // limit of 1200 leaves some room for the server and the stream.
    std::vector<int> held;
    while (held.size() < 1100) held.push_back(dup(0));
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) { return reply(200, body); });
    {
        // The inner scope destroys the stream while the descriptors are still held, so its cleanup
        // also runs with high numbers.
        HttpStream stream;
        ASSERT_TRUE(stream.open(get(server.url("/fd"))));
        EXPECT_EQ(readAll(stream), body);
    }
    for (int fd : held) close(fd);
    // The limit applies to the whole process, so the old value is put back for the tests that
    // follow.
    setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace
