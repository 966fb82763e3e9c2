#include "mediacore/runtime/LMQueue.h"

#include "mediacore/runtime/LMMutex.h"

#include <mutex>

namespace {

// Guards the count and the creation of the global queue mutex.
std::mutex& queueLockGuard() {
    static std::mutex* guard = new std::mutex();
    return *guard;
}
LMMutex globalQueueMutex;
int globalQueueMutexCount = 0;

LMMutex* mutexOf(const LMLockedQueue* queue) { return queue->mutex ? queue->mutex : &globalQueueMutex; }

template <typename Q> void append(void* element, Q* queue) {
    auto* e = static_cast<LMQueueElement*>(element);
    e->next = nullptr;
    if (queue->tail)
        queue->tail->next = e;
    else
        queue->head = e;
    queue->tail = e;
}

template <typename Q> int32_t remove(void* element, Q* queue) {
    LMQueueElement* previous = nullptr;
    for (LMQueueElement* e = queue->head; e; previous = e, e = e->next) {
        if (e != element) continue;
        if (previous)
            previous->next = e->next;
        else
            queue->head = e->next;
        if (queue->tail == e) queue->tail = previous;
        e->next = nullptr;
        return 0;
    }
    return -1;
}

template <typename Q> void* removeHead(Q* queue) {
    LMQueueElement* head = queue->head;
    if (!head) return nullptr;
    queue->head = head->next;
    if (!queue->head) queue->tail = nullptr;
    head->next = nullptr;
    return head;
}

}  // namespace

void LMQueueAppend(void* element, LMQueue* queue) {
    if (element && queue) append(element, queue);
}
int32_t LMQueueRemove(void* element, LMQueue* queue) { return element && queue ? remove(element, queue) : -1; }
void* LMQueueGetHead(const LMQueue* queue) { return queue ? queue->head : nullptr; }
void* LMQueueRemoveHead(LMQueue* queue) { return queue ? removeHead(queue) : nullptr; }

void LMLockedQueueInit(LMLockedQueue* queue, LMMutex* mutex) {
    if (!queue) return;
    queue->head = queue->tail = nullptr;
    queue->mutex = mutex;
}

void LMLockedQueueAppend(void* element, LMLockedQueue* queue) {
    if (!element || !queue) return;
    (void)LMMutexLock(mutexOf(queue));  // a failed lock on a valid record cannot happen
    append(element, queue);
    (void)LMMutexUnlock(mutexOf(queue));
}

int32_t LMLockedQueueRemove(void* element, LMLockedQueue* queue) {
    if (!element || !queue) return -1;
    (void)LMMutexLock(mutexOf(queue));
    int32_t result = remove(element, queue);
    (void)LMMutexUnlock(mutexOf(queue));
    return result;
}

void* LMLockedQueueGetHead(const LMLockedQueue* queue) { return queue ? queue->head : nullptr; }

void* LMLockedQueueRemoveHead(LMLockedQueue* queue) {
    if (!queue) return nullptr;
    (void)LMMutexLock(mutexOf(queue));
    void* head = removeHead(queue);
    (void)LMMutexUnlock(mutexOf(queue));
    return head;
}

OSStatus LMQueueLockRetain() {
    std::lock_guard<std::mutex> guard(queueLockGuard());
    if (globalQueueMutexCount == 0) {
        OSStatus status = LMMutexInit(&globalQueueMutex);
        if (status) return status;
    }
    ++globalQueueMutexCount;
    return kLMNoErr;
}

void LMQueueLockRelease() {
    std::lock_guard<std::mutex> guard(queueLockGuard());
    if (globalQueueMutexCount == 0) return;
    if (--globalQueueMutexCount == 0) (void)LMMutexDestroy(&globalQueueMutex);  // nothing to report to
}
