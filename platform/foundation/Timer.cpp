/*
 * Runs a block at a date or, for a monotonic timer, at an uptime that jumps of the wall date do
 * not move. A loop asks secondsUntilFire() how long is left and calls fireFromLoop(), which runs
 * the block and then either invalidates the timer or works out its next time. The mutex guards the
 * schedule and the flags and is released while the block runs. A generation counter tells
 * fireFromLoop() whether the schedule was changed meanwhile.
 */
#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pf {

// A repeating interval is raised to at least 0.0001 because fireFromLoop() divides by it; a
// one-shot timer keeps zero or a negative value.
Timer::Timer(Date fireDate, double interval, bool repeats, Block block, Value userInfo)
    : _interval(repeats ? std::max(interval, 0.0001) : interval),
      _repeats(repeats),
      _block(std::move(block)),
      _userInfo(std::move(userInfo)),
      _fireDate(fireDate) {}

Timer::~Timer() = default;

Ref<Timer> Timer::timerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block) {
    return make<Timer>(Clock::currentDate().dateByAddingTimeInterval(interval), interval, repeats,
                       std::move(block));
}

Ref<Timer> Timer::scheduledTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                            Block block) {
    auto timer = timerWithTimeIntervalRepeatsBlock(interval, repeats, std::move(block));
    RunLoop::current()->addTimer(timer.get(), kRunLoopDefaultMode);
    return timer;
}

Ref<Timer> Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block) {
    auto timer = monotonicTimerWithTimeIntervalRepeatsBlock(interval, repeats, std::move(block));
    RunLoop::current()->addTimer(timer.get(), kRunLoopDefaultMode);
    return timer;
}

Ref<Timer> Timer::monotonicTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats, Block block,
                                                             Value userInfo) {
    auto timer = make<Timer>(Clock::currentDate().dateByAddingTimeInterval(interval), interval, repeats,
                             std::move(block), std::move(userInfo));
    // Set before a loop can know the timer, and read later without the mutex.
    timer->_monotonic = true;
    timer->_fireUptime = Clock::currentUptime() + interval;
    return timer;
}

Date Timer::fireDate() const {
    // A monotonic timer's date is worked out afresh from the monotonic time left, so a jump of the
    // wall date carries it along; the loops themselves count such a timer by uptime.
    if (!_monotonic) {
        std::lock_guard lock(_mutex);
        return _fireDate;
    }
    const auto clock = Clock::current();
    const Date now = clock->date();
    const double uptime = clock->uptime();
    std::lock_guard lock(_mutex);
    // At uptime 100 with `_fireUptime` 130, the answer is 30 seconds after the present date.
    return now.dateByAddingTimeInterval(_fireUptime - uptime);
}

double Timer::secondsUntilFire(Date now, double uptime) const {
    std::lock_guard lock(_mutex);
    return _monotonic ? _fireUptime - uptime : _fireDate.timeIntervalSinceDate(now);
}

void Timer::setFireDate(Date date) {
    const auto clock = Clock::current();
    const double uptime = clock->uptime();
    const double fromNow = date.timeIntervalSinceDate(clock->date());
    {
        std::lock_guard lock(_mutex);
        if (!_valid) return;
        _fireDate = date;
        // Both forms are kept in step whatever the timer's kind: a date 10 seconds ahead, set at
        // uptime 500, gives 510.
        _fireUptime = uptime + fromNow;
        ++_fireDateGeneration;
    }
    // A loop may be asleep until the old time and has to work out its wait again.
    _loops.wakeAll();
}

bool Timer::isValid() const {
    std::lock_guard lock(_mutex);
    return _valid;
}

// Firing by hand leaves a repeating timer's schedule alone; a one-shot timer is used up by it.
void Timer::fire() {
    if (!isValid()) return;
    Ref<Timer> protectedThis(this);
    if (_block) _block(this);
    if (!_repeats) invalidate();
}

bool Timer::isFiring() const {
    std::lock_guard lock(_mutex);
    return _firing;
}

void Timer::fireFromLoop(Date now) {
    Ref<Timer> protectedThis(this);
    uint64_t generation;
    Date scheduled;
    double scheduledUptime;
    {
        std::lock_guard lock(_mutex);
        // `_firing` keeps a loop run from inside the block, or a second loop holding the timer,
        // from starting the block again.
        if (!_valid || _firing) return;
        _firing = true;
        generation = _fireDateGeneration;
        scheduled = _fireDate;
        scheduledUptime = _fireUptime;
    }
    // The mutex is free here because the block may call setFireDate() or invalidate(), which take
    // it.
    if (_block) _block(this);
    {
        std::lock_guard lock(_mutex);
        _firing = false;
    }
    if (!_repeats) {
        invalidate();
        return;
    }
    const double uptime = _monotonic ? Clock::currentUptime() : 0;
    std::lock_guard lock(_mutex);
    // A block that moved its own fire date wins over the interval.
    if (!_valid || generation != _fireDateGeneration) return;
    // Firings missed while the loop was busy (or the clock jumped) are skipped, not caught up.
    if (_monotonic) {
        // Scheduled for 100 with interval 10 and now at 125, two firings were missed and the next
        // is 130. Counting from the scheduled time, not from now, keeps the rhythm from drifting.
        double missed = std::floor((uptime - scheduledUptime) / _interval);
        _fireUptime = scheduledUptime + (std::max(missed, 0.0) + 1) * _interval;
        return;
    }
    // `now` is the date the loop passed in, so time spent in the block is not counted here. If the
    // clock was set back, `missed` is negative, counts as 0, and the date moves on by one
    // interval.
    double missed = std::floor(now.timeIntervalSinceDate(scheduled) / _interval);
    _fireDate = scheduled.dateByAddingTimeInterval((std::max(missed, 0.0) + 1) * _interval);
}

void Timer::invalidate() {
    Ref<Timer> protectedThis(this);
    {
        std::lock_guard lock(_mutex);
        _valid = false;
    }
    _loops.removeFromAll(this);
}

// fireDate() and isValid() lock one after the other, so the two values can stem from different
// moments.
std::string Timer::description() const {
    char text[128];
    std::snprintf(text, sizeof text, "<Timer %p fire %.3f interval %g%s>",
                  static_cast<const void*>(this), fireDate().timeIntervalSinceReferenceDate(),
                  _interval, isValid() ? "" : " invalid");
    return text;
}

}  // namespace pf
