#pragma once

#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMQueue.h"
#include "mediacore/runtime/LMSemaphore.h"
#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <functional>

// Worker pools: threads started lazily, only while queued work outnumbers them, up to a maximum,
// and ended after an idle time down to a minimum. Items run first in, first out.
struct LMWorkItem;

using LMWorkItemCallback = void (*)(LMWorkItem* item, void* argument);
// A function object kept in an item's two words of storage: the invoker calls it, the manager
// ends it after the call.
using LMWorkItemInvoker = void (*)(void* storage[2], LMWorkItem* item);
using LMWorkItemManager = void (*)(void* storage[2]);
using LMWorkThreadStart = OSStatus (*)(void** perThreadValue, void* argument);
using LMWorkThreadEnd = void (*)(void* perThreadValue, void* argument);

// Embedded at the start of the caller's own request record, which the caller owns. An item
// with neither a manager nor a callback is a stop marker.
struct LMWorkItem {
    LMQueueElement link;
    void* functionStorage[2];
    LMWorkItemManager manager;
    LMWorkItemInvoker invoker;
    LMWorkItemCallback callback;
    void* callbackArgument;
    void* perThreadValue;
};

// Stores a function object in the item: the worker calls it with the item, then ends it.
// False when there is no memory for it.
[[nodiscard]] bool LMWorkItemSetFunction(LMWorkItem* item, std::function<void(LMWorkItem* item)> function);

struct LMWorkPoolParams {
    int32_t priorityOffset;
    uint32_t minimumThreads;
    uint32_t maximumThreads;
    int32_t idleTimeoutSeconds;  // 0: never
    const char* name;
    void* userValue;
    LMWorkThreadStart threadStart;
    void* threadStartArgument;
    LMWorkThreadEnd threadEnd;
    void* threadEndArgument;
};

struct LMWorkPool {
    uint32_t tag;  // 'wktp'
    void* userValue;
    LMSemaphore semaphore;  // count = queued items; its mutex guards the pool
    LMQueue queue;
    int32_t priorityOffset;
    LMCompletion disposeCompletion;
    LMCoopCompletion coopDisposeCompletion;
    uint32_t runningThreads;
    uint32_t minimumThreads;
    uint32_t maximumThreads;
    int32_t idleTimeoutSeconds;
    LMWorkThreadStart threadStart;
    void* threadStartArgument;
    LMWorkThreadEnd threadEnd;
    void* threadEndArgument;
    uint32_t pending;  // queued or running
    uint8_t disposing;
    uint8_t coopDispose;
    char name[256];
};

OSStatus LMWorkPoolCreate(const LMWorkPoolParams* params, LMWorkPool** pool);
OSStatus LMWorkPoolCreateSerial(int32_t priorityOffset, const char* name, LMWorkPool** pool, void* userValue);
// -50 for a bad pool or item, and once the pool is being disposed: work posted then would never run.
OSStatus LMWorkPoolPost(LMWorkPool* pool, LMWorkItem* item);
OSStatus LMWorkPoolEnqueue(LMWorkPool* pool, LMWorkItem* item);
// Runs what is queued, ends every thread and frees the pool. Mode 1 waits cooperatively (the
// caller must be a cooperative thread), mode 0 on a preemptive completion.
OSStatus LMWorkPoolDispose(LMWorkPool* pool, int mode);
OSStatus LMWorkPoolDisposeNow(LMWorkPool* pool);
// Threads running now (taken under the pool's lock).
uint32_t LMWorkPoolGetThreadCount(LMWorkPool* pool);

// A serial queue: a pool of at most one thread.
struct LMWorkQueue {
    uint32_t tag;  // 'dtq '
    LMWorkPool* pool;
};

OSStatus LMWorkQueueCreate(LMWorkQueue** queue, int32_t priorityOffset, const char* name);
OSStatus LMWorkQueueDispose(LMWorkQueue* queue);
