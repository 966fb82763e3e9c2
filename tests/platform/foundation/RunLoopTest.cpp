#include "platform/foundation/RunLoop.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileDescriptorSource.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Timer.h"
#include "tests/platform/foundation/ManualClockFixture.h"
#include "tests/support/JumpingClock.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace pf;

namespace {

using RunLoopTest = ManualClockTest;

Ref<Timer> timerAt(Date date, std::vector<std::string>& log, std::string name,
                   double interval = 0, bool repeats = false) {
    return make<Timer>(date, interval, repeats, [&log, name](Timer*) { log.push_back(name); });
}

// Runs a loop on its own thread until told to finish; the test thread drives it from outside.
class LoopThread {
public:
    LoopThread() {
        _thread = std::thread([this] {
            {
                std::lock_guard lock(_mutex);
                _loop = RunLoop::current();
            }
            _ready.notify_all();
            Ref<RunLoop> loop = RunLoop::current();
            while (!_finish) loop->runInMode(kRunLoopDefaultMode, 1e10, false);
        });
        std::unique_lock lock(_mutex);
        _ready.wait(lock, [this] { return bool(_loop); });
    }
    ~LoopThread() {
        _finish = true;
        _loop->stop();
        _thread.join();
    }
    RunLoop* loop() { return _loop.get(); }

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    Ref<RunLoop> _loop;
    std::atomic<bool> _finish{false};
    std::thread _thread;
};

}  // namespace

TEST_F(RunLoopTest, TimersFireOnlyInTheirModesOnceTheClockReachesThem) {
    // A loop keeps its common modes for life, so this runs on a loop of its own thread: made
    // common on the main thread's loop, "modal" would run every later test's common-mode items.
    std::thread([&] {
        auto loop = RunLoop::current();
        std::vector<std::string> log;
        auto inDefault = timerAt(in(1), log, "default");
        auto inModal = timerAt(in(1), log, "modal");
        auto inCommon = timerAt(in(1), log, "common");
        auto later = timerAt(in(5), log, "later");
        loop->addTimer(inDefault.get(), kRunLoopDefaultMode);
        loop->addTimer(inModal.get(), "modal");
        loop->addTimer(inCommon.get(), kRunLoopCommonModes);
        loop->addTimer(later.get(), kRunLoopCommonModes);
        loop->addCommonMode("modal");

        EXPECT_EQ(loop->runOnce(0, "modal"), RunLoop::RunResult::TimedOut);
        EXPECT_TRUE(log.empty());

        clock->advance(1);
        EXPECT_EQ(loop->runOnce(0, "modal"), RunLoop::RunResult::HandledSource);
        EXPECT_EQ(log, (std::vector<std::string>{"modal", "common"}));
        loop->runOnce(0, kRunLoopDefaultMode);
        EXPECT_EQ(log, (std::vector<std::string>{"modal", "common", "default"}));
        EXPECT_FALSE(inDefault->isValid());  // a one-shot timer is done after firing
        EXPECT_FALSE(loop->containsTimer(inDefault.get(), kRunLoopDefaultMode));
        EXPECT_EQ(loop->nextFireDateForMode(kRunLoopDefaultMode), in(4));
        later->invalidate();
        EXPECT_EQ(loop->nextFireDateForMode(kRunLoopDefaultMode), Date::distantFuture());
    }).join();
}

TEST_F(RunLoopTest, MovedFireDatesAndRepeatingTimers) {
    auto loop = RunLoop::current();
    std::vector<std::string> log;
    auto moved = timerAt(in(10), log, "moved");
    auto repeating = timerAt(in(1), log, "tick", 1, true);
    loop->addTimer(moved.get(), kRunLoopDefaultMode);
    loop->addTimer(repeating.get(), kRunLoopDefaultMode);

    // Moved from another thread, the way a network time-out is pushed back or brought forward.
    std::thread([&] { moved->setFireDate(in(2)); }).join();
    clock->advance(1);
    loop->runOnce();
    EXPECT_EQ(log, (std::vector<std::string>{"tick"}));
    clock->advance(1);
    loop->runOnce();
    // Timers due at the same moment fire in the order they were added.
    EXPECT_EQ(log, (std::vector<std::string>{"tick", "moved", "tick"}));

    // Missed firings are skipped: one call, and the next one on the interval's grid.
    clock->advance(3.5);
    loop->runOnce();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(repeating->fireDate(), in(0.5));

    // A block that sets its own next fire date wins over the interval.
    auto self = make<Timer>(in(1), 1, true, [&](Timer* t) { t->setFireDate(in(10)); });
    loop->addTimer(self.get(), kRunLoopDefaultMode);
    repeating->invalidate();
    clock->advance(1);
    loop->runOnce();
    EXPECT_EQ(self->fireDate(), in(10));
    self->invalidate();

    // A delayed perform is a one-shot timer in the default mode.
    loop->performAfterDelay(0.5, [&] { log.push_back("delayed"); });
    EXPECT_EQ(loop->runOnce(0, "other"), RunLoop::RunResult::TimedOut);
    clock->advance(0.5);
    loop->runOnce(0, "other");
    EXPECT_EQ(log.size(), 4u);
    loop->runOnce();
    EXPECT_EQ(log.back(), "delayed");

}

