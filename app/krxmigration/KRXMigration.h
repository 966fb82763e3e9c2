#pragma once

#include "platform/base/Value.h"

#include <functional>
#include <string>

namespace pf {
class Timer;
}

namespace krx {

class MigrationIdentity;

// A log line at a syslog priority, "%m" already spelled out.
using MigrationLog = std::function<void(int priority, const std::string& text)>;

struct MigrationEnvironment {
    MigrationIdentity& identity;
    MigrationLog log;
};

// The program: handles every launch event of the notification stream on the main queue until
// `lifetime` seconds have passed, then returns 0.
int MigrationToolMain(const MigrationEnvironment& environment, double lifetime);
// One launch event: the start event moves the preferences and answers; others are logged.
void HandleMigrationNotifyEvent(const MigrationEnvironment& environment, const pf::Value& event);
// Moves the root user's remote preferences to the target user; true when they were written there.
bool MigrateIRPreferencesToMobileUser(const MigrationEnvironment& environment);
// The lifetime timer's handler.
void StopRunLoop(pf::Timer* timer);

// The stream of system-wide notifications that start programs on demand.
inline constexpr const char* kMigrationEventStream = "com.zelto.notifyd.matching";
// How long the program lives once started.
inline constexpr double kMigrationToolLifetime = 20.0;

}  // namespace krx
