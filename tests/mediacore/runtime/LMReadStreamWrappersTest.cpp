#include "mediacore/runtime/LMReadStreamWrappers.h"

#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "platform/base/Error.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <string>

using vtest::HTTPReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

TEST(LMReadStreamWrappers, MissingStreamsGiveTheirFixedAnswers) {
    uint8_t buffer[4] = {};
    EXPECT_FALSE(LMPFReadStreamCreateForHTTPRequest(nullptr));
    EXPECT_EQ(LMPFReadStreamGetStatus(nullptr), 7);
    EXPECT_EQ(LMPFReadStreamRead(nullptr, buffer, 4), -1);
    EXPECT_FALSE(LMPFReadStreamCopyError(nullptr));
    EXPECT_FALSE(LMPFReadStreamOpen(nullptr));
    EXPECT_FALSE(LMPFReadStreamHasBytesAvailable(nullptr));
    EXPECT_FALSE(LMPFReadStreamSetClient(nullptr, 0xFF, [](pf::HTTPReadStream&, pf::ReadStreamEvent) {}));
    EXPECT_FALSE(LMPFReadStreamCopyResponseHeader(nullptr));
    LMPFReadStreamScheduleWithRunLoop(nullptr, pf::RunLoop::main());
    LMPFReadStreamUnscheduleFromRunLoop(nullptr, pf::RunLoop::main().get());
    EXPECT_TRUE(LMPFReadStreamCopyFinalURL(nullptr).isNull());
    LMPFReadStreamClose(nullptr);

    // A real stream read into no buffer answers like a missing one.
    auto request = LMPFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString("http://127.0.0.1:1/"),
                                                pf::Value("HTTP/1.1"));
    auto stream = LMPFReadStreamCreateForHTTPRequest(request.get());
    ASSERT_TRUE(stream);
    EXPECT_EQ(LMPFReadStreamGetStatus(stream.get()), 0);
    EXPECT_EQ(LMPFReadStreamRead(stream.get(), nullptr, 4), -1);
}

TEST(LMReadStreamWrappers, ReadABodyAndItsFinalURLAfterARedirect) {
    LoopbackHTTPServer server([](const HTTPRequestRecord& r) {
        HTTPReply reply;
        if (r.target == "/moved") {
            reply.status = 302;
            reply.headers = {{"Location", "/here"}};
        } else {
            reply.body = "payload of " + r.target;
        }
        return reply;
    });
    auto request = LMPFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString(server.url("/moved")),
                                                pf::Value("HTTP/1.1"));
    auto stream = LMPFReadStreamCreateForHTTPRequest(request.get());
    ASSERT_TRUE(stream);
    ASSERT_TRUE(LMPFReadStreamOpen(stream.get()));
    std::string body;
    uint8_t buffer[5];
    while (LMPFReadStreamGetStatus(stream.get()) != 5 && LMPFReadStreamGetStatus(stream.get()) != 7) {
        if (!stream->waitForEvent(5.0)) break;
        int64_t n = LMPFReadStreamRead(stream.get(), buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        body.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    EXPECT_EQ(body, "payload of /here");
    EXPECT_EQ(LMPFReadStreamGetStatus(stream.get()), 5);
    EXPECT_FALSE(LMPFReadStreamCopyError(stream.get()));
    EXPECT_EQ(LMPFReadStreamCopyFinalURL(stream.get()).absoluteString(), server.url("/here"));
    EXPECT_EQ(LMPFHTTPMessageGetResponseStatusCode(LMPFReadStreamCopyResponseHeader(stream.get()).get()), 200);
    LMPFReadStreamClose(stream.get());
    EXPECT_EQ(LMPFReadStreamGetStatus(stream.get()), 6);
}
