/*
 * Runs a download test connection one simulated second at a time against a scripted video cache,
 * so no data is transferred. The fixture installs that cache as the shared one, attaches a
 * recorder as delegate and counts the buffering notifications. Each sample sets the cache's byte
 * count, advances the manual clock and turns the main run loop once. The tests then compare the
 * connection's logs and state, the delegate reports and the calls the cache received.
 */
#include "system/diagnostics/HNAVDownloadTestConnection.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFPlayerItemLog.h"
#include "tests/system/diagnostics/DownloadTestRecorder.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The video cache as the test download sees it: what it was asked to do, and an access log whose
// last event carries the byte count the test sets (no log while none is set).
class ScriptedVideoCache final : public KRXVideoCacheManager {
public:
    void startCachingURL(const pf::URL& url) override { calls.push_back("start " + url.absoluteString()); }
    void stopCaching() override { calls.push_back("stop"); }
    void evictURL(const pf::URL& url) override { calls.push_back("evict " + url.absoluteString()); }
    pf::Ref<PFPlayerItemAccessLog> currentAccessLog() const override {
        if (!bytesTransferred) return nullptr;
        auto earlier = pf::make<PFPlayerItemAccessLogEvent>();
        // The earlier event always says 1 byte, so reading the wrong event would give 1 instead of
        // the count set by the test.
        earlier->numberOfBytesTransferred = 1;
        auto last = pf::make<PFPlayerItemAccessLogEvent>();
        last->numberOfBytesTransferred = *bytesTransferred;
        return pf::make<PFPlayerItemAccessLog>(std::vector<pf::Ref<PFPlayerItemAccessLogEvent>>{earlier, last});
    }

    // No value means that there is no access log at all, which differs from a log that says 0
    // bytes.
    std::optional<int64_t> bytesTransferred;
    std::vector<std::string> calls;
};

constexpr const char* kURL = "http://127.0.0.1:1/movie.m4v";

class HNAVDownloadTestConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is given a pointer to a member of this fixture, so TearDown has to take it
        // back before the fixture goes away.
        KRXVideoCacheManager::setShared(&cache);
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXMediaPlayerBufferingProgressChanged, nullptr, nullptr, [this](pf::Notification*) { ++bufferingPosts; });
        connection = pf::make<HNAVDownloadTestConnection>(kURL);
        connection->setDelegate(&recorder);
    }
    void TearDown() override {
        // The delegate is detached first so that stopping cannot report to the recorder. The
        // shared cache is removed last, because stopping the connection still calls it.
        connection->setDelegate(nullptr);
        connection->stopConnection();
        // The block captures the fixture, so it must not stay registered after the fixture is
        // gone.
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        KRXVideoCacheManager::setShared(nullptr);
    }
    // One sample with the cache's count at `bytes` (none: no access log).
    void sampleAt(std::optional<int64_t> bytes) {
        // The count has to be in place before the clock moves and the loop runs, as that is when
        // the connection reads it.
        cache.bytesTransferred = bytes;
        clock.advance(1);
        pf::RunLoop::main()->runOnce(0);
    }

    // Declared first, so it is constructed before the connection and destroyed after it.
    ManualClockScope clock;
    ScriptedVideoCache cache;
    vtest::DownloadTestRecorder recorder;
    pf::Ref<HNAVDownloadTestConnection> connection;
    int bufferingPosts = 0;

private:
    pf::Ref<pf::Object> _token;
};

TEST_F(HNAVDownloadTestConnectionTest, StartingCachesTheURLAndEverySamplePostsBufferingProgress) {
    connection->startConnection();
    EXPECT_EQ(cache.calls, std::vector<std::string>{std::string("start ") + kURL});
    EXPECT_EQ(connection->downloadState(), 1);
    sampleAt(2000);
    sampleAt(5000);
    EXPECT_EQ(bufferingPosts, 2);
    EXPECT_EQ(connection->fetchedDataLength(), 5000u);
    EXPECT_EQ(connection->byteCount(), 5000u);
    // The cache's download size is never known to the test.
    EXPECT_EQ(connection->expectedContentLength(), 0u);
    EXPECT_EQ(connection->expectedSize(), 0u);
    EXPECT_EQ(connection->elapsedTime(), 2);
    ASSERT_EQ(recorder.rates.size(), 2u);
    // Rates are averages since the start and not gains since the last sample: 5000 bytes after two
    // seconds give 2500, although 3000 arrived in the second one.
    EXPECT_EQ(recorder.rates[0].bytesPerSecond, 2000);
    EXPECT_EQ(recorder.rates[1].bytesPerSecond, 2500);
    EXPECT_EQ(recorder.rates[1].time, connection->startTime() + 2);
}

