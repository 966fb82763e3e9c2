#include "mediacore/net/LMHTTPRawGet.h"

#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/net/LMStream.h"
#include "mediacore/net/LMURLParse.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMString.h"
#include "tests/mediacore/support/RawTCPPeer.h"
#include "tests/support/LoopbackCertificate.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct GetResult {
    OSStatus status = 1;
    uint32_t contentLength = 0;
    LMHTTPStatusRecord record = {};
    std::string body;
    OSStatus bodyStatus = 1;
};

GetResult rawGet(const std::string& url, uint32_t flags = kLMRawGetSocket, uint64_t start = 0, uint64_t end = 0) {
    GetResult result;
    LMStream* stream = nullptr;
    result.status = LMHTTPRawGet(url.c_str(), uint32_t(url.size()), 0, nullptr, nullptr, flags, start, end, nullptr, 0,
                                 &stream, &result.contentLength, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &result.record);
    if (stream) {
        void* block = nullptr;
        uint32_t size = 0;
        result.bodyStatus = LMHTTPReadBodyToMemory(stream, result.contentLength, &block, &size, nullptr);
        if (block) result.body.assign(static_cast<char*>(block), size);
        LMMemFree(block);
        LMStreamDispose(stream);
    }
    return result;
}

std::string urlFor(const vtest::RawTCPPeer& peer, const std::string& path = "file.txt") {
    return "http://127.0.0.1:" + std::to_string(peer.port()) + "/" + path;
}

}  // namespace

TEST(LMHTTPRawGet, LibraryURLsWithoutAPortGoToTheLibrarySharingPort) {
    // The library-sharing port is one the test holds, not 3689 itself, which another program (or
    // another test run on the machine) may hold.
    vtest::RawTCPPeer peer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    ASSERT_TRUE(peer.isBound());
    LMURLSetLibraryDefaultPort(uint16_t(peer.port()));
    GetResult result = rawGet("daap://127.0.0.1/p", 0);
    LMURLSetLibraryDefaultPort(0);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.body, "ok");
    std::string hostPort = "127.0.0.1:" + std::to_string(peer.port());
    EXPECT_EQ(peer.request().rfind("GET daap://" + hostPort + "/p HTTP/1.0\r\nHost: " + hostPort + "\r\n", 0), 0u)
        << peer.request();

    struct Case { const char* url; uint16_t port; } cases[] = {
        {"daap://box/p", 3689}, {"DAA6://[::1]/p", 3689}, {"daap://box:81/p", 81}, {"http://box/p", 80},
    };
    for (const auto& c : cases) {
        LMURLComponents parts;
        LMURLParse(c.url, &parts);
        EXPECT_EQ(LMURLConnectionPort(parts), c.port) << c.url;
    }
}

TEST(LMHTTPRawGet, RequestTextCarriesRangeHostAndNoCredentials) {
    vtest::RawTCPPeer peer("HTTP/1.1 206 Partial\r\nAccept-Ranges: bytes\r\nContent-Range: bytes 100-101/200\r\n"
                           "Content-Length: 2\r\n\r\nxy");
    std::string url = "http://u:secret@127.0.0.1:" + std::to_string(peer.port()) + "/a/b.mp3";
    GetResult result = rawGet(url, kLMRawGetSocket | kLMRawGetHTTP11 | kLMRawGetNoCache, 100, 0);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.body, "xy");
    std::string request = peer.request();
    std::string hostPort = "127.0.0.1:" + std::to_string(peer.port());
    EXPECT_EQ(request.rfind("GET http://" + hostPort + "/a/b.mp3 HTTP/1.1\r\nHost: " + hostPort + "\r\n", 0), 0u) << request;
    EXPECT_NE(request.find("\r\nRange: bytes=100-\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nCache-Control: no-cache\r\n"), std::string::npos);
    EXPECT_NE(request.find("\r\nConnection: close\r\n\r\n"), std::string::npos);
    EXPECT_EQ(request.find("secret"), std::string::npos);

    EXPECT_EQ(rawGet(url, kLMRawGetSocket, 100, 0).status, kLMParamErr);  // a start needs HTTP/1.1
    EXPECT_EQ(rawGet("https://127.0.0.1:1/x", kLMRawGetSocket).status, kLMParamErr);
}

