#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

class Error;
class FileDescriptorSource;

// The system-wide notification posted whenever the machine's clock is set.
inline constexpr const char* kSignificantTimeChangeSystemNotification = "SignificantTimeChangeNotification";

// The box's time service. The shell gives it a source time (the last known good time) early at
// every start; the machine's own time synchronisation weighs it, so the service only keeps it.
// Once set up, it tells every program of the box through the system-wide notification above
// whenever the clock is set. Completions arrive on the main run loop. Main thread.
class TimeService {
public:
    // An empty error on success.
    using Done = std::function<void(const std::string& error)>;

    struct SourceTime {
        std::string source;
        double secondsSinceReferenceDate = 0;  // since 1 January 2001
        double uncertainty = 0;                // seconds
    };

    static TimeService& shared();

    void setSourceTime(const std::string& source, double secondsSinceReferenceDate, double uncertainty);
    // The last source time given, for tools and tests.
    std::optional<SourceTime> lastSourceTime() const;

    // Starts watching for the clock being set; completes at once (with the reason when the
    // machine gives no way to watch).
    void setUpTime(double timeout, Done done);
    // The zone follows the machine's; nothing to prepare.
    void setUpTimeZone(Done done);
    // Whether the machine says its clock is synchronised with network time.
    bool isSynchronized();

    // What the watch does when the clock was set; tests call it, as they may not set the clock.
    void clockWasSet();

private:
    TimeService() = default;
    bool startWatching(std::string* reason);
    void rearm();

    mutable std::mutex _lock;
    std::optional<SourceTime> _source;
    int _timer = -1;
    Ref<FileDescriptorSource> _watch;
};

}  // namespace pf
