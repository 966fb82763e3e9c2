#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>

class GXApplianceInfo;
class GXController;

// Whether an appliance must show its privacy notice before it opens, and the record of the
// user's acknowledgement: on the active store account (so that it follows the user) and in a
// flag file on the box (so that it holds without an account); one found only on the box is
// copied to the account. Store appliances are acknowledged one by one (by key), a channel's
// appliances together (by merchant). Main thread.
class KRXPrivacyWelcomeManager {
public:
    // A new welcome screen when the appliance has a notice not yet acknowledged; else null. The
    // caller sets its dismissal handler and pushes it.
    static pf::Ref<GXController> privacyWelcomeControllerForAppliance(const pf::Ref<GXApplianceInfo>& appliance);
    static bool privacyAcknowledgementForAppliance(const pf::Ref<GXApplianceInfo>& appliance);
    static void setPrivacyAcknowledgementForAppliance(bool acknowledged, const pf::Ref<GXApplianceInfo>& appliance);

    static std::optional<std::string> _applianceIDForAppliance(const pf::Ref<GXApplianceInfo>& appliance);
    static bool _acknowledgementFlagForApplianceID(const std::optional<std::string>& identifier);
    static bool _deviceFlagForApplianceID(const std::optional<std::string>& identifier);
    static void _setDeviceFlagForApplianceID(bool flag, const std::optional<std::string>& identifier);
    static std::string _devicePrivacyFlagFilePath();
};
