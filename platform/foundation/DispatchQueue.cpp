#include "platform/foundation/DispatchQueue.h"

#include "platform/base/Check.h"
#include "platform/foundation/BriefLock.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

#include <condition_variable>
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace pf {

namespace {

thread_local DispatchQueue* t_currentQueue = nullptr;

}  // namespace

// The worker threads every serial and concurrent queue shares: as many as the machine has cores,
// started as work arrives. A block that waits (on sync, a group, the network) could still starve
// the pool, so a watchdog adds a thread whenever work has waited a while with no job started, up
// to a ceiling; threads beyond the cores leave again once idle. Never destroyed: workers may be
// busy at exit.
//
// A worker takes jobs from the shared queue in batches and keeps the rest in a queue of its own:
// one turn of the shared lock per job made every worker and the producer meet on that lock for
// every block, and when other programs held the cores a preempted holder stalled all of them.
// What a worker holds stays in the open: idle workers take from it, and the watchdog counts it
// as waiting, so a block that waits for another one held behind it still gets it run.
class DispatchWorkerPool {
public:
    // A block to run on its queue (and leave its group after), or no block: drain the serial
    // queue. The process-wide queues live for ever and are not counted, which spares every job two
    // atomic operations on one cache line that all workers share.
    class Job {
    public:
        // A group entered for the job holds itself until the job has left it.
        Job(DispatchQueue* queue, DispatchQueue::Block block, DispatchGroup* group = nullptr)
            : _queue(queue), _block(std::move(block)), _group(group) {
            if (!_queue->_immortal) _queue->ref();
        }
        // No job: what a cell of the ring holds between jobs.
        Job() : _queue(nullptr), _group(nullptr) {}
        Job(Job&& other) noexcept
            : _queue(std::exchange(other._queue, nullptr)), _block(std::move(other._block)),
              _group(std::exchange(other._group, nullptr)) {}
        Job& operator=(Job&& other) noexcept {
            if (this != &other) {
                release();
                _queue = std::exchange(other._queue, nullptr);
                _block = std::move(other._block);
                _group = std::exchange(other._group, nullptr);
            }
            return *this;
        }
        ~Job() { release(); }

        void run() {
            if (!_block) {
                _queue->drain();
                return;
            }
            _queue->runBlock(_block);
            if (_group) _group->leave();
        }

    private:
        void release() {
            if (_queue && !_queue->_immortal) _queue->deref();
        }

        DispatchQueue* _queue;
        DispatchQueue::Block _block;
        DispatchGroup* _group;
    };

    static DispatchWorkerPool& shared() {
        static DispatchWorkerPool* pool = new DispatchWorkerPool;
        return *pool;
    }

    void submit(Job job) {
        // While nothing waits in the locked queue, a job goes into the ring without the pool's
        // lock, and the lock is taken only when a worker must be woken or started: a stream of
        // small blocks then never meets the workers on the lock.
        if (_queued.load(std::memory_order_acquire) == 0 && _ring.tryPush(job)) {
            // Paired with the fences of the workers that stop looking: either they see this job
            // or this sees them still looking.
            std::atomic_thread_fence(std::memory_order_seq_cst);
            findTakerForRing();
            return;
        }
        Followups followups;
        {
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
            _queued.store(_jobs.size(), std::memory_order_relaxed);
            // A worker looking for work takes it without a wake-up.
            if (_spinning == 0) arrangeTakerLocked(followups);
        }
        carryOut(followups);
    }

private:
    static constexpr int kMaxThreads = 64;
    // How long a worker that ran out of jobs keeps looking before it sleeps, and how many look
    // at once: a stream of small jobs then costs no wake-up each.
    static constexpr auto kSpinTime = std::chrono::microseconds(50);
    static constexpr int kMaxSpinning = 2;
    static constexpr double kStallSeconds = 0.05;
    static constexpr double kSpareIdleSeconds = 5;
    // The most jobs one turn of the shared lock takes, and how long a worker may be on one job
    // before others take the jobs it holds.
    static constexpr size_t kMaxBatch = 32;
    static constexpr auto kHeldPatience = std::chrono::milliseconds(1);

    // What one worker has taken and not started yet, and how many jobs it has started. Its own
    // lock is taken after the pool's by others, alone by the worker.
    struct Worker {
        std::mutex mutex;
        std::deque<Job> held;
        std::atomic<size_t> heldCount{0};
        std::atomic<uint64_t> started{0};
        // Under the pool's lock: the count others last saw, and when it last moved.
        uint64_t seenStarted = 0;
        std::chrono::steady_clock::time_point seenMoving;
    };

    // What a worker does once it has let go of the pool's lock, so that jobs left behind have a
    // taker even if its own job never returns (blocks of a concurrent queue may wait for each
    // other): another thread, or the watchdog.
    struct Followups {
        bool wake = false, spawn = false, watchdog = false;
    };

    // A bounded queue producers and workers share without a lock (each cell's sequence number
    // says whose turn it is), in front of the locked queue.
    class Ring {
    public:
        Ring() {
            for (size_t i = 0; i < kCapacity; ++i) _cells[i].sequence.store(i, std::memory_order_relaxed);
        }

        // Moves the job in unless the ring is full.
        bool tryPush(Job& job) {
            size_t position = _tail.load(std::memory_order_relaxed);
            while (true) {
                Cell& cell = _cells[position & (kCapacity - 1)];
                const size_t sequence = cell.sequence.load(std::memory_order_acquire);
                const auto lead = intptr_t(sequence) - intptr_t(position);
                if (lead == 0) {
                    if (_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                        cell.job = std::move(job);
                        cell.sequence.store(position + 1, std::memory_order_release);
                        return true;
                    }
                } else if (lead < 0) {
                    return false;
                } else {
                    position = _tail.load(std::memory_order_relaxed);
                }
            }
        }

        std::optional<Job> tryPop() {
            size_t position = _head.load(std::memory_order_relaxed);
            while (true) {
                Cell& cell = _cells[position & (kCapacity - 1)];
                const size_t sequence = cell.sequence.load(std::memory_order_acquire);
                const auto lead = intptr_t(sequence) - intptr_t(position + 1);
                if (lead == 0) {
                    if (_head.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
                        std::optional<Job> job(std::move(cell.job));
                        cell.sequence.store(position + kCapacity, std::memory_order_release);
                        return job;
                    }
                } else if (lead < 0) {
                    return std::nullopt;
                } else {
                    position = _head.load(std::memory_order_relaxed);
                }
            }
        }

        // Counts a job whose producer has claimed its cell and not yet filled it: a looker then
        // looks again rather than sleep past it.
        bool empty() const {
            return _head.load(std::memory_order_seq_cst) == _tail.load(std::memory_order_seq_cst);
        }

    private:
        static constexpr size_t kCapacity = 1024;
        // A cell to a cache line: a producer filling one never slows a worker emptying the next.
        struct alignas(64) Cell {
            std::atomic<size_t> sequence;
            Job job;
        };
        Cell _cells[kCapacity];
        alignas(64) std::atomic<size_t> _tail{0};
        alignas(64) std::atomic<size_t> _head{0};
    };

    DispatchWorkerPool() : _coreThreads(int(std::max(2u, std::thread::hardware_concurrency()))) {}

    // Read without the lock: false when a taker for jobs left queued is surely on its way (a
    // sleeper told to wake, which wakes the next if it leaves jobs behind) or nothing could be
    // done (every thread busy, the watchdog watching).
    bool mayNeedTaker() const {
        if (_waking.load(std::memory_order_relaxed) > 0) return false;
        return _idle.load(std::memory_order_relaxed) > 0 || _threads.load(std::memory_order_relaxed) < _coreThreads ||
               !_watchdogRunning.load(std::memory_order_relaxed);
    }

    // With the lock held, for jobs that have no taker: wakes one sleeper (one wake-up in flight
    // at a time, so a flood of submits costs a few wake-ups, not one each), else starts a thread,
    // else the watchdog. Done by carryOut() once the lock is let go.
    void arrangeTakerLocked(Followups& followups) {
        if (_waking > 0) return;
        if (_idle > 0) {
            followups.wake = true;
            ++_waking;
        } else if (_threads < _coreThreads) {
            followups.spawn = true;
            ++_threads;
        } else if (!_watchdogRunning) {
            followups.watchdog = true;
            _watchdogRunning = true;
        }
    }

    // For jobs in the ring: nothing when a worker looks for work or a taker is surely on its way,
    // else the lock, to wake or start one.
    void findTakerForRing() {
        if (_spinning.load(std::memory_order_relaxed) > 0 || !mayNeedTaker()) return;
        Followups followups;
        {
            std::lock_guard lock(_mutex);
            if (_spinning == 0) arrangeTakerLocked(followups);
        }
        carryOut(followups);
    }

    void carryOut(const Followups& followups) {
        if (followups.wake) _available.notify_one();
        if (followups.spawn) std::thread([this] { work(); }).detach();
        if (followups.watchdog) std::thread([this] { watch(); }).detach();
    }

    bool anyQueuedLocked() const { return !_jobs.empty() || !_ring.empty(); }

    // With the lock held and no job queued: true once a job has arrived while looking.
    bool spinForWork(std::unique_lock<BriefLock>& lock) {
        if (_spinning >= kMaxSpinning) return false;
        ++_spinning;
        lock.unlock();
        auto until = std::chrono::steady_clock::now() + kSpinTime;
        bool arrived = false;
        while (!(arrived = _queued.load(std::memory_order_relaxed) > 0 || !_ring.empty()) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
        --_spinning;
        std::atomic_thread_fence(std::memory_order_seq_cst);
        return anyQueuedLocked() || anyHeldLocked();
    }

    // With the lock held and no job queued: sleeps until woken; false when this spare thread
    // should end.
    bool sleepForWork(std::unique_lock<BriefLock>& lock) {
        ++_idle;
        // A job that went into the ring after the last look, by a producer that saw no sleeper,
        // and that no worker looking or told to wake is there to take. With one of those there,
        // this one sleeps: in a stream of small jobs, every worker staying up to take the next
        // made them all meet on the ring for every job.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!_ring.empty() && _spinning == 0 && _waking == 0) {
            --_idle;
            // Its producer may have claimed the cell and not filled it yet: give it the core.
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
            return true;
        }
        bool spare = _threads > _coreThreads;
        bool woken = true;
        if (spare)
            woken = _available.wait_for(lock, std::chrono::duration<double>(kSpareIdleSeconds)) ==
                    std::cv_status::no_timeout;
        else
            _available.wait(lock);
        --_idle;
        if (_waking > 0) --_waking;
        // A producer that saw this worker told to wake left its job to it (see submit()).
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (!woken && !anyQueuedLocked() && !anyHeldLocked() && _threads > _coreThreads) {
            --_threads;
            return false;
        }
        return true;
    }

    static std::optional<Job> popHeld(Worker& self) {
        std::lock_guard own(self.mutex);
        if (self.held.empty()) return std::nullopt;
        std::optional<Job> job(std::move(self.held.front()));
        self.held.pop_front();
        self.heldCount.store(self.held.size(), std::memory_order_relaxed);
        return job;
    }

    // Moves `count` jobs from the front of `from` to the back of `self`'s held jobs, keeping the
    // first for the caller to run.
    static std::optional<Job> takeInto(Worker& self, std::deque<Job>& from, size_t count) {
        std::optional<Job> first(std::move(from.front()));
        from.pop_front();
        if (count > 1) {
            std::lock_guard own(self.mutex);
            for (size_t i = 1; i < count; ++i) {
                self.held.push_back(std::move(from.front()));
                from.pop_front();
            }
            self.heldCount.store(self.held.size(), std::memory_order_relaxed);
        }
        return first;
    }

    // With the lock held: half of what another worker holds (`stuckOnly`: one that has been on
    // the same job a while), or nothing.
    std::optional<Job> stealLocked(Worker& self, bool stuckOnly) {
        const auto now = std::chrono::steady_clock::now();
        for (Worker* victim : _workers) {
            if (victim == &self) continue;
            const uint64_t started = victim->started.load(std::memory_order_relaxed);
            if (started != victim->seenStarted) {
                victim->seenStarted = started;
                victim->seenMoving = now;
                if (stuckOnly) continue;
            }
            if (victim->heldCount.load(std::memory_order_relaxed) == 0) continue;
            if (stuckOnly && now - victim->seenMoving < kHeldPatience) continue;
            std::lock_guard theirs(victim->mutex);
            if (victim->held.empty()) continue;
            size_t count = (victim->held.size() + 1) / 2;
            std::optional<Job> job = takeInto(self, victim->held, count);
            victim->heldCount.store(victim->held.size(), std::memory_order_relaxed);
            return job;
        }
        return std::nullopt;
    }

    // With the lock held: the jobs of a worker stuck on a long one first, so that they do not wait
    // behind it while the shared queue keeps others busy; then a batch from the shared queue; else
    // half of what another worker holds.
    std::optional<Job> takeLocked(Worker& self, Followups& followups) {
        std::optional<Job> job = stealLocked(self, true);
        if (!job) job = _ring.tryPop();
        if (!job && !_jobs.empty()) {
            size_t count = std::min(kMaxBatch, (_jobs.size() + 1) / 2);
            job = takeInto(self, _jobs, count);
            _queued.store(_jobs.size(), std::memory_order_relaxed);
        }
        if (!job) job = stealLocked(self, false);
        if (!job) return job;
        // Wake the next sleeper ourselves, so a flood of submits costs one wake-up at a time. A
        // worker spinning for work watches only the shared queue, and a worker woken before us
        // may take other jobs and wait: whatever any worker holds needs a taker of its own.
        if ((anyQueuedLocked() && _spinning == 0) || anyHeldLocked()) arrangeTakerLocked(followups);
        return job;
    }

    void work() {
        Worker self;
        std::unique_lock lock(_mutex);
        _workers.push_back(&self);
        lock.unlock();
        while (true) {
            std::optional<Job> job = popHeld(self);
            if (!job && (job = _ring.tryPop())) {
                // Taken without the lock: jobs behind it still need a taker, as below.
                if (!_ring.empty()) findTakerForRing();
            }
            if (!job) {
                lock.lock();
                Followups followups;
                job = takeLocked(self, followups);
                while (!job) {
                    if (!spinForWork(lock) && !sleepForWork(lock)) {
                        _retiredStarted += self.started.load(std::memory_order_relaxed);
                        _workers.erase(std::find(_workers.begin(), _workers.end(), &self));
                        return;
                    }
                    job = takeLocked(self, followups);
                }
                lock.unlock();
                carryOut(followups);
            }
            // Counted as it starts: the watchdog adds threads when work waits and none starts.
            self.started.store(self.started.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
            job->run();
            job.reset();
        }
    }

    bool anyHeldLocked() const {
        for (const Worker* worker : _workers)
            if (worker->heldCount.load(std::memory_order_relaxed) > 0) return true;
        return false;
    }

    uint64_t startedLocked() const {
        uint64_t started = _retiredStarted;
        for (const Worker* worker : _workers) started += worker->started.load(std::memory_order_relaxed);
        return started;
    }

    void watch() {
        std::unique_lock lock(_mutex);
        uint64_t lastStarted = startedLocked();
        while (true) {
            _stalled.wait_for(lock, std::chrono::duration<double>(kStallSeconds));
            const uint64_t started = startedLocked();
            if (!anyQueuedLocked() && !anyHeldLocked()) {
                lastStarted = started;
                continue;
            }
            if (started == lastStarted && _idle > _waking) {
                // Wake-ups go out one at a time; a sleeper that should have been told is told now.
                ++_waking;
                _available.notify_one();
            } else if (started == lastStarted && _threads < kMaxThreads) {
                ++_threads;
                std::thread([this] { work(); }).detach();
            }
            lastStarted = started;
        }
    }

    BriefLock _mutex;
    std::condition_variable_any _available;
    std::condition_variable_any _stalled;
    Ring _ring;
    std::deque<Job> _jobs;  // jobs that found the ring full, and all after them while any wait here
    std::atomic<size_t> _queued{0};  // _jobs.size(), readable without the lock
    std::vector<Worker*> _workers;
    const int _coreThreads;
    // Changed under the lock; read without it by a producer deciding whether to take it.
    std::atomic<int> _threads{0};
    std::atomic<int> _idle{0};
    std::atomic<int> _waking{0};  // sleepers told to wake that have not taken the lock yet
    std::atomic<int> _spinning{0};
    uint64_t _retiredStarted = 0;  // jobs started by workers that have ended
    std::atomic<bool> _watchdogRunning{false};
};

namespace {

// after() on queues other than the main one: the timers live on one run-loop thread.
Ref<RunLoop> afterLoop() {
    static Thread* thread = Thread::runLoopThreadWithName("pf.dispatch.after").leakRef();
    return thread->runLoop();
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label, Kind kind) : _label(std::move(label)), _kind(kind) {}
DispatchQueue::~DispatchQueue() = default;

Ref<DispatchQueue> DispatchQueue::main() {
    static DispatchQueue* queue = make<DispatchQueue>("main", Kind::Main).leakRef();
    return Ref<DispatchQueue>(queue);
}

Ref<DispatchQueue> DispatchQueue::global() {
    static DispatchQueue* queue = [] {
        DispatchQueue* global = make<DispatchQueue>("global", Kind::Concurrent).leakRef();
        global->_immortal = true;
        return global;
    }();
    return Ref<DispatchQueue>(queue);
}

Ref<DispatchQueue> DispatchQueue::serial(std::string label) {
    return make<DispatchQueue>(std::move(label), Kind::Serial);
}

Ref<DispatchQueue> DispatchQueue::concurrent(std::string label) {
    return make<DispatchQueue>(std::move(label), Kind::Concurrent);
}

DispatchQueue* DispatchQueue::current() {
    if (t_currentQueue) return t_currentQueue;
    return Thread::isMainThread() ? main().get() : nullptr;
}

void DispatchQueue::runBlock(const Block& block) {
    DispatchQueue* outer = std::exchange(t_currentQueue, this);
    block();
    t_currentQueue = outer;
}

void DispatchQueue::async(Block block) {
    if (!block) return;
    // Queued work holds its queue: a queue let go by its maker still finishes what it was given.
    switch (_kind) {
    case Kind::Main:
        RunLoop::main()->perform(
            [self = Ref<DispatchQueue>(this), block = std::move(block)] { self->runBlock(block); });
        return;
    case Kind::Concurrent:
        DispatchWorkerPool::shared().submit(DispatchWorkerPool::Job(this, std::move(block)));
        return;
    case Kind::Serial: {
        std::lock_guard lock(_mutex);
        _pending.push_back(std::move(block));
        if (_draining) return;
        _draining = true;
    }
        DispatchWorkerPool::shared().submit(DispatchWorkerPool::Job(this, nullptr));
        return;
    }
}

void DispatchQueue::drain() {
    while (true) {
        Block block;
        {
            std::lock_guard lock(_mutex);
            if (_pending.empty()) {
                _draining = false;
                return;
            }
            block = std::move(_pending.front());
            _pending.pop_front();
        }
        runBlock(block);
    }
}

void DispatchQueue::sync(Block block) {
    if (!block) return;
    PF_CHECK(current() != this || _kind == Kind::Concurrent);
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    async([&] {
        block();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void DispatchQueue::after(double seconds, Block block) {
    if (block) afterMonotonic(seconds, std::move(block));
}

Ref<Timer> DispatchQueue::afterMonotonic(double seconds, Block block) {
    Ref<DispatchQueue> self(this);
    auto timer = Timer::monotonicTimerWithTimeIntervalRepeatsBlock(
        std::max(seconds, 0.0), false, [self, block = std::move(block)](Timer*) {
            if (!block) return;
            if (self->_kind == Kind::Main) self->runBlock(block);
            else self->async(block);
        });
    if (_kind == Kind::Main) RunLoop::main()->addTimer(timer.get(), kRunLoopCommonModes);
    else afterLoop()->addTimer(timer.get(), kRunLoopDefaultMode);
    return timer;
}

void DispatchQueue::asyncGroup(DispatchGroup* group, Block block) {
    if (!group) {
        async(std::move(block));
        return;
    }
    group->enter();
    if (_kind == Kind::Concurrent && block) {
        DispatchWorkerPool::shared().submit(DispatchWorkerPool::Job(this, std::move(block), group));
        return;
    }
    async([group = Ref<DispatchGroup>(group), block = std::move(block)] {
        if (block) block();
        group->leave();
    });
}

std::string DispatchQueue::description() const {
    static const char* kinds[] = {"main", "serial", "concurrent"};
    char text[160];
    std::snprintf(text, sizeof text, "<DispatchQueue %p \"%s\" %s>", static_cast<const void*>(this),
                  _label.c_str(), kinds[int(_kind)]);
    return text;
}

}  // namespace pf
