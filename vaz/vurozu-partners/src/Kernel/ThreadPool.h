#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <deque>
#include <list>
#include <memory>

namespace duzuraz::DURAdiroz {

class ThreadPoolJob;
class ThreadPoolThread;

// Runs posted jobs on a fixed set of threads; jobs that find no free thread wait in a queue of
// at most kQueueLimit, beyond which they are refused. Posting never blocks.
class ThreadPool {
public:
    static constexpr int kQueueLimit = 500;

    ThreadPool();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Starts `threads` threads with the stack argument of Thread::Start. DZErr_Thread_NotStarted
    // (and no threads) when one of them cannot be started.
    [[nodiscard]] DZErrors init(int threads, int stackArgument);
    void post(std::unique_ptr<ThreadPoolJob> job);
    // Lets running jobs finish, ends every thread and destroys the queued jobs unrun.
    void shutdown();

    int queuedJobs();

private:
    friend class ThreadPoolThread;
    void finished(ThreadPoolThread* thread);
    void exited(ThreadPoolThread* thread);

    Mutex mLock;
    ConditionVariable mCondition;
    bool mShutDown = false;
    bool mInitialised = false;
    std::list<ThreadPoolThread*> mWaiting;
    std::list<ThreadPoolThread*> mActive;
    std::list<ThreadPoolThread*> mExited;
    std::deque<std::unique_ptr<ThreadPoolJob>> mQueue;
};

}  // namespace duzuraz::DURAdiroz
