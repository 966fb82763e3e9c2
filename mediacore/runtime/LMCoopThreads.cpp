/*
 * Provides the fallback behaviour behind the cooperative thread interface and the one atomic
 * pointer that decides which implementation answers. Callers go through LMCoopThreads(), which
 * yields the installed object or, while the pointer is null, a built-in one that knows a single
 * cooperative thread, the process's main thread. Block and wake meet in one shared flag under a
 * mutex, and work for the main thread from elsewhere goes through its run loop.
 */
#include "mediacore/runtime/LMCoopThreads.h"

#include "mediacore/runtime/LMThread.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sched.h>

namespace {

std::atomic<LMCoopThreadServices*> installed{nullptr};

// Allocated once and not deleted, so it can still be used while static objects are being destroyed
// at exit.
LMCoopThreadServices& builtIn() {
    static LMCoopThreadServices* services = new LMCoopThreadServices();
    return *services;
}

// The main thread's pending wake, for the built-in services' block and wake.
struct MainWake {
    std::mutex mutex;
    std::condition_variable cond;
    bool woken = false;
};

MainWake& mainWake() {
    static MainWake* wake = new MainWake();
    return *wake;
}

}  // namespace

OSStatus LMCoopThreadServices::initialize() { return kLMNoErr; }
void LMCoopThreadServices::terminate() {}

uint32_t LMCoopThreadServices::currentThreadID() { return LMThreadIsProcessMainThread() ? kLMMainCoopThreadID : 0; }
uint32_t LMCoopThreadServices::mainThreadID() { return kLMMainCoopThreadID; }

OSStatus LMCoopThreadServices::block() {
    if (currentThreadID() == 0) return kLMNotCoopThreadErr;
    MainWake& w = mainWake();
    std::unique_lock<std::mutex> lock(w.mutex);
    // The flag, not the notification, carries the wake: one that came earlier passes at once and a
    // spurious wakeup goes back to waiting. Several wakes before a block count as one.
    w.cond.wait(lock, [&] { return w.woken; });
    w.woken = false;
    return kLMNoErr;
}

OSStatus LMCoopThreadServices::wake(uint32_t threadID) {
    if (threadID != kLMMainCoopThreadID) return kLMNotOpenErr;
    MainWake& w = mainWake();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.woken = true;
    }
    w.cond.notify_all();
    return kLMNoErr;
}

OSStatus LMCoopThreadServices::yield(uint32_t) {
    sched_yield();
    return kLMNoErr;
}

// With the main thread as the only cooperative thread, a call from it runs at once; a call from
// elsewhere waits for the main run loop to run it.
OSStatus LMCoopThreadServices::performOnMainThread(PerformProc proc, void* context) {
    if (!proc) return kLMParamErr;
    if (currentThreadID() == mainThreadID()) {
        proc(context);
        return kLMNoErr;
    }
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
    // The lambda refers to this stack frame, which stays valid because the caller waits for done.
    // Notifying under the lock keeps the caller from returning and destroying cond during the
    // call.
    pf::RunLoop::main()->perform([&] {
        proc(context);
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        cond.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [&] { return done; });
    return kLMNoErr;
}

void LMSetCoopThreadServices(LMCoopThreadServices* services) { installed.store(services); }

LMCoopThreadServices& LMCoopThreads() {
    LMCoopThreadServices* services = installed.load();
    return services ? *services : builtIn();
}
