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

    // By picture quality: unknown (and any resolution not listed) < 480i < 576i < 480p < 576p <
    // 720p < 1080i < 1080p; strings that rank alike compare with digit runs read as numbers.
    static std::strong_ordering compareResolutionToResolution(const GXResolution& a,
                                                              const GXResolution& b);

    // Registers the six constants in table order before any other use.
    static void initializeClass();

private:
    struct Constants;
    static const Constants& constants();
    ~GXResolution() override = default;
};
