#include "vaz/vurozu-core/src/ZADO/ZadoLogSink.h"

#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"
#include "vaz/vurozu-core/src/ZADO/LogBlobRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace duzuraz;
namespace Log = DURAdiroz::Log;
using Message = Log::Message;
using vaztest::eventually;

class ZadoLogSink : public vaztest::ZadoStubFixture {
protected:
    ZadoLogSink() {
        newAccount(true);
        registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
        // Every answer installs the service's parameters again: these.
        stub.script("logblob", {pf::Value::dictionary(
                                   {{"parameters", pf::Value::dictionary({{"loglevel", "info"}, {"loginterval", "60"}})}})});
        systemData().setLogInterval(60);
    }
    ~ZadoLogSink() override {
        sink.reset();
        worker.reset();
    }

    void make() {
        sink = std::make_unique<zado::ZadoLogSink>();
        sink->setPeriodicWorker(worker);
    }
    static void log(Log::LogLevel level, const std::string& text,
                    const DURAdiroz::TraceArea& area = DURAdiroz::TRACE_ZUD) {
        Message(area, level, text).send();
    }
    static void flush() { Message(DURAdiroz::TRACE_ZUD, Log::Info, Message::Flush).send(); }

    // The worker takes a batch handed to it once its clock has moved on by a millisecond; the
    // upload is over once the answer's parameters are in.
    bool uploads(size_t count) {
        return eventually([&] {
            if (posted("logblob").size() >= count) return true;
            if (clock.waitingUntil(clock.monoMs() + 1)) clock.advance(1);
            return false;
        }) && worker->waitUntilIdle(60);
    }
    // The lines of each upload with their times taken off, and those times.
    std::vector<std::vector<std::string>> batches() {
        std::vector<std::vector<std::string>> out;
        times.clear();
        for (const auto& post : posted("logblob")) {
            std::vector<std::string> lines;
            for (const std::string& line : post.logLines) {
                const size_t blank = line.find(' ');
                times.push_back(std::stoull(line.substr(0, blank)));
                lines.push_back(blank == std::string::npos ? line : line.substr(blank + 1));
            }
            out.push_back(lines);
        }
        return out;
    }
    std::string line(const std::string& type, const std::string& severity, const std::string& rest = "") {
        return "\"lver=3.1\",\"type=" + type + "\",\"sev=" + severity + "\",\"esn=" + systemData().esn() + "\"" + rest;
    }
    // The store's write count now, before the upload whose answer stores parameters again.
    void noteWrites() { writes = config::Configuration::getInstance()->writeCount(); }
    std::string writeCountLine() {
        return line("securestore", "info", ",\"writeCount=" + std::to_string(writes) + "\"");
    }
    std::vector<std::string> waitingTexts() {
        std::vector<std::string> out;
        for (const Message& message : sink->messages()) out.push_back(message.text);
        return out;
    }

    vaztest::ManualTime clock{pf::Date::dateWithTimeIntervalSince1970(static_cast<double>(std::time(nullptr)))};
    std::shared_ptr<util::PeriodicWorker> worker = std::make_shared<util::PeriodicWorker>(nullptr);
    std::unique_ptr<zado::ZadoLogSink> sink;
    std::vector<uint64_t> times;
    uint32_t writes = 0;
};

