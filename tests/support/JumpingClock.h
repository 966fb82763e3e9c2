#pragma once

#include "platform/foundation/Clock.h"

#include <memory>
#include <mutex>

// A manual clock whose wall date can also jump while its monotonic count stands still, as when
// the box sets its date from the network; and whose machine can be suspended, when the wall date
// and the boot-time count move on while the monotonic count stands still.
class JumpingClock final : public pf::Clock {
public:
    JumpingClock() = default;
    JumpingClock(pf::Date date, double uptime) : _date(date), _uptime(uptime) {}

    // Installs a jumping clock that goes on from the current clock's date and uptime, so that
    // what is already scheduled keeps its time.
    static std::shared_ptr<JumpingClock> continuingCurrent() {
        auto current = pf::Clock::current();
        auto clock = std::make_shared<JumpingClock>(current->date(), current->uptime());
        pf::Clock::setCurrent(clock);
        return clock;
    }

    pf::Date date() const override {
        std::lock_guard lock(_mutex);
        return _date;
    }
    double uptime() const override {
        std::lock_guard lock(_mutex);
        return _uptime;
    }
    double bootTime() const override {
        std::lock_guard lock(_mutex);
        return _uptime + _suspended;
    }
    bool advancesOnItsOwn() const override { return false; }

    void advance(double seconds) { change(seconds, seconds, 0); }
    void jumpWallDate(double seconds) { change(seconds, 0, 0); }
    void suspend(double seconds) { change(seconds, 0, seconds); }

private:
    void change(double wall, double monotonic, double suspended) {
        {
            std::lock_guard lock(_mutex);
            _date = _date.dateByAddingTimeInterval(wall);
            _uptime += monotonic;
            _suspended += suspended;
        }
        wakeSleepers();
    }
    mutable std::mutex _mutex;
    pf::Date _date{1000};
    double _uptime = 1000;
    double _suspended = 0;
};

// Puts the system clock back when it goes, also when a test ends early.
struct SystemClockBack {
    ~SystemClockBack() { pf::Clock::setCurrent(nullptr); }
};
