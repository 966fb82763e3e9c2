#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXController;

// The settings screens by class name. Each feature registers the makers of its own screens at
// start-up (the Settings application sits above none of them); a name nobody registered makes
// no screen, and the row that asks for it does nothing. Main thread.
namespace SettingsScreens {

using Maker = std::function<pf::Ref<GXController>()>;

// A second registration of a name replaces the first; an empty maker removes the name.
void registerScreen(const std::string& className, Maker maker);
// A new screen of that class; null when none is registered.
pf::Ref<GXController> makeScreen(const std::string& className);
bool hasScreen(const std::string& className);
void unregisterAllScreensForTesting();

}  // namespace SettingsScreens
