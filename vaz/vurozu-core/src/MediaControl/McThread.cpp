#include "vaz/vurozu-core/src/MediaControl/McThread.h"

#include "platform/base/Check.h"

#include <sched.h>

namespace duzuraz::mediacontrol {

MediaControlInternal::McThread::McThread(MediaControlInternal& owner, Body body, unsigned char priority,
                                         unsigned long stackSize, const std::string& name)
    : Thread(name), owner_(owner), body_(body), stackSize_(stackSize) {
    SetPriority(priority);
}

MediaControlInternal::McThread::~McThread() { PF_CHECK(!running_); }

DZErrors MediaControlInternal::McThread::start() {
    running_ = true;
    const DZErrors result = Start(stackSize_);
    if (result != DZErr_OK) {
        running_ = false;
        return result;
    }
    WaitRunning();
    return DZErr_OK;
}

void MediaControlInternal::McThread::stop() {
    running_ = false;
    {
        DURAdiroz::ScopedLock guard(mutex_);
        condition_.signal();
    }
    (void)Wait();  // without a limit it returns once the thread has ended
}

void MediaControlInternal::McThread::Run() {
    threadId_ = pthread_self();
    SignalRunning();
    DURAdiroz::ScopedLock guard(mutex_);
    try {
        (owner_.*body_)(running_);
    } catch (...) {
        FatalError("false");
    }
}

void MediaControlInternal::McThread::waitForWork(DURAdiroz::Time limit, const std::function<bool()>& hasWork) {
    // Announce the wait before the last look for work: a poster that saw no wait due has put its
    // work where that look finds it.
    idle_ = true;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (running_ && !hasWork()) (void)condition_.wait(&mutex_, limit);
    idle_ = false;
}

void MediaControlInternal::McThread::wake() {
    // The body holds the mutex except inside its wait, so a poster that got the mutex has the body
    // waiting (or about to retake it); one that did not retries only while a wait is announced,
    // which ends within a few instructions. The fence keeps the poster's queue write ahead of its
    // look at the flag, as the body's fence keeps its flag ahead of its look at the queue.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (idle_) {
        if (mutex_.tryLock() == DZErr_OK) {
            condition_.signal();
            (void)mutex_.unlock();
            return;
        }
        sched_yield();
    }
}

bool MediaControlInternal::McThread::isCurrentThread() const {
    const pthread_t id = threadId_;
    return id != 0 && pthread_equal(id, pthread_self());
}

}  // namespace duzuraz::mediacontrol
