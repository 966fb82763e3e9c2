/*
 * Turns the login manager's PrepareForSleep signal into the power manager's sleep and wake calls,
 * and holds up to two inhibitor locks as file descriptors. logind keeps a lock in force while its
 * descriptor is open, so closing it is the release, and -1 stands for a lock not held. The delay
 * lock is taken at construction, dropped once sleepDevice returns and taken again on resume; the
 * idle lock follows take and release. Without a bus no lock is requested and take answers false.
 */
#include "platform/services/LogindPowerWatch.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/network/DBusClient.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPowerManager.h"

#include <unistd.h>

namespace pf {
namespace {
constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

// Resetting to -1 makes a second call harmless and keeps a descriptor number that has since been
// reused from being closed.
void closeLock(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}
}  // namespace

LogindPowerWatch::LogindPowerWatch() {
    std::string reason;
    _bus = DBusClient::connectToSystemBus(&reason);
    if (!_bus) {
        _KRXLog(3, kKRXPowerManagementLog, "No login manager (%@); suspends go unannounced", reason);
        return;
    }
    _bus->subscribe(kLogin, kManager, "PrepareForSleep", kLoginPath,
                    [this](const std::string&, const std::string&, GVariant* parameters) {
                        gboolean sleeping = FALSE;
                        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) g_variant_get(parameters, "(b)", &sleeping);
                        prepareForSleep(sleeping);
                    });
    _delayLock = inhibit("sleep", "The box announces that it goes to sleep", "delay");
}

LogindPowerWatch::~LogindPowerWatch() {
    // The subscription's callback holds a bare this, so the bus is dropped before the locks that
    // the callback works on.
    _bus.reset();
    closeLock(_delayLock);
    closeLock(_idleLock);
}

// Needs a live _bus, which the callers see to. A refusal is logged and gives a negative
// descriptor, which reads as not held, so a later take or resume asks again.
int LogindPowerWatch::inhibit(const char* what, const char* why, const char* mode) {
    std::string error;
    int fd = _bus->callForFileDescriptor(kLogin, kLoginPath, kManager, "Inhibit",
                                         g_variant_new("(ssss)", what, "Vimmera", why, mode), &error);
    if (fd < 0) _KRXLog(3, kKRXPowerManagementLog, "The login manager refused a %@ lock (%@)", std::string(what), error);
    return fd;
}

void LogindPowerWatch::prepareForSleep(bool sleeping) {
    if (sleeping) {
        // Observers run inside the post; only then may the machine go.
        KRXPowerManager::sleepDevice();
        closeLock(_delayLock);
        return;
    }
    KRXPowerManager::wakeDevice();
    // A resume that finds the lock still held keeps it; asking again would overwrite the open
    // descriptor and leak it.
    if (_delayLock < 0) _delayLock = inhibit("sleep", "The box announces that it goes to sleep", "delay");
}

bool LogindPowerWatch::take() {
    if (!_bus) return false;
    if (_idleLock < 0) _idleLock = inhibit("idle", "Playback keeps the box awake", "block");
    return _idleLock >= 0;
}

void LogindPowerWatch::release() { closeLock(_idleLock); }

}  // namespace pf
