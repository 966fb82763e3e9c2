#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class GXApplianceInfo;
class GXController;
class GXMerchant;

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

// A channel's own settings screens, made for one channel or for one appliance. A class with no
// maker of that kind cannot be made that way.
using MerchantMaker = std::function<pf::Ref<GXController>(const pf::Ref<GXMerchant>& merchant)>;
using ApplianceMaker = std::function<pf::Ref<GXController>(const pf::Ref<GXApplianceInfo>& appliance)>;
void registerMerchantScreen(const std::string& className, MerchantMaker maker);
void registerApplianceScreen(const std::string& className, ApplianceMaker maker);
bool hasMerchantScreen(const std::string& className);
bool hasApplianceScreen(const std::string& className);
pf::Ref<GXController> makeMerchantScreen(const std::string& className, const pf::Ref<GXMerchant>& merchant);
pf::Ref<GXController> makeApplianceScreen(const std::string& className, const pf::Ref<GXApplianceInfo>& appliance);

}  // namespace SettingsScreens
