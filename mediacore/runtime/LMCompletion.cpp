/*
 * Provides one-shot events in two forms: one parks a system thread on a condition variable, the
 * other parks a cooperative thread through the thread services. Both keep a signalled bit and a
 * waiting bit in an atomic state, so a signal with nobody waiting skips the wake-up. The first
 * form borrows its condition from a pool node, which Init acquires and Dispose gives back.
 * Released nodes stay linked for reuse; clean-up frees those of the global pool once none is held.
 * A signalled record stays signalled until it is disposed of.
 */
#include "mediacore/runtime/LMCompletion.h"

#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMUpTime.h"

#include <cerrno>
#include <cstring>
#include <new>

namespace {

constexpr uint32_t kCompletionTag = LMFourCC("lcmp");
constexpr uint32_t kCoopCompletionTag = LMFourCC("ccmp");
constexpr uint32_t kNodeInUse = 0x1;

bool aligned(const void* record) { return record && (reinterpret_cast<uintptr_t>(record) & 3) == 0; }

LMWaitNodePool globalPool{{nullptr}, sizeof(LMWaitNode), LMWaitNodeCallback, nullptr};

size_t nodeBytes(const LMWaitNodePool* pool) {
    return pool->nodeSize == 0 ? offsetof(LMWaitNode, cond) : std::max<size_t>(pool->nodeSize, sizeof(LMWaitNode));
}

}  // namespace

// The condition is set up once, when its node is created, and torn down at clean-up, so it
// survives release and reuse of the node.
OSStatus LMWaitNodeCallback(LMFourCharCode message, LMWaitNode* node, void*) {
    if (!node) return kLMParamErr;
    if (message == LMFourCC("init")) return LMCondInit(&node->cond);
    if (message == LMFourCC("clea")) return LMCondDestroy(&node->cond);
    return kLMNoErr;
}

LMWaitNodePool* LMGlobalWaitNodePool() { return &globalPool; }

OSStatus LMWaitNodePoolAcquire(LMWaitNodePool* pool, LMWaitNode** node) {
    if (!pool || !node) return kLMParamErr;
    *node = nullptr;
    for (LMWaitNode* n = pool->first.load(std::memory_order_acquire); n; n = n->next.load(std::memory_order_acquire)) {
        uint32_t state = n->state.load(std::memory_order_acquire);
        if (state & kNodeInUse) continue;
        // If another thread claims the node first, the exchange fails and the search goes on to
        // the next node.
        if (n->state.compare_exchange_strong(state, state | kNodeInUse, std::memory_order_acq_rel)) {
            *node = n;
            return kLMNoErr;
        }
    }
    void* storage = LMMemAllocClear(nodeBytes(pool));
    if (!storage) return kLMMemFullErr;
    auto* created = new (storage) LMWaitNode();
    if (pool->callback) {
        OSStatus status = pool->callback(LMFourCC("init"), created, pool->callbackArgument);
        if (status) {
            LMMemFree(storage);
            return status;
        }
    }
    // Marked in use before it is linked, so no other thread can claim the node between its
    // publication and the return.
    created->state.store(kNodeInUse, std::memory_order_release);
    LMWaitNode* head = pool->first.load(std::memory_order_acquire);
    do {
        created->next.store(head, std::memory_order_relaxed);
    } while (!pool->first.compare_exchange_weak(head, created, std::memory_order_acq_rel));
    *node = created;
    return kLMNoErr;
}

// Only the in-use bit is cleared; the node keeps its place in the list and its condition stays
// ready for the next completion.
void LMWaitNodePoolRelease(LMWaitNode* node) {
    if (node) node->state.fetch_and(~kNodeInUse, std::memory_order_acq_rel);
}

void LMWaitNodePoolCleanup() {
    // A completion can outlive the context: a worker thread still ending, or a pooled thread
    // that is never stopped. Freeing its node would let the next acquire hand the same condition
    // to a second completion, and a signal then wakes the wrong waiter while the right one sleeps
    // on. While any node is held the pool is kept whole; a later clean-up empties it.
    for (LMWaitNode* n = globalPool.first.load(std::memory_order_acquire); n; n = n->next.load(std::memory_order_acquire))
        if (n->state.load(std::memory_order_acquire) & kNodeInUse) return;
    LMWaitNode* node = globalPool.first.exchange(nullptr, std::memory_order_acq_rel);
    while (node) {
        LMWaitNode* next = node->next.load();
        if (globalPool.callback) (void)globalPool.callback(LMFourCC("clea"), node, globalPool.callbackArgument);
        LMMemFree(node);
        node = next;
    }
}

