#include "media/model/GXStreamingPhotoCollection.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"

GXStreamingPhotoCollection::GXStreamingPhotoCollection(pf::Ref<KRXDataCollection> collection,
                                                       pf::Ref<KRXDataClient> client)
    : GXBaseMediaCollection(nullptr), _krxCollection(std::move(collection)), _dataClient(std::move(client)) {}

GXStreamingPhotoCollection::~GXStreamingPhotoCollection() = default;

std::vector<pf::IRef<GXMediaAsset>> GXStreamingPhotoCollection::mediaAssets() const {
    if (!_krxCollection) return {};
    std::vector<pf::Ref<KRXDataItem>> items;
    for (const pf::Value& entry :
         _krxCollection->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue()) {
        if (auto item = entry.objectValueAs<KRXDataItem>()) items.push_back(item);
    }
    return GXMediaUtilities::mediaAssetsFromMediaItems(items);
}
