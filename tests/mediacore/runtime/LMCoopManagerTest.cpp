/*
 * Exercises cooperative threads, which take turns holding a single run token, so that plain
 * variables can be shared between them without locks. Each test creates threads from the main
 * thread, then gives up the token, either directly with LMCoopYieldToReadyThreads or by running
 * the main loop, where the handler for the wake event lets ready threads in. The checks rest on
 * the order in which the threads left their marks. Flags that may be touched without the token,
 * such as those set from a lookup or a log sink, are atomic. The fixture builds the runtime up and
 * takes it down around each test.
 */
#include "mediacore/net/LMNetUtilities.h"
#include "mediacore/runtime/LMCoopManager.h"
#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXLog.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The link between the main loop and the workers: when a loop pass delivers the wake event, the
// main thread offers its token here, and that is how runUntil makes workers progress.
void letThreadsRun(LMFourCharCode, LMFourCharCode, void*, size_t, const void*) { (void)LMCoopYieldIfRequested(1); }

const YBAppEventPair kWakePair[] = {{kYBAppEventClassUtility, kYBAppEventLetCoopThreadsRun}};

class LMCoopManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LMRuntimeInitialize(), 0);
        LMCoopManagerInstall();
        ASSERT_EQ(LMThreadingInitialize(), 0);
        ASSERT_EQ(LMRunLoopTimerServiceInit(), 0);
        // What the library context installs: the wake event lets the threads run.
        ASSERT_EQ(YBAppEventInstallHandler(kWakePair, 1, letThreadsRun, nullptr), 0);
    }
    void TearDown() override {
        // Repeats while the result is positive, so initializations still outstanding are undone
        // too and the next test starts afresh.
        while (LMRuntimeTerminate() > 0) {
        }
        LMSetCoopThreadServices(nullptr);
    }
    // Main-loop passes until `done`, bounded.
    static void runUntil(const std::function<bool()>& done, int passes = 2000, double wait = 0.001) {
        // The condition is tested before each pass, so one that already holds costs nothing.
        // Running out of passes is not reported, so callers must check the outcome themselves. The
        // defaults give up after about 2 seconds of waiting, 2000 passes of 1 ms.
        for (int i = 0; i < passes && !done(); ++i) pf::RunLoop::main()->runOnce(wait);
    }
};

}  // namespace

TEST_F(LMCoopManager, ReadyThreadsShareTheBudgetByWeight) {
    EXPECT_EQ(LMCoopGetCurrentThreadID(), kLMCoopMainThreadID);
    EXPECT_TRUE(LMThreadIsMainThread());
    std::vector<double> slices;
    std::vector<uint32_t> order;
    // The body refers to the test's local vectors, so the test must not return before both threads
    // have made their last entry.
    auto body = [&](uint32_t id) {
        slices.push_back(LMCoopThreadGetSliceLength(id));
        order.push_back(id);
        EXPECT_TRUE(LMThreadIsCoopWorker());
        EXPECT_FALSE(pf::Thread::isMainThread());
        (void)LMCoopThreadYield(0);  // back into 'redy', behind the others
        order.push_back(id);
    };
    uint32_t first = 0, second = 0;
    ASSERT_EQ(LMCoopThreadCreateWithFunction(body, "one", &first, false), 0);
    ASSERT_EQ(LMCoopThreadCreateWithFunction(body, "two", &second, false), 0);
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(second, 5u);
    // When this returns, both workers have had their first turn, so both slice lengths are there
    // to read. Their second turns may still need main loop passes.
    ASSERT_EQ(LMCoopYieldToReadyThreads(), 0);
    ASSERT_EQ(slices.size(), 2u);
    // The budget of 0.256 s is divided by weight: 100 for each worker and 1 for the main thread
    // make 201, which gives each worker about 0.127 s.
    EXPECT_DOUBLE_EQ(slices[0], 0.256 * 100 / 201);
    EXPECT_DOUBLE_EQ(slices[1], 0.256 * 100 / 201);
    runUntil([&] { return order.size() == 4; });
    // A yielding thread goes to the back of the queue, hence 4, 5, 4, 5 and not 4, 4, 5, 5.
    EXPECT_EQ(order, (std::vector<uint32_t>{first, second, first, second}));
    EXPECT_EQ(LMCoopThreadWake(first), kLMNoSuchThreadErr);  // ended
}

