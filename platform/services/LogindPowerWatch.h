#pragma once

#include "platform/services/IdleSleepInhibitor.h"

#include <memory>
#include <string>

namespace pf {

class DBusClient;

// The machine's login manager on the system bus, for the power manager: a suspend it announces
// (PrepareForSleep) is posted as the box's will-sleep, the resume as will-wake, and a delay lock
// is held so that the will-sleep observers have run before the machine suspends; and idle
// sleep is held off through its idle lock. Main thread.
class LogindPowerWatch final : public IdleSleepInhibitor {
public:
    LogindPowerWatch();
    ~LogindPowerWatch() override;
    bool isConnected() const { return _bus != nullptr; }
    // Whether the delay lock is held now (taken at start and after each resume).
    bool holdsDelayLock() const { return _delayLock >= 0; }

    bool take() override;
    void release() override;

private:
    void prepareForSleep(bool sleeping);
    int inhibit(const char* what, const char* why, const char* mode);

    std::unique_ptr<DBusClient> _bus;
    int _delayLock = -1;
    int _idleLock = -1;
};

}  // namespace pf
