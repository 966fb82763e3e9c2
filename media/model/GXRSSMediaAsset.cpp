#include "media/model/GXRSSMediaAsset.h"

#include "media/model/GXMediaType.h"
#include "platform/base/Strings.h"
#include "platform/services/KRXImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

pf::Ref<GXRSSMediaAsset> GXRSSMediaAsset::mediaAssetFromMediaProvider(
    pf::IRef<GXMediaProvider> provider) {
    return pf::make<GXRSSMediaAsset>(std::move(provider));
}

GXRSSMediaAsset::~GXRSSMediaAsset() = default;

int32_t GXRSSMediaAsset::duration() const {
    pf::Value stored = value("duration");
    double seconds = stored.isNumber()   ? stored.doubleValue()
                     : stored.isString() ? pf::doubleValue(stored.stringValue())
                                         : 0;
    if (!std::isfinite(seconds)) return 0;
    return int32_t(std::clamp(std::round(seconds), double(INT32_MIN), double(INT32_MAX)));
}

bool GXRSSMediaAsset::hasVideoContent() const {
    return mediaType() != GXMediaType::songPreview();
}

pf::Ref<KRXImage> GXRSSMediaAsset::coverArt() const {
    std::optional<std::string> url = previewURL();
    if (!url) return nullptr;
    return artwork(url, coverArtID(), true);
}
