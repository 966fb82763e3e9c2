/*
 * Routes notifications to a chosen thread by finding that thread's GXThreadCallback in its
 * dictionary and queuing there. The receiving thread must have called
 * initializeNotificationCallbackForCurrentThread() first. The free functions build a notification
 * where needed and end in one of two paths: the callback lookup for a given thread, or a block
 * handed to the main run loop, which needs no callback.
 */
#include "ui/core/foundation/GXThreadNotificationManager.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "ui/core/foundation/GXThreadCallback.h"

#include <mutex>

void GXThreadNotificationManager::initializeNotificationCallbackForCurrentThread() {
    pf::Ref<pf::Thread> thread = pf::Thread::currentThread();
    // One hold of the lock covers both the check and the store, and keeps posters on other threads
    // from reading the dictionary halfway through.
    std::lock_guard lock(thread->objectLock());
    if (thread->objectForKey(kThreadCallbackKey)) return;
    thread->setObjectForKey(pf::make<GXThreadCallback>(), kThreadCallbackKey);
}

void GXThreadNotificationManager::postNotificationOnThread(const pf::Ref<pf::Notification>& notification,
                                                           pf::Thread* thread) {
    if (!notification || !thread) return;
    // This strong reference outlives the lock below, so enqueue() runs without holding up other
    // users of the thread's dictionary.
    pf::Ref<GXThreadCallback> callback;
    {
        std::lock_guard lock(thread->objectLock());
        callback = pf::dynamicCast<GXThreadCallback>(thread->objectForKey(kThreadCallbackKey));
    }
    if (callback) callback->enqueue(notification);
}

void postNotificationOnMainThread(const pf::Ref<pf::Notification>& notification) {
    if (!notification) return;
    // Capturing the reference by value keeps the notification alive until the main thread runs the
    // block.
    pf::RunLoop::performOnMainThread(
        [notification] { pf::NotificationCenter::defaultCenter()->postNotification(notification); });
}

void postNotificationOnMainThreadNamed(const std::string& name) {
    postNotificationOnMainThreadNamedObject(name, nullptr);
}

void postNotificationOnMainThreadNamedObject(const std::string& name, pf::Ref<pf::Object> object) {
    postNotificationOnMainThread(pf::Notification::notificationWithNameObjectUserInfo(name, std::move(object)));
}

void postNotificationOnThread(const pf::Ref<pf::Notification>& notification, pf::Thread* thread) {
    GXThreadNotificationManager::postNotificationOnThread(notification, thread);
}

void postNotificationNameObjectOnThread(const std::string& name, pf::Ref<pf::Object> object,
                                        pf::Thread* thread) {
    postNotificationNameObjectUserInfoOnThread(name, std::move(object), pf::Value(), thread);
}

void postNotificationNameObjectUserInfoOnThread(const std::string& name, pf::Ref<pf::Object> object,
                                                pf::Value userInfo, pf::Thread* thread) {
    postNotificationOnThread(
        pf::Notification::notificationWithNameObjectUserInfo(name, std::move(object), std::move(userInfo)),
        thread);
}
