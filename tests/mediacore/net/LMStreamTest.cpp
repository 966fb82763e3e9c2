/*
 * Covers URL splitting and the stream calls over memory and loopback sockets. A transfer takes its
 * count by reference, with the bytes wanted going in and the bytes moved coming out, and the
 * returned status tells how it ended. Data and kLMEOFErr can arrive together, so callers use the
 * count before they look at the status. A socket stream may be written to right after creation,
 * before the connection is known to stand. Chunked decoding is switched on once the header has
 * been read.
 */
#include "mediacore/net/LMStream.h"
#include "mediacore/net/LMURLParse.h"

#include "mediacore/runtime/LMRunLoopTimer.h"
#include "tests/mediacore/support/RawTCPPeer.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>

namespace {

// The parts are a pointer and a length, not terminated strings. A null pointer becomes an empty
// string, so comparisons through here do not tell a missing part from an empty one.
std::string textOf(const LMURLText& t) { return t.text ? std::string(t.text, t.length) : std::string(); }

LMStream* socketTo(int port, uint32_t flags = 0) {
    std::string address = "127.0.0.1:" + std::to_string(port);
    LMStream* stream = nullptr;
    EXPECT_EQ(LMStreamCreateWithSocket(&stream, address.c_str(), uint32_t(address.size()), flags), 0);
    return stream;
}

// Status 1 is the pending state. The loop waits at most 1000 times 5 ms, about 5 seconds, and then
// returns whatever the status is, which can still be 1.
OSStatus waitForConnection(LMStream* stream) {
    for (int i = 0; i < 1000 && LMStreamGetConnectionStatus(stream) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return LMStreamGetConnectionStatus(stream);
}

// Reads until the end of data; the status that ended it goes to *status.
std::string readAll(LMStream* stream, OSStatus* status, uint32_t piece = 7) {
    std::string all;
    for (;;) {
        // The piece size must not exceed these 64 bytes; the callers use 7 and 37.
        char buffer[64];
        // Set again for every read, because the call overwrites it with the number of bytes
        // delivered.
        uint32_t count = piece;
        *status = LMStreamRead(stream, &count, buffer);
        // Appended before the status is looked at, since the read that reports the end may still
        // carry the last bytes.
        all.append(buffer, count);
        if (*status != 0) return all;
    }
}

}  // namespace

TEST(LMURLParse, SplitsLibraryAndHTTPURLs) {
    // Port 0 means none was given. The path loses its leading slash but keeps the query, while the
    // file name stops before it. In "[fe80::1%254]" the %25 is an escaped percent sign, so the
    // zone is 4 and the host becomes [fe80::1]. With two at signs the host follows the last and
    // the user ends at the first. "host:81/p" has no scheme, although a colon follows its first
    // word. The extension stays empty for the six letters of "abcdef" and for "m p3" with its
    // space.
    struct Case {
        const char* url;
        const char* scheme; const char* host; uint16_t port; const char* user; const char* password;
        const char* path; const char* file; const char* extension; uint32_t zone; bool ipv6;
    } cases[] = {
        {"daap://h/p", "daap", "h", 0, "", "", "p", "p", "", 0, false},
        {"daa6://[fe80::1%254]:3689/x?y=1", "daa6", "[fe80::1]", 3689, "", "", "x?y=1", "x", "", 4, true},
        {"http://u:pw@h:8080/a/b.mp3", "http", "h", 8080, "u", "pw", "a/b.mp3", "b.mp3", "mp3", 0, false},
        {"host:81/p", "", "host", 81, "", "", "p", "p", "", 0, false},
        {"http://h/a/long.abcdef", "http", "h", 0, "", "", "a/long.abcdef", "long.abcdef", "", 0, false},
        {"http://h/a/x.m p3", "http", "h", 0, "", "", "a/x.m p3", "x.m p3", "", 0, false},
        {"http://[::1]:80/", "http", "[::1]", 80, "", "", "", "", "", 0, true},
        {"http://a@b@h/x", "http", "h", 0, "a", "", "x", "x", "", 0, false},
    };
    for (const Case& c : cases) {
        LMURLComponents parts;
        LMURLParse(c.url, &parts);
        EXPECT_EQ(textOf(parts.scheme), c.scheme) << c.url;
        EXPECT_EQ(textOf(parts.host), c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(textOf(parts.user), c.user) << c.url;
        EXPECT_EQ(textOf(parts.password), c.password) << c.url;
        EXPECT_EQ(textOf(parts.path), c.path) << c.url;
        EXPECT_EQ(textOf(parts.fileName), c.file) << c.url;
        EXPECT_EQ(textOf(parts.extension), c.extension) << c.url;
        EXPECT_EQ(parts.zoneIndex, c.zone) << c.url;
        EXPECT_EQ(bool(parts.isIPv6), c.ipv6) << c.url;
    }
    LMURLComponents parts;
    LMURLParse("", &parts);
    // Looks at the pointer itself, as textOf would give an empty string either way.
    EXPECT_EQ(parts.host.text, nullptr);
}

TEST(LMStream, MemoryStreamPositionsAndLengths) {
    LMStream* stream = nullptr;
    ASSERT_EQ(LMStreamCreateWithMemory(&stream, nullptr, 0, false), 0);
    uint32_t count = 10;
    ASSERT_EQ(LMStreamWrite(stream, &count, "0123456789"), 0);
    EXPECT_EQ(count, 10u);
    uint64_t value = 0;
    EXPECT_EQ(LMStreamGetEOF(stream, &value), 0);
    EXPECT_EQ(value, 10u);
    // The position may equal the length, 10, but not pass it.
    EXPECT_EQ(LMStreamSetPosition(stream, 10), 0);
    EXPECT_EQ(LMStreamSetPosition(stream, 11), kLMParamErr);
    EXPECT_EQ(LMStreamSetPosition(stream, 2), 0);
    char buffer[16] = {};
    count = 20;
    // From position 2 only 8 of the 20 bytes asked for exist. They are delivered together with the
    // end status.
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), kLMEOFErr);
    EXPECT_EQ(std::string(buffer, count), "23456789");
    count = 0;
    // Asking for nothing succeeds even at the end of the data.
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), 0);
    // Shortening the stream to 4 bytes pulls the position back from 10 to the new end.
    EXPECT_EQ(LMStreamSetEOF(stream, 4), 0);
    EXPECT_EQ(LMStreamGetPosition(stream, &value), 0);
    EXPECT_EQ(value, 4u);
    char url[32];
    EXPECT_EQ(LMStreamGetURL(stream, url, sizeof(url)), kLMParamErr);
    EXPECT_EQ(LMStreamSetReadAhead(stream, 2, 4096), 0);
    EXPECT_EQ(LMStreamSetPosition(stream, 0), 0);
    count = 4;
    // Taking exactly the 4 bytes that remain is a full read and returns 0. The end is reported
    // when fewer bytes exist than were asked for.
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), 0);
    EXPECT_EQ(std::string(buffer, count), "0123");

    // A killed stream refuses reads with a count of 0, but it still has to be disposed.
    EXPECT_EQ(LMStreamKill(stream), 0);
    count = 4;
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), kLMAbortErr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(LMStreamDispose(stream), 0);

    // A caller's block becomes the stream's content without a copy.
    char block[] = "abcdef";
    // The stream reads from the array itself, so the array must outlive it.
    ASSERT_EQ(LMStreamCreateWithMemory(&stream, block, 6, true), 0);
    count = 6;
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), 0);
    EXPECT_EQ(std::string(buffer, count), "abcdef");
    EXPECT_EQ(LMStreamDispose(stream), 0);
}