TEST_F(LMCoopManager, SharedDataNeedsNoLockBetweenCooperativeThreads) {
    // Each step costs a microsecond of up-time, so every thread uses up many slices.
    mctest::ManualUpTimeClock upTime;
    long counter = 0;  // deliberately neither atomic nor locked
    uint32_t last = 0;
    int switches = 0;
    std::atomic<int> finished{0};
    for (int t = 0; t < 8; ++t) {
        ASSERT_EQ(LMCoopThreadCreateWithFunction(
                      [&](uint32_t id) {
                          for (int i = 0; i < 100000; ++i) {
                              // The read here and the write below have no yield between them, so
                              // no other thread can slip in and have its step overwritten. A
                              // handover anywhere in between would lose steps and leave the total
                              // below 8 * 100000.
                              long seen = counter;
                              if (last != id) ++switches;
                              last = id;
                              upTime.advanceMicroseconds(1);
                              counter = seen + 1;
                              (void)LMCoopYieldIfSliceUsed();
                          }
                          ++finished;
                      },
                      "adder", nullptr, false),
                  0);
    }
    // The main thread takes its own turn in the rotation and can get the token back while workers
    // still have steps left, so it keeps yielding. The bound stops a stuck worker from hanging the
    // test.
    for (int round = 0; round < 100000 && finished.load() < 8; ++round) ASSERT_EQ(LMCoopYieldToReadyThreads(), 0);
    EXPECT_EQ(finished.load(), 8);
    EXPECT_EQ(counter, 800000);
    // With eight workers the slice is 0.256 * 100 / 801 s, so 0.1 s of work needs about four
    // turns. Asking for three leaves room for slices that grow as other workers end.
    EXPECT_GE(switches, 8 * 3);  // 0.1 s each, in slices of about 32 ms
}

TEST_F(LMCoopManager, WakesBlocksAndPerformsOnTheMainThread) {
    std::vector<std::string> events;
    uint32_t sleeper = 0, worker = 0;
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t id) {
                      // A wake sent to a thread that is not blocked is remembered and used up by
                      // its next block. The second block below finds none pending and really
                      // waits.
                      ASSERT_EQ(LMCoopThreadWake(id), 0);  // a wake before the block
                      ASSERT_EQ(LMCoopThreadBlock(), 0);   // returns at once
                      events.push_back("sleeper early");
                      ASSERT_EQ(LMCoopThreadBlock(), 0);
                      events.push_back("sleeper woken");
                  },
                  "sleeper", &sleeper, true),
              0);
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t id) {
                      events.push_back("worker");
                      // The worker waits while the main thread runs the function, so both can
                      // append to `events` without a lock. The function's 7 does not come back to
                      // a worker, which gets 0; called on the main thread, as at the end of this
                      // test, the same call returns the function's own result.
                      int32_t answer = LMCoopPerformOnMainThread(
                          [](void* argument) -> int32_t {
                              static_cast<std::vector<std::string>*>(argument)->push_back(
                                  pf::Thread::isMainThread() ? "on main" : "elsewhere");
                              return 7;
                          },
                          &events);
                      EXPECT_EQ(answer, 0);
                      EXPECT_EQ(LMCoopGetCurrentThreadID(), id);
                      events.push_back("worker back");
                      // Waking only makes the sleeper ready; the worker keeps the token until the
                      // yield below, which queues it behind the sleeper.
                      ASSERT_EQ(LMCoopThreadWake(sleeper), 0);
                      ASSERT_EQ(LMCoopThreadYield(0), 0);
                      events.push_back("worker after yield");
                  },
                  "worker", &worker, false),
              0);
    ASSERT_EQ(LMCoopYieldToReadyThreads(), 0);
    runUntil([&] { return events.size() >= 5; });
    // The sleeper, created waiting, ran only once the worker woke it, and ahead of the worker.
    EXPECT_EQ(events, (std::vector<std::string>{"worker", "on main", "worker back", "sleeper early", "worker after yield"}))
        ;
    // The sleeper is now in its second block, so this wake, sent from the main thread, is the one
    // that releases it.
    ASSERT_EQ(LMCoopThreadWake(sleeper), 0);
    runUntil([&] { return events.size() == 6; });
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[5], "sleeper woken");
    EXPECT_EQ(LMCoopPerformOnMainThread([](void*) -> int32_t { return 9; }, nullptr), 9);
}

TEST_F(LMCoopManager, ATimedYieldResumesNoSoonerThanItsDelay) {
    mctest::ManualUpTimeClock upTime;
    auto clock = pf::ManualClock::install();
    double asleep = 0, awake = 0;
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t) {
                      asleep = LMUpTimeSeconds();
                      ASSERT_EQ(LMCoopThreadYield(0.5), 0);
                      awake = LMUpTimeSeconds();
                  },
                  "napper", nullptr, false),
              0);
    runUntil([&] { return asleep != 0; }, 20, 0);  // a manual clock: the loop must not wait
    ASSERT_NE(asleep, 0);
    // Time moves only here, at most 20 steps of 0.1 s, four times the delay asked for. Both clocks
    // advance together, because the thread measures with up-time while the loop runs on the other
    // clock.
    for (int step = 0; step < 20 && awake == 0; ++step) {
        upTime.advanceSeconds(0.1);
        clock->advance(0.1);
        runUntil([&] { return awake != 0; }, 5, 0);
    }
    ASSERT_NE(awake, 0) << "the wake timer never let the thread run";
    // The small tolerance absorbs rounding from adding 0.1 repeatedly. The upper bound allows the
    // wake to come up to two steps late.
    EXPECT_GE(awake - asleep, 0.5 - 1e-9);
    EXPECT_LE(awake - asleep, 0.7);
    // The current clock is shared by the whole process, so later tests would otherwise run on
    // stopped time.
    pf::Clock::setCurrent(nullptr);
}

