/*
 * Drives URL streams and the one-call download against a loopback server. A URL stream looks like
 * a socket to its caller: request text is written in and response text, header first, is read
 * back, while an HTTP exchange runs behind it. LMHTTPInitialize has to succeed before either is
 * used. The server's own record of requests shows what was really sent.
 */
#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/net/LMHTTPRawGet.h"
#include "mediacore/net/LMStream.h"

#include "mediacore/runtime/LMMemory.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

// Sends the method, target and X-A value back in a header, with "-" for a missing X-A, so the
// client side can see what arrived.
HTTPReply tenBytes(const HTTPRequestRecord& r) {
    HTTPReply reply;
    reply.headers = {{"X-Saw", r.method + " " + r.target + " " + r.header("X-A").value_or("-")}};
    reply.body = "0123456789";
    return reply;
}

// Also hands out the count of the read that ended the loop, so the test can tell whether the end
// came with data or alone.
std::string readUntilEnd(LMStream* stream, OSStatus* status, uint32_t* lastCount) {
    std::string all;
    for (;;) {
        char buffer[16];
        uint32_t count = sizeof(buffer);
        *status = LMStreamRead(stream, &count, buffer);
        all.append(buffer, count);
        *lastCount = count;
        if (*status != 0) return all;
    }
}

}  // namespace

TEST(LMStreamURL, ExchangesAreWrittenAndReadAsText) {
    vtest::TestRoot root;
    ASSERT_EQ(LMHTTPInitialize(), 0);
    LoopbackHTTPServer server(tenBytes);
    // The daap scheme is carried over HTTP: the final URL further down starts with http.
    std::string base = "daap://127.0.0.1:" + std::to_string(server.port()) + "/";
    LMStream* stream = nullptr;
    ASSERT_EQ(LMStreamCreateWithURL(&stream, base.c_str(), uint32_t(base.size()), 0), 0);
    // The target in the text decides the path, /p?q=1 instead of the "/" of the stream's URL. The
    // Host line does not decide where the request goes, as it still reaches the loopback server.
    std::string request = "GET /p?q=1 HTTP/1.1\r\nX-A: 1\r\nHost: elsewhere\r\n\r\n";
    uint32_t count = uint32_t(request.size());
    ASSERT_EQ(LMStreamWrite(stream, &count, request.data()), 0);
    EXPECT_EQ(count, request.size());

    OSStatus status = 0;
    uint32_t last = 0;
    std::string text = readUntilEnd(stream, &status, &last);
    EXPECT_EQ(status, kLMEOFErr);
    EXPECT_EQ(last, 0u);
    size_t blank = text.find("\r\n\r\n");
    ASSERT_NE(blank, std::string::npos) << text;
    // A search limited to position 0 tests whether the text starts with this.
    EXPECT_EQ(text.rfind("HTTP/1.1 200", 0), 0u) << text;
    EXPECT_NE(text.find("X-Saw: GET /p?q=1 1\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.substr(blank + 4), "0123456789");

    std::string finalURL = "http://127.0.0.1:" + std::to_string(server.port()) + "/p?q=1";
    char url[1025];
    ASSERT_EQ(LMStreamGetURL(stream, url, sizeof(url)), 0);
    EXPECT_EQ(url, finalURL);
    // A buffer of exactly the URL's length is refused, as it leaves no room for the terminating
    // zero.
    EXPECT_EQ(LMStreamGetURL(stream, url, uint32_t(finalURL.size())), kLMParamErr);

    // A header block without its empty line starts no exchange.
    std::string unfinished = "GET /again HTTP/1.1\r\nX-A: 2\r\n";
    count = uint32_t(unfinished.size());
    EXPECT_EQ(LMStreamWrite(stream, &count, unfinished.data()), kLMParamErr);
    // Still 1, so the refused text never reached the server.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(LMStreamDispose(stream), 0);
}

TEST(LMStreamURL, RawGetsOverTheHTTPStack) {
    vtest::TestRoot root;
    ASSERT_EQ(LMHTTPInitialize(), 0);
    // /old.txt redirects to /new.txt, and anything else that is unknown gets 404.
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/old.txt") {
            reply.status = 301;
            reply.headers = {{"Location", "/new.txt"}};
        } else if (r.target == "/new.txt") {
            reply.body = "moved body";
        } else {
            reply.status = 404;
        }
        return reply;
    });
    std::string url = server.url("/old.txt");
    void* block = nullptr;
    uint32_t size = 0;
    // The name comes back as a counted string: byte 0 holds the length and the text follows, which
    // is why the check below starts at byte 1.
    uint8_t fileName[256] = {};
    char finalURL[1024];
    uint32_t finalLength = 0;
    ASSERT_EQ(LMHTTPGetToMemory(url.c_str(), uint32_t(url.size()), &block, &size, nullptr, 0, nullptr, 0, fileName,
                                nullptr, finalURL, &finalLength, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<char*>(block), size), "moved body");
    // The block was allocated by the call and belongs to the caller, who returns it with
    // LMMemFree.
    LMMemFree(block);
    EXPECT_EQ(std::string(finalURL, finalLength), server.url("/new.txt"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fileName) + 1, fileName[0]), "new.txt");

    std::string missing = server.url("/missing.txt");
    // The outputs the caller does not need may be null. The 404 comes back as an error status and
    // not as a body.
    EXPECT_EQ(LMHTTPGetToMemory(missing.c_str(), uint32_t(missing.size()), &block, &size, nullptr, 0, nullptr, 0,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), kLMNotFoundErr);
}
