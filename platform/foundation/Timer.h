#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/LoopSet.h"
#include "platform/foundation/RunLoop.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pf {

// Fires a block once at its fire date, or again every interval, on the run loop it is scheduled
// on and only while that loop runs in a mode the timer was added in. The loop owns a scheduled
// timer until it is invalidated (or, when not repeating, has fired). A timer made with a target
// holds it weakly and does nothing once the target is gone.
class Timer final : public Object {
public:
    using Block = std::function<void(Timer* timer)>;

    // Fires at a wall date: a change of the wall date moves it. Only for a calendar time; an
    // interval (idle, hold-off, time-out, retry, stall, sampling) takes a monotonic form below.
    Timer(Date fireDate, double interval, bool repeats, Block block, Value userInfo = {});

    // Wall-dated, as the constructor.
    static Ref<Timer> timerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block);
    // Made and added to the current loop in the default mode.
    static Ref<Timer> scheduledTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                                Block block);
    // As above, but counted on the clock's monotonic seconds: a change of the wall date neither
    // hastens nor delays it. Its fire date is where the wall date stands when it will fire.
    static Ref<Timer> scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                                         Block block);
    // The same timer not yet added to any loop, for a caller that schedules it on a loop of its choice.
    static Ref<Timer> monotonicTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block,
                                                                 Value userInfo = {});
    // A monotonic timer added to the current loop that calls `selector` on `target` while it lives.
    template <typename T>
    static Ref<Timer> scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        double interval, T* target, void (T::*selector)(Timer*), Value userInfo, bool repeats) {
        Weak<T> weakTarget(target);
        auto timer = monotonicTimerWithTimeIntervalRepeatsBlock(
            interval, repeats,
            [weakTarget, selector](Timer* fired) {
                if (Ref<T> strong = weakTarget.strongRef()) (strong.get()->*selector)(fired);
            },
            std::move(userInfo));
        RunLoop::current()->addTimer(timer.get(), kRunLoopDefaultMode);
        return timer;
    }

    Date fireDate() const;
    // Moves the next firing (earlier or later) and wakes the loop to look at it again.
    void setFireDate(Date date);
    double timeInterval() const { return _interval; }
    bool repeats() const { return _repeats; }
    const Value& userInfo() const { return _userInfo; }

    // Calls the block now without changing the schedule (a non-repeating timer is then invalid).
    void fire();
    // Stops the timer for good and takes it off its loops; safe from any thread and from its
    // own block.
    void invalidate();
    bool isValid() const;

    std::string description() const override;

private:
    ~Timer() override;
    friend class RunLoop;
    // Called by the loop when the fire date has come.
    void fireFromLoop(Date now);
    // Seconds until the next firing (negative once it is due), on the clock the timer counts: a
    // monotonic timer by uptime, as a date would round a short wait far from its epoch to none.
    double secondsUntilFire(Date now, double uptime) const;
    // Whether the loop is running the block: the timer is then neither due nor waited for.
    bool isFiring() const;

    const double _interval;
    const bool _repeats;
    Block _block;
    const Value _userInfo;
    mutable std::mutex _mutex;
    Date _fireDate;
    bool _monotonic = false;  // set before the timer is scheduled, never changed
    double _fireUptime = 0;  // when monotonic, stands for the fire date
    uint64_t _fireDateGeneration = 0;
    bool _valid = true;
    // Set while the block runs from the loop: a loop the block runs inside it (a modal dialog)
    // does not fire the timer a second time for the same date.
    bool _firing = false;
    LoopSet _loops;
};

}  // namespace pf