TEST_F(RunLoopTest, ATimerWhoseBlockRunsTheLoopIsNotFiredAgainInside) {
    // A block that runs the loop itself, as a modal dialog does: the inner passes neither fire
    // the timer again nor wait for it, and run the other work.
    auto loop = RunLoop::current();
    std::vector<std::string> log;
    for (bool repeats : {false, true}) {
        SCOPED_TRACE(repeats ? "repeating" : "one-shot");
        log.clear();
        auto timer = make<Timer>(in(1), 5, repeats, [&](Timer*) {
            log.push_back("fired");
            EXPECT_EQ(loop->nextFireDateForMode(kRunLoopDefaultMode), Date::distantFuture());
            loop->performAfterDelay(0, [&] { log.push_back("inner work"); });
            loop->runOnce(0);
            loop->runOnce(0);
        });
        loop->addTimer(timer.get(), kRunLoopDefaultMode);
        clock->advance(1);
        loop->runOnce();
        EXPECT_EQ(log, (std::vector<std::string>{"fired", "inner work"}));
        EXPECT_EQ(timer->isValid(), repeats);
        if (repeats) {
            EXPECT_EQ(timer->fireDate(), in(5));
        }
        timer->invalidate();
    }
}

TEST_F(RunLoopTest, TimerHoldsItsTargetWeakly) {
    struct Target : Object {
        int fired = 0;
        void tick(Timer*) { ++fired; }
    };
    auto target = make<Target>();
    auto timer = Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        1, target.get(), &Target::tick, Value("info"), true);
    clock->advance(1);
    RunLoop::current()->runOnce();
    EXPECT_EQ(target->fired, 1);
    EXPECT_EQ(timer->userInfo().stringValue(), "info");

    Weak<Target> weak(target);
    target = nullptr;
    EXPECT_TRUE(weak.isNull());
    clock->advance(1);
    RunLoop::current()->runOnce();  // fires into nothing, and does not crash
    timer->invalidate();
}

TEST_F(RunLoopTest, NestedRunInAnotherModeHoldsDefaultItemsBackAndStopEndsTheInnermost) {
    auto loop = RunLoop::current();
    std::vector<std::string> log;
    auto defaultTick = timerAt(in(2), log, "default timer");
    loop->addTimer(defaultTick.get(), kRunLoopDefaultMode);

    auto modalStop = make<Timer>(in(3), 0, false, [&](Timer*) {
        log.push_back("modal timer");
        loop->stop();
    });
    auto opener = make<Timer>(in(1), 0, false, [&](Timer*) {
        log.push_back("open modal");
        loop->addTimer(modalStop.get(), "modal");
        auto result = loop->runInMode("modal", 1e10, false);
        log.push_back(result == RunLoop::RunResult::Stopped ? "modal stopped" : "modal other");
    });
    loop->addTimer(opener.get(), kRunLoopDefaultMode);

    // The modal run waits for the clock from inside the outer run; advance from another thread.
    auto advancer = std::thread([&] {
        while (loop->currentMode() != "modal") std::this_thread::yield();
        clock->advance(1);  // the default timer is due now, but the modal mode holds it back
        clock->advance(1);
    });
    clock->advance(1);
    EXPECT_EQ(loop->runOnce(0), RunLoop::RunResult::HandledSource);
    advancer.join();
    EXPECT_EQ(log, (std::vector<std::string>{"open modal", "modal timer", "modal stopped"}));
    EXPECT_EQ(loop->runOnce(0), RunLoop::RunResult::HandledSource);
    EXPECT_EQ(log.back(), "default timer");
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsARunThatWaitsForever) {
    auto loop = RunLoop::current();
    // A stop that comes before the run starts is kept for it, so this cannot hang.
    std::thread stopper([&] { loop->stop(); });
    EXPECT_EQ(loop->runInMode(kRunLoopDefaultMode, 1e10, false), RunLoop::RunResult::Stopped);
    stopper.join();

    std::thread later([&] {
        while (!loop->isRunning()) std::this_thread::yield();
        loop->stop();
    });
    loop->runUntilDate(Date::distantFuture());
    later.join();
    EXPECT_FALSE(loop->isRunning());
}

