/*
 * Keeps one process-wide handler behind a mutex and passes each restart or shutdown request to it;
 * with none installed, the request ends in the log.
 */
#include "platform/services/SystemApplicationService.h"

#include "platform/services/KRXLog.h"

#include <mutex>

namespace pf {
namespace {

std::mutex handlerMutex;
SystemApplicationService::Handler* installedHandler = nullptr;

}  // namespace

void SystemApplicationService::setShutDownHandler(Handler handler) {
    std::lock_guard lock(handlerMutex);
    delete installedHandler;
    installedHandler = handler ? new Handler(std::move(handler)) : nullptr;
}

void SystemApplicationService::shutDown(bool reboot) {
    Handler handler;
    {
        std::lock_guard lock(handlerMutex);
        // Copied under the lock and called after its release, so a handler may itself call
        // setShutDownHandler.
        if (installedHandler) handler = *installedHandler;
    }
    _KRXLog(3, kKRXSystemLog, "System %s requested%s", reboot ? "restart" : "shutdown",
            handler ? "" : " (no handler installed; nothing done)");
    if (handler) handler(reboot);
}

}  // namespace pf
