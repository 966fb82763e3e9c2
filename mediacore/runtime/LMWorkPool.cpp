/*
 * Runs posted items on worker threads that are started on demand up to a maximum. The pool's
 * semaphore serves as the lock over its queue and counters and as the wake-up count, with one
 * signal for each queued item. A worker waits, takes the head item, runs it outside the lock and
 * then lowers the pending count. Disposal refuses new posts, queues one stop marker per running
 * worker, waits for the last worker to end and frees the pool. A work queue is a tagged wrapper
 * around a pool of at most one thread.
 */
#include "mediacore/runtime/LMWorkPool.h"

#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMThread.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr uint32_t kPoolTag = LMFourCC("wktp");
constexpr uint32_t kWorkQueueTag = LMFourCC("dtq ");

bool isValid(const LMWorkPool* pool) { return pool && pool->tag == kPoolTag; }
// A cleared item is a stop marker. Posting refuses such items, so a caller cannot end a worker by
// accident.
bool isStopMarker(const LMWorkItem* item) { return !item->manager && !item->callback; }

void* workerMain(void* argument);

// Under the pool lock: appends the item and starts one more worker when the work outnumbers them.
void enqueueLocked(LMWorkPool* pool, LMWorkItem* item) {
    // Counts queued and running items alike. With one busy worker a second post makes pending 2
    // against 1 thread, so another is started if the maximum allows; with one idle worker pending
    // is 1 and none is.
    ++pool->pending;
    LMQueueAppend(item, &pool->queue);
    // Stop markers arrive with the flag set and must not start threads, because their number was
    // fixed from the running count.
    if (pool->disposing) return;
    if (pool->runningThreads < pool->maximumThreads && pool->runningThreads < pool->pending) {
        ++pool->runningThreads;
        // The item stays queued when no thread starts; the next post or a running worker takes it.
        if (LMThreadCreate(workerMain, pool, pool->priorityOffset, 0, nullptr, pool->name) != kLMNoErr)
            --pool->runningThreads;
    }
}

// Under the pool lock: one thread fewer. True when the disposer must now be told.
bool threadEndsLocked(LMWorkPool* pool) {
    --pool->runningThreads;
    return pool->runningThreads == 0 && pool->disposing;
}

void tellDisposer(LMWorkPool* pool) {
    if (pool->coopDispose)
        (void)LMCoopCompletionSignal(&pool->coopDisposeCompletion);
    else
        (void)LMCompletionSignal(&pool->disposeCompletion);
}

void* workerMain(void* argument) {
    auto* pool = static_cast<LMWorkPool*>(argument);
    void* perThreadValue = nullptr;
    // A worker whose start hook fails leaves without taking an item, and threadEnd is not called
    // for it.
    if (pool->threadStart && pool->threadStart(&perThreadValue, pool->threadStartArgument) != kLMNoErr) {
        (void)LMSemaphoreLock(&pool->semaphore);
        bool last = threadEndsLocked(pool);
        (void)LMSemaphoreUnlock(&pool->semaphore);
        if (last) tellDisposer(pool);
        return nullptr;
    }
    int32_t idle = pool->idleTimeoutSeconds;
    while (true) {
        OSStatus waited = LMSemaphoreWaitTimeout(&pool->semaphore, idle);
        (void)LMSemaphoreLock(&pool->semaphore);
        // The queue is checked even after a time-out, since an item may have arrived before the
        // lock was taken. Its signal then remains and later wakes a worker to an empty queue,
        // which just waits again.
        auto* item = static_cast<LMWorkItem*>(LMQueueRemoveHead(&pool->queue));
        if (!item) {
            // During disposal an idle worker stays for its stop marker instead of leaving on a
            // time-out.
            bool idleEnd = waited == kLMTimedOutErr && pool->runningThreads > pool->minimumThreads &&
                           !pool->disposing;
            if (idleEnd) {
                bool last = threadEndsLocked(pool);
                (void)LMSemaphoreUnlock(&pool->semaphore);
                if (last) tellDisposer(pool);
                return nullptr;
            }
            (void)LMSemaphoreUnlock(&pool->semaphore);
            continue;
        }
        if (isStopMarker(item)) {
            (void)LMSemaphoreUnlock(&pool->semaphore);
            // Runs outside the lock, so the hook may make pool calls that take it, and before the
            // thread is counted out, so the disposer is still waiting meanwhile.
            if (pool->threadEnd) pool->threadEnd(perThreadValue, pool->threadEndArgument);
            (void)LMSemaphoreLock(&pool->semaphore);
            --pool->pending;
            bool last = threadEndsLocked(pool);
            (void)LMSemaphoreUnlock(&pool->semaphore);
            if (last) tellDisposer(pool);
            return nullptr;
        }
        item->perThreadValue = perThreadValue;
        (void)LMSemaphoreUnlock(&pool->semaphore);
        // For a stored function the item is read again after the call to destroy the function, so
        // that function must not free its item. A plain callback may, as this branch does not
        // touch the item after calling it.
        if (item->manager) {
            if (item->invoker) item->invoker(item->functionStorage, item);
            item->manager(item->functionStorage);
        } else {
            item->callback(item, item->callbackArgument);
        }
        // The item belongs to its poster again from here on; only the pool is touched.
        (void)LMSemaphoreLock(&pool->semaphore);
        --pool->pending;
        (void)LMSemaphoreUnlock(&pool->semaphore);
    }
}