TEST_F(RunLoopTest, SourcesAndPerformsFromOtherThreadsAreRunOnTheLoopThread) {
    LoopThread worker;
    std::atomic<int> performed{0}, sourceCalls{0};
    std::thread::id sourceThread;
    auto source = make<RunLoopSource>([&] {
        sourceThread = std::this_thread::get_id();
        ++sourceCalls;
    });
    worker.loop()->addSource(source.get(), kRunLoopDefaultMode);

    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                worker.loop()->perform([&] { ++performed; });
                source->signal();
            }
        });
    for (auto& poster : posters) poster.join();

    std::mutex mutex;
    std::condition_variable done;
    bool flushed = false;
    // A pass runs its performs before its sources, so the pass that runs this perform may still
    // have the last signal to handle: the flush is a perform of the pass after it.
    RunLoop* loop = worker.loop();
    loop->perform([&, loop] {
        loop->perform([&] {
            std::lock_guard lock(mutex);
            flushed = true;
            done.notify_all();
        });
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return flushed; });
    EXPECT_EQ(performed.load(), 400);
    EXPECT_GE(sourceCalls.load(), 1);   // signals coalesce into passes
    EXPECT_LE(sourceCalls.load(), 400);
    lock.unlock();
    source->invalidate();
    EXPECT_NE(sourceThread, std::this_thread::get_id());
}

TEST_F(RunLoopTest, FileDescriptorSourceCallsBackWhenReadable) {
    auto loop = RunLoop::current();
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string received;
    auto source = make<FileDescriptorSource>(fds[0], [&](int fd) {
        char buffer[64];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) received.append(buffer, size_t(n));
        if (received == "hello") loop->stop();
    });
    loop->addFileDescriptorSource(source.get(), kRunLoopDefaultMode);
    std::thread writer([&] { ASSERT_EQ(write(fds[1], "hello", 5), 5); });
    loop->runUntilDate(Date::distantFuture());
    writer.join();
    EXPECT_EQ(received, "hello");

    // Not called in a mode it was not added in, nor after invalidation.
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop->runOnce(0, "other"), RunLoop::RunResult::TimedOut);
    source->invalidate();
    EXPECT_EQ(loop->runOnce(0), RunLoop::RunResult::TimedOut);
    EXPECT_EQ(received, "hello");
    close(fds[0]);
    close(fds[1]);
}