OSStatus LMCompletionInit(LMCompletion* completion, LMWaitNodePool* pool, void* userValue) {
    if (!aligned(completion)) return kLMParamErr;
    // Cleared before the steps that can fail, so a refused Init leaves a record without a tag,
    // which the other calls reject.
    std::memset(static_cast<void*>(completion), 0, sizeof *completion);
    // A pool of three-word nodes has no condition to wait on.
    if (pool && pool->nodeSize == 0) return kLMParamErr;
    LMWaitNode* node = nullptr;
    OSStatus status = LMWaitNodePoolAcquire(pool ? pool : &globalPool, &node);
    if (status) return status;
    completion->userValue = userValue;
    completion->node = node;
    completion->pool = pool;
    completion->state.store(0);
    completion->tag = kCompletionTag;
    return kLMNoErr;
}

bool LMCompletionIsValid(const LMCompletion* completion) {
    return aligned(completion) && completion->tag == kCompletionTag;
}

OSStatus LMCompletionSignal(LMCompletion* completion) {
    if (!LMCompletionIsValid(completion)) return kLMParamErr;
    // Taken from the record now: once the signalled bit is set the waiter may end the record, and
    // the code after that uses just this reference into the pool node.
    LMCond& cond = completion->node->cond;
    while (true) {
        uint32_t state = completion->state.load(std::memory_order_acquire);
        bool waiter = state & kLMCompletionWaiting;
        // A waiter announces itself under the node's mutex, so taking it here means the waiter
        // is inside its wait and will see the signal.
        bool locked = waiter && pthread_mutex_lock(&cond.mutex) == 0;
        // The exchange fails when a waiter arrived or left since the load. The mutex is then given
        // back and the decision made again, so a waiter that has just announced itself is not
        // missed.
        if (!completion->state.compare_exchange_strong(state, state | kLMCompletionSignalled,
                                                       std::memory_order_acq_rel)) {
            if (locked) pthread_mutex_unlock(&cond.mutex);
            continue;
        }
        if (locked) {
            // One wake-up is enough, because the single waiting bit allows for one waiting thread
            // at a time.
            pthread_cond_signal(&cond.cond);
            pthread_mutex_unlock(&cond.mutex);
        }
        return kLMNoErr;
    }
}

OSStatus LMCompletionWait(LMCompletion* completion) { return LMCompletionWaitTimeout(completion, kLMWaitForever); }

OSStatus LMCompletionWaitTimeout(LMCompletion* completion, int64_t timeoutMicroseconds) {
    if (!LMCompletionIsValid(completion)) return kLMParamErr;
    if (completion->state.load(std::memory_order_acquire) & kLMCompletionSignalled) return kLMNoErr;
    bool forever = LMTimeoutIsForever(timeoutMicroseconds);
    // The deadline is fixed once, so an early wake-up does not extend the wait: with a timeout of
    // 5000000, waking after 2000000 leaves 3000000.
    int64_t deadline = forever ? 0 : LMUpTimeMicroseconds() + timeoutMicroseconds;
    LMCond& cond = completion->node->cond;
    pthread_mutex_lock(&cond.mutex);
    while (true) {
        uint32_t state = completion->state.load(std::memory_order_acquire);
        if (state & kLMCompletionSignalled) break;
        // Fails if the signal came after the load; the next pass then sees it instead of going to
        // sleep.
        if (!completion->state.compare_exchange_strong(state, state | kLMCompletionWaiting, std::memory_order_acq_rel))
            continue;
        int result = forever ? pthread_cond_wait(&cond.cond, &cond.mutex)
                             : LMCondWaitUntilUpTime(&cond.cond, &cond.mutex, deadline);
        // The signal is checked before the timeout, so one that arrives just as the time runs out
        // counts as success.
        if (completion->state.load(std::memory_order_acquire) & kLMCompletionSignalled) break;
        completion->state.fetch_and(~kLMCompletionWaiting, std::memory_order_acq_rel);
        if (!forever && result == ETIMEDOUT) {
            pthread_mutex_unlock(&cond.mutex);
            return kLMTimedOutErr;
        }
    }
    pthread_mutex_unlock(&cond.mutex);
    return kLMNoErr;
}

