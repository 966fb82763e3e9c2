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
#include <thread>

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
