#include "media/model/GXStreamingMediaAsset.h"

#include "media/model/GXImplementationClassSlot.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/services/KRXDataItem.h"

namespace {
using Slot = GXImplementationClassSlot<GXStreamingMediaAsset, GXStreamingMediaAsset::ImplementationClass>;
}  // namespace

void GXStreamingMediaAsset::setImplementationClass(ImplementationClass implementation) {
    Slot::shared().set(std::move(implementation));
}

pf::Ref<GXStreamingMediaAsset> GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(
    pf::Ref<KRXDataItem> item) {
    if (!item) return nullptr;
    if (ImplementationClass implementation = Slot::shared().get()) return implementation(std::move(item));
    return pf::make<GXStreamingMediaAsset>(std::move(item));
}

GXStreamingMediaAsset::GXStreamingMediaAsset(pf::Ref<KRXDataItem> item)
    : GXBaseMediaAsset(nullptr), _item(std::move(item)) {}

GXStreamingMediaAsset::~GXStreamingMediaAsset() = default;

pf::Ref<GXMediaType> GXStreamingMediaAsset::mediaType() const {
    return GXMediaUtilities::mediaTypeForKRXDataAsset(_item.get());
}
