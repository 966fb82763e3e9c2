#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {

class Timer;

// Watches the machine's memory and tells once each time it comes under pressure: every 10 s it
// reads the kernel's pressure figure ("some avg10" of /proc/pressure/memory, the share of time
// tasks waited for memory); where that file is missing or unreadable, memory counts as under
// pressure while MemAvailable of /proc/meminfo is below 10 % of MemTotal. The warning runs on
// the main run loop. Main thread.
class MemoryPressureMonitor final : public Object {
public:
    static constexpr double kSampleInterval = 10;
    static constexpr double kThresholdPercent = 10;

    using Warning = std::function<void()>;

    static Ref<MemoryPressureMonitor> shared();
    MemoryPressureMonitor();

    // Samples now and every interval from then on; a second start replaces the warning.
    void startWithWarning(Warning warning);
    void stop();
    // One sample; the warning runs when memory has just come under pressure.
    void sample();
    // Where "proc/…" is read from: "/" on the box, a fixture folder in tests.
    void setRoot(std::string root) { _root = std::move(root); }

    // Whether memory is under pressure now; none when neither file can be read.
    std::optional<bool> isUnderPressure() const;
    // The same from the two files' texts (none: the file is missing or unreadable).
    static std::optional<bool> pressureFromTexts(const std::optional<std::string>& pressure,
                                                 const std::optional<std::string>& meminfo);

private:
    ~MemoryPressureMonitor() override;

    std::string _root = "/";
    Warning _warning;
    Ref<Timer> _timer;
    bool _underPressure = false;
};

}  // namespace pf
