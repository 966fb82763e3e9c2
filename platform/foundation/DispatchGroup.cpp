#include "platform/foundation/DispatchGroup.h"

#include "platform/base/Check.h"
#include "platform/foundation/DispatchQueue.h"

namespace pf {

DispatchGroup::DispatchGroup() = default;
DispatchGroup::~DispatchGroup() = default;

// The count changes without the lock, so that many workers leaving at once do not queue on it;
// the lock is taken only at zero, to hand the waiters and notifications their wake-up.
//
// A group with work in flight holds itself, so that a block counted in it needs no reference of
// its own: two atomic operations fewer per block on a line every worker shares.
void DispatchGroup::enter() {
    if (_count.fetch_add(1, std::memory_order_relaxed) == 0) ref();
}

void DispatchGroup::leave() {
    long before = _count.fetch_sub(1, std::memory_order_acq_rel);
    // More leaves than enters is a programming error that would let waiters go too early.
    PF_CHECK(before > 0);
    if (before != 1) return;
    decltype(_notifications) ready;
    {
        std::lock_guard lock(_condition.mutex());
        ready.swap(_notifications);
        _condition.notifyAll();
    }
    for (auto& [queue, block] : ready) queue->async(std::move(block));
    deref();
}

bool DispatchGroup::wait(double timeout) {
    std::unique_lock lock(_condition.mutex());
    if (timeout < 0) {
        _condition.wait(lock, [this] { return _count.load(std::memory_order_acquire) == 0; });
        return true;
    }
    double deadline = Clock::currentUptime() + timeout;
    return _condition.waitUntil(lock, deadline,
                                [this] { return _count.load(std::memory_order_acquire) == 0; });
}

void DispatchGroup::notify(Ref<DispatchQueue> queue, std::function<void()> block) {
    if (!queue || !block) return;
    {
        std::lock_guard lock(_condition.mutex());
        if (_count.load(std::memory_order_acquire) != 0) {
            _notifications.emplace_back(std::move(queue), std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

}  // namespace pf
