#pragma once

#include "platform/base/Format.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// The facade's console-logging switchboard. `logEnabled` is the switch the client library's
// console sink asks (through the facade) before it prints; beside it a set of trace areas, a
// stack to save and restore that set, and a log-everything switch filter the two log operations.
// The switches may be read from any thread; the set and the stack are taken under one lock.
class Logger {
public:
    static Logger& sharedInstance();
    Logger() = default;

    bool logEnabled() const { return _logEnabled.load(); }
    void setLogEnabled(bool enabled) { _logEnabled = enabled; }
    bool logAll() const { return _logAll.load(); }
    void setLogAll(bool all) { _logAll = all; }

    std::set<std::string> traceAreas() const;
    void setTraceAreas(std::set<std::string> areas);
    std::vector<std::set<std::string>> traceAreasStack() const;
    void setTraceAreasStack(std::vector<std::set<std::string>> stack);

    // Saves the set on top of the stack and starts an empty one; a pop restores the last saved
    // set (nothing without one).
    void pushTraceAreas();
    void popTraceAreas();
    void addTraceArea(const std::string& area);
    void removeTraceArea(const std::string& area);
    void addTraceAreaWithSet(const std::set<std::string>& areas);
    void removeAllTraceAreas();

    // The formatted line, or none when the filter drops it. A line that passes also goes to the
    // box's log at debug level.
    template <typename... Args>
    std::optional<std::string> logMessage(const std::optional<std::string>& area, std::string_view format,
                                          const Args&... args) {
        if (!passes(area)) return std::nullopt;
        const std::string text = pf::format(format, args...);
        return write(area ? pf::format("RUDUDUVOZA (%@): %@", *area, text) : pf::format("RUDUDUVOZA: %@", text));
    }
    template <typename... Args>
    std::optional<std::string> logFunctionLineMessage(const std::optional<std::string>& area, const char* function,
                                                      int line, std::string_view format, const Args&... args) {
        if (!passes(area)) return std::nullopt;
        const std::string text = pf::format(format, args...);
        const char* name = function ? function : "";
        return write(area ? pf::format("RUDUDUVOZA (%@): %s [Line %d]: %@", *area, name, line, text)
                          : pf::format("RUDUDUVOZA: %s [Line %d]: %@", name, line, text));
    }

private:
    bool passes(const std::optional<std::string>& area) const;
    std::string write(std::string line);

    std::atomic<bool> _logEnabled{true};
    std::atomic<bool> _logAll{false};
    mutable std::mutex _areasLock;
    std::set<std::string> _traceAreas;
    std::vector<std::set<std::string>> _traceAreasStack;
};