TEST_F(RunLoopTest, ObserversSeeEachSleepAndTheManualClockWakesWithoutSpinning) {
    LoopThread worker;
    std::mutex mutex;
    std::condition_variable changed;
    int sleeps = 0, wakes = 0, ticks = 0, sleepsAtTick = 0;
    auto observer = make<RunLoopObserver>(
        RunLoopObserver::BeforeWaiting | RunLoopObserver::AfterWaiting, true, [&](uint32_t what) {
            std::lock_guard lock(mutex);
            (what == RunLoopObserver::BeforeWaiting ? sleeps : wakes)++;
            changed.notify_all();
        });
    auto timer = make<Timer>(in(1), 1, true, [&](Timer*) {
        std::lock_guard lock(mutex);
        ++ticks;
        sleepsAtTick = sleeps;
    });
    worker.loop()->addObserver(observer.get(), kRunLoopCommonModes);
    worker.loop()->addTimer(timer.get(), kRunLoopDefaultMode);

    for (int i = 1; i <= 10; ++i) {
        clock->advance(1);
        std::unique_lock lock(mutex);
        // The tick has fired and the loop has gone back to sleep.
        changed.wait(lock, [&] { return ticks == i && sleeps > sleepsAtTick; });
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(ticks, 10);
    // A loop that spun would have gone to "sleep" thousands of times.
    EXPECT_LE(sleeps, 40);
    EXPECT_GE(wakes, 9);
    observer->invalidate();
    timer->invalidate();
}

TEST_F(RunLoopTest, OneShotEntryObserverRunsOnceAtTheStartOfARun) {
    auto loop = RunLoop::current();
    int entries = 0;
    auto observer =
        make<RunLoopObserver>(RunLoopObserver::Entry, false, [&](uint32_t) { ++entries; });
    loop->addObserver(observer.get(), kRunLoopDefaultMode);
    loop->runOnce(0);
    loop->runOnce(0);
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(observer->isValid());
}

TEST_F(RunLoopTest, ItemsTakenOutByAnEarlierCallbackOfTheSamePassDoNotRun) {
    Ref<RunLoop> loop = RunLoop::current();
    std::vector<std::string> log;
    Date now = Clock::currentDate();

    Ref<Timer> laterTimer = timerAt(now, log, "later timer");
    auto timer = make<Timer>(now.dateByAddingTimeInterval(-1), 0, false, [&](Timer*) {
        log.push_back("timer");
        loop->removeTimer(laterTimer.get(), kRunLoopDefaultMode);
    });
    auto laterSource = make<RunLoopSource>([&] { log.push_back("later source"); });
    auto source = make<RunLoopSource>([&] {
        log.push_back("source");
        loop->removeSource(laterSource.get(), kRunLoopDefaultMode);
    });
    auto laterObserver = make<RunLoopObserver>(RunLoopObserver::Entry, true,
                                               [&](uint32_t) { log.push_back("later observer"); });
    auto observer = make<RunLoopObserver>(RunLoopObserver::Entry, true, [&](uint32_t) {
        log.push_back("observer");
        loop->removeObserver(laterObserver.get(), kRunLoopDefaultMode);
    });
    loop->addTimer(timer.get(), kRunLoopDefaultMode);
    loop->addTimer(laterTimer.get(), kRunLoopDefaultMode);
    loop->addSource(source.get(), kRunLoopDefaultMode);
    loop->addSource(laterSource.get(), kRunLoopDefaultMode);
    loop->addObserver(observer.get(), kRunLoopDefaultMode);
    loop->addObserver(laterObserver.get(), kRunLoopDefaultMode);
    source->signal();
    laterSource->signal();

    loop->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"observer", "timer", "source"}));

    // A source taken out keeps its signal for when it is added again.
    log.clear();
    observer->invalidate();
    loop->addSource(laterSource.get(), kRunLoopDefaultMode);
    loop->runOnce(0);
    EXPECT_EQ(log, (std::vector<std::string>{"later source"}));
    for (auto& item : {source, laterSource}) item->invalidate();
    laterTimer->invalidate();
    laterObserver->invalidate();
}

namespace {

// A clock whose date wavers by up to a millisecond at every reading while its uptime stands, as a
// date read a moment apart from the uptime does on a busy machine.
class WaveringClock final : public Clock {
public:
    Date date() const override {
        uint64_t x = _readings.fetch_add(1) * 0x9e3779b97f4a7c15ull;  // splitmix64
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        x ^= x >> 31;
        return Date(2000 + double(x >> 40) / double(1ull << 24) * 1e-3);
    }
    double uptime() const override { return _uptime; }
    bool advancesOnItsOwn() const override { return false; }

    std::atomic<double> _uptime{500};

private:
    mutable std::atomic<uint64_t> _readings{1};
};

}  // namespace

// Monotonic timers a hair apart take their fire dates from the wall date, so two readings of one
// timer can disagree on which of two comes first. The loop must still fire each due one once;
// ordering them by dates read during the sort read past the list (shown under the sanitizers).
TEST_F(RunLoopTest, MonotonicTimersWhoseDatesWaverBetweenReadingsFireOnceEach) {
    std::thread([] {
        auto wavering = std::make_shared<WaveringClock>();
        Clock::setCurrent(wavering);
        for (int round = 0; round < 20; ++round) {
            wavering->_uptime = 500;
            constexpr int kTimers = 200;
            std::vector<int> fired(kTimers, 0);
            std::vector<Ref<Timer>> timers;
            for (int i = 0; i < kTimers; ++i)
                timers.push_back(Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                    i * 1e-7, false, [&fired, i](Timer*) { ++fired[i]; }));
            wavering->_uptime = 501;  // every one is a second overdue
            RunLoop::current()->runOnce(0, kRunLoopDefaultMode);
            EXPECT_EQ(fired, std::vector<int>(kTimers, 1)) << "round " << round;
        }
        Clock::setCurrent(nullptr);
    }).join();
}

