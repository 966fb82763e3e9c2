#include "vaz/vurozu-core/src/Utilities/PeriodicWorker.h"

#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/Utilities/PeriodicAction.h"
#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"

#include "tests/vaz/support/Eventually.h"
#include "tests/vaz/support/HeldRun.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::util;

namespace {

using Handler = vaztest::RecordingZadoHandler;

class RecordingAction : public PeriodicAction {
public:
    RecordingAction(const std::string& name, uint64_t period, bool repeat, std::vector<std::string>* log,
                    std::function<void(const std::shared_ptr<zado::IZadoInternal>&)> body = {})
        : PeriodicAction(name, period, repeat), mLog(log), mBody(std::move(body)) {}

    void execute(const std::shared_ptr<zado::IZadoInternal>& zado) override {
        {
            std::lock_guard guard(sMutex);
            mLog->push_back(name());
        }
        ++runs;
        if (mBody) mBody(zado);
    }

    std::atomic<int> runs{0};
    static std::mutex sMutex;

private:
    std::vector<std::string>* mLog;
    std::function<void(const std::shared_ptr<zado::IZadoInternal>&)> mBody;
};

std::mutex RecordingAction::sMutex;

bool eventually(const std::function<bool()>& condition) {
    return vaztest::eventually(condition, std::chrono::seconds(20), std::chrono::milliseconds(1));
}

class PeriodicWorkerTest : public ::testing::Test {
protected:
    // Moves the manual clock on in steps until the worker has done something. The worker may
    // compute a due time just after an advance, so a single exact advance could miss it.
    bool runUntil(const std::function<bool()>& condition, uint64_t stepMs = 1) {
        return eventually([&] {
            if (condition()) return true;
            clock.advance(stepMs);
            return false;
        });
    }

    vaztest::ManualTime clock;
    std::vector<std::string> log;
    std::shared_ptr<Handler> handler = std::make_shared<Handler>();
};

}  // namespace

TEST_F(PeriodicWorkerTest, AnImmediateActionRunsOnceAMillisecondLater) {
    PeriodicWorker worker(handler);
    auto ping = std::make_shared<RecordingAction>("PeriodicPing", 0, false, &log);
    const uint64_t submitted = clock.monoMs();
    worker.submitAction(ping);
    // The clock stands still until the worker waits, so its wait is due a millisecond after the
    // submission; a worker that waited for a period of its own (a second or more) never waits so.
    ASSERT_TRUE(eventually([&] { return clock.waitingUntil(submitted + 1); }));
    EXPECT_EQ(ping->runs, 0);
    clock.advance(1);
    ASSERT_TRUE(eventually([&] { return ping->runs == 1; }));
    clock.advance(60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ping->runs, 1);
    worker.submitAction(ping);  // dropped after its run, so it may come again
}

TEST_F(PeriodicWorkerTest, DueActionsRunInSubmissionOrderAndReschedule) {
    PeriodicWorker worker(handler);
    auto a = std::make_shared<RecordingAction>("a", 10, true, &log);
    auto b = std::make_shared<RecordingAction>("b", 10, true, &log);
    auto late = std::make_shared<RecordingAction>("late", 3600, true, &log);
    worker.submitAction(a);
    worker.submitAction(b);
    worker.submitAction(late);
    clock.advance(9990);
    ASSERT_TRUE(runUntil([&] { return b->runs == 1; }));
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    worker.removeAction(a);
    worker.removeAction(a);  // not there any more: ignored

    late->setPeriod(10);
    clock.advance(9000);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(late->runs, 0);
    ASSERT_TRUE(runUntil([&] { return late->runs == 1; }, 10));

    ASSERT_TRUE(runUntil([&] { return b->runs == 2; }, 10));
    EXPECT_EQ(a->runs, 1);
}

TEST_F(PeriodicWorkerTest, ShutdownAbortsAHangingTransactionAfterItsLimit) {
    vaztest::RecordingSink sink;
    std::atomic<bool> started{false};
    auto hanging = std::make_shared<RecordingAction>(
        "renew", 0, false, &log, [&](const std::shared_ptr<zado::IZadoInternal>& zado) {
            started = true;
            // The action's own wait is a waiter on the clock too, until the abort ends it.
            while (zado->wait(3600)) {
            }
        });
    auto worker = std::make_unique<PeriodicWorker>(handler);
    worker->submitAction(hanging);
    ASSERT_TRUE(runUntil([&] { return started.load(); }));

    const uint64_t before = clock.monoMs();
    std::atomic<bool> returned{false};
    std::thread stopper([&] {
        worker->shutdown(5);
        returned = true;
    });
    ASSERT_TRUE(eventually([&] { return clock.waiters() > 1; }));
    clock.advance(4999);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    clock.advance(1);
    stopper.join();
    EXPECT_EQ(clock.monoMs() - before, 5000u);

    auto transaction = worker->transaction();
    EXPECT_EQ(transaction->abortCount(), 1);
    bool logged = false;
    for (const auto& message : sink.messages())
        logged |= message.text == "Aborting periodc worker transaction taking too long: 5 seconds" &&
                  message.traceArea == &DURAdiroz::TRACE_PERIODIC_WORKER && message.level == DURAdiroz::Log::Info;
    EXPECT_TRUE(logged);

    worker.reset();
    EXPECT_EQ(transaction->abortCount(), 2);
}

