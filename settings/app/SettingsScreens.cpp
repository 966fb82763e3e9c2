/*
 * Keeps a process-wide table from class name to screen maker, guarded by one mutex. Features fill
 * it through registerScreen(), and makeScreen() looks a maker up and runs it.
 */
#include "settings/app/SettingsScreens.h"

#include "ui/core/controllers/GXController.h"

#include <map>
#include <mutex>

namespace SettingsScreens {
namespace {

std::mutex& makersLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Allocated once and never destroyed, like the lock, so lookups during process exit still find a
// live table. Callers must hold makersLock().
std::map<std::string, Maker>& makers() {
    static auto* table = new std::map<std::string, Maker>;
    return *table;
}

}  // namespace

void registerScreen(const std::string& className, Maker maker) {
    std::lock_guard guard(makersLock());
    if (maker) makers()[className] = std::move(maker);
    else makers().erase(className);
}

bool hasScreen(const std::string& className) {
    std::lock_guard guard(makersLock());
    return makers().count(className) > 0;
}

pf::Ref<GXController> makeScreen(const std::string& className) {
    Maker maker;
    {
        std::lock_guard guard(makersLock());
        auto found = makers().find(className);
        if (found == makers().end()) return nullptr;
        // The copy keeps the maker alive if another thread replaces or erases the entry while it
        // runs.
        maker = found->second;
    }
    // Outside the lock: a maker may look other screens up.
    return maker();
}

}  // namespace SettingsScreens