TEST_F(ZadoLogSink, BatchGoesAtTwoHundredMessagesOrAfterTheIntervalWithoutOne) {
    make();
    systemData().setLogLevel(Log::Info);
    // Each message puts the poll off to a full interval from itself; the clock moves on only once
    // the worker waits for that, or a busy machine's worker would see the old wait end first.
    const auto pollPutOff = [&] { return eventually([&] { return clock.waitingUntil(clock.monoMs() + 60000); }); };
    for (int i = 0; i < 199; ++i) {
        log(Log::Info, "m" + std::to_string(i));
        ASSERT_TRUE(pollPutOff()) << "after m" << i;
        clock.advance(30000);
    }
    ASSERT_TRUE(eventually([&] { return clock.waitingUntil(clock.monoMs() + 30000); })) << "the poll, put off";
    EXPECT_EQ(sink->messages().size(), 199u);
    EXPECT_TRUE(posted("logblob").empty());
    log(Log::Info, "m199");
    EXPECT_TRUE(sink->messages().empty()) << "handed to the worker";
    ASSERT_TRUE(uploads(1));

    log(Log::Warn, "late");
    noteWrites();
    ASSERT_TRUE(pollPutOff());
    clock.advance(59999);
    ASSERT_TRUE(eventually([&] { return clock.waitingUntil(clock.monoMs() + 1); }));
    EXPECT_EQ(posted("logblob").size(), 1u) << "a second early";
    clock.advance(1);
    ASSERT_TRUE(uploads(2));
    flush();
    ASSERT_TRUE(uploads(3));

    const std::vector<std::vector<std::string>> sent = batches();
    ASSERT_EQ(sent[0].size(), 201u);
    EXPECT_EQ(sent[0][0], line("debug", "info", ",\"msg=m0\""));
    EXPECT_EQ(sent[0][199], line("debug", "info", ",\"msg=m199\""));
    EXPECT_EQ(sent[1], (std::vector<std::string>{line("debug", "warn", ",\"msg=late\""), writeCountLine()}));
    const std::vector<vaztest::ZadoStub::Record> posts = posted("logblob");
    ASSERT_EQ(posts.size(), 3u);
    for (size_t i = 0; i < posts.size(); ++i) {
        EXPECT_NE(posts[i].body.find("<zado:logblob><zado:sequencenumber>" + std::to_string(i) +
                                     "</zado:sequencenumber><zado:logdata>"),
                  std::string::npos)
            << posts[i].body;
        EXPECT_EQ(posts[i].payload, "") << "the log travels without a payload";
    }
}

TEST_F(ZadoLogSink, FlushSendsAtOnceAndLinesQuoteTheTextAndTags) {
    make();
    systemData().setLogLevel(Log::Info);
    const uint32_t loggedAt = systemData().predictedServerTime();
    log(Log::Info, "a\"b");
    log(Log::Debug, "below the level");
    Message typed(DURAdiroz::TRACE_ZUD, Log::Trace, Message::Report);
    typed.setTag("zeta", "v\"2");
    typed.setTag("alpha", "1");
    typed.send();
    Message(DURAdiroz::TRACE_ZUD, static_cast<Log::LogLevel>(-1), Message::Report).send();
    log(Log::Info, "of the uploader itself", DURAdiroz::TRACE_ZADOLOGGER);
    noteWrites();
    flush();
    ASSERT_TRUE(uploads(1));
    const std::vector<std::vector<std::string>> sent = batches();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<std::string>{
                           line("debug", "info", ",\"msg=a\"\"b\""),
                           line("report", "trace", ",\"alpha=1\",\"zeta=v\"\"2\""),
                           line("flush", "info"),
                           writeCountLine(),
                       }));
    for (uint64_t time : times) {
        EXPECT_GE(time + 1, loggedAt);
        EXPECT_LE(time, loggedAt + 1u);
    }

    Message(DURAdiroz::TRACE_ZADOLOGGER, Log::Info, Message::Flush).send();
    ASSERT_TRUE(uploads(2)) << "a flush of the uploader's own area still counts";
}

TEST_F(ZadoLogSink, FirstLevelDropsThePlainMessagesBelowItAndKeepsTypedOnes) {
    make();
    log(Log::Debug, "low");
    log(Log::Warn, "high");
    Message(DURAdiroz::TRACE_ZUD, Log::Trace, Message::Checkpoint).send();
    flush();
    EXPECT_EQ(waitingTexts(), (std::vector<std::string>{"low", "high", "", ""})) << "nothing goes before the level";
    systemData().setLogLevel(Log::Info);
    EXPECT_EQ(waitingTexts(), (std::vector<std::string>{"high", "", ""}));
    noteWrites();
    flush();
    ASSERT_TRUE(uploads(1));
    EXPECT_EQ(batches()[0], (std::vector<std::string>{line("debug", "warn", ",\"msg=high\""),
                                                      line("checkpoint", "trace"), line("flush", "info"),
                                                      line("flush", "info"), writeCountLine()}));
}

