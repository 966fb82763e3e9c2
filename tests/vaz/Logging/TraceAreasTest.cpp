#include "vaz/vurozu-core/src/Base/TraceAreas.h"

#include "vaz/vurozu-core/src/Logging/ConsoleSink.h"
#include "platform/services/KRXLog.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"

#include "tests/support/TestRoot.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

#include <regex>

using namespace duzuraz::DURAdiroz;

namespace {

struct CountingListener : TraceAreas::Listener {
    void traceAreasChanged() override { ++changes; }
    int changes = 0;
};

struct CapturingConsoleSink : Log::ConsoleSink {
    void writeLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

class TraceAreasTest : public ::testing::Test {
protected:
    ~TraceAreasTest() override { TraceAreas::set(""); }
};

}  // namespace

TEST_F(TraceAreasTest, SpecsSelectByNameNumberAndRange) {
    struct Case { const char* spec; const char* selection; };
    const Case cases[] = {
        {"ZADO,HTTP-URL", "10,50-55"},
        {"zado", "10"}, {"ZAD", "10"}, {"10", "10"}, {"N", "0"},
        {"55-50", "50-55"}, {"14-16", "14-16"}, {"5-", ""}, {"", ""},
        {"1,2,3,7", "1-3,7"}, {"134", "134"}, {"133,134", "133-134"}, {"zado,", "10"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(TraceAreas::set(c.spec)) << c.spec;
        EXPECT_EQ(TraceAreas::getSpec(), c.selection) << c.spec;
    }
    ASSERT_TRUE(TraceAreas::set("14-16"));
    EXPECT_TRUE(TRACE_ZADOLOGGER.enabled);
    EXPECT_TRUE(TRACE_XMLPARSER.enabled);
    EXPECT_FALSE(TRACE_MISC.enabled);
}

TEST_F(TraceAreasTest, AllAddRemoveAndMalformedSpecs) {
    for (const char* all : {"all", "al", "A"}) {
        ASSERT_TRUE(TraceAreas::set(all));
        EXPECT_EQ(TraceAreas::getSpec(), "0-134") << all;
    }
    EXPECT_FALSE(TraceAreas::set("all,ZADO"));
    EXPECT_EQ(TraceAreas::getSpec(), "0-134");  // the change to all areas stays

    CountingListener listener;
    for (const char* bad : {"1-2-3", ",ZADO", "ZADO;HTTP", "999", "12ab", "1--2", "ZADO HTTP"})
        EXPECT_FALSE(TraceAreas::set(bad)) << bad;
    EXPECT_EQ(listener.changes, 0);

    ASSERT_TRUE(TraceAreas::set("ZADO"));
    ASSERT_TRUE(TraceAreas::set("HTTP", TraceAreas::Add));
    EXPECT_EQ(TraceAreas::getSpec(), "10,50");
    ASSERT_TRUE(TraceAreas::set("10", TraceAreas::Remove));
    EXPECT_EQ(TraceAreas::getSpec(), "50");
    ASSERT_TRUE(TraceAreas::set("", TraceAreas::Add));
    EXPECT_EQ(TraceAreas::getSpec(), "50");
    EXPECT_EQ(listener.changes, 4);
    TraceAreas::removeListener(&listener);
    ASSERT_TRUE(TraceAreas::set(""));
    EXPECT_EQ(listener.changes, 4);
}

TEST_F(TraceAreasTest, ValidityIsJudgedWithoutChangingTheSelection) {
    ASSERT_TRUE(TraceAreas::set("ZADO"));
    CountingListener listener;
    struct Case { const char* spec; bool valid; };
    const Case cases[] = {
        {"ZADO,HTTP-URL", true}, {"55-50", true}, {"", true}, {"all", true}, {"zado,", true},
        {"all,ZADO", false}, {"HTTP,1-2-3", false}, {",ZADO", false}, {"999", false}, {"12ab", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceAreas::isValid(c.spec), c.valid) << c.spec;
        EXPECT_EQ(TraceAreas::getSpec(), "10") << c.spec;
    }
    EXPECT_EQ(listener.changes, 0);
}

TEST_F(TraceAreasTest, ConsoleSinkPrintsSeriousOrSelectedMessages) {
    vaztest::ScopedTestHost host;
    CapturingConsoleSink sink;
    Log::info(TRACE_ZADO, "quiet");
    Log::error(TRACE_ZADO, "renew failed");
    ASSERT_TRUE(TraceAreas::set("ZADO"));
    Log::info(TRACE_ZADO, "now %s", "loud");
    Log::console(TRACE_ZADO, "a\nb\n");
    Log::console(TRACE_HTTP, "not selected");
    ASSERT_EQ(sink.lines.size(), 3u);

    const std::regex prefix(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} 0x[0-9a-f]+ )");
    EXPECT_TRUE(std::regex_search(sink.lines[0], prefix)) << sink.lines[0];
    auto bodyOf = [](const std::string& line) { return line.substr(line.find("RUDUDUVOZA ")); };
    EXPECT_EQ(bodyOf(sink.lines[0]), "RUDUDUVOZA ZADO: renew failed\n");
    EXPECT_EQ(bodyOf(sink.lines[1]), "RUDUDUVOZA ZADO: now loud\n");
    EXPECT_EQ(bodyOf(sink.lines[2]), "RUDUDUVOZA ZADO: a\n\tb\n");

    sink.setLogLevel(-1);
    Log::console(TRACE_HTTP, "everything");
    EXPECT_EQ(sink.lines.size(), 4u);

    host.host->loggingToConsole = false;
    Log::error(TRACE_ZADO, "dropped");
    EXPECT_EQ(sink.lines.size(), 4u);
}

TEST(ConsoleSink, TypedMessagesShowTheirTypeAndTags) {
    Log::Message message(TRACE_MEDIACONTROL, Log::Info, Log::Message::StartPlay);
    message.setTag("cdnid", "3");
    message.setTag("xid", "77");
    EXPECT_EQ(StringFormatter::sanitize(Log::ConsoleSink::body(message)),
              "RUDUDUVOZA MEDIACONTROL: startplay: \n\t    cdnid: 3\n\t    xid: 77\n");
    Log::Message orphan;
    orphan.type = static_cast<Log::Message::Type>(99);
    EXPECT_EQ(Log::ConsoleSink::body(orphan), "RUDUDUVOZA : : ");
}

TEST(ConsoleSink, LinesReachTheBoxLog) {
    vtest::TestRoot root;
    KRXLogResetForTesting();
    vaztest::ScopedTestHost host;
    std::vector<KRXLogLine> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) { lines.push_back(line); });
    {
        Log::ConsoleSink sink;
        Log::error(TRACE_ZADO, "to the box log");
    }
    KRXLogSetTestSink(nullptr);
    KRXLogResetForTesting();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].component, kKRXSystemLog);
    EXPECT_TRUE(lines[0].forced);
    const std::string& message = lines[0].message;
    EXPECT_NE(message.find("RUDUDUVOZA ZADO: to the box log"), std::string::npos) << message;
    EXPECT_NE(message.back(), '\n');
}