// Every way of waiting an interval counts it on the monotonic clock: the wall date set forward
// (as when the network first gives a new box the date) fires none of them at once, and set back
// makes none wait out the step.
TEST(RunLoopWallDateJump, NeitherHastensNorStretchesAnInterval) {
    SystemClockBack back;
    auto clock = JumpingClock::continuingCurrent();
    auto run = [] {
        while (RunLoop::main()->runOnce(0) == RunLoop::RunResult::HandledSource) {
        }
    };
    struct Way {
        const char* name;
        std::function<Ref<Timer>(double seconds, std::function<void()> fired)> start;
    };
    const Way ways[] = {
        {"scheduled timer",
         [](double s, std::function<void()> f) {
             return Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(s, false, [f](Timer*) { f(); });
         }},
        {"main queue after",
         [](double s, std::function<void()> f) {
             DispatchQueue::main()->after(s, f);
             return Ref<Timer>();
         }},
        {"perform after delay",
         [](double s, std::function<void()> f) {
             RunLoop::main()->performAfterDelay(s, f);
             return Ref<Timer>();
         }},
    };
    for (const Way& way : ways) {
        for (double jump : {3600.0, -3600.0}) {
            SCOPED_TRACE(std::string(way.name) + (jump > 0 ? " forward" : " back"));
            int fired = 0;
            Ref<Timer> timer = way.start(30, [&fired] { ++fired; });
            clock->advance(10);
            clock->jumpWallDate(jump);
            run();
            EXPECT_EQ(fired, 0);
            clock->advance(19.5);
            run();
            EXPECT_EQ(fired, 0);
            clock->advance(0.5);
            run();
            EXPECT_EQ(fired, 1);
            if (timer) timer->invalidate();
        }
    }

    // A run's own time-out: each pass of a 10 s run steps the clock a second, the first also
    // moves the wall date.
    for (double jump : {3600.0, -3600.0}) {
        SCOPED_TRACE(jump);
        int passes = 0;
        std::function<void()> step = [&] {
            if (++passes == 1) clock->jumpWallDate(jump);
            clock->advance(1);
            if (passes < 100000) RunLoop::main()->perform(step);
        };
        RunLoop::main()->perform(step);
        EXPECT_EQ(RunLoop::main()->runInMode(kRunLoopDefaultMode, 10, false), RunLoop::RunResult::TimedOut);
        EXPECT_EQ(passes, 10);
        passes = 100000;  // the step still queued ends the chain
        run();
    }
}

// Far from the date's epoch a date cannot hold a wait of a fraction of a microsecond: a monotonic
// timer judged by date fired that early, and one that then waits out the rest of its own deadline
// (as a hold-off does) set itself again for the rest and fired again at once, for ever.
TEST(RunLoopMonotonicTimer, FallsDueByUptimeHoweverFarTheDateIsFromItsEpoch) {
    SystemClockBack back;
    auto clock = std::make_shared<JumpingClock>(Date(850000000), 1000);
    Clock::setCurrent(clock);
    int passes = 0;
    auto run = [&passes] {
        for (passes = 0; passes < 1000 && RunLoop::main()->runOnce(0) == RunLoop::RunResult::HandledSource;)
            ++passes;
    };
    int fired = 0;
    const double end = clock->uptime() + 0.3;
    std::function<void(double)> holdOff = [&](double seconds) {
        Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [&](Timer*) {
            ++fired;
            if (double left = end - Clock::currentUptime(); left > 0) holdOff(left);
        });
    };
    holdOff(0.3);

    clock->advance(0.3 - 5e-8);
    run();
    EXPECT_EQ(fired, 0);
    EXPECT_LT(passes, 1000);
    const double wait = RunLoop::main()->secondsUntilNextTimer(kRunLoopDefaultMode);
    EXPECT_GT(wait, 0);
    EXPECT_LT(wait, 1e-6);

    clock->advance(wait);
    run();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(RunLoop::main()->secondsUntilNextTimer(kRunLoopDefaultMode), std::numeric_limits<double>::infinity());
}

// Nobody but its own thread holds the loop: a stop (or a perform that ends the loop) from another
// thread must be done with the loop before the loop's thread can end and let it go.
TEST(RunLoopLifetime, StopAndPerformFromAnotherThreadOutliveTheLoopTheyEnd) {
    for (int round = 0; round < 1000; ++round) {
        std::mutex mutex;
        std::condition_variable published;
        RunLoop* loop = nullptr;
        std::thread thread([&] {
            {
                std::lock_guard lock(mutex);
                loop = RunLoop::current().get();  // the thread's own reference is the only one
            }
            published.notify_all();
            RunLoop::current()->runInMode(kRunLoopDefaultMode, 1e10, false);
        });
        {
            std::unique_lock lock(mutex);
            published.wait(lock, [&] { return loop != nullptr; });
        }
        if (round % 2)
            loop->stop();
        else
            loop->perform([loop] { loop->stop(); });
        thread.join();
    }
}
