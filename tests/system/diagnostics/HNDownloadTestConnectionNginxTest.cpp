#include "system/diagnostics/HNDownloadTestConnection.h"

#include "platform/foundation/Clock.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/system/diagnostics/DownloadTestRecorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint64_t kFileSize = 64ull << 20;

// nginx on 127.0.0.1 serving a 64 MiB test file over plain http, as the speed test's servers do,
// at full speed or at `limit_rate`. The measurements run on the real clock.
class HNDownloadTestConnectionNginxTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(_root.pathFor("www"));
        // Sparse: the test file takes no room on the disk.
        int fd = open(_root.pathFor("www/test.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(kFileSize)), 0);
        close(fd);
    }
    std::unique_ptr<vtest::TestNginx> serve(const std::string& limit) {
        const std::string www = _root.pathFor("www");
        auto nginx = std::make_unique<vtest::TestNginx>(
            _root.path(),
            "  location / { root " + www + "; default_type application/octet-stream; " + limit + " }", false);
        return nginx;
    }

    vtest::TestRoot _root;
    vtest::DownloadTestRecorder recorder;
};

TEST_F(HNDownloadTestConnectionNginxTest, AWholeFileIsCountedToTheLastByte) {
    auto nginx = serve("");
    ASSERT_TRUE(nginx->isRunning());
    auto connection = pf::make<HNDownloadTestConnection>(nginx->url("/test.bin"));
    connection->setDelegate(&recorder);
    connection->startConnection();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.ended(); }, 120));
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(connection->downloadState(), 1000);
    EXPECT_EQ(connection->fetchedDataLength(), kFileSize);
    EXPECT_EQ(connection->expectedContentLength(), kFileSize);
    EXPECT_EQ(connection->contentType(), "application/octet-stream");
    EXPECT_GT(connection->elapsedTime(), 0);
}

TEST_F(HNDownloadTestConnectionNginxTest, AtALimitedRateEachRateIsTheBytesCountedOverTheConnectionsOwnSeconds) {
    // nginx's `limit_rate 2m`, in bytes a second.
    constexpr double kCapBytesPerSecond = 2.0 * 1024 * 1024;
    auto nginx = serve("limit_rate 2m;");
    ASSERT_TRUE(nginx->isRunning());
    constexpr int kSeconds = 3;
    auto connection = pf::make<HNDownloadTestConnection>(nginx->url("/test.bin"));
    connection->setDelegate(&recorder);
    connection->setDownloadCapTime(kSeconds);
    const double before = pf::Clock::currentUptime();
    connection->startConnection();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.ended(); }, 60));
    const double after = pf::Clock::currentUptime();

    // The time cap, not the end of the 64 MiB file, stopped it, once past the cap on its clock.
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_EQ(connection->downloadState(), HNDownloadTestConnection::kStateStopped);
    EXPECT_EQ(connection->downloadStateContext(), HNDownloadTestConnection::kContextStopped);
    EXPECT_GT(connection->elapsedTime(), double(kSeconds));
    EXPECT_LE(connection->elapsedTime(), after - before);
    EXPECT_LT(connection->fetchedDataLength(), kFileSize);

    // Every rate told is the average since the start at its own sample: the bytes counted then over
    // the seconds the connection measured, both logged with it.
    const pf::Value logs = connection->progressLogs();
    ASSERT_FALSE(recorder.rates.empty());
    ASSERT_EQ(logs.count(), recorder.rates.size());
    uint64_t previousBytes = 0;
    double previousSeconds = 0;
    for (size_t i = 0; i < logs.count(); ++i) {
        const uint64_t bytes = uint64_t(logs[i]["bytes-read"].intValue(-1));
        const double seconds = logs[i]["secs"].doubleValue(-1);
        SCOPED_TRACE("sample " + std::to_string(i) + ": " + std::to_string(bytes) + " bytes at " +
                     std::to_string(seconds) + " s");
        // On the monotonic clock from the start, and only while under the cap.
        EXPECT_GT(seconds, previousSeconds);
        EXPECT_LE(seconds, double(kSeconds));
        EXPECT_LE(seconds, after - before);
        EXPECT_GE(bytes, previousBytes);
        EXPECT_LE(bytes, connection->fetchedDataLength());
        EXPECT_DOUBLE_EQ(recorder.rates[i].bytesPerSecond, double(bytes) / seconds);
        // nginx lets out the rate for every second begun since the request's, which came after the
        // start: within a sample's seconds, less than two seconds' worth more than the rate.
        EXPECT_LT(double(bytes), kCapBytesPerSecond * (seconds + 2));
        previousBytes = bytes;
        previousSeconds = seconds;
    }
    // The body was coming in, and the last rate is the one the connection keeps. It is no lower
    // than the bytes the connection had when it told the rate over the time since this test
    // started it: the bytes of that moment, and no more than the seconds that had passed.
    EXPECT_GT(previousBytes, 0u);
    const auto& last = recorder.rates.back();
    EXPECT_EQ(previousBytes, last.fetchedBytes) << "the last sample counts every byte in by then";
    EXPECT_GE(last.bytesPerSecond, double(last.fetchedBytes) / (last.uptime - before));
    EXPECT_DOUBLE_EQ(connection->measuredBytesPerSecond(), recorder.rates.back().bytesPerSecond);
}

}  // namespace
