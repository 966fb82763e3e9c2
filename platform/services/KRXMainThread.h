#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <string>

// Posts through the default centre on the main thread: at once when called there, else queued on
// the main run loop.
void KRXPostNotificationOnMainThread(const std::string& name, pf::Ref<pf::Object> object,
                                     pf::Value userInfo = {});

// Queues the block on the main run loop, also when called from the main thread: it runs after the
// caller's current main-thread work.
void KRXPerformBlockOnMainThread(std::function<void()> block);

bool KRXIsMainThread();
