#pragma once

#include "platform/base/Object.h"

#include <mutex>
#include <vector>

namespace pf {

class Notification;
class NotificationCenter;
class RunLoop;

// Holds notifications back until the pass of a run loop that is under way ends, so that several
// changes made in one pass reach observers once. A notification is dropped when one with the same
// name and sender is already waiting. Enqueueing may be done from any thread; the posts happen on
// the queue's loop, in the order the notifications were first enqueued.
class NotificationQueue final : public Object {
public:
    // The main run loop's queue, posting on the default centre.
    static Ref<NotificationQueue> defaultQueue();
    NotificationQueue(Ref<NotificationCenter> center, Ref<RunLoop> loop);

    void enqueueNotification(Ref<Notification> notification);
    // As above but never dropped: for posts that must each arrive, as one per removed entry.
    void enqueueNotificationWithoutCoalescing(Ref<Notification> notification);
    // Forgets waiting notifications of that name and sender (a null sender matches every one).
    void dequeueNotificationsMatching(const std::string& name, const Object* sender);

private:
    ~NotificationQueue() override;
    void postWaiting();
    void enqueue(Ref<Notification> notification, bool coalesce);

    const Ref<NotificationCenter> _center;
    const Ref<RunLoop> _loop;
    std::mutex _mutex;
    std::vector<Ref<Notification>> _waiting;
    bool _flushScheduled = false;
};

}  // namespace pf
