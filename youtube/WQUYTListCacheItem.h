#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <atomic>

// A preloaded feed result held for a while: the result (null when the load failed) and how many
// seconds it stays fresh from its creation; 0 keeps it for good.
class WQUYTListCacheItem final : public pf::Object {
public:
    WQUYTListCacheItem() : _creationDate(pf::Date::now()) {}

    const pf::Ref<pf::Object>& results() const { return _results; }
    void setResults(pf::Ref<pf::Object> results) { _results = std::move(results); }
    double timeInterval() const { return _timeInterval.load(); }
    void setTimeInterval(double seconds) { _timeInterval.store(seconds); }
    bool hasExpired() const {
        double interval = timeInterval();
        return interval > 0 && pf::Date::now().timeIntervalSinceDate(_creationDate) >= interval;
    }

private:
    const pf::Date _creationDate;
    pf::Ref<pf::Object> _results;
    std::atomic<double> _timeInterval{0};
};
