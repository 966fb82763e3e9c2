#include "settings/app/SettingsScreens.h"

#include "ui/core/controllers/GXController.h"

#include <map>
#include <mutex>

namespace SettingsScreens {
namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, Maker> makers;
};

Registry& registry() {
    static Registry* shared = new Registry;
    return *shared;
}

Maker makerFor(const std::string& className) {
    Registry& screens = registry();
    std::lock_guard<std::mutex> hold(screens.lock);
    auto found = screens.makers.find(className);
    return found == screens.makers.end() ? Maker() : found->second;
}

}  // namespace

void registerScreen(const std::string& className, Maker maker) {
    Registry& screens = registry();
    std::lock_guard<std::mutex> hold(screens.lock);
    if (maker)
        screens.makers[className] = std::move(maker);
    else
        screens.makers.erase(className);
}

pf::Ref<GXController> makeScreen(const std::string& className) {
    // Made outside the lock: a screen may ask for others as it is built.
    Maker maker = makerFor(className);
    return maker ? maker() : nullptr;
}

bool hasScreen(const std::string& className) { return bool(makerFor(className)); }

void unregisterAllScreensForTesting() {
    Registry& screens = registry();
    std::lock_guard<std::mutex> hold(screens.lock);
    screens.makers.clear();
}

}  // namespace SettingsScreens
