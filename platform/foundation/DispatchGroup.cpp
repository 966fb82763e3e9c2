#include "platform/foundation/DispatchGroup.h"

#include "platform/base/Check.h"
#include "platform/foundation/DispatchQueue.h"

namespace pf {

DispatchGroup::DispatchGroup() = default;
DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::enter() {
    std::lock_guard lock(_condition.mutex());
    ++_count;
}

void DispatchGroup::leave() {
    decltype(_notifications) ready;
    {
        std::lock_guard lock(_condition.mutex());
        // More leaves than enters is a programming error that would let waiters go too early.
        PF_CHECK(_count > 0);
        if (--_count != 0) return;
        ready.swap(_notifications);
        _condition.notifyAll();
    }
    for (auto& [queue, block] : ready) queue->async(std::move(block));
}

bool DispatchGroup::wait(double timeout) {
    std::unique_lock lock(_condition.mutex());
    if (timeout < 0) {
        _condition.wait(lock, [this] { return _count == 0; });
        return true;
    }
    double deadline = Clock::currentUptime() + timeout;
    return _condition.waitUntil(lock, deadline, [this] { return _count == 0; });
}

void DispatchGroup::notify(Ref<DispatchQueue> queue, std::function<void()> block) {
    if (!queue || !block) return;
    {
        std::lock_guard lock(_condition.mutex());
        if (_count != 0) {
            _notifications.emplace_back(std::move(queue), std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

}  // namespace pf
