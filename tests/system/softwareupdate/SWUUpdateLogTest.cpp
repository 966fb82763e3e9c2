/*
 * Runs the software-update logging calls against a real file under a test root and checks the
 * text, permissions and size handling of that file, together with what reaches the general logger.
 * The fixture installs a manual clock, so stamps come out as 2001-01-01T00:00:00Z and whole lines
 * can be compared. A sink collects logger lines under a mutex; tests look at those through
 * logged() and at the file through logText().
 */
#include "system/softwareupdate/KRXSWULog.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class SWUUpdateLogTest : public testing::Test {
protected:
    void SetUp() override {
        KRXLogResetForTesting();
        KRXSWUUpdateLogResetForTesting();
        _clock = pf::ManualClock::install();
        for (auto* component : {kKRXSWULogComponent, kKRXSWUProgressLogComponent, kKRXSWUDebugLogComponent})
            KRXLogEnableComponent(component);
        std::string path = KRXSWUUpdateLogPath();
        // The folder is made up front because some tests put a file or a link there themselves
        // before any logging call runs.
        ASSERT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard lock(_mutex);
            _lines.push_back(line);
        });
    }
    void TearDown() override {
        // The sink captured this fixture, so it is taken away before _lines and _mutex are
        // destroyed.
        KRXLogSetTestSink(nullptr);
        KRXLogSetLevel(kKRXLogDefaultLevel);
        KRXSWUUpdateLogResetForTesting();
        pf::Clock::setCurrent(nullptr);
    }
    // A missing file reads as "<missing>", which keeps it apart from a file that exists but is
    // empty.
    std::string logText() { return pf::readTextFile(KRXSWUUpdateLogPath()).value_or("<missing>"); }
    bool logged(const std::string& message) {
        std::lock_guard lock(_mutex);
        for (auto& line : _lines)
            if (line.message == message) return true;
        return false;
    }
    void writeLogOfSize(size_t size) {
        ASSERT_TRUE(pf::writeFileAtomically(KRXSWUUpdateLogPath(), std::string(size, 'x')));
    }

    vtest::TestRoot _root;
    std::shared_ptr<pf::ManualClock> _clock;
    std::mutex _mutex;
    std::vector<KRXLogLine> _lines;
};

TEST_F(SWUUpdateLogTest, EntriesAreDatedLinesAndTheFileDoesNotDependOnTheLoggerLevel) {
    KRXLogSetLevel(1);
    KRXSWUErrorLog("disk %@ is %d%% full", std::string("media"), 97);
    KRXSWULog(true, "to the file");
    KRXSWULog(false, "not to the file");
    KRXSWUProgressLog(true, "progress %d", 5);
    KRXSWUDebugLog("debug only");
    EXPECT_EQ(logText(),
              "ERROR: [2001-01-01T00:00:00Z] disk media is 97% full\n"
              "[2001-01-01T00:00:00Z] to the file\n"
              "[2001-01-01T00:00:00Z] progress 5\n");
    // At level 1 the logger drops all of them, the error too.
    EXPECT_FALSE(logged("disk media is 97% full"));

    // At level 6 both lines reach the logger, yet the false flag still keeps "debug line" out of
    // the file.
    KRXLogSetLevel(6);
    KRXSWULog(false, "debug line");
    KRXSWUErrorLog("error line");
    EXPECT_TRUE(logged("debug line"));
    EXPECT_TRUE(logged("error line"));
    EXPECT_EQ(logText().find("debug line"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(::stat(KRXSWUUpdateLogPath().c_str(), &info), 0);
    // The mask drops the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SWUUpdateLogTest, EmptyTextCreatesTheFileWithoutAnEntry) {
    KRXSWUAppendToUpdateLog(false, "");
    EXPECT_EQ(logText(), "");
}

TEST_F(SWUUpdateLogTest, SectionSeparatesBelowTheCapAndDeletesAtIt) {
    struct Case {
        size_t size;  // 0: no file
        bool existsAfter;
        bool separated;
    };
    // 102400 bytes (100 * 1024) is the largest size that is kept and gets a separator; at 102401
    // the file is gone afterwards. Size 0 checks that a missing file is not created.
    for (Case c : {Case{0, false, false}, Case{102400, true, true}, Case{102401, false, false},
                   Case{200000, false, false}}) {
        SCOPED_TRACE(c.size);
        (void)pf::removeItem(KRXSWUUpdateLogPath());
        if (c.size) writeLogOfSize(c.size);
        KRXSWUBeginUpdateLogSection();
        EXPECT_EQ(pf::fileExists(KRXSWUUpdateLogPath()), c.existsAfter);
        if (c.separated) {
            // Skips the filler, so that only what the call appended is compared.
            EXPECT_EQ(logText().substr(c.size), "[2001-01-01T00:00:00Z] \n\n-------\n\n");
        }
    }
}

TEST_F(SWUUpdateLogTest, ALinkInPlaceOfTheLogIsNotFollowed) {
    std::string target = _root.pathFor("elsewhere.txt");
    ASSERT_TRUE(pf::writeFileAtomically(target, std::string("keep")));
    writeLogOfSize(1);
    // symlink() fails on a path that exists, so the log is removed first, while its folder stays.
    ASSERT_TRUE(pf::removeItem(KRXSWUUpdateLogPath()));
    ASSERT_EQ(::symlink(target.c_str(), KRXSWUUpdateLogPath().c_str()), 0);
    KRXSWUErrorLog("planted");
    EXPECT_EQ(pf::readTextFile(target).value_or(""), "keep");
    bool sawOpenFailure = false;
    // rfind() from position 0 can only match at the start, which makes this a prefix test.
    for (auto& line : _lines) sawOpenFailure |= line.message.rfind("failed to open file ", 0) == 0;
    EXPECT_TRUE(sawOpenFailure);
}

TEST_F(SWUUpdateLogTest, ConcurrentWritersLeaveOnlyWholeLines) {
    const std::string body(4096, 'a');
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) KRXSWULog(true, "%d:%@", t, body);
        });
    for (auto& thread : threads) thread.join();
    std::istringstream lines(logText());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        // Thread numbers 0 to 2 have one digit, so a whole line is 25 + 4096 = 4121 characters
        // whichever thread wrote it. Entries torn or mixed by another writer would fail on the
        // length or on the tail.
        ASSERT_EQ(line.size(), std::string("[2001-01-01T00:00:00Z] 0:").size() + body.size()) << "line " << count;
        ASSERT_EQ(line.substr(line.size() - body.size()), body);
    }
    EXPECT_EQ(count, 3000);
}

}  // namespace