TEST(LMStream, ChunkedDecoderKeepsItsStateAcrossCalls) {
    // The peer is there only because chunked decoding needs a socket stream, as the refusal for a
    // memory stream at the end shows. The encoded bytes come from the table and not from the
    // connection.
    vtest::RawTCPPeer peer("", false);
    // Sizes are hexadecimal: 1a announces the 26 letters, and the text after the semicolon and the
    // trailer line are dropped. A body that ends exactly with the input gives 0. A missing size,
    // an X where the line end after "ab" belongs, or bytes left over after the last chunk give
    // kLMEOFErr, with what was decoded before kept.
    struct Case { std::string body; bool byteByByte; OSStatus status; std::string decoded; } cases[] = {
        {"4\r\nwxyz\r\n0\r\n\r\n", false, 0, "wxyz"},
        {"4\r\nwxyz\r\n0\r\n\r\n", true, 0, "wxyz"},
        {"1a;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n0\r\nX-T: 1\r\n\r\n", true, 0, "abcdefghijklmnopqrstuvwxyz"},
        {"\r\nwxyz", false, kLMEOFErr, ""},
        {"2\r\nabX", false, kLMEOFErr, "ab"},
        {"0\r\n\r\nmore", false, kLMEOFErr, ""},
    };
    for (const Case& c : cases) {
        LMStream* stream = socketTo(peer.port());
        ASSERT_EQ(LMStreamEnableChunkedDecoding(stream), 0);
        // A copy, because the decoder writes its output over its input.
        std::string bytes = c.body;
        std::string decoded;
        OSStatus status = 0;
        // One byte at a time splits sizes, line ends and data over separate calls, so the decoder
        // has to remember where it was. Otherwise the whole body goes in at once.
        size_t step = c.byteByByte ? 1 : bytes.size();
        for (size_t at = 0; at < bytes.size() && status == 0; at += step) {
            uint32_t out = 0;
            status = LMStreamDecodeChunked(stream, reinterpret_cast<uint8_t*>(&bytes[at]), uint32_t(step), &out);
            // The decoded bytes stand at the start of the piece just passed in. They are taken
            // even when the call reports the end.
            decoded.append(&bytes[at], out);
        }
        EXPECT_EQ(status, c.status) << c.body;
        EXPECT_EQ(decoded, c.decoded) << c.body;
        LMStreamDispose(stream);
    }
    LMStream* memory = nullptr;
    ASSERT_EQ(LMStreamCreateWithMemory(&memory, nullptr, 0, false), 0);
    EXPECT_EQ(LMStreamEnableChunkedDecoding(memory), kLMParamErr);
    LMStreamDispose(memory);
}

