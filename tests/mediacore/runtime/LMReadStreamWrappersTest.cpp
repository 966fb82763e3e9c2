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
    EXPECT_FALSE(LMCFReadStreamCreateForHTTPRequest(nullptr));
    EXPECT_EQ(LMCFReadStreamGetStatus(nullptr), 7);
    EXPECT_EQ(LMCFReadStreamRead(nullptr, buffer, 4), -1);
    EXPECT_FALSE(LMCFReadStreamCopyError(nullptr));
    EXPECT_FALSE(LMCFReadStreamOpen(nullptr));
    EXPECT_FALSE(LMCFReadStreamHasBytesAvailable(nullptr));
    EXPECT_FALSE(LMCFReadStreamSetClient(nullptr, 0xFF, [](pf::HTTPReadStream&, pf::ReadStreamEvent) {}));
    EXPECT_FALSE(LMCFReadStreamCopyResponseHeader(nullptr));
    LMCFReadStreamScheduleWithRunLoop(nullptr, pf::RunLoop::main());
    LMCFReadStreamUnscheduleFromRunLoop(nullptr, pf::RunLoop::main().get());
    EXPECT_TRUE(LMCFReadStreamCopyFinalURL(nullptr).isNull());
    LMCFReadStreamClose(nullptr);

    // A real stream read into no buffer answers like a missing one.
    auto request = LMCFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString("http://127.0.0.1:1/"),
                                                pf::Value("HTTP/1.1"));
    auto stream = LMCFReadStreamCreateForHTTPRequest(request.get());
    ASSERT_TRUE(stream);
    EXPECT_EQ(LMCFReadStreamGetStatus(stream.get()), 0);
    EXPECT_EQ(LMCFReadStreamRead(stream.get(), nullptr, 4), -1);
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
    auto request = LMCFHTTPMessageCreateRequest(pf::Value("GET"), pf::URL::URLWithString(server.url("/moved")),
                                                pf::Value("HTTP/1.1"));
    auto stream = LMCFReadStreamCreateForHTTPRequest(request.get());
    ASSERT_TRUE(stream);
    ASSERT_TRUE(LMCFReadStreamOpen(stream.get()));
    std::string body;
    uint8_t buffer[5];
    while (LMCFReadStreamGetStatus(stream.get()) != 5 && LMCFReadStreamGetStatus(stream.get()) != 7) {
        if (!stream->waitForEvent(5.0)) break;
        int64_t n = LMCFReadStreamRead(stream.get(), buffer, sizeof buffer);
        ASSERT_GE(n, 0);
        body.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
    }
    EXPECT_EQ(body, "payload of /here");
    EXPECT_EQ(LMCFReadStreamGetStatus(stream.get()), 5);
    EXPECT_FALSE(LMCFReadStreamCopyError(stream.get()));
    EXPECT_EQ(LMCFReadStreamCopyFinalURL(stream.get()).absoluteString(), server.url("/here"));
    EXPECT_EQ(LMCFHTTPMessageGetResponseStatusCode(LMCFReadStreamCopyResponseHeader(stream.get()).get()), 200);
    LMCFReadStreamClose(stream.get());
    EXPECT_EQ(LMCFReadStreamGetStatus(stream.get()), 6);
}
