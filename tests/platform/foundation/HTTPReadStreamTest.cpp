#include "platform/foundation/HTTPReadStream.h"

#include "platform/base/Error.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/RunLoop.h"

#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using pf::HTTPReadStream;
using pf::ReadStreamEvent;
using pf::ReadStreamStatus;
using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

namespace {

// Reads with waits until the end or an error; what was read, or nothing on a timeout.
std::string drain(HTTPReadStream& stream) {
    std::string body;
    uint8_t buffer[4096];
    for (int rounds = 0; rounds < 10000; ++rounds) {
        if (!stream.waitForEvent(5.0)) break;
        int64_t n = stream.read(buffer, sizeof buffer);
        if (n < 0) break;
        body.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
        ReadStreamStatus status = stream.status();
        if (status == ReadStreamStatus::AtEnd || status == ReadStreamStatus::Error) break;
    }
    return body;
}

uint32_t allEvents() {
    return static_cast<uint32_t>(ReadStreamEvent::OpenCompleted) |
           static_cast<uint32_t>(ReadStreamEvent::HasBytesAvailable) |
           static_cast<uint32_t>(ReadStreamEvent::ErrorOccurred) |
           static_cast<uint32_t>(ReadStreamEvent::EndEncountered);
}

}  // namespace

TEST(HTTPReadStream, ReadsTheBodyOfTheRequestMessageItWasMadeFrom) {
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    LoopbackHTTPServer server([&](const HTTPRequestRecord& r) {
        HTTPReply reply;
        reply.body = r.method + " " + r.header("X-Tag").value_or("-") + " " + r.body + "|" + big;
        return reply;
    });
    auto message = pf::HTTPMessage::createRequest("POST", server.url("/body"));
    message->setHeaderFieldValue("X-Tag", std::string("t1"));
    message->setBody(pf::Bytes{'h', 'i'});
    auto stream = HTTPReadStream::createForRequest(*message);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->status(), ReadStreamStatus::NotOpen);
    uint8_t byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), -1);

    ASSERT_TRUE(stream->open());
    EXPECT_FALSE(stream->open());
    EXPECT_EQ(drain(*stream), "POST t1 hi|" + big);
    EXPECT_EQ(stream->status(), ReadStreamStatus::AtEnd);
    EXPECT_EQ(stream->read(&byte, 1), 0);
    ASSERT_TRUE(stream->response());
    EXPECT_EQ(stream->response()->statusCode(), 200);
    EXPECT_FALSE(stream->error());
    auto header = stream->responseHeader();
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->isRequest());
    EXPECT_EQ(header->responseStatusCode(), 200);
    EXPECT_EQ(header->headerFieldValue("Content-Length"), std::to_string(11 + big.size()));
}

TEST(HTTPReadStream, RefusesMessagesThatAreNotHTTPRequests) {
    EXPECT_FALSE(HTTPReadStream::createForRequest(*pf::HTTPMessage::createResponse(200, "OK")));
    EXPECT_FALSE(HTTPReadStream::createForRequest(*pf::HTTPMessage::createRequest("GET", "/relative")));
    EXPECT_FALSE(HTTPReadStream::createForRequest(*pf::HTTPMessage::createRequest("GET", "file:///etc/passwd")));
}

TEST(HTTPReadStream, NamesTheURLItEndedAtAfterRedirects) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/start") {
            reply.status = 302;
            reply.headers = {{"Location", "/middle"}};
        } else if (r.target == "/middle") {
            reply.status = 301;
            reply.headers = {{"Location", "final?x=1"}};
        } else {
            reply.body = "landed";
        }
        return reply;
    });
    auto stream = HTTPReadStream::createForRequest(*pf::HTTPMessage::createRequest("GET", server.url("/start")));
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->finalURL().absoluteString(), server.url("/start"));
    ASSERT_TRUE(stream->open());
    EXPECT_EQ(drain(*stream), "landed");
    EXPECT_EQ(stream->finalURL().absoluteString(), server.url("/final?x=1"));
}

TEST(HTTPReadStream, ReportsAFailedLoadAsAnError) {
    int port = 0;
    {
        LoopbackHTTPServer gone([](const HTTPRequestRecord&) { return HTTPReply{}; });
        port = gone.port();
    }
    auto stream = HTTPReadStream::createForRequest(
        *pf::HTTPMessage::createRequest("GET", "http://127.0.0.1:" + std::to_string(port) + "/x"));
    ASSERT_TRUE(stream);
    ASSERT_TRUE(stream->open());
    EXPECT_EQ(drain(*stream), "");
    EXPECT_EQ(stream->status(), ReadStreamStatus::Error);
    EXPECT_TRUE(stream->error());
    uint8_t byte = 0;
    EXPECT_EQ(stream->read(&byte, 1), -1);
}

TEST(HTTPReadStream, DeliversEventsOnTheClientsRunLoopUntilClosed) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        HTTPReply reply;
        reply.body = "evented body";
        return reply;
    });
    auto stream = HTTPReadStream::createForRequest(*pf::HTTPMessage::createRequest("GET", server.url("/e")));
    ASSERT_TRUE(stream);
    std::vector<ReadStreamEvent> events;
    std::string body;
    bool onMain = true;
    stream->setClient(allEvents(), [&](HTTPReadStream& s, ReadStreamEvent event) {
        onMain = onMain && pf::RunLoop::current() == pf::RunLoop::main();
        events.push_back(event);
        uint8_t buffer[64];
        int64_t n = 0;
        while ((n = s.read(buffer, sizeof buffer)) > 0) body.append(reinterpret_cast<char*>(buffer), size_t(n));
    });
    stream->scheduleInRunLoop(pf::RunLoop::main());
    ASSERT_TRUE(stream->open());
    for (int i = 0; i < 500 && (events.empty() || events.back() != ReadStreamEvent::EndEncountered); ++i)
        pf::RunLoop::main()->runOnce(0.05);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), ReadStreamEvent::OpenCompleted);
    EXPECT_EQ(events.back(), ReadStreamEvent::EndEncountered);
    EXPECT_EQ(body, "evented body");
    EXPECT_TRUE(onMain);

    // Closed before anything arrives: nothing more is reported or read.
    auto closed = HTTPReadStream::createForRequest(*pf::HTTPMessage::createRequest("GET", server.url("/c")));
    bool called = false;
    closed->setClient(allEvents(), [&](HTTPReadStream&, ReadStreamEvent) { called = true; });
    closed->scheduleInRunLoop(pf::RunLoop::main());
    ASSERT_TRUE(closed->open());
    closed->close();
    EXPECT_EQ(closed->status(), ReadStreamStatus::Closed);
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.02);
    EXPECT_FALSE(called);
    uint8_t byte = 0;
    EXPECT_EQ(closed->read(&byte, 1), 0);
}