TEST_F(PeriodicWorkerTest, WaitingUntilIdleLetsTheRunningActionFinishAndNeverWaitsForItself) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    auto upload = std::make_shared<RecordingAction>("upload", 0, false, &log, [&](const std::shared_ptr<zado::IZadoInternal>&) {
        started = true;
        released.wait();
    });
    auto worker = std::make_unique<PeriodicWorker>(handler);
    worker->submitAction(upload);
    ASSERT_TRUE(runUntil([&] { return started.load(); }));

    std::atomic<bool> returned{false};
    bool idle = false;
    std::thread waiter([&] {
        idle = worker->waitUntilIdle(5);
        returned = true;
    });
    ASSERT_TRUE(eventually([&] { return clock.waiters() > 0; }));
    EXPECT_FALSE(returned);
    release.set_value();
    waiter.join();
    EXPECT_TRUE(idle);
    EXPECT_EQ(worker->transaction()->abortCount(), 0) << "the action ran to its end";

    std::atomic<int> fromItsOwnThread{-1};
    auto inner = std::make_shared<RecordingAction>("inner", 0, false, &log, [&](const std::shared_ptr<zado::IZadoInternal>&) {
        fromItsOwnThread = worker->waitUntilIdle(5) ? 1 : 0;
    });
    worker->submitAction(inner);
    ASSERT_TRUE(runUntil([&] { return fromItsOwnThread.load() != -1; }));
    EXPECT_EQ(fromItsOwnThread.load(), 0);
    EXPECT_EQ(worker->waitUntilIdle(5), true);
}

TEST_F(PeriodicWorkerTest, ShutdownWithNothingRunningAndDestructionWhileAsleepAreImmediate) {
    auto worker = std::make_unique<PeriodicWorker>(handler);
    worker->submitAction(std::make_shared<RecordingAction>("hourly", 3600, true, &log));
    worker->shutdown(5);
    EXPECT_EQ(clock.monoMs(), 1000000u);
    worker.reset();
    EXPECT_TRUE(log.empty());
}

namespace {

// The actions post to the control service's loopback stand-in.
class PeriodicWorkerPosting : public vaztest::ZadoStubFixture {
protected:
    PeriodicWorkerPosting() {
        newAccount(true);
        registerCurrent("ONE", 2000000000, {"zid1", "szid1"}, freshKey(16, 1), freshKey(32, 2));
    }
};

}  // namespace

// The destruction's abort that comes after the worker took its action and before the action's
// post began ends that post before it is made: the service here never answers, so a lost abort
// would hang the destruction.
TEST_F(PeriodicWorkerPosting, DestructionBeforeTheActionPostsEndsThePost) {
    stub.script("ping", {pf::Value::dictionary({{"hang", true}})});
    vaztest::HeldRun held;
    std::vector<std::string> log;
    auto worker = std::make_unique<PeriodicWorker>(nullptr);
    const std::shared_ptr<zado::Zado> transaction = worker->transaction();
    worker->submitAction(std::make_shared<RecordingAction>(
        "PeriodicPing", 0, false, &log,
        [](const std::shared_ptr<zado::IZadoInternal>& zado) { (void)zado::PingRequest::execute(*zado); }));
    ASSERT_TRUE(held.waitUntilHeld());
    std::thread destroyer([&] { worker.reset(); });
    ASSERT_TRUE(eventually([&] { return transaction->abortCount() == 1; }));
    held.release();
    destroyer.join();
    EXPECT_EQ(log, std::vector<std::string>{"PeriodicPing"});
    EXPECT_TRUE(posted("ping").empty()) << "the post was never made";
}

TEST(PeriodicWorkerDeathTest, AnActionCanBeOnOneWorkerOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> log;
    EXPECT_DEATH(
        {
            PeriodicWorker worker(std::make_shared<Handler>());
            auto action = std::make_shared<RecordingAction>("twice", 60, true, &log);
            worker.submitAction(action);
            worker.submitAction(action);
        },
        "");
    EXPECT_DEATH(
        {
            PeriodicWorker worker(std::make_shared<Handler>());
            worker.submitAction(nullptr);
        },
        "");
}
