#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXController;

// The settings screens of other features, by class name ("SettingsNetworkViewController"): each
// feature registers its maker at start-up, and the Settings screens open what is registered. A
// name nobody registered makes no screen, and its row does nothing. Any thread.
namespace SettingsScreens {

using Maker = std::function<pf::Ref<GXController>()>;

// Replaces an earlier maker of that name; an empty maker removes it.
void registerScreen(const std::string& className, Maker maker);
bool hasScreen(const std::string& className);
// Null when nothing is registered under the name or its maker made none.
pf::Ref<GXController> makeScreen(const std::string& className);

}  // namespace SettingsScreens
