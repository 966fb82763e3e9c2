#include "vaz/vurozu-partners/src/Kernel/ThreadPool.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-partners/src/Kernel/ThreadPoolJob.h"

#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::DURAdiroz;

namespace {

struct Journal {
    std::mutex mutex;
    std::vector<int> ran;
    std::atomic<int> destroyed{0};
};

class TestJob : public ThreadPoolJob {
public:
    TestJob(Journal& journal, int number, std::shared_future<void> gate = {})
        : mJournal(journal), mNumber(number), mGate(std::move(gate)) {}
    ~TestJob() override { ++mJournal.destroyed; }
    void execute() override {
        if (mGate.valid()) mGate.wait();
        std::lock_guard guard(mJournal.mutex);
        mJournal.ran.push_back(mNumber);
    }
    std::string description() override { return "D"; }

private:
    Journal& mJournal;
    int mNumber;
    std::shared_future<void> mGate;
};

bool eventually(const std::function<bool()>& condition) {
    return vaztest::eventually(condition, std::chrono::seconds(20), std::chrono::milliseconds(1));
}

bool logged(vaztest::RecordingSink& sink, const std::string& text) {
    for (const auto& message : sink.messages())
        if (message.text == text && message.traceArea == &TRACE_THREADPOOL && message.level == Log::Error) return true;
    return false;
}

}  // namespace

TEST(ThreadPool, RefusesThePostBeyondFiveHundredQueuedJobs) {
    vaztest::RecordingSink sink;
    Journal journal;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    {
        ThreadPool pool;
        ASSERT_EQ(pool.init(1, 16384), DZErr_OK);
        pool.post(std::make_unique<TestJob>(journal, 0, gate));
        for (int i = 1; i <= 500; ++i) pool.post(std::make_unique<TestJob>(journal, i));
        ASSERT_TRUE(eventually([&] { return pool.queuedJobs() == 500; }));

        pool.post(std::make_unique<TestJob>(journal, 501));
        EXPECT_EQ(journal.destroyed, 1);
        EXPECT_TRUE(logged(sink, "Too many outstanding jobs (500). Ignoring job. D"));

        release.set_value();
        ASSERT_TRUE(eventually([&] { return journal.destroyed == 502; }));
    }
    std::vector<int> expected;
    for (int i = 0; i <= 500; ++i) expected.push_back(i);
    EXPECT_EQ(journal.ran, expected);  // in posting order
}

TEST(ThreadPool, ShutdownFinishesTheRunningJobAndDropsTheQueue) {
    vaztest::RecordingSink sink;
    Journal journal;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    ThreadPool pool;
    ASSERT_EQ(pool.init(1, 0), DZErr_OK);
    pool.post(std::make_unique<TestJob>(journal, 1, gate));
    pool.post(std::make_unique<TestJob>(journal, 2));
    pool.post(std::make_unique<TestJob>(journal, 3));

    // The running job is let go only once the shutdown is under way: a post is refused from
    // then on, while until then a probe only waits in the queue, which the shutdown drops.
    Journal probes;
    std::thread releaser([&] {
        for (;;) {
            const int before = probes.destroyed;
            pool.post(std::make_unique<TestJob>(probes, -1));
            if (probes.destroyed > before) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        release.set_value();
    });
    pool.shutdown();
    releaser.join();
    EXPECT_EQ(journal.ran, (std::vector<int>{1}));
    EXPECT_EQ(journal.destroyed, 3);

    pool.post(std::make_unique<TestJob>(journal, 4));
    EXPECT_EQ(journal.destroyed, 4);
    EXPECT_EQ(journal.ran.size(), 1u);
    EXPECT_TRUE(logged(sink, "Job posted after shutting down. Ignored. D"));
}

TEST(ThreadPool, SpreadsJobsOverItsThreads) {
    Journal journal;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    ThreadPool pool;
    ASSERT_EQ(pool.init(3, 16384), DZErr_OK);
    for (int i = 0; i < 3; ++i) pool.post(std::make_unique<TestJob>(journal, i, gate));
    EXPECT_EQ(pool.queuedJobs(), 0);  // every job found a thread
    pool.post(std::make_unique<TestJob>(journal, 3));
    EXPECT_EQ(pool.queuedJobs(), 1);
    release.set_value();
    ASSERT_TRUE(eventually([&] { return journal.destroyed == 4; }));
}

TEST(ThreadPoolDeathTest, InitTwiceIsAProgrammingError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ThreadPool pool;
            (void)pool.init(1, 0);
            (void)pool.init(1, 0);
        },
        "");
}
