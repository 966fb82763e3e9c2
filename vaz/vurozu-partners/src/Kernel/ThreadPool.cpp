/*
 * Hands jobs to threads that are kept between jobs. post() gives a job to a waiting thread or
 * queues it; the thread runs it and calls finished(), which gives it the next queued job or puts
 * it back among the waiting. Three lists guarded by mLock track the threads as waiting, active or
 * exited. Where both locks are held, the pool's is taken before the thread's, so a thread calls
 * the pool only after releasing its own.
 */
#include "vaz/vurozu-partners/src/Kernel/ThreadPool.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/ThreadPoolJob.h"

#include <algorithm>
#include <vector>

namespace duzuraz::DURAdiroz {

// One thread of a pool: it waits for a job, runs it, and reports back to the pool.
class ThreadPoolThread final : public Thread {
public:
    explicit ThreadPoolThread(ThreadPool* pool) : Thread(""), mPool(pool) {}
    ~ThreadPoolThread() override {
        (void)Wait();
    }

    // Called with the pool's lock held. The slot takes one job, and shutdown() sets mShutDown
    // before it calls exit(), after which neither post() nor finished() hands out work, so the
    // check holds.
    void startJob(std::unique_ptr<ThreadPoolJob> job) {
        ScopedLock guard(mMutex);
        PF_CHECK(!mJob && !mExiting);
        mJob = std::move(job);
        mCondition.signal();
    }

    void exit() {
        ScopedLock guard(mMutex);
        mExiting = true;
        mCondition.signal();
    }

protected:
    void Run() override {
        for (;;) {
            std::unique_ptr<ThreadPoolJob> job;
            {
                ScopedLock guard(mMutex);
                while (!mJob && !mExiting) (void)mCondition.wait(&mMutex);
                // A job handed over before the exit request still runs: the pool counted this
                // thread as busy with it, and shutdown promises to let busy threads finish.
                if (!mJob) break;
                job = std::move(mJob);
            }
            job->execute();
            // Destroyed before finished(), so the job's destructor runs outside the pool's lock
            // and while the thread still counts as busy.
            job.reset();
            mPool->finished(this);
        }
        mPool->exited(this);
    }

private:
    ThreadPool* mPool;
    bool mExiting = false;
    std::unique_ptr<ThreadPoolJob> mJob;
    Mutex mMutex;
    ConditionVariable mCondition;
};

namespace {

void moveToFront(std::list<ThreadPoolThread*>& from, std::list<ThreadPoolThread*>& to, ThreadPoolThread* thread) {
    auto it = std::find(from.begin(), from.end(), thread);
    PF_CHECK(it != from.end());
    from.erase(it);
    to.push_front(thread);
}

}  // namespace

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() { shutdown(); }

// May be called again after shutdown(), which leaves the three lists empty. A negative stack
// argument counts as 0, which Start() turns into 65,536 bytes.
DZErrors ThreadPool::init(int threads, int stackArgument) {
    std::vector<ThreadPoolThread*> started;
    bool failed = false;
    {
        ScopedLock guard(mLock);
        PF_CHECK(mWaiting.empty() && mActive.empty() && mExited.empty());
        mShutDown = false;
        mInitialised = true;
        for (int i = 0; i < threads; ++i) {
            auto* thread = new ThreadPoolThread(this);
            if (thread->Start(static_cast<unsigned long>(std::max(stackArgument, 0))) != DZErr_OK) {
                delete thread;  // it never ran, so its destructor does not wait
                failed = true;
                break;
            }
            mWaiting.push_front(thread);
        }
    }
    if (!failed) return DZErr_OK;
    // A pool short of threads would leave its jobs waiting for threads that never come.
    shutdown();
    Log::error(TRACE_THREADPOOL, "Thread pool could not start its %d threads", threads);
    return DZErr_Thread_NotStarted;
}

void ThreadPool::post(std::unique_ptr<ThreadPoolJob> job) {
    PF_CHECK(job);
    std::unique_ptr<ThreadPoolJob> refused;
    {
        ScopedLock guard(mLock);
        PF_CHECK(mInitialised);
        if (mShutDown) {
            Log::error(TRACE_THREADPOOL, "Job posted after shutting down. Ignored. %s", job->description().c_str());
            refused = std::move(job);
        } else if (!mWaiting.empty()) {
            ThreadPoolThread* thread = mWaiting.front();
            mWaiting.pop_front();
            mActive.push_front(thread);
            thread->startJob(std::move(job));
        } else if (static_cast<int>(mQueue.size()) < kQueueLimit) {
            // The 500th queued job is still kept and the 501st refused; running jobs do not count.
            mQueue.push_back(std::move(job));
        } else {
            Log::error(TRACE_THREADPOOL, "Too many outstanding jobs (%d). Ignoring job. %s",
                       static_cast<int>(mQueue.size()), job->description().c_str());
            refused = std::move(job);
        }
    }
    // `refused` is destroyed here, outside the pool's lock.
}

void ThreadPool::finished(ThreadPoolThread* thread) {
    ScopedLock guard(mLock);
    PF_CHECK(!mActive.empty());
    // Once shutdown has begun, queued jobs stay where they are for shutdown() to destroy unrun.
    if (mQueue.empty() || mShutDown) {
        moveToFront(mActive, mWaiting, thread);
    } else {
        std::unique_ptr<ThreadPoolJob> next = std::move(mQueue.front());
        mQueue.pop_front();
        // This runs on the worker itself, so the signal finds it awake; Run() sees the new job on
        // its next pass, before it would sleep. The thread stays in mActive throughout.
        thread->startJob(std::move(next));
    }
    mCondition.signal();
}

void ThreadPool::exited(ThreadPoolThread* thread) {
    ScopedLock guard(mLock);
    moveToFront(mWaiting, mExited, thread);
    mCondition.signal();
}

void ThreadPool::shutdown() {
    std::list<ThreadPoolThread*> ended;
    std::deque<std::unique_ptr<ThreadPoolJob>> unrun;
    {
        ScopedLock guard(mLock);
        mShutDown = true;
        // Busy threads come first: finished() moves them to mWaiting, where exited() looks for
        // them. Both signal mCondition, and each wake-up checks the list afresh; a repeated exit()
        // changes nothing. A job must not call shutdown(), since its own thread would stay in
        // mActive.
        while (!mActive.empty()) {
            mActive.front()->exit();
            (void)mCondition.wait(&mLock);
        }
        while (!mWaiting.empty()) {
            mWaiting.front()->exit();
            (void)mCondition.wait(&mLock);
        }
        ended.swap(mExited);
        // Swapped out so that the job destructors run at the end of the function, after the lock
        // is released.
        unrun.swap(mQueue);
    }
    for (ThreadPoolThread* thread : ended) delete thread;  // each waits for its thread to end
}

int ThreadPool::queuedJobs() {
    ScopedLock guard(mLock);
    return static_cast<int>(mQueue.size());
}

}  // namespace duzuraz::DURAdiroz
