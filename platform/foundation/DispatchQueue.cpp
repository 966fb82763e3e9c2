#include "platform/foundation/DispatchQueue.h"

#include "platform/base/Check.h"
#include "platform/foundation/DispatchGroup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

#include <condition_variable>
#include <cstdio>
#include <thread>

namespace pf {

namespace {

thread_local DispatchQueue* t_currentQueue = nullptr;

// The worker threads every serial and concurrent queue shares. A thread is added whenever work
// arrives and none is idle, up to a ceiling, so that a block waiting on another queue (sync, a
// group) cannot starve the pool in ordinary use. Never destroyed: workers may be busy at exit.
class WorkerPool {
public:
    static WorkerPool& shared() {
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    void submit(std::function<void()> job) {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        if (_jobs.size() > size_t(_idle) && _threads < kMaxThreads) {
            ++_threads;
            std::thread([this] { work(); }).detach();
        }
        _available.notify_one();
    }

private:
    static constexpr int kMaxThreads = 64;

    void work() {
        std::unique_lock lock(_mutex);
        while (true) {
            ++_idle;
            _available.wait(lock, [this] { return !_jobs.empty(); });
            --_idle;
            auto job = std::move(_jobs.front());
            _jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex _mutex;
    std::condition_variable _available;
    std::deque<std::function<void()>> _jobs;
    int _threads = 0;
    int _idle = 0;
};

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
    static DispatchQueue* queue = make<DispatchQueue>("global", Kind::Concurrent).leakRef();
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
    Ref<DispatchQueue> self(this);
    switch (_kind) {
    case Kind::Main:
        RunLoop::main()->perform([self, block = std::move(block)] { self->runBlock(block); });
        return;
    case Kind::Concurrent:
        WorkerPool::shared().submit([self, block = std::move(block)] { self->runBlock(block); });
        return;
    case Kind::Serial: {
        std::lock_guard lock(_mutex);
        _pending.push_back(std::move(block));
        if (_draining) return;
        _draining = true;
    }
        WorkerPool::shared().submit([self] { self->drain(); });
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
    if (!block) return;
    Ref<DispatchQueue> self(this);
    Date fireDate = Clock::currentDate().dateByAddingTimeInterval(std::max(seconds, 0.0));
    if (_kind == Kind::Main) {
        auto timer = make<Timer>(fireDate, 0, false,
                                 [self, block = std::move(block)](Timer*) { self->runBlock(block); });
        RunLoop::main()->addTimer(timer.get(), kRunLoopCommonModes);
        return;
    }
    auto timer = make<Timer>(fireDate, 0, false,
                             [self, block = std::move(block)](Timer*) { self->async(block); });
    afterLoop()->addTimer(timer.get(), kRunLoopDefaultMode);
}

void DispatchQueue::asyncGroup(DispatchGroup* group, Block block) {
    if (!group) {
        async(std::move(block));
        return;
    }
    group->enter();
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
