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

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::initWithZOVItemsDataClient(
    const pf::Value& items, pf::Ref<KRXDataClient> client) {
    auto collection = pf::make<GXStreamingPhotoCollection>(nullptr, std::move(client));
    collection->_items = items.isArray() ? items : pf::Value::array();
    return collection;
}

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::collectionWithZOVMediaCollection(
    pf::Ref<KRXDataCollection> collection) {
    if (!collection) return nullptr;
    auto client = collection->dataClient();
    return pf::make<GXStreamingPhotoCollection>(std::move(collection), std::move(client));
}

std::optional<std::string> GXStreamingPhotoCollection::collectionID() const {
    if (!_krxCollection) return std::nullopt;
    pf::Value identifier = _krxCollection->valueForProperty(kKRXDataPropertyID);
    if (identifier.isString()) return identifier.stringValue();
    if (identifier.isNumber()) return std::to_string(identifier.intValue());
    return std::nullopt;
}

pf::Value GXStreamingPhotoCollection::archivableCollectionInfo() const {
    if (!_krxCollection) return {};
    pf::Value identifier = _krxCollection->valueForProperty(kKRXDataPropertyID);
    if (identifier.isNull()) return {};
    return pf::Value::dictionary({{kKRXDataPropertyID, identifier}});
}

std::vector<pf::IRef<GXMediaAsset>> GXStreamingPhotoCollection::mediaAssets() const {
    if (!_krxCollection && _items.isNull()) return {};
    std::vector<pf::Ref<KRXDataItem>> items;
    pf::Value entries = _krxCollection ? _krxCollection->valueForProperty(kKRXDataPropertyCollectionMediaItems) : _items;
    for (const pf::Value& entry : entries.arrayValue()) {
        if (auto item = entry.objectValueAs<KRXDataItem>()) items.push_back(item);
    }
    return GXMediaUtilities::mediaAssetsFromMediaItems(items);
}
