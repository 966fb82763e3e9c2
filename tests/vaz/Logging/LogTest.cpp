#include "vaz/vurozu-core/src/Logging/Log.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

#include "tests/vaz/support/LibraryFixture.h"
#include "tests/vaz/support/RecordingSink.h"

#include "tests/vaz/support/ManualTime.h"

#include <gtest/gtest.h>

using namespace duzuraz;
using namespace duzuraz::DURAdiroz;
using namespace duzuraz::DURAdiroz::Log;
using vaztest::RecordingSink;

TEST(LogMessage, TagsIgnoreUnknownValuesAndSizeCountsTextAndTags) {
    Message message(TRACE_ZADO, Info, "abc");
    message.setTag("k", "");
    EXPECT_TRUE(message.tags.empty());
    message.setTag("k", "vv");
    message.setTag("k", "");
    EXPECT_EQ(message.tags.at("k"), "vv");
    EXPECT_EQ(message.size(), 6);

    message.setTag("n", -1LL);
    EXPECT_FALSE(message.tags.count("n"));
    message.setTag("n", 0LL);
    EXPECT_EQ(message.tags.at("n"), "0");
    message.setTag("n", 1234567890123LL);
    EXPECT_EQ(message.tags.at("n"), "1234567890123");
}

TEST(LogMessage, WithoutSystemDataTheLocalClockStampsAndNoXid) {
    vaztest::ManualTime clock;
    Message message(TRACE_MEDIACONTROL, Info, Message::StartPlay);
    EXPECT_EQ(message.timestamp, static_cast<int64_t>(clock.wallMs()));
    EXPECT_FALSE(message.tags.count(CommonTags::xid));
}

TEST(LogMessage, SinksGetEachMessageOnceWhileRegistered) {
    RecordingSink unregistered(false);
    RecordingSink sink;
    Sink::add(&sink);
    Log::info(TRACE_ZADO, "renew %s after %d s", "failed", 5);
    Log::error(TRACE_HTTPCONN, "e");
    Log::console(TRACE_STARTUP, "c");
    Sink::remove(&sink);
    Log::info(TRACE_ZADO, "after");
    const auto messages = sink.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "renew failed after 5 s");
    EXPECT_EQ(messages[0].level, Info);
    EXPECT_EQ(messages[0].traceArea, &TRACE_ZADO);
    EXPECT_EQ(messages[1].level, Error);
    EXPECT_EQ(static_cast<int>(messages[2].level), -1);
    EXPECT_TRUE(unregistered.messages().empty());
}

TEST(LogMessage, VocabularyTables) {
    EXPECT_STREQ(logLevelToString(Warn), "warn");
    EXPECT_STREQ(logLevelToString(static_cast<LogLevel>(35)), "");
    EXPECT_STREQ(logLevelToString(static_cast<LogLevel>(-1)), "");
    EXPECT_EQ(convertNetworkError(DZErr_HTTPErrorCode), "other");
    EXPECT_EQ(convertNetworkError(DZErr_NotFound), "dnsfailure");
    EXPECT_EQ(convertNetworkError(DZErr_SSLUntrusted), "untrustedcert");
    EXPECT_STREQ(Message::typeNames[14], "dlreq");
    EXPECT_STREQ(Message::typeNames[28], "flush");
    EXPECT_STREQ(Message::typeNames[Message::Content], "");
    EXPECT_EQ(Message::typeNames[30], nullptr);
    EXPECT_STREQ(CommonTags::futureBandwidth, "bw");
    EXPECT_STREQ(CommonTags::activationcode, "code");
    EXPECT_STREQ(CommonTags::networktype, "nettype");
    EXPECT_STREQ(CommonTags::dravikplay, "dravikplay");
}

TEST(TraceArea, FindsByIdAndByNamePrefix) {
    EXPECT_EQ(TraceArea::find(-1), nullptr);
    EXPECT_EQ(TraceArea::find(15), nullptr);
    EXPECT_EQ(TraceArea::find(135), nullptr);
    EXPECT_EQ(TraceArea::find(134), &TRACE_PLAYBACK_REPORTER);
    EXPECT_EQ(TraceArea::find("za", 2), &TRACE_ZADO);
    EXPECT_EQ(TraceArea::find("nc", 2), nullptr);
    EXPECT_EQ(TraceArea::find("zado_auth", -1), &TRACE_ZADO_AUTH);
    EXPECT_EQ(TraceArea::find("zad", -1), nullptr);
    EXPECT_EQ(TraceArea::find("N", 1), &TRACE_NULL);
}

namespace {

using LogWithSystemData = vaztest::LibraryFixture;

}  // namespace

TEST_F(LogWithSystemData, StampsTheServiceClockAndTheTransaction) {
    startSystemData();
    const uint32_t now = systemData().systemTime();
    systemData().setServerTime(now - 100);
    Message plain(TRACE_ZADO, Info, "x");
    EXPECT_NEAR(static_cast<double>(plain.timestamp), (now - 100) * 1000.0, 2000.0);
    EXPECT_EQ(plain.timestamp % 1000, 0);

    RecordingSink sink;
    Message startplay(TRACE_MEDIACONTROL, Info, Message::StartPlay);
    EXPECT_FALSE(startplay.tags.count("xid"));
    Message dlreq(TRACE_MEDIACONTROL, Info, Message::DlReq);
    dlreq.send();
    EXPECT_EQ(sink.messages().at(0).tags.at("xid"), "0");

    systemData().setXid(77);
    Message later(TRACE_MEDIACONTROL, Info, Message::StartPlay);
    EXPECT_EQ(later.tags.at("xid"), "77");
    systemData().setXid(~uint64_t{0});
    Message allOnes(TRACE_MEDIACONTROL, Info, Message::DlReq);
    allOnes.send();
    EXPECT_FALSE(sink.messages().at(1).tags.count("xid"));
}
