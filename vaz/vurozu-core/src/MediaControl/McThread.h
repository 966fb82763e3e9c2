#pragma once

#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include <pthread.h>

#include <atomic>
#include <functional>
#include <string>

namespace duzuraz::mediacontrol {

// A thread of the engine that runs one of the engine's member functions as its body. The body
// runs with the thread's mutex held and gives it up only inside `waitForWork`, so whoever takes
// the mutex knows the body is waiting; `stop` ends the body through the running flag.
class MediaControlInternal::McThread : private DURAdiroz::Thread {
public:
    using Body = void (MediaControlInternal::*)(std::atomic<bool>& running);

    McThread(MediaControlInternal& owner, Body body, unsigned char priority, unsigned long stackSize,
             const std::string& name);
    ~McThread() override;

    // Starts the thread and returns once its body is about to run.
    [[nodiscard]] DZErrors start();
    // Clears the running flag, wakes the body and waits for the thread to end.
    void stop();

    // On the body's thread: waits for `wake`, `stop` or `limit` (0: none), unless `hasWork`
    // already holds.
    void waitForWork(DURAdiroz::Time limit, const std::function<bool()>& hasWork);
    // From any thread, never blocking on the body: makes a waiting body look for work again. A
    // body that is not waiting looks again before it next waits.
    void wake();
    bool isCurrentThread() const;

    DURAdiroz::Mutex& mutex() { return mutex_; }
    DURAdiroz::ConditionVariable& condition() { return condition_; }

private:
    void Run() override;

    MediaControlInternal& owner_;
    Body body_;
    unsigned long stackSize_;
    DURAdiroz::ConditionVariable condition_;
    DURAdiroz::Mutex mutex_;
    std::atomic<bool> running_{false};
    // Set by the body while it is about to wait or waiting, so that `wake` knows a signal is due.
    std::atomic<bool> idle_{false};
    std::atomic<pthread_t> threadId_{0};
};

}  // namespace duzuraz::mediacontrol
