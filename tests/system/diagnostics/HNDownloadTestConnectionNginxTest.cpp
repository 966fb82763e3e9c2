#include "system/diagnostics/HNDownloadTestConnection.h"

#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/system/diagnostics/DownloadTestRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <future>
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
    // curl's average rate over at most `seconds`, as the by-hand comparison measures it.
    static std::string curlRate(const std::string& url, int seconds) {
        const std::string command =
            "curl -s -o /dev/null --max-time " + std::to_string(seconds) + " -w '%{speed_download}' '" + url + "'";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[128];
            while (size_t n = fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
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

TEST_F(HNDownloadTestConnectionNginxTest, AtALimitedRateTheLastMeasuredRateMatchesCurls) {
    auto nginx = serve("limit_rate 2m;");
    ASSERT_TRUE(nginx->isRunning());
    // The last sample is taken at the cap, over as long as curl is let run.
    constexpr int kSeconds = 3;
    const std::string url = nginx->url("/test.bin");
    // Side by side: nginx limits each connection on its own, and both see the same seconds.
    auto curl = std::async(std::launch::async, [&] { return curlRate(url, kSeconds); });
    auto connection = pf::make<HNDownloadTestConnection>(url);
    connection->setDelegate(&recorder);
    connection->setDownloadCapTime(kSeconds);
    connection->startConnection();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return recorder.ended(); }, 60));
    const double curlBytesPerSecond = std::stod("0" + curl.get());

    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(connection->downloadStateContext(), -128);
    ASSERT_FALSE(recorder.rates.empty());
    ASSERT_GT(curlBytesPerSecond, 0);
    const double measured = recorder.rates.back().bytesPerSecond;
    EXPECT_NEAR(measured / curlBytesPerSecond, 1.0, 0.05) << "measured " << measured << ", curl " << curlBytesPerSecond;
}

}  // namespace
