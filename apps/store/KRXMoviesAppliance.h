#pragma once

#include "apps/store/KRXVideoStoreAppliance.h"

inline constexpr const char* kKRXMoviesApplianceIdentifier = "com.zelto.dorvane.appliance.movies";

// The Movies entry of the main menu: trailers, the store's movies, and their top shelf.
class KRXMoviesAppliance final : public KRXVideoStoreAppliance {
public:
    static constexpr const char* kClassName = "KRXMoviesAppliance";
    // Lets the appliance manager make it from its descriptor; at start-up.
    static void registerApplianceClass();

    using KRXVideoStoreAppliance::KRXVideoStoreAppliance;

private:
    ~KRXMoviesAppliance() override = default;
    pf::Ref<KRXStoreTopShelfController> makeTopShelfController() override;
};
