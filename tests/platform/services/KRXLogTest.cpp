/*
 * Tests the log from both ends: a sink that collects emitted lines in memory, and the file the log
 * appends to under a test root. Unless forced, a line first has to pass the level and component
 * checks; it then goes to the sink and the file, or to the component's handler in place of the
 * file. The log's settings are global, so the fixture resets them before and after each test, and
 * a test initialises the log with its domain and components before logging.
 */
#include "platform/services/KRXLog.h"

#include "platform/base/Value.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

class KRXLogTest : public testing::Test {
protected:
    void SetUp() override {
        KRXLogResetForTesting();
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard guard(_lock);
            lines.push_back(line);
        });
    }
    // Has to happen before the fixture's members are destroyed, because the sink holds this and
    // writes into lines.
    void TearDown() override { KRXLogResetForTesting(); }

    std::vector<std::string> messages() {
        std::lock_guard guard(_lock);
        std::vector<std::string> out;
        for (const auto& l : lines) out.push_back(l.message);
        return out;
    }

    // Opens the file anew while the log may still have it open, so a line must have left the log's
    // buffers when the logging call returns. A missing file reads as empty text.
    static std::string fileText() {
        std::ifstream in(KRXLogFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    vtest::TestRoot root;
    std::vector<KRXLogLine> lines;

private:
    std::mutex _lock;
};

}  // namespace

TEST_F(KRXLogTest, LevelAndComponentDecideWhatIsWritten) {
    KRXLogInitialize("com.zelto.dorvane", {kKRXSystemLog, "GXLog", "KRXSWU"});
    KRXLogSetLevel(3);
    struct Case {
        int level;
        const char* component;
        bool written;
    };
    // With the level at 3, a line needs both a number of 3 or below and an enabled component: 4 on
    // GXLog fails the first condition, 3 on FEED_PARSER the second.
    const Case cases[] = {
        {3, "GXLog", true},  {1, "KRXSWU", true},        {4, "GXLog", false},
        {3, "FEED_PARSER", false}, {3, kKRXSystemLog, true}, {6, kKRXSystemLog, false},
    };
    for (const auto& c : cases) {
        lines.clear();
        _KRXLog(c.level, c.component, "line %d", c.level);
        EXPECT_EQ(lines.size(), c.written ? 1u : 0u) << c.level << " " << c.component;
        EXPECT_EQ(KRXLogIsEnabled(c.level, c.component), c.written);
    }
    KRXLogEnableComponent("FEED_PARSER");
    _KRXLog(3, "FEED_PARSER", "Unhandled type key '%@'", std::string("k"));
    EXPECT_EQ(messages(), std::vector<std::string>{"Unhandled type key 'k'"});

    // Forced lines ignore both the level and the enabled components.
    KRXLogSetLevel(0);
    lines.clear();
    _KRXLog(1, kKRXSystemLog, "never");
    // Level 0 turns ordinary logging off altogether: a line of level 0 isn't written either,
    // though 0 is not above the limit.
    _KRXLog(0, kKRXSystemLog, "never either");
    _KRXForceLog(5, "Unlisted", "RESTORE: %@ %d", pf::Value("x"), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].message, "RESTORE: x 2");
    EXPECT_TRUE(lines[0].forced);
    EXPECT_EQ(lines[0].level, 5);
    KRXLogSetLevel(42);
    EXPECT_EQ(KRXLogLevel(), 6);
}

TEST_F(KRXLogTest, ReinitialisingDropsComponentsEnabledLater) {
    KRXLogInitialize("com.zelto.dorvane", {"GXLog"});
    KRXLogEnableComponent("Extra");
    EXPECT_TRUE(KRXLogIsComponentEnabled("Extra"));
    // A second initialisation replaces the component set instead of adding to it. Off is listed
    // but switched off, which reads the same as not being listed.
    KRXLogInitialize("com.zelto.dorvane", {"GXLog", KRXLogComponentConfiguration("Off", false)});
    EXPECT_FALSE(KRXLogIsComponentEnabled("Extra"));
    EXPECT_FALSE(KRXLogIsComponentEnabled("Off"));
    EXPECT_TRUE(KRXLogIsComponentEnabled("GXLog"));
}

TEST_F(KRXLogTest, LinesAreAppendedToAFileUnderTheBoxRoot) {
    KRXLogInitialize("com.zelto.dorvane", {"GXLog"});
    std::string path = KRXLogFilePath();
    EXPECT_EQ(path, root.pathFor("var/mobile/Library/Logs/com.zelto.dorvane.log"));
    EXPECT_FALSE(std::filesystem::exists(path));  // opened only when there is something to write
    _KRXLog(2, "GXLog", "first %s", "line");
    // A restart (the file closed and opened again) appends rather than truncates.
    KRXLogResetForTesting();
    KRXLogInitialize("com.zelto.dorvane", {"GXLog"});
    _KRXForceLog(5, "GXLog", "second");
    std::string text = fileText();
    size_t first = text.find("GXLog: first line\n");
    ASSERT_NE(first, std::string::npos) << text;
    // Searching onward from the first line checks the order as well as the presence of the second.
    EXPECT_NE(text.find("<5> GXLog: second\n", first), std::string::npos) << text;
}

