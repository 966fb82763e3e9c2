#pragma once

#include "platform/foundation/Clock.h"

#include <mutex>

// A manual clock whose wall date can also jump while its monotonic count stands still, as when
// the box sets its date from the network.
class JumpingClock final : public pf::Clock {
public:
    pf::Date date() const override {
        std::lock_guard lock(_mutex);
        return _date;
    }
    double uptime() const override {
        std::lock_guard lock(_mutex);
        return _uptime;
    }
    bool advancesOnItsOwn() const override { return false; }

    void advance(double seconds) { change(seconds, seconds); }
    void jumpWallDate(double seconds) { change(seconds, 0); }

private:
    void change(double wall, double monotonic) {
        {
            std::lock_guard lock(_mutex);
            _date = _date.dateByAddingTimeInterval(wall);
            _uptime += monotonic;
        }
        wakeSleepers();
    }
    mutable std::mutex _mutex;
    pf::Date _date{1000};
    double _uptime = 1000;
};
