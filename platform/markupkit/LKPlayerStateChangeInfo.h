#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

// A player's state as the script hears it in a "statechange" event's detail.
class LKPlayerStateChangeInfo : public pf::Object {
public:
    // 1 active, 2 loading, 3 playing, 4 paused, 6 fast-forwarding, 7 rewinding, 8 inactive.
    explicit LKPlayerStateChangeInfo(int64_t state) : _state(state) {}

    int64_t state() const { return _state; }
    void setDuration(double seconds) { _duration = seconds; }
    void setElapsedTime(double seconds) { _elapsedTime = seconds; }

    // {"state": its name, "duration", "elapsedTime"}; an unknown state is named "".
    pf::Value jsonValue() const;

private:
    int64_t _state;
    double _duration = 0;
    double _elapsedTime = 0;
};