using ItemFunction = std::function<void(LMWorkItem*)>;

void invokeFunction(void* storage[2], LMWorkItem* item) { (*static_cast<ItemFunction*>(storage[0]))(item); }
// Clears the slot but leaves invoker and manager set, so an item needs a new LMWorkItemSetFunction
// before it is posted again.
void endFunction(void* storage[2]) { delete static_cast<ItemFunction*>(std::exchange(storage[0], nullptr)); }

}  // namespace

// The function moves to the heap and is deleted after its run. A false return leaves the item
// unchanged.
bool LMWorkItemSetFunction(LMWorkItem* item, std::function<void(LMWorkItem* item)> function) {
    if (!item || !function) return false;
    auto* stored = new (std::nothrow) ItemFunction(std::move(function));
    if (!stored) return false;
    item->functionStorage[0] = stored;
    item->functionStorage[1] = nullptr;
    item->invoker = invokeFunction;
    item->manager = endFunction;
    return true;
}

// Starts no thread, not even with a minimum above zero: workers come with the first posts, and the
// minimum just limits how many may leave when idle.
OSStatus LMWorkPoolCreate(const LMWorkPoolParams* params, LMWorkPool** pool) {
    if (!pool) return kLMParamErr;
    *pool = nullptr;
    if (!params || params->maximumThreads == 0 || params->maximumThreads < params->minimumThreads) return kLMParamErr;
    void* storage = LMMemAllocClear(sizeof(LMWorkPool));
    if (!storage) return kLMMemFullErr;
    auto* created = new (storage) LMWorkPool();
    OSStatus status = LMSemaphoreInit(&created->semaphore, 0, 0x7FFFFFFF);
    if (status) {
        created->~LMWorkPool();
        LMMemFree(storage);
        return status;
    }
    created->userValue = params->userValue;
    created->priorityOffset = params->priorityOffset;
    created->minimumThreads = params->minimumThreads;
    created->maximumThreads = params->maximumThreads;
    // Zero means no idle limit, so workers then stay until disposal.
    created->idleTimeoutSeconds = params->idleTimeoutSeconds == 0 ? kLMSemaphoreWaitForever : params->idleTimeoutSeconds;
    created->threadStart = params->threadStart;
    created->threadStartArgument = params->threadStartArgument;
    created->threadEnd = params->threadEnd;
    created->threadEndArgument = params->threadEndArgument;
    if (params->name) std::strncpy(created->name, params->name, sizeof created->name - 1);
    // Set last, so isValid refuses the pool until its semaphore and settings are in place.
    created->tag = kPoolTag;
    *pool = created;
    return kLMNoErr;
}

OSStatus LMWorkPoolCreateSerial(int32_t priorityOffset, const char* name, LMWorkPool** pool, void* userValue) {
    LMWorkPoolParams params{};
    params.priorityOffset = priorityOffset;
    // The idle time-out stays 0, which means wait forever, so the single worker stays once the
    // first post has started it. With one thread, items run one at a time in queue order.
    params.minimumThreads = 0;
    params.maximumThreads = 1;
    params.name = name;
    params.userValue = userValue;
    return LMWorkPoolCreate(&params, pool);
}

OSStatus LMWorkPoolPost(LMWorkPool* pool, LMWorkItem* item) {
    if (!isValid(pool) || !item || isStopMarker(item)) return kLMParamErr;
    (void)LMSemaphoreLock(&pool->semaphore);
    // Also refuses items that a running item posts once disposal has begun.
    if (pool->disposing) {
        (void)LMSemaphoreUnlock(&pool->semaphore);
        return kLMParamErr;
    }
    enqueueLocked(pool, item);
    (void)LMSemaphoreUnlock(&pool->semaphore);
    return LMSemaphoreSignal(&pool->semaphore);
}

