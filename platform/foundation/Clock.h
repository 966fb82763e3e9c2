#pragma once

#include "platform/base/Date.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace pf {

// Something that waits for a moment of the current clock. When the clock is replaced or a manual
// clock is advanced, every sleeper is told so it can look at its deadline again.
class ClockSleeper {
public:
    virtual void clockDidChange() = 0;

protected:
    ~ClockSleeper() = default;
};

// Where everything time-driven reads the time: the wall date, and a monotonic count of seconds
// for deadlines. The system clock is current unless a test installs a manual one.
class Clock {
public:
    virtual ~Clock() = default;

    virtual Date date() const = 0;
    // Seconds that only ever grow; deadlines and time-outs are counted in them.
    virtual double uptime() const = 0;
    // Seconds that only ever grow and go on while the machine is suspended: an interval that
    // must run on while the box sleeps is counted in them. A clock that is never suspended
    // counts its uptime.
    virtual double bootTime() const { return uptime(); }
    // False for a clock that moves only when told to; a waiter then sleeps until it is told.
    virtual bool advancesOnItsOwn() const = 0;

    static std::shared_ptr<Clock> current();
    // Null puts the system clock back.
    static void setCurrent(std::shared_ptr<Clock> clock);
    static Date currentDate() { return current()->date(); }
    static double currentUptime() { return current()->uptime(); }
    static double currentBootTime() { return current()->bootTime(); }

    static void addSleeper(ClockSleeper* sleeper);
    static void removeSleeper(ClockSleeper* sleeper);

protected:
    // Wakes every sleeper; a manual clock calls it after each change of its time.
    static void wakeSleepers();
};

class SystemClock final : public Clock {
public:
    Date date() const override;
    double uptime() const override;
    double bootTime() const override;
    bool advancesOnItsOwn() const override { return true; }
};

// A clock for tests: it stands still until advanced, and advancing it wakes run loops and other
// waiters so that what has become due runs without anyone sleeping.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date start = Date(0), double uptime = 1000);

    // Makes a manual clock and installs it as the current clock.
    static std::shared_ptr<ManualClock> install(Date start = Date(0));

    Date date() const override;
    double uptime() const override;
    bool advancesOnItsOwn() const override { return false; }

    void advance(double seconds);

private:
    mutable std::mutex _mutex;
    Date _date;
    double _uptime;
};

// A condition variable whose time-outs are counted on the current clock. Waking on a clock change
// takes mutex() while the sleeper list is locked, so no sleeper (run loop, condition) may be made
// or destroyed while mutex() is held.
class ClockCondition final : private ClockSleeper {
public:
    ClockCondition();
    ~ClockCondition();
    ClockCondition(const ClockCondition&) = delete;
    ClockCondition& operator=(const ClockCondition&) = delete;

    std::mutex& mutex() { return _mutex; }
    void notifyAll() { _condition.notify_all(); }

    // Waits with `lock` (on mutex()) held until `done()` is true or the clock reaches `deadline`
    // (an uptime); answers done().
    template <typename Predicate>
    bool waitUntil(std::unique_lock<std::mutex>& lock, double deadline, Predicate done) {
        while (!done()) {
            auto clock = Clock::current();
            double left = deadline - clock->uptime();
            if (left <= 0) return false;
            waitFor(lock, *clock, left);
        }
        return true;
    }
    template <typename Predicate> void wait(std::unique_lock<std::mutex>& lock, Predicate done) {
        _condition.wait(lock, done);
    }

private:
    void clockDidChange() override;
    void waitFor(std::unique_lock<std::mutex>& lock, const Clock& clock, double seconds);

    std::mutex _mutex;
    std::condition_variable _condition;
};

}  // namespace pf