TEST_F(ZadoLogSink, BeforeTheLevelArrivesTheBatchStaysWithinTheMaximumSize) {
    make();
    systemData().setMaxLogSize(30);
    Message typed(DURAdiroz::TRACE_ZUD, Log::Info, Message::Checkpoint);
    typed.setTag("k", "123456789");  // 10 bytes
    typed.send();
    for (const char* text : {"plain-one", "plain-two", "plain-3"}) log(Log::Info, text);  // 9, 9, 7
    EXPECT_EQ(waitingTexts(), (std::vector<std::string>{"", "plain-two", "plain-3"})) << "the oldest plain one went";
    Message bigger(DURAdiroz::TRACE_ZUD, Log::Info, Message::Report);
    bigger.setTag("k", "12345678901234");  // 15 bytes
    bigger.send();
    EXPECT_EQ(waitingTexts(), (std::vector<std::string>{"", ""})) << "then the oldest of any type";
    const std::vector<Message> left = sink->messages();
    EXPECT_EQ(left[0].type, Message::Checkpoint);
    EXPECT_EQ(left[1].type, Message::Report);
}

TEST_F(ZadoLogSink, TakingTheWorkerAwaySendsTheWaitingBatchAndNothingAfter) {
    make();
    systemData().setLogLevel(Log::Info);
    log(Log::Info, "waiting");
    noteWrites();
    sink->setPeriodicWorker(nullptr);
    ASSERT_TRUE(uploads(1));
    EXPECT_EQ(batches()[0], (std::vector<std::string>{line("debug", "info", ",\"msg=waiting\""), writeCountLine()}));
    log(Log::Info, "after");
    flush();
    clock.advance(3600000);
    EXPECT_EQ(posted("logblob").size(), 1u);
}

TEST_F(ZadoLogSink, LevelOnlyStartsTheWaitAndAnIntervalChangeMovesIt) {
    make();
    log(Log::Info, "first");
    systemData().setLogLevel(Log::Info);
    ASSERT_TRUE(eventually([&] { return clock.waitingUntil(clock.monoMs() + 60000); }));
    systemData().setLogInterval(10);
    ASSERT_TRUE(eventually([&] { return clock.waitingUntil(clock.monoMs() + 10000); }));
    noteWrites();
    clock.advance(10000);
    ASSERT_TRUE(uploads(1));
    EXPECT_EQ(batches()[0], (std::vector<std::string>{line("debug", "info", ",\"msg=first\""), writeCountLine()}));
}

using LogBlob = vaztest::ZadoStubFixture;

TEST_F(LogBlob, RequestCarriesItsNumberAndItsTextInBase64InTheClear) {
    newAccount(true);
    registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
    zado::Zado zado(nullptr, 0);
    std::shared_ptr<zado::ZadoResponse> response = zado::LogBlobRequest::execute(zado, 7, "one\ntwo");
    ASSERT_TRUE(response);
    ASSERT_EQ(posted("logblob").size(), 1u);
    const vaztest::ZadoStub::Record post = posted("logblob")[0];
    EXPECT_TRUE(post.path.ends_with("/2.11/logblob")) << post.path;
    EXPECT_NE(post.body.find("<zado:logblob><zado:sequencenumber>7</zado:sequencenumber><zado:logdata>" +
                             base64(bytes("one\ntwo")) + "</zado:logdata></zado:logblob>"),
              std::string::npos)
        << post.body;
    EXPECT_EQ(post.logLines, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(post.payload, "");
}

}  // namespace
