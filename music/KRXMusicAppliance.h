#pragma once

#include "music/MUSICNEWAppliance.h"

// The Music appliance as the main menu makes it (the class its descriptor names).
class KRXMusicAppliance final : public MUSICNEWAppliance {
public:
    static constexpr const char* kClassName = "KRXMusicAppliance";

    using MUSICNEWAppliance::MUSICNEWAppliance;

    // A new KRXMusicTopShelfController: the main menu's posters.
    pf::Ref<pf::Object> topShelfController() override;

private:
    ~KRXMusicAppliance() override;
};
