/*
 * Keeps one start time per activity name in a mutex-guarded map and appends the time since then to
 * each line it writes. The first line stores the start and shows +0.000 s; stopping removes the
 * entry, so the next line starts over.
 */
#include "platform/services/KRXTimeProfiler.h"

#include "platform/foundation/Clock.h"
#include "platform/services/KRXLog.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

constexpr int kProfileLevel = 6;

struct Activities {
    std::mutex lock;
    // The uptime of each running activity's first line.
    std::map<std::string, double, std::less<>> starts;
};

Activities& activities() {
    static Activities shared;
    return shared;
}

}  // namespace

void KRXTimeProfiler::logActivity(std::string_view activity, const std::string& message) {
    if (!KRXLogIsEnabled(kProfileLevel, activity)) return;
    const double now = pf::Clock::currentUptime();
    double start = now;
    {
        Activities& all = activities();
        std::lock_guard guard(all.lock);
        // The transparent comparator lets the string_view be looked up directly; a string is built
        // only when an activity begins.
        auto found = all.starts.find(activity);
        if (found == all.starts.end()) all.starts.emplace(std::string(activity), now);
        else start = found->second;
    }
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, " (+%.3f s)", now - start);
    KRXLogWrite(kProfileLevel, activity, message + elapsed, false);
}

void KRXTimeProfiler::stopProfilingActivity(std::string_view activity) {
    Activities& all = activities();
    std::lock_guard guard(all.lock);
    if (auto found = all.starts.find(activity); found != all.starts.end()) all.starts.erase(found);
}
