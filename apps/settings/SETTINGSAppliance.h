#pragma once

#include "shell/mainmenu/GXBaseAppliance.h"

#include <mutex>
#include <string>

// The Settings entry of the main menu: its categories come from its descriptor, Sleep Now being
// an action rather than a screen (none in store demo mode, decided when the list is computed),
// and each other category opens the settings screen its feature registered. Main thread.
class SETTINGSAppliance final : public GXBaseAppliance {
public:
    // Lets the appliance manager make the Settings appliance from its descriptor; at start-up.
    static void registerApplianceClass();

    explicit SETTINGSAppliance(pf::Ref<GXApplianceInfo> info);

    std::vector<pf::Ref<GXApplianceCategory>> loadCategories() override;
    // A new screen for the category; null for an identifier without one (Sleep among them).
    pf::Ref<GXController> controllerForIdentifierArgs(const std::string& identifier, const pf::Value& args) override;
    pf::Ref<GXController> applianceController() override;
    pf::Ref<pf::Object> topShelfController() override;
    int32_t noContentGXError() override { return 900; }

    // The screen class a category opens; empty for none.
    static std::string screenClassForIdentifier(const std::string& identifier);
    void _sleepSelected();

private:
    ~SETTINGSAppliance() override;

    std::recursive_mutex _lock;
};
