#pragma once

#include "ui/core/foundation/GXType.h"

#include <compare>

// The video resolutions of movie trailers.
class GXResolution final : public GXTypeClass<GXResolution> {
public:
    GXResolution(ConstructionKey key, std::string typeString)
        : GXTypeClass(key, std::move(typeString)) {}

    static pf::Ref<GXResolution> SD480i();
    static pf::Ref<GXResolution> SD576i();
    static pf::Ref<GXResolution> ED480p();
    static pf::Ref<GXResolution> ED576p();
    static pf::Ref<GXResolution> HD720p();
    static pf::Ref<GXResolution> HD1080i();

    // Type strings compared with digit runs read as numbers: "480p" < "576i" < "1080i".
    static std::strong_ordering compareResolutionToResolution(const GXResolution& a,
                                                              const GXResolution& b);

    // Registers the six constants in table order before any other use.
    static void initializeClass();

private:
    struct Constants;
    static const Constants& constants();
    ~GXResolution() override = default;
};
