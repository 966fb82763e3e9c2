#pragma once

#include "mediacore/runtime/LMTypes.h"

struct LMMutex;

// First-in-first-out queues whose elements link through their first field (a next pointer).
struct LMQueueElement {
    LMQueueElement* next;
};

struct LMQueue {
    LMQueueElement* head;
    LMQueueElement* tail;
};

// The same with a mutex; a null mutex means the global queue mutex.
struct LMLockedQueue {
    LMQueueElement* head;
    LMQueueElement* tail;
    LMMutex* mutex;
};

void LMQueueAppend(void* element, LMQueue* queue);
// -1 when the element is not in the queue, else 0.
int32_t LMQueueRemove(void* element, LMQueue* queue);
void* LMQueueGetHead(const LMQueue* queue);
void* LMQueueRemoveHead(LMQueue* queue);

void LMLockedQueueInit(LMLockedQueue* queue, LMMutex* mutex);
void LMLockedQueueAppend(void* element, LMLockedQueue* queue);
int32_t LMLockedQueueRemove(void* element, LMLockedQueue* queue);
void* LMLockedQueueGetHead(const LMLockedQueue* queue);  // without the lock
void* LMLockedQueueRemoveHead(LMLockedQueue* queue);

// The global queue mutex is counted: the first retain creates it, the last release destroys it.
OSStatus LMQueueLockRetain();
void LMQueueLockRelease();