OSStatus LMWorkPoolEnqueue(LMWorkPool* pool, LMWorkItem* item) { return LMWorkPoolPost(pool, item); }

// Mode 1 waits on the cooperative completion, any other value on the plain one. With the plain one
// a call from the pool's own worker would not return: that worker would be waiting for itself to
// end.
OSStatus LMWorkPoolDispose(LMWorkPool* pool, int mode) {
    if (!isValid(pool)) return kLMParamErr;
    // The completion exists before any worker can see the disposing flag, so the last worker
    // to end always has something to signal.
    OSStatus status = mode == 1 ? LMCoopCompletionInit(&pool->coopDisposeCompletion, 0, nullptr)
                                : LMCompletionInit(&pool->disposeCompletion, nullptr, nullptr);
    if (status) return status;
    auto endCompletion = [&] {
        if (mode == 1)
            (void)LMCoopCompletionDispose(&pool->coopDisposeCompletion);
        else
            (void)LMCompletionDispose(&pool->disposeCompletion);
    };
    (void)LMSemaphoreLock(&pool->semaphore);
    if (pool->disposing) {
        (void)LMSemaphoreUnlock(&pool->semaphore);
        endCompletion();
        return kLMParamErr;
    }
    uint32_t running = pool->runningThreads;
    auto* markers = running ? static_cast<LMWorkItem*>(LMMemAllocClear(sizeof(LMWorkItem) * running)) : nullptr;
    // The disposing flag is not set yet, so after this failure the pool goes on working and
    // disposal can be tried again.
    if (running && !markers) {
        (void)LMSemaphoreUnlock(&pool->semaphore);
        endCompletion();
        return kLMMemFullErr;
    }
    // Must come before the markers are queued, or enqueueLocked could start workers that have no
    // marker of their own.
    pool->disposing = 1;
    pool->coopDispose = mode == 1;
    // Queued items run first: the markers go behind them.
    for (uint32_t i = 0; i < running; ++i) enqueueLocked(pool, &markers[i]);
    (void)LMSemaphoreUnlock(&pool->semaphore);
    for (uint32_t i = 0; i < running; ++i) (void)LMSemaphoreSignal(&pool->semaphore);

    // With no worker running nobody would signal the completion, so the wait is skipped.
    if (running) {
        status = mode == 1 ? LMCoopCompletionWait(&pool->coopDisposeCompletion)
                           : LMCompletionWait(&pool->disposeCompletion);
    }
    endCompletion();
    LMMemFree(markers);
    if (status) return status;
    status = LMSemaphoreDispose(&pool->semaphore);
    pool->tag = 0;
    pool->~LMWorkPool();
    LMMemFree(pool);
    return status;
}

OSStatus LMWorkPoolDisposeNow(LMWorkPool* pool) { return LMWorkPoolDispose(pool, 0); }

// A snapshot that may be out of date once the lock is released; busy and idle workers both count.
uint32_t LMWorkPoolGetThreadCount(LMWorkPool* pool) {
    if (!isValid(pool)) return 0;
    (void)LMSemaphoreLock(&pool->semaphore);
    uint32_t count = pool->runningThreads;
    (void)LMSemaphoreUnlock(&pool->semaphore);
    return count;
}

OSStatus LMWorkQueueCreate(LMWorkQueue** queue, int32_t priorityOffset, const char* name) {
    if (!queue) return kLMParamErr;
    *queue = nullptr;
    auto* created = static_cast<LMWorkQueue*>(LMMemAllocClear(sizeof(LMWorkQueue)));
    if (!created) return kLMMemFullErr;
    OSStatus status = LMWorkPoolCreateSerial(priorityOffset, name, &created->pool, nullptr);
    if (status) {
        LMMemFree(created);
        return status;
    }
    created->tag = kWorkQueueTag;
    *queue = created;
    return kLMNoErr;
}

// Work already queued is run before this returns, since the pool's stop marker goes behind it.
OSStatus LMWorkQueueDispose(LMWorkQueue* queue) {
    if (!queue) return kLMParamErr;
    if (queue->tag != kWorkQueueTag) return kLMNotOpenErr;
    OSStatus status = LMWorkPoolDisposeNow(queue->pool);
    queue->tag = 0;
    LMMemFree(queue);
    return status;
}
