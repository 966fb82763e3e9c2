#pragma once

#include "platform/base/Format.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The box's logger. A line has a level from 1 (most severe) to 6 (most verbose) and a component;
// _KRXLog writes it only when the internal log level reaches its level and its component is
// enabled (the system component always is). _KRXForceLog writes whatever the level and the
// enabled components. Lines go to stderr and, appended, to the log file under the box root,
// unless their component was enabled with a handler, which then receives them instead.
// Every function here may be called from any thread.

inline constexpr const char* kKRXSystemLog = "system";
inline constexpr const char* kKRXJSLogComponent = "JavaScript";
inline constexpr const char* kKRXPowerManagementLog = "PowerManagement";

inline constexpr int kKRXLogDefaultLevel = 3;

// Receives the formatted message of each line of its component.
using KRXLogHandler = std::function<void(const std::string& message)>;

// A component as given to the logger: its name, whether it is on, and an optional handler.
struct KRXLogComponentConfiguration {
    KRXLogComponentConfiguration(const char* name) : component(name) {}
    KRXLogComponentConfiguration(std::string name, bool on = true, KRXLogHandler h = nullptr)
        : component(std::move(name)), enabled(on), handler(std::move(h)) {}

    std::string component;
    bool enabled = true;
    KRXLogHandler handler;
};

// Sets the domain (which names the log file) and the components that stay enabled; components
// enabled earlier are dropped.
void KRXLogInitialize(std::string_view domain,
                      const std::vector<KRXLogComponentConfiguration>& persistentComponents);
// Enables one more component; with a handler its lines go to the handler only.
void KRXLogEnableComponent(std::string_view component, KRXLogHandler handler = nullptr);
bool KRXLogIsComponentEnabled(std::string_view component);

int KRXLogLevel();
// Clamped to 0 (nothing but forced lines) to 6 (everything).
void KRXLogSetLevel(int level);
// Whether _KRXLog would write a line of this level and component.
bool KRXLogIsEnabled(int level, std::string_view component);

// The formatted line, already filtered; `forced` tells _KRXForceLog lines apart.
void KRXLogWrite(int level, std::string_view component, const std::string& message, bool forced);

template <typename... Args>
void _KRXLog(int level, std::string_view component, std::string_view format, const Args&... args) {
    if (!KRXLogIsEnabled(level, component)) return;
    const pf::FormatArg list[] = {pf::FormatArg(args)..., pf::FormatArg()};
    std::span<const pf::FormatArg> span(list, sizeof...(Args));
    KRXLogWrite(level, component, pf::formatArgs(format, span), false);
}

template <typename... Args>
void _KRXForceLog(int level, std::string_view component, std::string_view format, const Args&... args) {
    const pf::FormatArg list[] = {pf::FormatArg(args)..., pf::FormatArg()};
    std::span<const pf::FormatArg> span(list, sizeof...(Args));
    KRXLogWrite(level, component, pf::formatArgs(format, span), true);
}

// Test hooks: a sink that sees every written line, and a reset to the state before start-up
// (closes the log file, so the next line opens it under the current box root).
struct KRXLogLine {
    int level;
    std::string component;
    std::string message;
    bool forced;
};
void KRXLogSetTestSink(std::function<void(const KRXLogLine&)> sink);
void KRXLogResetForTesting();
// The file lines are appended to; empty when no box root can be found.
std::string KRXLogFilePath();
