// Handing work to a run loop and to the shared worker pool, against the plain queues a user would
// write instead: a std::deque under a mutex with a condition variable and one consumer.

#include "Compare.h"

#include "platform/base/Digest.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <chrono>
#include <pthread.h>
#include <thread>
#include <vector>

using namespace pf;

namespace {

constexpr int kBlocks = 1000000;

// The reference: one consumer thread popping jobs one at a time.
class PlainQueue {
public:
    void push(std::function<void()> job) {
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _available.notify_one();
    }

    // Runs jobs on the calling thread until `count` have run.
    void consume(long count) {
        for (long done = 0; done < count; ++done) {
            std::function<void()> job;
            {
                std::unique_lock lock(_mutex);
                _available.wait(lock, [this] { return !_jobs.empty(); });
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    // Runs whatever is queued on the calling thread.
    void drain() {
        std::deque<std::function<void()>> jobs;
        {
            std::lock_guard lock(_mutex);
            jobs.swap(_jobs);
        }
        for (auto& job : jobs) job();
    }

private:
    std::mutex _mutex;
    std::condition_variable _available;
    std::deque<std::function<void()>> _jobs;
};

void SameThreadPerform(benchmark::State& state) {
    Ref<RunLoop> loop = RunLoop::current();
    long ran = 0;
    auto ours = [&] {
        for (int i = 0; i < kBlocks; ++i) loop->perform([&ran] { ++ran; });
        loop->runOnce(0);
    };
    auto reference = [&] {
        PlainQueue queue;
        for (int i = 0; i < kBlocks; ++i) queue.push([&ran] { ++ran; });
        queue.drain();
    };
    vbench::compareRounds(state, ours, reference, 2.0);
}
BENCHMARK(SameThreadPerform)->Iterations(6)->Unit(benchmark::kMillisecond);

void CrossThreadPerform(benchmark::State& state) {
    Ref<RunLoop> loop = RunLoop::current();
    auto ours = [&] {
        long ran = 0;
        std::thread producer([&] {
            for (int i = 0; i < kBlocks; ++i) loop->perform([&ran] { ++ran; });
        });
        while (ran < kBlocks) loop->runOnce(1);
        producer.join();
    };
    auto reference = [&] {
        PlainQueue queue;
        long ran = 0;
        std::thread producer([&] {
            for (int i = 0; i < kBlocks; ++i) queue.push([&ran] { ++ran; });
        });
        queue.consume(kBlocks);
        producer.join();
    };
    vbench::compareRounds(state, ours, reference, 2.0);
}
BENCHMARK(CrossThreadPerform)->Iterations(6)->Unit(benchmark::kMillisecond);

void GlobalQueueNoOps(benchmark::State& state) {
    auto ours = [&] {
        std::atomic<long> ran{0};
        Ref<DispatchGroup> group = make<DispatchGroup>();
        Ref<DispatchQueue> global = DispatchQueue::global();
        for (int i = 0; i < kBlocks; ++i)
            global->asyncGroup(group.get(), [&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        (void)group->wait();
    };
    auto reference = [&] {
        PlainQueue queue;
        long ran = 0;
        std::thread consumer([&] { queue.consume(kBlocks); });
        for (int i = 0; i < kBlocks; ++i) queue.push([&ran] { ++ran; });
        consumer.join();
    };
    vbench::compareRounds(state, ours, reference, 2.0);
}
BENCHMARK(GlobalQueueNoOps)->Iterations(6)->Unit(benchmark::kMillisecond);

// A box runs the UI, the media core's threads, the sharing server's connections and the script
// contexts at once: many threads that wake each other constantly, and some that keep a core busy.
// This load stands in for them while it exists: pairs of threads handing a token back and forth
// through a condition variable, threads that sleep and wake constantly, and a busy thread per
// four cores.
class CompetingThreads {
public:
    CompetingThreads() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        _pairs = std::vector<Pair>(cores * 2);
        for (Pair& pair : _pairs)
            for (int side = 0; side < 2; ++side) _threads.emplace_back([this, &pair, side] { pingPong(pair, side); });
        // Threads that work a little and sleep a little, as timers and polling loops do, and a
        // few that never sleep.
        for (unsigned i = 0; i < cores * 2 + std::max(1u, cores / 4); ++i)
            _threads.emplace_back([this, sleeps = i < cores * 2] {
                uint64_t x = 1;
                while (!_stop.load(std::memory_order_relaxed)) {
                    for (int k = 0; k < 5000; ++k) x = x * 6364136223846793005ull + 1;
                    if (sleeps) std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
                benchmark::DoNotOptimize(x);
            });
        // Named, so that a profile tells the load from the work measured.
        for (std::thread& t : _threads) pthread_setname_np(t.native_handle(), "competing");
    }
    ~CompetingThreads() {
        _stop = true;
        for (Pair& pair : _pairs) {
            std::lock_guard lock(pair.mutex);
            pair.changed.notify_all();
        }
        for (std::thread& t : _threads) t.join();
    }

private:
    struct Pair {
        std::mutex mutex;
        std::condition_variable changed;
        int turn = 0;
    };

    void pingPong(Pair& pair, int side) {
        uint64_t x = 1;
        while (!_stop.load(std::memory_order_relaxed)) {
            std::unique_lock lock(pair.mutex);
            pair.changed.wait(lock, [&] { return pair.turn == side || _stop.load(std::memory_order_relaxed); });
            pair.turn = 1 - side;
            pair.changed.notify_one();
            lock.unlock();
            // A little work between hand-overs, as a connection or a script does.
            for (int k = 0; k < 200; ++k) x = x * 6364136223846793005ull + 1;
        }
        benchmark::DoNotOptimize(x);
    }

    std::atomic<bool> _stop{false};
    std::vector<Pair> _pairs;
    std::vector<std::thread> _threads;
};

// The same small blocks through the global queue beside the competing threads, against the plain
// queue beside the same threads.
void GlobalQueueNoOpsUnderLoad(benchmark::State& state) {
    CompetingThreads load;
    GlobalQueueNoOps(state);
}
BENCHMARK(GlobalQueueNoOpsUnderLoad)->Iterations(6)->Unit(benchmark::kMillisecond);

void CrossThreadPerformUnderLoad(benchmark::State& state) {
    CompetingThreads load;
    CrossThreadPerform(state);
}
BENCHMARK(CrossThreadPerformUnderLoad)->Iterations(6)->Unit(benchmark::kMillisecond);

// One producer through a serial queue, against the plain queue's single consumer: the order of
// the blocks is kept by both.
void SerialQueueThroughput(benchmark::State& state) {
    auto ours = [&] {
        long ran = 0;
        Ref<DispatchQueue> queue = DispatchQueue::serial("bench.serial");
        for (int i = 0; i < kBlocks; ++i) queue->async([&ran] { ++ran; });
        queue->sync([] {});
        benchmark::DoNotOptimize(ran);
    };
    auto reference = [&] {
        PlainQueue queue;
        long ran = 0;
        std::thread consumer([&] { queue.consume(kBlocks + 1); });
        for (int i = 0; i < kBlocks; ++i) queue.push([&ran] { ++ran; });
        queue.push([] {});
        consumer.join();
        benchmark::DoNotOptimize(ran);
    };
    vbench::compareRounds(state, ours, reference, 2.0);
}
BENCHMARK(SerialQueueThroughput)->Iterations(6)->Unit(benchmark::kMillisecond);

void SerialQueueThroughputUnderLoad(benchmark::State& state) {
    CompetingThreads load;
    SerialQueueThroughput(state);
}
BENCHMARK(SerialQueueThroughputUnderLoad)->Iterations(6)->Unit(benchmark::kMillisecond);

// CPU-bound blocks: the pool should spread them over every core. Reported as the speed-up over
// one thread divided by the number of cores (1.0 would be perfect scaling).
void GlobalQueueHashing(benchmark::State& state) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int jobs = int(cores) * 8;
    std::vector<uint8_t> buffer(1 << 20, 0x5a);
    auto hash = [&] { benchmark::DoNotOptimize(sha256(std::span<const uint8_t>(buffer))); };
    std::vector<double> parallel, serial;
    for (auto _ : state) {
        parallel.push_back(vbench::secondsOf([&] {
            Ref<DispatchGroup> group = make<DispatchGroup>();
            for (int i = 0; i < jobs; ++i) DispatchQueue::global()->asyncGroup(group.get(), hash);
            (void)group->wait();
        }));
        serial.push_back(vbench::secondsOf([&] {
            for (int i = 0; i < jobs; ++i) hash();
        }));
    }
    double speedUp = vbench::median(serial) / vbench::median(parallel);
    state.counters["cores"] = cores;
    state.counters["scaling_per_core"] = speedUp / cores;
    state.counters["target"] = 0.7;
}
BENCHMARK(GlobalQueueHashing)->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
