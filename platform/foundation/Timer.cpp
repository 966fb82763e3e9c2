#include "platform/foundation/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pf {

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

Date Timer::fireDate() const {
    std::lock_guard lock(_mutex);
    return _fireDate;
}

void Timer::setFireDate(Date date) {
    {
        std::lock_guard lock(_mutex);
        if (!_valid) return;
        _fireDate = date;
        ++_fireDateGeneration;
    }
    _loops.wakeAll();
}

bool Timer::isValid() const {
    std::lock_guard lock(_mutex);
    return _valid;
}

void Timer::fire() {
    if (!isValid()) return;
    Ref<Timer> protectedThis(this);
    if (_block) _block(this);
    if (!_repeats) invalidate();
}

void Timer::fireFromLoop(Date now) {
    Ref<Timer> protectedThis(this);
    uint64_t generation;
    Date scheduled;
    {
        std::lock_guard lock(_mutex);
        if (!_valid) return;
        generation = _fireDateGeneration;
        scheduled = _fireDate;
    }
    if (_block) _block(this);
    if (!_repeats) {
        invalidate();
        return;
    }
    std::lock_guard lock(_mutex);
    // A block that moved its own fire date wins over the interval.
    if (!_valid || generation != _fireDateGeneration) return;
    // Firings missed while the loop was busy (or the clock jumped) are skipped, not caught up.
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

std::string Timer::description() const {
    char text[128];
    std::snprintf(text, sizeof text, "<Timer %p fire %.3f interval %g%s>",
                  static_cast<const void*>(this), fireDate().timeIntervalSinceReferenceDate(),
                  _interval, isValid() ? "" : " invalid");
    return text;
}

}  // namespace pf
