#include "mediacore/runtime/LMThread.h"

#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMRuntime.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct ThreadingGlobals {
    std::atomic<bool> initialized{false};
    pthread_t mainThread{};
    std::atomic<bool> hasMainThread{false};
    uint32_t mainCoopThreadID = 0;
};

ThreadingGlobals& threading() {
    static ThreadingGlobals* g = new ThreadingGlobals();
    return *g;
}

void threadingTerminate(void*, void*, void*) { LMThreadingTerminate(); }

// The classic host priority is 31 at the default; this system's threads all start at the
// default, so the offsets are carried as nice values around it (a higher offset is a lower nice
// value), which keeps their order.
constexpr int32_t kHostDefaultPriority = 31;

struct StartRecord {
    LMThreadProc function;
    void* argument;
    int32_t priorityOffset;
    char name[64];
};

void applyPriority(int32_t offset) {
    pid_t tid = pid_t(syscall(SYS_gettid));
    if (offset == -2) {
        sched_param param{};
        if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) return;
        offset = -1;  // the background band was refused: one step below the default instead
    }
    if (offset > 5) {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_RR) + (offset - 6);
        // Without the privilege the thread keeps the default policy; the nice value still orders it.
        (void)pthread_setschedparam(pthread_self(), SCHED_RR, &param);
    }
    if (offset != 0) (void)setpriority(PRIO_PROCESS, id_t(tid), -offset);  // raising may be refused
}

void* threadMain(void* context) {
    StartRecord record = *static_cast<StartRecord*>(context);
    LMMemFree(context);
    if (record.name[0]) {
        char shortName[16];  // the kernel keeps 15 characters of a thread's name
        std::strncpy(shortName, record.name, sizeof shortName - 1);
        shortName[sizeof shortName - 1] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
    applyPriority(record.priorityOffset);
    return record.function(record.argument);
}

}  // namespace

int32_t LMThreadDefaultPriority() { return kHostDefaultPriority; }

OSStatus LMThreadingInitialize() {
    ThreadingGlobals& g = threading();
    if (g.initialized.load()) return kLMParamErr;
    g.mainThread = pthread_self();
    g.hasMainThread.store(true);
    OSStatus status = LMCoopThreads().initialize();
    if (status) return status;
    g.mainCoopThreadID = LMCoopThreads().mainThreadID();
    g.initialized.store(true);
    // A full table (or a runtime that was not started) leaves threading to be ended by hand.
    (void)LMRegisterCleanup(threadingTerminate, nullptr, nullptr, nullptr);
    return kLMNoErr;
}

void LMThreadingTerminate() {
    ThreadingGlobals& g = threading();
    if (!g.initialized.exchange(false)) return;
    LMCoopThreads().terminate();
}

bool LMThreadingIsInitialized() { return threading().initialized.load(); }

OSStatus LMThreadCreate(LMThreadProc function, void* argument, int32_t priorityOffset, uint32_t flags,
                        pthread_t* thread, const char* name) {
    if (thread) std::memset(thread, 0, sizeof *thread);
    if (!function || priorityOffset < -2 || priorityOffset > 9) return kLMParamErr;
    pthread_attr_t attributes;
    int result = pthread_attr_init(&attributes);
    if (result) return result;
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (flags & kLMThreadLargeStack) {
        size_t stack = 0;
        pthread_attr_getstacksize(&attributes, &stack);
        stack *= 2;
        if (stack < 1048576) stack = 1048576;
        pthread_attr_setstacksize(&attributes, stack);
    }
    auto* record = static_cast<StartRecord*>(LMMemAllocClear(sizeof(StartRecord)));
    pthread_t created{};
    if (record) {
        record->function = function;
        record->argument = argument;
        record->priorityOffset = priorityOffset;
        if (name) std::strncpy(record->name, name, sizeof record->name - 1);
        result = pthread_create(&created, &attributes, threadMain, record);
        if (result) LMMemFree(record);
    } else {
        // No start record: the thread runs at the default priority.
        result = pthread_create(&created, &attributes, function, argument);
    }
    pthread_attr_destroy(&attributes);
    if (result) return result;
    if (thread) *thread = created;
    return kLMNoErr;
}

OSStatus LMThreadSetPriority(pthread_t thread, int32_t priorityOffset) {
    if (priorityOffset == -2 || priorityOffset < -2 || priorityOffset > 9) return kLMParamErr;
    int policy = 0;
    sched_param param{};
    int result = pthread_getschedparam(thread, &policy, &param);
    if (result) return result;
    if (policy == SCHED_RR || policy == SCHED_FIFO) {
        param.sched_priority = sched_get_priority_min(policy) + (priorityOffset > 6 ? priorityOffset - 6 : 0);
        return pthread_setschedparam(thread, policy, &param);
    }
    // The default policy has one priority; the order lives in the nice value, which only the
    // thread itself can reach through its kernel id.
    if (pthread_equal(thread, pthread_self())) {
        pid_t tid = pid_t(syscall(SYS_gettid));
        if (setpriority(PRIO_PROCESS, id_t(tid), -priorityOffset) != 0) return errno;
    }
    return kLMNoErr;
}

bool LMThreadIsProcessMainThread() {
    ThreadingGlobals& g = threading();
    return g.hasMainThread.load() && pthread_equal(g.mainThread, pthread_self());
}

bool LMThreadIsMainContext() { return LMThreadIsProcessMainThread() || LMCoopThreads().currentThreadID() != 0; }
bool LMThreadIsPreemptive() { return !LMThreadIsMainContext(); }

bool LMThreadIsMainThread() {
    return LMThreadIsMainContext() && LMCoopThreads().currentThreadID() == LMCoopThreads().mainThreadID();
}

bool LMThreadIsCoopWorker() {
    uint32_t current = LMCoopThreads().currentThreadID();
    return LMThreadIsMainContext() && current != 0 && current != LMCoopThreads().mainThreadID();
}

pthread_t LMThreadGetCurrentLogical() {
    ThreadingGlobals& g = threading();
    if (g.hasMainThread.load() && LMThreadIsMainContext()) return g.mainThread;
    return pthread_self();
}

bool LMThreadIsCurrent(pthread_t thread) {
    if (pthread_equal(thread, pthread_self())) return true;
    ThreadingGlobals& g = threading();
    return g.hasMainThread.load() && pthread_equal(thread, g.mainThread) && LMThreadIsMainContext();
}

OSStatus LMYieldToAnyThread() {
    (void)LMCoopThreads().yield(0);  // nothing to report: yielding has no failure the caller acts on
    return kLMNoErr;
}

void LMSleepMilliseconds(uint32_t milliseconds) {
    timespec delay{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
    }
}