TEST(LMHTTPRawGet, TheURLsCredentialsGoAsBasicOnlyOverTLS) {
    vtest::TestRoot root;
    ASSERT_EQ(LMHTTPInitialize(), 0);
    const std::string certificate = root.path() + "/loopback-cert.pem", key = root.path() + "/loopback-key.pem";
    ASSERT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
    auto authorization = [](const vtest::HTTPRequestRecord& r) {
        vtest::HTTPReply reply;
        reply.body = r.header("Authorization").value_or("none");
        return reply;
    };
    vtest::LoopbackHTTPServer secure(authorization, certificate, key);
    vtest::LoopbackHTTPServer plain(authorization);
    LMHTTPSetExtraTrustAnchorFile(certificate);

    struct Case { const vtest::LoopbackHTTPServer* server; const char* userInfo; uint32_t flags; const char* sent; } cases[] = {
        // User and password are sent as they read once their escapes are undone: "us er", "p:w@rd".
        {&secure, "us%20er:p%3Aw%40rd@", 0, "Basic dXMgZXI6cDp3QHJk"},
        {&secure, "us%20er:p%3Aw%40rd@", kLMRawGetPathTarget, "Basic dXMgZXI6cDp3QHJk"},
        {&secure, "u@", 0, "Basic dTo="},
        {&secure, "", 0, "none"},
        {&plain, "u:secret@", 0, "none"},
        {&plain, "u:secret@", kLMRawGetPathTarget, "none"},
    };
    for (const Case& c : cases) {
        std::string url = c.server->url("/file.txt");
        url.insert(url.find("://") + 3, c.userInfo);
        void* block = nullptr;
        uint32_t size = 0;
        EXPECT_EQ(LMHTTPGetToMemory(url.c_str(), uint32_t(url.size()), &block, &size, nullptr, c.flags, nullptr, 0,
                                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0) << url;
        EXPECT_EQ(std::string(static_cast<char*>(block), size), c.sent) << url << " flags " << c.flags;
        LMMemFree(block);
    }
    LMHTTPSetExtraTrustAnchorFile("");
}

TEST(LMHTTPRawGet, ResponseStatusesAndBodies) {
    std::string hugeHeader = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(20000, 'p') + "\r\n\r\nbody";
    struct Case { std::string reply; OSStatus status; int32_t code; uint32_t length; std::string body; OSStatus bodyStatus; } cases[] = {
        {"HTTP/1.1 404 Not Found\r\n\r\n", kLMNotFoundErr, 404, 0, "", 1},
        {"HTTP/1.1 401 Unauthorized\r\n\r\n", kLMAuthenticationRequiredErr, 401, 0, "", 1},
        {"HTTP/1.1 407 Proxy\r\n\r\n", kLMAuthenticationRequiredErr, 407, 0, "", 1},
        {"HTTP/1.1 500 Broken\r\n\r\n", kLMIOErr, 500, 0, "", 1},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n", 0, 200,
         kLMRawGetChunkedLength, "abcde", 0},
        {"HTTP/1.1 200 OK\r\nContent-Length: 104857600\r\n\r\n", 0, 200, 104857600, "", kLMMemFullErr},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", 0, 200, 10, "", kLMEOFErr},
        {"HTTP/1.0 200 OK\r\n\r\nunstated", 0, 200, 0, "", 0},
        {hugeHeader, kLMParamErr, 0, 0, "", 1},
        {"HTTP/1.1 200 OK\r\nContent-", kLMEOFErr, 0, 0, "", 1},
    };
    for (const Case& c : cases) {
        vtest::RawTCPPeer peer(c.reply);
        GetResult result = rawGet(urlFor(peer));
        EXPECT_EQ(result.status, c.status) << c.reply.substr(0, 40);
        EXPECT_EQ(result.record.statusCode, c.code) << c.reply.substr(0, 40);
        EXPECT_EQ(result.contentLength, c.length) << c.reply.substr(0, 40);
        EXPECT_EQ(result.body, c.body) << c.reply.substr(0, 40);
        EXPECT_EQ(result.bodyStatus, c.bodyStatus) << c.reply.substr(0, 40);
    }
    vtest::RawTCPPeer notFound("HTTP/1.1 404 Nope\r\n\r\n");
    GetResult result = rawGet(urlFor(notFound));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(result.record.reason) + 1, result.record.reason[0]), "Nope");
}

