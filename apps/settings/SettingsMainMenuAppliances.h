#pragma once

#include "apps/settings/SettingsMainMenuAppliancesInterface.h"
#include "platform/base/Object.h"
#include "platform/foundation/KeyValueObserver.h"

#include <map>

class GXApplianceManager;

// The main-menu settings' view of the main menu: the shared appliance manager's
// "merchantEnabledAppliances", its icon manager and the merchant coordinator. Main thread.
class SettingsMainMenuAppliances final : public pf::Object,
                                         public pf::KeyValueObserver,
                                         public SettingsMainMenuAppliancesInterface {
public:
    // Installs one for the program's life.
    static void install();

    uint64_t bindMerchantEnabledAppliances(Handler handler) override;
    void unbindMerchantEnabledAppliances(uint64_t binding) override;
    void cacheImageForAppliance(const std::string& key) override;
    pf::Ref<KRXImage> menuIconForAppliance(const std::string& key) override;
    pf::Ref<GXMerchant> merchantWithIdentifier(const std::string& identifier) override;

    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

private:
    ~SettingsMainMenuAppliances() override;

    std::vector<pf::Ref<GXApplianceInfo>> _current() const;

    pf::Ref<GXApplianceManager> _observed;
    std::map<uint64_t, Handler> _handlers;
    uint64_t _lastBinding = 0;
};
