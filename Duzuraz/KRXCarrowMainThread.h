#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/Thread.h"

// For the channel glue's handlers of facade notifications, which may come on any thread and do
// their work on the main thread: true on the main thread; elsewhere the same call is re-sent to
// the main thread without waiting (in the order of the posts), and false.
template <typename T>
bool KRXCarrowIsOnMainThread(T* target, void (T::*handler)(pf::Notification*), pf::Notification* notification) {
    if (pf::Thread::isMainThread()) return true;
    pf::Ref<T> self(target);
    pf::Ref<pf::Notification> held(notification);
    pf::DispatchQueue::main()->async([self, held, handler] { (self.get()->*handler)(held.get()); });
    return false;
}
