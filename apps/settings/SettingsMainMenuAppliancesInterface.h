#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GXApplianceInfo;
class GXMerchant;
class KRXImage;

// What the main-menu settings screen asks of the main menu: the appliances the enabled channels
// have to show, their icons and the channels themselves. The program installs the one over the
// shell's appliance manager, icon manager and merchant coordinator (SettingsMainMenuAppliances);
// tests install a double. Main thread.
class SettingsMainMenuAppliancesInterface {
public:
    using Handler = std::function<void(const std::vector<pf::Ref<GXApplianceInfo>>& appliances)>;

    virtual ~SettingsMainMenuAppliancesInterface() = default;

    // Runs the handler at once with the current list and again after every change of it, until
    // unbound with the number returned.
    virtual uint64_t bindMerchantEnabledAppliances(Handler handler) = 0;
    virtual void unbindMerchantEnabledAppliances(uint64_t binding) = 0;

    // By the appliance's key ("DVApplianceIdentifier").
    virtual void cacheImageForAppliance(const std::string& key) = 0;
    // Null when no such appliance is known.
    virtual pf::Ref<KRXImage> menuIconForAppliance(const std::string& key) = 0;
    // The channel of that merchant identifier; null when none is known.
    virtual pf::Ref<GXMerchant> merchantWithIdentifier(const std::string& identifier) = 0;

    static SettingsMainMenuAppliancesInterface* shared() { return slot().load(); }
    static void setShared(SettingsMainMenuAppliancesInterface* appliances) { slot().store(appliances); }

private:
    static std::atomic<SettingsMainMenuAppliancesInterface*>& slot() {
        static std::atomic<SettingsMainMenuAppliancesInterface*> shared{nullptr};
        return shared;
    }
};
