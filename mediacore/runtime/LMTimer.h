#pragma once

#include "platform/base/Object.h"

#include <atomic>

#include <cstdint>
#include <functional>

// A counted timer over the run-loop timer service. Its function receives the timer itself; a
// timer whose last reference has gone is never called, even when its run-loop timer was due.
class LMTimer final : public pf::Object {
public:
    using Function = std::function<void(const pf::Ref<LMTimer>& timer)>;

    // Null when the run-loop timer cannot be made. A first delay of -1 leaves it unarmed; an
    // interval of 0 makes it fire once.
    static pf::Ref<LMTimer> create(double firstDelay, double repeatInterval, Function function);

    void cancel();
    // Seconds from now; -1 never. Nothing for a cancelled timer.
    void setFireDelay(double seconds);
    bool isScheduled() const;

    static void fired(uint32_t timerID, void* timer);

    explicit LMTimer(Function function);

private:
    ~LMTimer() override;

    std::atomic<uint32_t> _timerID{0};
    Function _function;
};
