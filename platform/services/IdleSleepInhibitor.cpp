/*
 * Hands out one process-wide inhibitor: the pointer last given to setShared() when it is not null,
 * else a built-in object made on first use and never deleted.
 */
#include "platform/services/IdleSleepInhibitor.h"

#include <atomic>

namespace pf {

namespace {
std::atomic<IdleSleepInhibitor*> installed{nullptr};
}

bool IdleSleepInhibitor::take() { return true; }

void IdleSleepInhibitor::release() {}

void IdleSleepInhibitor::setShared(IdleSleepInhibitor* inhibitor) { installed.store(inhibitor); }

IdleSleepInhibitor& IdleSleepInhibitor::shared() {
    static auto* builtIn = new IdleSleepInhibitor();
    IdleSleepInhibitor* inhibitor = installed.load();
    return inhibitor ? *inhibitor : *builtIn;
}

}  // namespace pf
