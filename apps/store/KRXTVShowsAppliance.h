#pragma once

#include "apps/store/KRXVideoStoreAppliance.h"

inline constexpr const char* kKRXTVShowsApplianceIdentifier = "com.zelto.dorvane.appliance.tv";

// The TV Shows entry of the main menu: the store's TV shows and their top shelf.
class KRXTVShowsAppliance final : public KRXVideoStoreAppliance {
public:
    static constexpr const char* kClassName = "KRXTVShowsAppliance";
    // Lets the appliance manager make it from its descriptor, and channels name its shelf; at
    // start-up.
    static void registerApplianceClass();

    using KRXVideoStoreAppliance::KRXVideoStoreAppliance;

private:
    ~KRXTVShowsAppliance() override = default;
    pf::Ref<KRXStoreTopShelfController> makeTopShelfController() override;
};