// Counts per second → rate reports and the sample at which the stalled transfer finished.
TEST_F(HNAVDownloadTestConnectionTest, FiveSamplesWithoutProgressEndTheTest) {
    struct Case {
        const char* name;
        std::vector<std::optional<int64_t>> counts;
        size_t rates;
        size_t finishedAt;  // 0: still running after the counts
    };
    // A sample without a higher count is a stall, and the fifth stall in a row ends the test.
    // Counting starts from zero bytes, so five zeros end at sample 5, while a first 1000 is
    // progress and moves the end to sample 6. In the fourth case three stalls, a step to 2000 and
    // three more stalls never reach five. Rates are reported for progress only.
    const Case cases[] = {
        {"nothing ever arrives", {0, 0, 0, 0, 0}, 0, 5},
        {"no access log", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, 0, 5},
        {"one step then stuck", {1000, 1000, 1000, 1000, 1000, 1000}, 1, 6},
        {"progress resets the count", {1000, 1000, 1000, 1000, 2000, 2000, 2000, 2000}, 2, 0},
        {"stuck after progress", {1000, 1000, 1000, 1000, 2000, 2000, 2000, 2000, 2000, 2000}, 2, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = {};
        cache.calls.clear();
        connection = pf::make<HNAVDownloadTestConnection>(kURL);
        connection->setDelegate(&recorder);
        connection->startConnection();
        // Holds the sample number counted from 1, which leaves 0 free to mean that the test never
        // finished.
        size_t finishedAt = 0;
        for (size_t i = 0; i < c.counts.size(); ++i) {
            sampleAt(c.counts[i]);
            if (recorder.finishes && !finishedAt) finishedAt = i + 1;
        }
        EXPECT_EQ(recorder.rates.size(), c.rates);
        EXPECT_EQ(finishedAt, c.finishedAt);
        EXPECT_EQ(recorder.finishes, c.finishedAt ? 1 : 0);
        if (!c.finishedAt) continue;
        // Stalled samples are logged too, including the one that ends the test.
        EXPECT_EQ(connection->progressLogs().count(), c.finishedAt);
        EXPECT_EQ(connection->downloadState(), 2000);
        EXPECT_EQ(connection->downloadStateContext(), -128);
        const std::string evict = std::string("evict ") + kURL;
        EXPECT_EQ(cache.calls, (std::vector<std::string>{std::string("start ") + kURL, "stop", evict, evict}));
        // New progress after the end must neither revive the test nor finish it a second time.
        sampleAt(9000);
        EXPECT_EQ(recorder.finishes, 1);
    }
}

TEST_F(HNAVDownloadTestConnectionTest, TheCapsEndTheTestWithoutLoggingThePassingSample) {
    struct Case {
        const char* name;
        int64_t capTime, capBytes;
        std::vector<int64_t> counts;
        size_t logged;
    };
    // A cap of -1 leaves that limit off. Reaching a cap exactly is still allowed: second 2 and
    // byte 1500 are logged, and it is second 3 or byte 1501 that ends the test. Either way the
    // third sample is left out and two remain.
    const Case cases[] = {
        {"time cap 2", 2, -1, {100, 200, 300}, 2},
        {"byte cap 1500", -1, 1500, {1000, 1500, 1501}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder = {};
        connection = pf::make<HNAVDownloadTestConnection>(kURL);
        connection->setDelegate(&recorder);
        connection->setDownloadCapTime(c.capTime);
        connection->setDownloadCapBytes(c.capBytes);
        connection->startConnection();
        for (int64_t count : c.counts) sampleAt(count);
        EXPECT_EQ(recorder.finishes, 1);
        EXPECT_EQ(connection->progressLogs().count(), c.logged);
        EXPECT_EQ(recorder.rates.size(), c.logged);
        EXPECT_EQ(connection->downloadState(), 2000);
        EXPECT_EQ(connection->downloadStateContext(), -128);
    }
}

TEST_F(HNAVDownloadTestConnectionTest, ACountPastFourGibibytesKeepsRisingUpToALargeCap) {
    const int64_t fourGiB = int64_t(1) << 32;
    connection->setDownloadCapBytes(3 * fourGiB);
    connection->startConnection();
    // The second and third counts lie past 2^32. Cut to 32 bits they would be 1000 and 5, which
    // would look like a falling count and therefore like stalls.
    for (int64_t count : {fourGiB - 10, fourGiB + 1000, 2 * fourGiB + 5}) sampleAt(count);
    pf::Value logs = connection->progressLogs();
    ASSERT_EQ(logs.count(), 3u);
    EXPECT_EQ(logs[1]["bytes-read"].intValue(), fourGiB + 1000);
    EXPECT_EQ(logs[2]["bytes-read"].intValue(), 2 * fourGiB + 5);
    EXPECT_EQ(connection->fetchedDataLength(), uint64_t(2 * fourGiB + 5));
    ASSERT_EQ(recorder.rates.size(), 3u);
    EXPECT_DOUBLE_EQ(recorder.rates[2].bytesPerSecond, double(2 * fourGiB + 5) / 3);
    EXPECT_EQ(recorder.finishes, 0);
    // One byte above the cap of 12 GiB is enough to finish.
    sampleAt(3 * fourGiB + 1);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(logs.count(), 3u);
}

TEST_F(HNAVDownloadTestConnectionTest, OnlyHTTPAndHTTPSAreCachedAndAStopFromOutsideReportsNothing) {
    auto ftp = pf::make<HNAVDownloadTestConnection>("ftp://127.0.0.1/movie.m4v");
    ftp->setDelegate(&recorder);
    ftp->startConnection();
    // The failure is there as soon as startConnection returns, before the clock has moved, and the
    // cache was never asked for anything.
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].domain, "com.zelto.dorvane.networking");
    EXPECT_EQ(recorder.failures[0].code, -1);
    EXPECT_TRUE(cache.calls.empty());
    // A sample after the refusal must leave the log empty, as the refused connection does no
    // sampling.
    sampleAt(100);
    EXPECT_EQ(ftp->progressLogs().count(), 0u);

    recorder = {};
    connection->startConnection();
    sampleAt(100);
    connection->stopConnection();
    sampleAt(200);
    // The single call is the rate from the first sample, so the stop itself caused neither a
    // finish nor a failure.
    EXPECT_EQ(recorder.calls(), 1u);
    EXPECT_EQ(connection->progressLogs().count(), 1u);
    // A test that ends by itself leaves the same context value, so it is the recorder that tells
    // the two endings apart.
    EXPECT_EQ(connection->downloadStateContext(), -128);
}

}  // namespace
