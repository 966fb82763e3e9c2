/*
 * Runs a subclass's Run() on a POSIX thread and tracks it through the states New, Running,
 * Finished and Joined. Start() creates the thread while holding the state lock and a start lock;
 * startRoutine() waits for them before it calls Run(), then marks the end and wakes Wait(), which
 * joins. A thread set to delete itself before its start is detached instead, and destroys its own
 * object as its last step.
 */
#include "vaz/vurozu-partners/src/Kernel/Thread.h"

#include "vaz/vurozu-partners/src/Kernel/Clock.h"
#include "vaz/vurozu-partners/src/Kernel/ConditionVariable.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"
#include "vaz/vurozu-partners/src/Kernel/Semaphore.h"

#include <openssl/crypto.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

namespace duzuraz::DURAdiroz {

namespace {

// The specified stacks (16 KiB to 64 KiB) are far too small for code that formats, parses XML and
// runs OpenSSL, so the platform is never given less than this.
constexpr unsigned long kStackFloor = 256 * 1024;

struct PriorityRange {
    int min;
    int max;
};

const PriorityRange& priorityRange() {
    static const PriorityRange range{sched_get_priority_min(SCHED_RR), sched_get_priority_max(SCHED_RR)};
    return range;
}

Mutex& threadListMutex() {
    static Mutex mutex;
    return mutex;
}

std::vector<Thread*>& threadList() {
    static std::vector<Thread*> list;
    return list;
}

}  // namespace

// `lock` guards the state, the handle and the settings. `created` stays true for a detached
// thread, whose `hasHandle` is false, so Wait() can still recognise a call from the thread itself.
struct Thread::Impl {
    Mutex lock;
    Mutex startLock;
    ConditionVariable stateCondition;
    pthread_t handle = 0;
    bool hasHandle = false;  // joinable and not joined yet
    bool created = false;    // `handle` names the thread of the latest start
    pid_t processId = 0;
    State state = New;
    bool deleteSelf = false;
    Semaphore running{0};
    unsigned char priority = 50;
    unsigned long stackSize = 16384;
    void* joinResult = nullptr;
};

// Maps 1..99 linearly onto the SCHED_RR range and clamps the result. On a range of 1..32, 50 gives
// 1 + 31 * 49 / 98 = 16; on 1..99 it stays 50, while 0 gives 0 and is clamped to 1.
int Thread::toPosixPriority(unsigned char priority) {
    const PriorityRange& range = priorityRange();
    const int mapped = range.min + (range.max - range.min) * (static_cast<int>(priority) - 1) / 98;
    return std::clamp(mapped, range.min, range.max);
}

// Reverses toPosixPriority(), but integer division may lose a little: on a range of 1..32, 16
// comes back as 15 * 98 / 31 + 1 = 48, not 50.
unsigned char Thread::fromPosixPriority(int posixPriority) {
    const PriorityRange& range = priorityRange();
    // A range of one value would divide by zero below.
    if (range.max == range.min) return 50;
    const int mapped = (posixPriority - range.min) * 98 / (range.max - range.min) + 1;
    return static_cast<unsigned char>(std::clamp(mapped, 1, 99));
}

Thread::Thread(const std::string& name) : mName(name), mImpl(std::make_unique<Impl>()) {
    // The new thread takes its creator's priority; the 50 in Impl stands only if that cannot be
    // read.
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) == 0)
        mImpl->priority = fromPosixPriority(param.sched_priority);
    ScopedLock guard(threadListMutex());
    threadList().push_back(this);
}