TEST(LMHTTPRawGet, BodiesIntoMemoryAndIntoACallerBuffer) {
    std::string body25 = "abcdefghijklmnopqrstuvwxy";
    vtest::RawTCPPeer toBuffer("HTTP/1.0 200 OK\r\nContent-Length: 25\r\n\r\n" + body25);
    char buffer[10];
    uint32_t length = 0;
    uint8_t fileName[256] = {};
    std::string url = urlFor(toBuffer, "dir/list.m3u");
    std::string daapStyle = url;
    // Buffer copies go over a socket only for library URLs; name the socket mode by scheme.
    daapStyle.replace(0, 4, "daap");
    EXPECT_EQ(LMHTTPGetToBuffer(daapStyle.c_str(), uint32_t(daapStyle.size()), buffer, sizeof(buffer), &length,
                                fileName, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::string(buffer, 10), body25.substr(0, 10));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fileName) + 1, fileName[0]), "list.m3u");

    // A body of no stated length on a connection the server keeps open (a stream behind a
    // playlist's address): the copy ends when the buffer is full, not when the server stops.
    vtest::RawTCPPeer endless("HTTP/1.0 200 OK\r\n\r\n" + std::string(64, 'x'), false);
    std::string endlessURL = urlFor(endless, "live");
    endlessURL.replace(0, 4, "daap");
    EXPECT_EQ(LMHTTPGetToBuffer(endlessURL.c_str(), uint32_t(endlessURL.size()), buffer, sizeof(buffer), &length,
                                nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(std::string(buffer, 10), std::string(10, 'x'));

    vtest::RawTCPPeer unstated("HTTP/1.0 200 OK\r\n\r\n");
    std::string unstatedURL = urlFor(unstated);
    void* block = reinterpret_cast<void*>(1);
    uint32_t size = 7;
    EXPECT_EQ(LMHTTPGetToMemory(unstatedURL.c_str(), uint32_t(unstatedURL.size()), &block, &size, nullptr,
                                kLMRawGetSocket, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);

    uint8_t flag = 0;
    std::string noFile = "daap://127.0.0.1:1/";
    EXPECT_EQ(LMHTTPGetToBuffer(noFile.c_str(), uint32_t(noFile.size()), buffer, sizeof(buffer), &length, fileName,
                                &flag, nullptr, nullptr, nullptr), kLMParamErr);
    EXPECT_EQ(flag, 1);
}

TEST(LMHTTPRawGet, HeaderFieldHelpers) {
    const char* header = "HTTP/1.1 200 OK\r\ncontent-length: 42\r\nX-Long: first\r\n  second\r\n"
                         "Content-Encoding: x-GZIP\r\nAccept-Ranges: Bytes\r\nX-Latin: caf\xe9\r\n\r\n";
    int32_t number = 0;
    EXPECT_TRUE(LMHTTPHeaderGetInt(header, "Content-Length", &number));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(LMHTTPHeaderGetInt(header, "Length", &number));
    std::string value;
    EXPECT_TRUE(LMHTTPHeaderGetValueText(header, "x-long", &value));
    EXPECT_EQ(value, "first\r\n  second");
    uint8_t gzip = 0;
    EXPECT_TRUE(LMHTTPHeaderIsGzip(header, &gzip));
    EXPECT_EQ(gzip, 1);
    EXPECT_TRUE(LMHTTPHeaderAcceptsByteRanges(header));
    EXPECT_FALSE(LMHTTPHeaderIsChunked(header));
    LMString latin;
    EXPECT_TRUE(LMHTTPHeaderGetValue(header, "X-Latin", &latin));
    EXPECT_STREQ(latin.getUTF8CString(), "caf\xc3\xa9");
}

TEST(LMHTTPRawGet, ReadAheadServesTheHeaderAndAChunkedBody) {
    std::string body;
    for (int i = 0; i < 300; ++i) body += "line " + std::to_string(i) + "\n";
    std::string chunked;
    for (size_t at = 0; at < body.size(); at += 700) {
        std::string piece = body.substr(at, 700);
        char size[16];
        snprintf(size, sizeof(size), "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
    }
    chunked += "0\r\n\r\n";
    vtest::RawTCPPeer peer("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked);
    std::string url = urlFor(peer);
    LMStream* stream = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(LMHTTPRawGet(url.c_str(), uint32_t(url.size()), 8192, nullptr, nullptr, kLMRawGetSocket, 0, 0, nullptr, 0,
                           &stream, &length, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(length, kLMRawGetChunkedLength);
    void* block = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(LMHTTPReadBodyToMemory(stream, length, &block, &size, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<char*>(block), size), body);
    LMMemFree(block);
    LMStreamDispose(stream);
}
