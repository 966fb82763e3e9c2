#pragma once

#include <utility>
#include <vector>

namespace duzuraz::ase {

// The streaming engine's named log switches: each logger registers its name and its "enabled"
// flag during static start-up, and whoever configures logging turns them on by name.
using LoggerSwitch = std::pair<const char*, bool*>;
std::vector<LoggerSwitch>& getLoggers();

// The HTTP-attempt logger's switch, registered as "HttpAttempt"; off until configured.
bool& httpAttemptLoggingEnabled();

}  // namespace duzuraz::ase
