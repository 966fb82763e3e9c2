/*
 * Collects notifications under a mutex and posts them as one batch from a block performed on the
 * run loop. The first enqueue after a flush schedules that block, and later ones just join the
 * list. The flush takes the whole list and clears the flag in one locked step, then posts with the
 * mutex free.
 */
#include "platform/foundation/NotificationQueue.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>

namespace pf {

Ref<NotificationQueue> NotificationQueue::defaultQueue() {
    // The static pointer keeps one leaked reference, so the queue is never destroyed, not even at
    // exit.
    static NotificationQueue* queue =
        make<NotificationQueue>(NotificationCenter::defaultCenter(), RunLoop::main()).leakRef();
    return Ref<NotificationQueue>(queue);
}

NotificationQueue::NotificationQueue(Ref<NotificationCenter> center, Ref<RunLoop> loop)
    : _center(std::move(center)), _loop(std::move(loop)) {}

NotificationQueue::~NotificationQueue() = default;

void NotificationQueue::enqueueNotification(Ref<Notification> notification) {
    enqueue(std::move(notification), true);
}

void NotificationQueue::enqueueNotificationWithoutCoalescing(Ref<Notification> notification) {
    enqueue(std::move(notification), false);
}

void NotificationQueue::enqueue(Ref<Notification> notification, bool coalesce) {
    if (!notification) return;
    bool schedule = false;
    {
        std::lock_guard lock(_mutex);
        // The scan covers everything waiting, so an entry enqueued without coalescing still
        // absorbs a later coalescing duplicate.
        for (auto& waiting : _waiting)
            if (coalesce && waiting->name() == notification->name() && waiting->object() == notification->object())
                return;
        _waiting.push_back(std::move(notification));
        // The previous flag is the answer: false means no flush is pending, so this caller must
        // schedule one.
        schedule = !std::exchange(_flushScheduled, true);
    }
    if (!schedule) return;
    // A block performed on the loop runs at the start of its next pass, after whatever the
    // current pass is doing has returned. The queue is kept alive until then on purpose: what it
    // holds must still be posted.
    Ref<NotificationQueue> self(this);
    _loop->perform([self] { self->postWaiting(); });
}

void NotificationQueue::dequeueNotificationsMatching(const std::string& name, const Object* sender) {
    std::lock_guard lock(_mutex);
    std::erase_if(_waiting, [&](const Ref<Notification>& waiting) {
        return waiting->name() == name && (!sender || waiting->object() == sender);
    });
}

void NotificationQueue::postWaiting() {
    std::vector<Ref<Notification>> ready;
    {
        std::lock_guard lock(_mutex);
        ready.swap(_waiting);
        _flushScheduled = false;
    }
    // An observer may enqueue again from here: the lock is free, and its entry gets a new flush.
    for (auto& notification : ready) _center->postNotification(notification);
}

}  // namespace pf