TEST(LMStream, SocketReadsWritesAndChunkedBodies) {
    std::string reply = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Copied before the chunks are added, so its length marks where the body starts.
    std::string header = reply;
    reply += "5\r\nhello\r\n7\r\n, world\r\n0\r\n\r\n";
    vtest::RawTCPPeer peer(reply);
    LMStream* stream = socketTo(peer.port(), kLMStreamShutdownBeforeClose);
    std::string request = "GET / HTTP/1.1\r\n\r\n";
    uint32_t count = uint32_t(request.size());
    ASSERT_EQ(LMStreamWrite(stream, &count, request.data()), 0);
    EXPECT_EQ(count, request.size());
    EXPECT_EQ(peer.request(), request);
    EXPECT_EQ(LMStreamGetConnectionStatus(stream), 0);

    char buffer[256];
    // Reads exactly the header. The decoder must begin at the first chunk size, and one byte more
    // or less would put it out of step.
    count = uint32_t(header.size());
    ASSERT_EQ(LMStreamRead(stream, &count, buffer), 0);
    EXPECT_EQ(std::string(buffer, count), header);
    ASSERT_EQ(LMStreamEnableChunkedDecoding(stream), 0);
    OSStatus status = 0;
    EXPECT_EQ(readAll(stream, &status), "hello, world");
    EXPECT_EQ(status, kLMEOFErr);
    uint64_t position = 0;
    EXPECT_EQ(LMStreamGetPosition(stream, &position), 0);
    // The position counts both directions and takes the body as decoded: 18 bytes of request, 47
    // of header and 5 + 7 = 12 of text make 77. The chunk sizes and line ends are left out.
    EXPECT_EQ(position, request.size() + header.size() + 12);
    EXPECT_EQ(LMStreamSetPosition(stream, 0), kLMParamErr);
    EXPECT_EQ(LMStreamDispose(stream), 0);
}

TEST(LMStream, PartialReadsEndAtTheFirstBytesAndDisposalEndsAWaitingRead) {
    vtest::RawTCPPeer peer("abc", false);
    LMStream* stream = socketTo(peer.port());
    uint32_t count = 5;
    ASSERT_EQ(LMStreamWrite(stream, &count, "x\r\n\r\n"), 0);
    peer.request();
    char buffer[100];
    count = sizeof(buffer);
    // In partial mode the read succeeds with the 3 bytes that are there, although 100 were asked
    // for.
    EXPECT_EQ(LMStreamReadWithIdle(stream, &count, buffer, kLMStreamModePartial, nullptr), 0);
    EXPECT_EQ(std::string(buffer, count), "abc");

    struct Outcome { std::promise<OSStatus> status; uint32_t count = 100; } outcome;
    LMStreamCommand command;
    command.refCon = &outcome;
    // The command, the count and the buffer belong to the caller and stay in use until the
    // completion has run. The count goes in as 100, the size of the buffer.
    ASSERT_EQ(LMStreamReadAsync(stream, &outcome.count, buffer, [](LMStreamCommand* c) {
        static_cast<Outcome*>(c->refCon)->status.set_value(c->status);
    }, &command), 0);
    auto result = outcome.status.get_future();
    // Shows that the read is really waiting, so that the disposal below is what ends it.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    EXPECT_EQ(LMStreamDispose(stream), 0);
    // Disposal ends the waiting read with the end status and a count of 0, whereas reads after a
    // kill get kLMAbortErr.
    EXPECT_EQ(result.get(), kLMEOFErr);
    EXPECT_EQ(outcome.count, 0u);
}

