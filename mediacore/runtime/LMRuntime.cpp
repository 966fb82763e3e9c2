/*
 * Counts starts and ends of the runtime, so that the first start sets up the table mutex and the
 * queue lock, and the last end runs the registered callbacks and takes both down. Registration
 * fills a fixed table under that mutex and therefore needs a successful start first. The count
 * itself changes atomically, outside the mutex.
 */
#include "mediacore/runtime/LMRuntime.h"

#include "mediacore/runtime/LMMutex.h"
#include "mediacore/runtime/LMQueue.h"
#include "mediacore/runtime/LMUpTime.h"

#include <atomic>

namespace {

struct CleanupSlot {
    LMCleanupProc callback;
    void* argument1;
    void* argument2;
    void* argument3;
};

struct RuntimeGlobals {
    LMMutex tableMutex;
    CleanupSlot slots[kLMCleanupSlotCount];
    std::atomic<int32_t> startCount{0};
};

// Allocated on first use and never deleted, so code that runs during static destruction at process
// exit still finds the object.
RuntimeGlobals& globals() {
    static RuntimeGlobals* g = new RuntimeGlobals();
    return *g;
}

}  // namespace

OSStatus LMRuntimeInitialize() {
    RuntimeGlobals& g = globals();
    // fetch_add answers the old value: 0 sends this call on to the set-up, 1 or more means the
    // start is merely counted.
    if (g.startCount.fetch_add(1, std::memory_order_acq_rel) != 0) return kLMNoErr;
    OSStatus status = LMMutexInit(&g.tableMutex);
    if (status == kLMNoErr) {
        status = LMQueueLockRetain();
        if (status != kLMNoErr) (void)LMMutexDestroy(&g.tableMutex);  // undoing our own step
    }
    if (status != kLMNoErr) {
        g.startCount.fetch_sub(1, std::memory_order_acq_rel);
        return status;
    }
    LMRecordStartUpTime();
    return kLMNoErr;
}

int32_t LMRuntimeTerminate() {
    RuntimeGlobals& g = globals();
    int32_t count = g.startCount.load(std::memory_order_acquire);
    while (true) {
        if (count < 1) return count;
        // A failed exchange reloads `count`, so the test above runs again on the fresh value. From
        // 2 the call returns 1; from 1 it goes on to the clean-up.
        if (g.startCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) break;
    }
    if (count - 1 > 0) return count - 1;

    // Newest registrations end first. The lock is not held while a callback runs, so callbacks
    // may take it themselves.
    for (int index = kLMCleanupSlotCount - 1; index >= 0; --index) {
        (void)LMMutexLock(&g.tableMutex);
        // Copied and cleared under the lock, so a callback runs once and its slot is empty before
        // it is called.
        CleanupSlot slot = g.slots[index];
        g.slots[index] = {};
        (void)LMMutexUnlock(&g.tableMutex);
        if (slot.callback) slot.callback(slot.argument1, slot.argument2, slot.argument3);
    }
    LMQueueLockRelease();
    return LMMutexDestroy(&g.tableMutex);
}

void LMRuntimeIdle() {}

OSStatus LMRegisterCleanup(LMCleanupProc callback, void* argument1, void* argument2, void* argument3,
                           int32_t* slot) {
    if (!callback) return kLMParamErr;
    RuntimeGlobals& g = globals();
    OSStatus status = LMMutexLock(&g.tableMutex);
    if (status) return status;
    for (int index = 0; index < kLMCleanupSlotCount; ++index) {
        if (g.slots[index].callback) continue;
        g.slots[index] = {callback, argument1, argument2, argument3};
        (void)LMMutexUnlock(&g.tableMutex);
        if (slot) *slot = index + 1;
        return kLMNoErr;
    }
    (void)LMMutexUnlock(&g.tableMutex);
    return kLMMemFullErr;
}

OSStatus LMCleanupTableLock() { return LMMutexLock(&globals().tableMutex); }
OSStatus LMCleanupTableUnlock() { return LMMutexUnlock(&globals().tableMutex); }
