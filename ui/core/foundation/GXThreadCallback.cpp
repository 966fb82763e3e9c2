/*
 * Carries notifications from any posting thread to the run loop current at construction: enqueue()
 * queues under the lock and signals the source, whose handler calls perform() to post the batch on
 * the default centre.
 */
#include "ui/core/foundation/GXThreadCallback.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"

GXThreadCallback::GXThreadCallback() {
    pf::Ref<pf::RunLoop> loop = pf::RunLoop::current();
    _loop = loop;
    // A strong capture would form a cycle, because this object owns the source that keeps the
    // handler.
    pf::Weak<GXThreadCallback> weakThis(this);
    _source = pf::make<pf::RunLoopSource>([weakThis] {
        if (auto callback = weakThis.strongRef()) callback->perform();
    });
    loop->addSource(_source.get(), pf::kRunLoopDefaultMode);
}

GXThreadCallback::~GXThreadCallback() { _source->invalidate(); }

void GXThreadCallback::enqueue(pf::Ref<pf::Notification> notification) {
    {
        std::lock_guard lock(_lock);
        _notifications.push_back(std::move(notification));
    }
    // Signalling wakes the loop the source is in.
    _source->signal();
}

void GXThreadCallback::perform() {
    std::vector<pf::Ref<pf::Notification>> taken;
    {
        std::lock_guard lock(_lock);
        taken.swap(_notifications);
    }
    // The lock is released by now, so an observer may call enqueue() without deadlocking; its
    // notification waits for a later perform().
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& notification : taken) center->postNotification(notification);
}
