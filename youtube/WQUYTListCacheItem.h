#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/Clock.h"

#include <atomic>

// A preloaded feed result held for a while: the result (null when the load failed) and how many
// seconds it stays fresh from its creation; 0 keeps it for good. Time is the monotonic clock's,
// so a wall clock set back does not keep it fresh for the jump's length. It ends when now reaches
// creation plus interval: now minus creation can come out a last bit short of the interval, and
// the item then stayed fresh a whole interval after it was made.
class WQUYTListCacheItem final : public pf::Object {
public:
    WQUYTListCacheItem() : _creationUptime(pf::Clock::currentUptime()) {}

    const pf::Ref<pf::Object>& results() const { return _results; }
    void setResults(pf::Ref<pf::Object> results) { _results = std::move(results); }
    double timeInterval() const { return _timeInterval.load(); }
    void setTimeInterval(double seconds) { _timeInterval.store(seconds); }
    bool hasExpired() const {
        double interval = timeInterval();
        return interval > 0 && pf::Clock::currentUptime() >= _creationUptime + interval;
    }

private:
    const double _creationUptime;
    pf::Ref<pf::Object> _results;
    std::atomic<double> _timeInterval{0};
};
