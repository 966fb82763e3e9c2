/*
 * Asks the main run loop itself whether it is current: a post then goes straight to the default
 * centre or is queued, while a block skips that test.
 */
#include "platform/services/KRXMainThread.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

bool KRXIsMainThread() { return pf::RunLoop::main()->isCurrent(); }

void KRXPostNotificationOnMainThread(const std::string& name, pf::Ref<pf::Object> object,
                                     pf::Value userInfo) {
    if (KRXIsMainThread()) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            name, object.get(), std::move(userInfo));
        return;
    }
    // The lambda owns a name, a reference and the user info, because the caller's arguments are
    // gone when the loop runs it.
    pf::RunLoop::performOnMainThread([name, object, userInfo = std::move(userInfo)] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            name, object.get(), userInfo);
    });
}

void KRXPerformBlockOnMainThread(std::function<void()> block) {
    pf::RunLoop::main()->perform(std::move(block));
}