TEST_F(KRXLogTest, HandlerComponentsReceiveTheirLinesInsteadOfTheFile) {
    std::vector<std::string> handled;
    // The Display handler logs from within a log call, so the log can't hold a plain lock while it
    // calls handlers. The forwarded text lands in the file under GXLog, so the message is there
    // but the Display: prefix isn't.
    KRXLogInitialize("com.zelto.dorvane",
                     {"GXLog", KRXLogComponentConfiguration("Display", true, [&](const std::string& m) {
                          handled.push_back(m);
                          _KRXForceLog(5, "GXLog", "%@", m);  // as the display manager forwards its lines
                      })});
    KRXLogEnableComponent("Loop", [](const std::string& m) { _KRXLog(1, "Loop", "again: %@", m); });
    KRXLogSetLevel(5);
    _KRXLog(5, "Display", "Display mode did change; new mode: %@", "1080p60");
    _KRXLog(1, "Loop", "start");  // a handler that logs to itself stops after a few rounds
    EXPECT_EQ(handled, std::vector<std::string>{"Display mode did change; new mode: 1080p60"});
    std::string text = fileText();
    EXPECT_EQ(text.find("Display:"), std::string::npos);
    EXPECT_NE(text.find("GXLog: Display mode did change; new mode: 1080p60"), std::string::npos);
    EXPECT_EQ(text.find("Loop:"), std::string::npos);
}

TEST_F(KRXLogTest, ConcurrentLinesStayWhole) {
    KRXLogInitialize("com.zelto.dorvane", {"GXLog"});
    KRXLogSetLevel(6);
    constexpr int kThreads = 4, kLines = 250;
    std::vector<std::thread> threads;
    // 4 threads of 250 lines make 1000. Two lines mixed together would break the prefix or the
    // ending of one, or change the count.
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) _KRXLog(6, "GXLog", "thread %d line %d end", t, i);
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(lines.size(), size_t(kThreads * kLines));
    std::istringstream text(fileText());
    std::string line;
    int count = 0;
    while (std::getline(text, line)) {
        ++count;
        EXPECT_NE(line.find("GXLog: thread "), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with(" end")) << line;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

// A test's sink writes into the test's fixture, which goes once the sink is taken away; a line
// of another thread still inside the old sink would write into freed memory.
TEST_F(KRXLogTest, TakingASinkAwayWaitsForTheLinesStillInIt) {
    KRXLogInitialize("com.zelto.dorvane", {"GXLog"});
    for (int round = 0; round < 20; ++round) {
        std::atomic<bool> entered{false}, replacing{false}, finished{false};
        KRXLogSetTestSink([&](const KRXLogLine&) {
            entered = true;
            while (!replacing) std::this_thread::yield();
            // Long enough that a replacement that does not wait has long returned.
            for (int i = 0; i < 2000; ++i) std::this_thread::yield();
            finished = true;
        });
        std::thread writer([] { _KRXForceLog(5, "GXLog", "a line of another thread"); });
        while (!entered) std::this_thread::yield();
        // Must be set before the sink is taken away. The old sink spins until it sees this flag
        // and the call below waits for the old sink, so the reverse order would hang.
        replacing = true;
        KRXLogSetTestSink(nullptr);
        // The sink sets finished as its last act, so a call that returned while the writer was
        // still inside would leave it false here.
        EXPECT_TRUE(finished) << "round " << round;
        writer.join();
    }
    // A sink may take itself away from inside a line without waiting for that line.
    int calls = 0;
    // Waiting here would be a deadlock, since the line being waited for is the caller's own. The
    // second line finds no sink, so calls stays at 1.
    KRXLogSetTestSink([&](const KRXLogLine&) {
        ++calls;
        KRXLogSetTestSink(nullptr);
    });
    _KRXForceLog(5, "GXLog", "first");
    _KRXForceLog(5, "GXLog", "second");
    EXPECT_EQ(calls, 1);
}

// The domain becomes part of the file's path, so one that climbs out of the folder gets an empty
// path. Only the file is given up; the sink still receives the line.
TEST_F(KRXLogTest, ADomainThatLeavesTheLogFolderGetsNoFile) {
    KRXLogInitialize("../../escape", {"GXLog"});
    EXPECT_EQ(KRXLogFilePath(), "");
    _KRXForceLog(5, "GXLog", "still reaches the sink");
    EXPECT_EQ(messages(), std::vector<std::string>{"still reaches the sink"});
    EXPECT_FALSE(std::filesystem::exists(root.pathFor("escape.log")));
}

TEST_F(KRXLogTest, OutsideTextCannotWriteLinesOfItsOwn) {
    KRXLogInitialize("com.zelto.dorvane", {"GXLog"});
    const std::string forged = "1999-01-01 00:00:00.000 com.zelto.dorvane[1] <1> system: forged";
    struct Case {
        std::string message;
        const char* written;  // as it appears in the file after "GXLog: "
    };
    // A line feed inside a message is kept but followed by a tab, the other control characters
    // here become \x escapes in upper-case hex, and a tab or a final line feed stays as it is.
    const Case cases[] = {
        {"name: a\n" + forged, "name: a\n\t1999-01-01"},
        {"name: b\r" + forged, "name: b\\x0D1999-01-01"},
        {std::string("bell \a and \x1b[2J"), "bell \\x07 and \\x1B[2J"},
        {"ends its own line\n", "ends its own line\n"},
        {"tab\tstays", "tab\tstays"},
    };
    for (const auto& c : cases) _KRXLog(1, "GXLog", "%@", c.message);
    // The sink (and a handler) still get the message as it was given.
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_EQ(lines[0].message, cases[0].message);

    std::string text = fileText();
    for (const auto& c : cases)
        EXPECT_NE(text.find(std::string("GXLog: ") + c.written), std::string::npos) << c.written << "\n" << text;
    std::istringstream in(text);
    std::string line;
    int starts = 0;
    while (std::getline(in, line)) {
        EXPECT_FALSE(line.starts_with("1999-01-01")) << line;
        // Continuation lines begin with a tab, so the rest count as entries. The five messages
        // make six physical lines but five starts; a blank line after the fourth message would
        // make it six.
        if (!line.starts_with("\t")) ++starts;
    }
    EXPECT_EQ(starts, int(std::size(cases)));
}
