/*
 * Samples the kernel's memory figures on a repeating timer and calls the warning when a sample
 * turns from no pressure to pressure. Each sample reads two small files under _root and hands
 * their texts to pressureFromTexts, which decides without touching the disk. The last answer is
 * kept in _underPressure, so a long spell of pressure warns once, and a new warning needs a sample
 * without pressure in between.
 */
#include "platform/services/MemoryPressureMonitor.h"

#include "platform/foundation/Timer.h"

#include <charconv>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace pf {

namespace {

// The kernel's files tell no size, so they are read to their end (a few lines; capped).
std::optional<std::string> readSmallFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    // The cap is tested between reads, so the text can pass 64 KiB by up to 4095 bytes: at 65535
    // bytes one more read of 4096 is still allowed.
    while (text.size() < 64 * 1024) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    return text;
}

std::optional<double> number(std::string_view text) {
    double value = 0;
    // from_chars ignores the locale, so the decimal point is always a dot, and it stops at the
    // first character that does not fit. Text without a leading number gives none.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// "some avg10=12.00 avg60=… total=…": the first figure of the "some" line.
std::optional<double> pressureAverage(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("some ")) continue;
        // Skips the five characters of "some ", and below the six of "avg10=": "some avg10=12.00
        // avg60=3.00" yields "12.00" and so 12.
        std::istringstream fields(line.substr(5));
        for (std::string field; fields >> field;)
            if (field.starts_with("avg10=")) return number(std::string_view(field).substr(6));
    }
    return std::nullopt;
}

// The kB figure of one meminfo line.
std::optional<double> meminfoValue(const std::string& text, std::string_view key) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The colon must follow the key directly, so a longer name that merely begins with the key
        // does not match. The size test comes first to keep the index inside the line.
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ':') continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::string figure;
        fields >> figure;
        return number(figure);
    }
    return std::nullopt;
}

}  // namespace

Ref<MemoryPressureMonitor> MemoryPressureMonitor::shared() {
    static auto* monitor = new Ref<MemoryPressureMonitor>(make<MemoryPressureMonitor>());
    return *monitor;
}

MemoryPressureMonitor::MemoryPressureMonitor() = default;

MemoryPressureMonitor::~MemoryPressureMonitor() { stop(); }

void MemoryPressureMonitor::startWithWarning(Warning warning) {
    _warning = std::move(warning);
    // A running timer is kept, so a second start swaps the warning without taking a sample at
    // once.
    if (_timer) return;
    // The monitor holds the timer and the timer holds the block; a strong reference here would
    // close that circle and keep the monitor alive.
    Weak<MemoryPressureMonitor> weakSelf(this);
    _timer = Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSampleInterval, true, [weakSelf](Timer*) {
        if (auto self = weakSelf.strongRef()) self->sample();
    });
    // Comes after _timer is set, so a warning that calls stop during this first sample finds a
    // timer to invalidate.
    sample();
}

// Leaves _underPressure as it was, so a restart during the same spell of pressure does not warn
// again.
void MemoryPressureMonitor::stop() {
    if (_timer) _timer->invalidate();
    _timer = nullptr;
}

std::optional<bool> MemoryPressureMonitor::isUnderPressure() const {
    std::string base = _root.ends_with('/') ? _root : _root + "/";
    return pressureFromTexts(readSmallFile(base + "proc/pressure/memory"), readSmallFile(base + "proc/meminfo"));
}

std::optional<bool> MemoryPressureMonitor::pressureFromTexts(const std::optional<std::string>& pressure,
                                                             const std::optional<std::string>& meminfo) {
    // The fallback also applies when the pressure text has no readable avg10 figure. The
    // comparison is strict: 10.00 is not pressure, 10.01 is.
    if (pressure)
        if (auto average = pressureAverage(*pressure)) return *average > kThresholdPercent;
    if (!meminfo) return std::nullopt;
    auto total = meminfoValue(*meminfo, "MemTotal");
    auto available = meminfoValue(*meminfo, "MemAvailable");
    if (!total || !available || *total <= 0) return std::nullopt;
    // Multiplied out instead of dividing: with 8000000 kB in total, 700000 available gives
    // 70000000 < 80000000 and counts as pressure, while exactly 800000 does not.
    return *available * 100 < *total * kThresholdPercent;
}

void MemoryPressureMonitor::sample() {
    // The warning may drop the last outside reference to the monitor; this one keeps it alive
    // until the method ends.
    Ref<MemoryPressureMonitor> protectedThis(this);
    bool now = isUnderPressure().value_or(false);
    bool rose = now && !_underPressure;
    // Stored before the warning runs, so a sample taken from inside the warning sees no new rise.
    // An unknown state counts as no pressure.
    _underPressure = now;
    if (rose && _warning) _warning();
}

}  // namespace pf
