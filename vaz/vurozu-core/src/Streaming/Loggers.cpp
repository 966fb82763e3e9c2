/*
 * Keeps the log switches in function-local statics, created on first use, so registration during
 * static start-up works in whatever order source files are initialized.
 */
#include "vaz/vurozu-core/src/Streaming/Loggers.h"

namespace duzuraz::ase {

std::vector<LoggerSwitch>& getLoggers() {
    static std::vector<LoggerSwitch> loggers;
    return loggers;
}

bool& httpAttemptLoggingEnabled() {
    static bool enabled = false;
    return enabled;
}

namespace {
const bool kHttpAttemptRegistered = [] {
    // The list stores the flag's address, so a later change through it takes effect directly.
    getLoggers().emplace_back("HttpAttempt", &httpAttemptLoggingEnabled());
    return true;
}();
}  // namespace

}  // namespace duzuraz::ase