TEST_F(LMCoopManager, AWorkerReadsAWholeFileOnAThreadOfItsOwn) {
    vtest::TestRoot root;
    ASSERT_TRUE(pf::writeFileAtomically(root.path() + "/f", std::string("contents")));
    LMFileRef ref;
    ASSERT_EQ(LMFileRefFromPath((root.path() + "/f").c_str(), &ref), 0);
    // The value -1 means not finished yet; the loop below ends once the worker has stored the
    // result of the copy. The worker writes to these locals, so they must outlive it.
    OSStatus status = -1;
    pf::Value data;
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t) { status = LMFileRefCopyData(&ref, &data, kLMTransferOnOwnThread); }, "reader",
                  nullptr, false),
              0);
    runUntil([&] { return status != -1; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(data, pf::Value(pf::Bytes{'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
}

TEST_F(LMCoopManager, AWorkersReachabilityCheckLetsTheOtherThreadsRun) {
    using namespace pf::HostReachability;
    std::atomic<bool> otherRan{false};
    std::atomic<bool> otherRanDuringLookup{false};
    // The lookup waits for the other worker: it can run only when the lookup does not hold the
    // run token.
    setResolverForTesting([&](const std::string&, bool* isLocal) {
        // Were the token held during the lookup, the other worker could not run, this wait would
        // run out and the flag would stay false.
        otherRanDuringLookup = mctest::eventually([&] { return otherRan.load(); });
        *isLocal = true;
        return true;
    });
    setServiceInstalled(true);
    std::atomic<int> reachable{-1};
    // Created first, so the checker is ahead of the other worker in the queue and its lookup
    // begins before the other has run.
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t) { reachable = LMNetIsHostReachable("h.example", false) ? 1 : 0; }, "checker", nullptr,
                  false),
              0);
    ASSERT_EQ(LMCoopThreadCreateWithFunction([&](uint32_t) { otherRan = true; }, "other", nullptr, false), 0);
    runUntil([&] { return reachable.load() != -1; }, 20000);
    EXPECT_TRUE(otherRanDuringLookup.load());
    EXPECT_EQ(reachable.load(), 1);
    // Both settings outlast the test, and the resolver refers to its local variables, so they are
    // reset before those go away.
    setServiceInstalled(false);
    setResolverForTesting({});
}

TEST_F(LMCoopManager, AThreadStillWaitingWhenTheManagerEndsNeverRunsAgain) {
    std::atomic<bool> parked{false};
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.component == "LMCoop" && line.message.find("stays parked") != std::string::npos) parked = true;
    });
    std::atomic<bool> blocked{false};
    std::atomic<bool> ranOn{false};
    ASSERT_EQ(LMCoopThreadCreateWithFunction(
                  [&](uint32_t) {
                      // Set before blocking: the main thread gets the token back only when this
                      // thread gives it up, so the flag is already true when the yield returns.
                      blocked = true;
                      (void)LMCoopThreadBlock();
                      ranOn = true;  // beside the thread that ended the manager
                  },
                  "stuck", nullptr, false),
              0);
    ASSERT_EQ(LMCoopYieldToReadyThreads(), 0);
    ASSERT_TRUE(blocked.load());
    LMCoopManagerTerminate();
    // The thread's wait fails with the end; it says so and goes no further.
    EXPECT_TRUE(mctest::eventually([&] { return parked.load(); }));
    KRXLogSetTestSink(nullptr);
    EXPECT_FALSE(ranOn.load());
    // Ending the manager also strips the main thread of its cooperative identity: its id becomes
    // 0, and blocking is refused with an error instead of waiting forever.
    EXPECT_EQ(LMCoopGetCurrentThreadID(), 0u);
    EXPECT_EQ(LMCoopThreadBlock(), kLMNotCoopThreadErr);
}

TEST_F(LMCoopManager, TheMainThreadWhoseTokenNeverComesBackStopsTheProcess) {
    // This style starts the test program anew for the child process instead of continuing from a
    // fork, which matters because the statement creates threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, so the manager of this process is untouched. The test
    // passes only if the child dies with the expected text on its error output; reaching the print
    // means the main thread carried on without the token.
    EXPECT_DEATH(
        {
            // A thread that ends the manager while the main thread waits for its turn: the main
            // thread's wait fails, and it must not go on without the token.
            (void)LMCoopThreadCreateWithFunction([](uint32_t) { LMCoopManagerTerminate(); }, "ender", nullptr,
                                                 false);
            (void)LMCoopYieldToReadyThreads();
            std::fprintf(stderr, "the main thread ran on\n");
        },
        "the run token did not come back");
}
