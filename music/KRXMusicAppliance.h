#pragma once

#include "music/MUSICNEWAppliance.h"

// The Music appliance as the main menu makes it (the class its descriptor names).
class KRXMusicAppliance final : public MUSICNEWAppliance {
public:
    static constexpr const char* kClassName = "KRXMusicAppliance";

    using MUSICNEWAppliance::MUSICNEWAppliance;

private:
    ~KRXMusicAppliance() override;
};
