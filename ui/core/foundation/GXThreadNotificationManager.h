#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {
class Notification;
class Thread;
}  // namespace pf

// Notifications delivered on a chosen thread. Each receiving thread owns a GXThreadCallback (in
// its thread dictionary) with a run-loop source in the default mode; posting queues the
// notification there and signals the source, and the thread posts everything queued, in order,
// on the default centre at its next pass.
class GXThreadNotificationManager {
public:
    static constexpr const char* kThreadCallbackKey = "GXThreadCallback";

    // Gives the current thread its callback; a second call does nothing. Only threads that did
    // this receive anything, and only while their run loop runs in the default mode.
    static void initializeNotificationCallbackForCurrentThread();
    // Dropped silently when either is missing or the thread has no callback.
    static void postNotificationOnThread(const pf::Ref<pf::Notification>& notification, pf::Thread* thread);
};

// Additions to the notification centre; all of them deliver through the default centre.
// Ask the main thread to post, without waiting:
void postNotificationOnMainThread(const pf::Ref<pf::Notification>& notification);
void postNotificationOnMainThreadNamed(const std::string& name);
void postNotificationOnMainThreadNamedObject(const std::string& name, pf::Ref<pf::Object> object);
// Through GXThreadNotificationManager:
void postNotificationOnThread(const pf::Ref<pf::Notification>& notification, pf::Thread* thread);
void postNotificationNameObjectOnThread(const std::string& name, pf::Ref<pf::Object> object,
                                        pf::Thread* thread);
void postNotificationNameObjectUserInfoOnThread(const std::string& name, pf::Ref<pf::Object> object,
                                                pf::Value userInfo, pf::Thread* thread);
