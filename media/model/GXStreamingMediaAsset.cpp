#include "media/model/GXStreamingMediaAsset.h"

#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/services/KRXDataItem.h"

pf::Ref<GXStreamingMediaAsset> GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(
    pf::Ref<KRXDataItem> item) {
    if (!item) return nullptr;
    return pf::make<GXStreamingMediaAsset>(std::move(item));
}

GXStreamingMediaAsset::GXStreamingMediaAsset(pf::Ref<KRXDataItem> item)
    : GXBaseMediaAsset(nullptr), _item(std::move(item)) {}

GXStreamingMediaAsset::~GXStreamingMediaAsset() = default;

pf::Ref<GXMediaType> GXStreamingMediaAsset::mediaType() const {
    return GXMediaUtilities::mediaTypeForKRXDataAsset(_item.get());
}
