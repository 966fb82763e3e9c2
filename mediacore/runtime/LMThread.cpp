#include "mediacore/runtime/LMThread.h"

#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMRuntime.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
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

// Priorities are on the classic host scale, where a thread of default standing is at 31. This
// system's threads run under the default policy, whose one priority leaves the order to the nice
// value: the process's own nice value is the default, and an offset P is P steps below it (a
// higher offset is a lower nice value). Round-robin threads take the priority itself.
constexpr int32_t kClassicDefaultPriority = 31;
std::atomic<int32_t> hostDefaultPriority{-1};

int32_t processNice() { return kClassicDefaultPriority - LMThreadDefaultPriority(); }

// The kernel ids of the threads started here (and the main thread), so that their nice values can
// be set from another thread.
std::mutex kernelIdsMutex;
std::map<pthread_t, pid_t>& kernelIds() {
    static auto* ids = new std::map<pthread_t, pid_t>();
    return *ids;
}

pid_t currentKernelId() { return pid_t(syscall(SYS_gettid)); }

void registerCurrentThread() {
    std::lock_guard lock(kernelIdsMutex);
    kernelIds()[pthread_self()] = currentKernelId();
}

void unregisterCurrentThread() {
    std::lock_guard lock(kernelIdsMutex);
    kernelIds().erase(pthread_self());
}

std::optional<pid_t> kernelIdOf(pthread_t thread) {
    if (pthread_equal(thread, pthread_self())) return currentKernelId();
    std::lock_guard lock(kernelIdsMutex);
    for (const auto& [candidate, id] : kernelIds())
        if (pthread_equal(candidate, thread)) return id;
    return std::nullopt;
}

int roundRobinPriority(int32_t offset) {
    int priority = LMThreadDefaultPriority() + offset;
    return std::clamp(priority, sched_get_priority_min(SCHED_RR), sched_get_priority_max(SCHED_RR));
}

struct StartRecord {
    LMThreadProc function;
    void* argument;
    int32_t priorityOffset;
    char name[64];
};

void applyPriority(int32_t offset) {
    pid_t tid = currentKernelId();
    if (offset == -2) {
        sched_param param{};
        if (pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0) return;
        offset = -1;  // the background band was refused: one step below the default instead
    }
    if (offset > 5) {
        sched_param param{};
        param.sched_priority = roundRobinPriority(offset);
        if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0) return;
        static std::once_flag logged;
        std::call_once(logged, [] {
            _KRXLog(3, "LMThread", "Round-robin scheduling was refused; such threads keep the default policy");
        });
    }
    // Raising a thread above the process may be refused; it then runs at the default.
    if (offset != 0) (void)setpriority(PRIO_PROCESS, id_t(tid), processNice() - offset);
}

void* threadMain(void* context) {
    StartRecord record = *static_cast<StartRecord*>(context);
    LMMemFree(context);
    if (record.name[0]) {
        // The kernel keeps 15 characters of a thread's name; longer ones are cut on purpose.
        char shortName[16];
        size_t length = strnlen(record.name, sizeof shortName - 1);
        std::memcpy(shortName, record.name, length);
        shortName[length] = '\0';
        pthread_setname_np(pthread_self(), shortName);
    }
    registerCurrentThread();
    applyPriority(record.priorityOffset);
    void* result = record.function(record.argument);
    unregisterCurrentThread();
    return result;
}

}  // namespace

int32_t LMThreadDefaultPriority() {
    int32_t priority = hostDefaultPriority.load(std::memory_order_relaxed);
    if (priority >= 0) return priority;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, 0);
    priority = nice == -1 && errno ? kClassicDefaultPriority : kClassicDefaultPriority - nice;
    hostDefaultPriority.store(priority, std::memory_order_relaxed);
    return priority;
}

OSStatus LMThreadingInitialize() {
    ThreadingGlobals& g = threading();
    if (g.initialized.load()) return kLMParamErr;
    g.mainThread = pthread_self();
    g.hasMainThread.store(true);
    registerCurrentThread();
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
        if (name) std::memcpy(record->name, name, strnlen(name, sizeof record->name - 1));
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
        param.sched_priority = roundRobinPriority(priorityOffset);
        return pthread_setschedparam(thread, policy, &param);
    }
    // A thread whose kernel id is unknown cannot be reached: saying it was moved would be a lie.
    std::optional<pid_t> tid = kernelIdOf(thread);
    if (!tid) return ESRCH;
    if (setpriority(PRIO_PROCESS, id_t(*tid), processNice() - priorityOffset) != 0) return errno;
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
