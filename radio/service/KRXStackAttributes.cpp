#include "radio/service/KRXStackAttributes.h"

#include "platform/services/KRXNormalization.h"

namespace {

struct StyleGeometry {
    double tileHeight;
    double artwork;
    pf::Size offsetStep;
    pf::Size insetStep;
};

// 1920 x 1080 design lengths.
constexpr StyleGeometry kStyles[] = {
    {383, 268, {12, 12}, {5, 5}},
    {342, 224, {12, 12}, {5, 3}},
    {522, 384, {50, 200}, {5, 5}},
    {383, 268, {0, 0}, {0, 0}},
};
constexpr uint32_t kStyleCount = sizeof(kStyles) / sizeof(kStyles[0]);

pf::Size designSize(pf::Size size) { return KRXNormFromSize(size, kKRXReferenceResolution1080); }

}  // namespace

pf::Ref<KRXStackAttributes> KRXStackAttributes::stackAttributesForStyle(uint32_t style) {
    if (style >= kStyleCreateStation) return nullptr;
    const StyleGeometry& geometry = kStyles[style];
    return pf::make<KRXStackAttributes>(designSize({geometry.artwork, geometry.artwork}),
                                        designSize(geometry.offsetStep), designSize(geometry.insetStep));
}

double KRXStackAttributes::heightForStyle(uint32_t style) {
    if (style >= kStyleCount) return 0;
    return KRXNormFromHeight(kStyles[style].tileHeight, kKRXReferenceResolution1080);
}

pf::Size KRXStackAttributes::imageSizeForStyle(uint32_t style) {
    if (style >= kStyleCount) return {};
    return designSize({kStyles[style].artwork, kStyles[style].artwork});
}

pf::Size KRXStackAttributes::sizeOfItemAtIndex(double index) const {
    pf::Size base = KRXNormToSize(_baseSize);
    pf::Size inset = KRXNormToSize(_sizeInsetStep);
    return KRXNormFromSize({base.width - 2 * index * inset.width, base.height - 2 * index * inset.height},
                           kKRXReferenceResolutionScreen);
}
