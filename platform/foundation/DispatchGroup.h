#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/Clock.h"

#include <atomic>
#include <functional>
#include <vector>

namespace pf {

class DispatchQueue;

// Counts work in flight: enter() before each piece, leave() after it. Waiters and notify blocks
// learn when the count is back at zero.
class DispatchGroup final : public Object {
public:
    DispatchGroup();

    void enter();
    void leave();
    // Waits until the count is zero or `timeout` seconds of the current clock have passed (a
    // negative time-out waits for ever); true when the count reached zero.
    [[nodiscard]] bool wait(double timeout = -1);
    // Runs the block on the queue when the count is zero (at once if it is zero now).
    void notify(Ref<DispatchQueue> queue, std::function<void()> block);

private:
    ~DispatchGroup() override;

    ClockCondition _condition;
    std::atomic<long> _count{0};
    std::vector<std::pair<Ref<DispatchQueue>, std::function<void()>>> _notifications;
};

}  // namespace pf