Thread::~Thread() {
    {
        ScopedLock guard(threadListMutex());
        auto& list = threadList();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    (void)Wait(Time());  // on a delete-self thread this is its own thread: DZErr_WaitingSelf
}

void Thread::FatalError(const std::string&) {}

Thread::State Thread::state() const {
    ScopedLock guard(mImpl->lock);
    return mImpl->state;
}

unsigned long Thread::stackSize() const {
    ScopedLock guard(mImpl->lock);
    return mImpl->stackSize;
}

DZErrors Thread::Start(unsigned long stackArgument) {
    Impl& impl = *mImpl;
    ScopedLock guard(impl.lock);
    // 0 gives 65,536; 1,000 gives 4,000, raised to 8,192; 20,000 gives 80,000. The platform is
    // still asked for at least 262,144.
    impl.stackSize = stackArgument == 0 ? 65536 : std::max(stackArgument * 4, 8192ul);
    if (impl.state == Running) return DZErr_OK;
    if (impl.state == Finished && impl.hasHandle) {
        // An earlier run ended but nobody joined it, so its resources are freed before the handle
        // is overwritten. Holding impl.lock does not block the join, as a joinable thread takes it
        // no more once it is Finished.
        pthread_join(impl.handle, &impl.joinResult);
        impl.hasHandle = false;
    }
    impl.state = Running;
    impl.processId = 0;

    auto makeAttributes = [&](pthread_attr_t& attributes, bool realTime) {
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes,
                                    impl.deleteSelf ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
        pthread_attr_setstacksize(&attributes, std::max<unsigned long>(impl.stackSize, kStackFloor));
        if (realTime) {
            sched_param param{};
            param.sched_priority = toPosixPriority(impl.priority);
            // Without this the new thread would inherit its creator's policy and ignore the two
            // settings below.
            pthread_attr_setinheritsched(&attributes, PTHREAD_EXPLICIT_SCHED);
            pthread_attr_setschedpolicy(&attributes, SCHED_RR);
            pthread_attr_setschedparam(&attributes, &param);
        }
    };

    ScopedLock startGuard(impl.startLock);
    pthread_attr_t attributes;
    makeAttributes(attributes, true);
    int rc = pthread_create(&impl.handle, &attributes, &Thread::startRoutine, this);
    pthread_attr_destroy(&attributes);
    if (rc == EPERM || rc == EINVAL) {
        // Real-time scheduling needs a privilege the process usually lacks: run the thread under
        // the default policy rather than not at all.
        makeAttributes(attributes, false);
        rc = pthread_create(&impl.handle, &attributes, &Thread::startRoutine, this);
        pthread_attr_destroy(&attributes);
    }
    if (rc != 0) {
        // Joined lets a later Wait() return at once and a later Start() try again.
        impl.state = Joined;
        impl.hasHandle = false;
        impl.created = false;
        return DZErr_Thread_NotStarted;
    }
    impl.created = true;
    impl.hasHandle = !impl.deleteSelf;
    return DZErr_OK;
}

void* Thread::startRoutine(void* argument) {
    auto* thread = static_cast<Thread*>(argument);
    Impl& impl = *thread->mImpl;
    // The creator holds the start lock until the handle is stored.
    (void)impl.startLock.lock();
    (void)impl.startLock.unlock();

    const std::string name = thread->mName;
    sigset_t blocked;
    sigemptyset(&blocked);
    // The mask belongs to this thread and those it creates, so a SIGTERM sent to the process is
    // taken by a thread that leaves it unblocked.
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    {
        ScopedLock guard(impl.lock);
        impl.processId = static_cast<pid_t>(syscall(SYS_gettid));
    }

    try {
        thread->Run();
    } catch (const std::exception& exception) {
        thread->FatalError("Unrecoverable exception in thread " + name + ".\nMessage: " +
                           exception.what() + "\n");
    } catch (...) {
        thread->FatalError("Unrecoverable Unknown exception in thread " + name + ".\n");
    }

    bool deleteSelf;
    {
        ScopedLock guard(impl.lock);
        impl.state = Finished;
        deleteSelf = impl.deleteSelf;
        impl.stateCondition.broadcast();
    }
    OPENSSL_thread_stop();
    if (deleteSelf) delete thread;
    return nullptr;
}

DZErrors Thread::Wait(Time limit) {
    Impl& impl = *mImpl;
    ScopedLock guard(impl.lock);
    // A thread waiting for itself would never finish. `created` is tested first because `handle`
    // means nothing until a start has succeeded.
    if (impl.created && impl.state != Joined && pthread_equal(impl.handle, pthread_self()))
        return DZErr_WaitingSelf;
    // Fixed once, so early wake-ups do not extend the limit: 100 ms from uptime 5,000 ends at
    // 5,100, and a wake-up at 5,040 waits only 60 more. Returning at the deadline also keeps the
    // remainder above 0, which wait() would take as no limit.
    const uint64_t deadline = Clock::monoMs() + limit.ms();
    while (impl.state == Running) {
        if (limit.ms() == 0) {
            (void)impl.stateCondition.wait(&impl.lock);
            continue;
        }
        const uint64_t nowMs = Clock::monoMs();
        if (nowMs >= deadline) return DZErr_TimedOut;
        (void)impl.stateCondition.wait(&impl.lock, Time::fromMs(deadline - nowMs));
    }
    if (impl.state == Finished) {
        if (impl.hasHandle) {
            pthread_join(impl.handle, &impl.joinResult);
            impl.hasHandle = false;
        }
        if (!impl.deleteSelf) impl.state = Joined;
    }
    return DZErr_OK;
}

// Gives the stored priority until the thread has noted its kernel id, after it has ended, and for
// detached threads, whose handle is not kept. A failed query gives 0.
unsigned char Thread::GetPriority() {
    Impl& impl = *mImpl;
    ScopedLock guard(impl.lock);
    if (impl.processId == 0 || impl.state != Running || !impl.hasHandle) return impl.priority;
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(impl.handle, &policy, &param) != 0) return 0;
    // A thread that runs under the default policy (no privilege for SCHED_RR) has no real-time
    // priority to read back; its requested one stands.
    if (policy != SCHED_RR) return impl.priority;
    impl.priority = fromPosixPriority(param.sched_priority);
    return impl.priority;
}

// Returns the earlier priority whether or not the change took effect; GetPriority() tells which.
// If the platform refuses the change for a running thread, the old value stays; a thread not yet
// started gets the new one in Start().
unsigned char Thread::SetPriority(unsigned char priority) {
    const unsigned char previous = GetPriority();
    Impl& impl = *mImpl;
    ScopedLock guard(impl.lock);
    if (priority == previous) return previous;
    if (impl.state == Running && impl.hasHandle && impl.processId != 0) {
        sched_param param{};
        param.sched_priority = toPosixPriority(priority);
        if (pthread_setschedparam(impl.handle, SCHED_RR, &param) != 0) return previous;
    }
    impl.priority = priority;
    return previous;
}

// Belongs before Start(), which picks detached or joinable from this flag; startRoutine() reads it
// again at the end to decide on the delete.
void Thread::SetDeleteSelf(bool deleteSelf) {
    ScopedLock guard(mImpl->lock);
    mImpl->deleteSelf = deleteSelf;
}

// Counted by a semaphore, so a signal sent before WaitRunning() is kept; each signal lets one
// waiter through.
void Thread::SignalRunning() { mImpl->running.post(); }

void Thread::WaitRunning() { mImpl->running.wait(); }

DZErrors Thread::Sleep(Time duration) {
    const int rc = Clock::sleepMs(duration.ms());
    if (rc == 0) return DZErr_OK;
    return rc == EINTR ? DZErr_Interrupted : DZErr_Bad;
}

pthread_t Thread::CurrentThreadId() { return pthread_self(); }

}  // namespace duzuraz::DURAdiroz