OSStatus LMCompletionDispose(LMCompletion* completion) {
    if (!LMCompletionIsValid(completion)) return kLMParamErr;
    if (!(completion->state.load() & kLMCompletionSignalled)) (void)LMCompletionSignal(completion);
    LMWaitNodePoolRelease(completion->node);
    std::memset(static_cast<void*>(completion), 0, sizeof *completion);
    return kLMNoErr;
}

OSStatus LMCoopCompletionInit(LMCoopCompletion* completion, uint32_t threadID, void* userValue) {
    if (!aligned(completion)) return kLMParamErr;
    std::memset(static_cast<void*>(completion), 0, sizeof *completion);
    // IDs 0 and 1 select the calling thread. A caller outside any cooperative thread gets ID 0 and
    // is refused, since Signal would have no thread to wake.
    if (threadID <= 1) {
        threadID = LMCoopThreads().currentThreadID();
        if (threadID == 0) return kLMNotCoopThreadErr;
    }
    completion->threadID = threadID;
    completion->userValue = userValue;
    completion->state.store(0);
    completion->tag = kCoopCompletionTag;
    return kLMNoErr;
}

bool LMCoopCompletionIsValid(const LMCoopCompletion* completion) {
    return aligned(completion) && completion->tag == kCoopCompletionTag;
}

OSStatus LMCoopCompletionSignal(LMCoopCompletion* completion) {
    if (!LMCoopCompletionIsValid(completion)) return kLMParamErr;
    // Once the bit is set the waiter may end the record at any moment, so nothing of it is read
    // after that.
    uint32_t waiter = completion->threadID;
    // The previous state tells whether the waiter had announced itself. If not, no wake is needed:
    // its next look at the state finds the signalled bit.
    uint32_t previous = completion->state.fetch_or(kLMCompletionSignalled, std::memory_order_acq_rel);
    if (previous & kLMCompletionWaiting) return LMCoopThreads().wake(waiter);
    return kLMNoErr;
}

OSStatus LMCoopCompletionWait(LMCoopCompletion* completion) {
    return LMCoopCompletionWaitTimeout(completion, kLMWaitForever);
}

OSStatus LMCoopCompletionWaitTimeout(LMCoopCompletion* completion, int64_t timeoutMicroseconds) {
    if (!LMCoopCompletionIsValid(completion)) return kLMParamErr;
    bool forever = LMTimeoutIsForever(timeoutMicroseconds);
    int64_t deadline = forever ? 0 : LMUpTimeMicroseconds() + timeoutMicroseconds;
    LMCoopThreadServices& threads = LMCoopThreads();
    while (!(completion->state.load(std::memory_order_acquire) & kLMCompletionSignalled)) {
        uint32_t state = completion->state.load(std::memory_order_acquire);
        // Announcing and checking are one atomic step: a signal since the load makes the exchange
        // fail, and the loop condition then ends the wait.
        if (!completion->state.compare_exchange_strong(state, state | kLMCompletionWaiting, std::memory_order_acq_rel))
            continue;
        OSStatus status = threads.block();
        if (completion->state.load(std::memory_order_acquire) & kLMCompletionSignalled) break;
        // With the announcement withdrawn, a signal that comes after a return with an error or a
        // timeout does not try to wake this thread.
        completion->state.fetch_and(~kLMCompletionWaiting, std::memory_order_acq_rel);
        if (status) return status;
        // A blocked thread is only looked at when something wakes it.
        if (!forever && LMUpTimeMicroseconds() >= deadline) return kLMTimedOutErr;
        (void)threads.yield(0);
    }
    return kLMNoErr;
}

OSStatus LMCoopCompletionDispose(LMCoopCompletion* completion) {
    if (!LMCoopCompletionIsValid(completion)) return kLMParamErr;
    if (!(completion->state.load() & kLMCompletionSignalled)) (void)LMCoopCompletionSignal(completion);
    // The cleared tag makes later calls on the record answer kLMParamErr. Unlike the other form,
    // there is no pool node to give back.
    std::memset(static_cast<void*>(completion), 0, sizeof *completion);
    return kLMNoErr;
}
