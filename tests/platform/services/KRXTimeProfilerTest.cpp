#include "platform/services/KRXTimeProfiler.h"

#include "platform/services/KRXLog.h"
#include "tests/support/JumpingClock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

class KRXTimeProfilerTest : public testing::Test {
protected:
    void SetUp() override {
        clock = JumpingClock::continuingCurrent();
        KRXLogResetForTesting();
        KRXLogSetLevel(6);
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard guard(_lock);
            if (line.component == kActivity) lines.push_back(std::to_string(line.level) + " " + line.message);
        });
    }
    void TearDown() override {
        KRXTimeProfiler::stopProfilingActivity(kActivity);
        KRXLogResetForTesting();
        pf::Clock::setCurrent(nullptr);
    }
    std::vector<std::string> taken() {
        std::lock_guard guard(_lock);
        return std::exchange(lines, {});
    }

    static constexpr const char* kActivity = "ProfiledStart";
    std::shared_ptr<JumpingClock> clock;

private:
    std::mutex _lock;
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(KRXTimeProfilerTest, LinesCountFromTheActivitysFirstOnTheMonotonicClockUntilItStops) {
    KRXLogEnableComponent(kActivity, [](const std::string&) {});
    KRXTimeProfiler::logActivity(kActivity, "Asked");
    clock->advance(1.25);
    // The box setting its date moves nothing.
    clock->jumpWallDate(3600);
    KRXTimeProfiler::logActivity(kActivity, "Cued");
    clock->advance(0.5);
    KRXTimeProfiler::logActivity(kActivity, "Playing");
    EXPECT_EQ(taken(), (std::vector<std::string>{"6 Asked (+0.000 s)", "6 Cued (+1.250 s)", "6 Playing (+1.750 s)"}));

    KRXTimeProfiler::stopProfilingActivity(kActivity);
    clock->advance(10);
    KRXTimeProfiler::logActivity(kActivity, "Asked again");
    EXPECT_EQ(taken(), (std::vector<std::string>{"6 Asked again (+0.000 s)"}));
}

TEST_F(KRXTimeProfilerTest, NothingIsTimedWhileTheComponentDoesNotLogAtTheMostVerboseLevel) {
    KRXTimeProfiler::logActivity(kActivity, "Not enabled");
    KRXLogEnableComponent(kActivity, [](const std::string&) {});
    KRXLogSetLevel(5);
    KRXTimeProfiler::logActivity(kActivity, "Level 5");
    EXPECT_TRUE(taken().empty());
    // Neither line began the activity: it begins with the first line written.
    clock->advance(3);
    KRXLogSetLevel(6);
    KRXTimeProfiler::logActivity(kActivity, "Written");
    EXPECT_EQ(taken(), (std::vector<std::string>{"6 Written (+0.000 s)"}));
}