TEST(LMStream, KillEndsQueuedCommandsAndAnIdleProcedureStopsARead) {
    vtest::RawTCPPeer peer("", false);
    LMStream* stream = socketTo(peer.port());
    ASSERT_EQ(waitForConnection(stream), 0);
    struct Idle { std::atomic<int> calls{0}; } idle;
    LMCallbackProc procedure;
    // Only idle messages are counted. The third one, and those after it, answer -1, which asks for
    // the read to stop; other messages get 0.
    LMCallbackProcInit(&procedure, &idle, [](LMCallbackProc* p, LMFourCharCode message, intptr_t, intptr_t, intptr_t,
                                             intptr_t, intptr_t) -> int32_t {
        auto* state = static_cast<Idle*>(p->refCon);
        return message == kLMCallbackIdle && ++state->calls >= 3 ? -1 : 0;
    }, nullptr, nullptr, nullptr);
    char buffer[16];
    uint32_t count = sizeof(buffer);
    EXPECT_EQ(LMStreamReadCancellable(stream, &count, buffer, &procedure), -128);
    EXPECT_GE(idle.calls.load(), 3);
    count = 4;
    // Stopping one read ends the whole stream: later reads and writes are aborted, though the peer
    // never closed the connection.
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), kLMAbortErr);
    count = 4;
    EXPECT_EQ(LMStreamWrite(stream, &count, "abcd"), kLMAbortErr);
    EXPECT_EQ(LMStreamDispose(stream), 0);
}

TEST(LMStream, ReadAheadServesReadsFromFilledBuffers) {
    std::string body;
    for (int i = 0; i < 2000; ++i) body += char('a' + i % 26);
    vtest::RawTCPPeer peer(body);
    LMStream* stream = socketTo(peer.port());
    uint32_t count = 4;
    ASSERT_EQ(LMStreamWrite(stream, &count, "\r\n\r\n"), 0);
    EXPECT_EQ(LMStreamSetReadAhead(stream, 3, 512), 0);
    // Read-ahead can be set up once on this stream; the same call again is refused.
    EXPECT_EQ(LMStreamSetReadAhead(stream, 3, 512), kLMParamErr);
    OSStatus status = 0;
    // Pieces of 37 bytes do not divide 512 evenly (13 of them make 481), so reads have to cross
    // from one filled stretch into the next. The last one gets 2 bytes, since 54 times 37 is 1998.
    EXPECT_EQ(readAll(stream, &status, 37), body);
    EXPECT_EQ(status, kLMEOFErr);
    EXPECT_EQ(LMStreamDispose(stream), 0);
}

TEST(LMStream, RefusedConnectionsAndBadArguments) {
    vtest::RefusingPort refusing;
    const int closedPort = refusing.port();
    LMStream* stream = socketTo(closedPort);
    OSStatus status = waitForConnection(stream);
    // Neither connected (0) nor pending (1), so the status now holds the reason for the failure.
    EXPECT_NE(status, 0);
    EXPECT_NE(status, 1);
    char buffer[4];
    uint32_t count = 4;
    // The read reports a plain end of data; the connection error is found through the status call.
    EXPECT_EQ(LMStreamRead(stream, &count, buffer), kLMEOFErr);
    LMStreamDispose(stream);

    std::string tooLong(1025, 'h');
    EXPECT_EQ(LMStreamCreateWithSocket(&stream, tooLong.c_str(), uint32_t(tooLong.size()), 0), kLMParamErr);
    EXPECT_EQ(LMStreamRead(nullptr, &count, buffer), kLMParamErr);
}

TEST(LMStream, Daa6URLsConnectOverIPv6) {
    int listener = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address = {};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    // The port was left at 0, so the kernel chooses one and getsockname below fetches it for the
    // URL. Machines without an IPv6 loopback skip the test instead of failing it.
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 1) != 0) {
        close(listener);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::string url = "daa6://[::1]:" + std::to_string(ntohs(address.sin6_port)) + "/x";
    // Accepts one connection, sends back what it received and closes. MSG_NOSIGNAL keeps a
    // vanished client from ending the test process with SIGPIPE.
    std::thread peer([listener] {
        int connection = accept(listener, nullptr, nullptr);
        char buffer[8];
        ssize_t n = recv(connection, buffer, sizeof(buffer), 0);
        if (n > 0) send(connection, buffer, size_t(n), MSG_NOSIGNAL);
        close(connection);
    });
    LMStream* stream = nullptr;
    ASSERT_EQ(LMStreamCreateWithSocket(&stream, url.c_str(), uint32_t(url.size()), 0), 0);
    uint32_t count = 4;
    EXPECT_EQ(LMStreamWrite(stream, &count, "ping"), 0);
    char echo[4];
    count = 4;
    EXPECT_EQ(LMStreamRead(stream, &count, echo), 0);
    EXPECT_EQ(std::string(echo, count), "ping");
    LMStreamDispose(stream);
    // Joined before the listener is closed, because the thread uses that socket in accept.
    peer.join();
    close(listener);
}
