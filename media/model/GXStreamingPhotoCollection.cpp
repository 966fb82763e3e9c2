#include "media/model/GXStreamingPhotoCollection.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "platform/base/Format.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"

GXStreamingPhotoCollection::GXStreamingPhotoCollection(pf::Ref<KRXDataCollection> collection,
                                                       pf::Ref<KRXDataClient> client)
    : GXPhotoMediaCollection(pf::Value()), _krxCollection(std::move(collection)), _dataClient(std::move(client)) {}

GXStreamingPhotoCollection::~GXStreamingPhotoCollection() = default;

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::collectionWithKRXMediaCollection(
    pf::Ref<KRXDataCollection> collection) {
    if (!collection) return nullptr;
    auto client = collection->dataClient();
    return pf::make<GXStreamingPhotoCollection>(std::move(collection), std::move(client));
}

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::collectionWithZOVMediaCollection(
    pf::Ref<KRXDataCollection> collection) {
    return collectionWithKRXMediaCollection(std::move(collection));
}

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::collectionWithKRXMediaItems(
    std::vector<pf::Ref<KRXDataItem>> items) {
    pf::Ref<KRXDataClient> client = items.empty() || !items.front() ? nullptr : items.front()->dataClient();
    return initWithKRXItemsDataClient(std::move(items), std::move(client));
}

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::initWithKRXItemsDataClient(
    std::vector<pf::Ref<KRXDataItem>> items, pf::Ref<KRXDataClient> client) {
    auto collection = pf::make<GXStreamingPhotoCollection>(nullptr, std::move(client));
    collection->_krxItems = std::move(items);
    return collection;
}

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::initWithZOVItemsDataClient(
    const pf::Value& items, pf::Ref<KRXDataClient> client) {
    std::vector<pf::Ref<KRXDataItem>> dataItems;
    for (const pf::Value& entry : items.arrayValue()) {
        if (auto item = entry.objectValueAs<KRXDataItem>()) dataItems.push_back(item);
    }
    return initWithKRXItemsDataClient(std::move(dataItems), std::move(client));
}

pf::Ref<GXStreamingPhotoCollection> GXStreamingPhotoCollection::initWithStreamingAssetsDataClient(
    std::vector<pf::Ref<GXStreamingPhotoAsset>> assets, pf::Ref<KRXDataClient> client) {
    auto collection = pf::make<GXStreamingPhotoCollection>(nullptr, std::move(client));
    std::vector<pf::IRef<GXMediaAsset>> ready;
    for (auto& asset : assets) {
        if (asset) ready.emplace_back(asset);
    }
    collection->_assets = std::move(ready);
    return collection;
}

pf::IRef<GXImageProxy> GXStreamingPhotoCollection::imageProxy() const {
    if (!_krxCollection) return nullptr;
    pf::Ref<GXKRXDataImageProxy> proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(_krxCollection);
    if (proxy) proxy->setUsesScreenSaverImageManager(_useForScreenSaver);
    return proxy;
}

std::optional<std::string> GXStreamingPhotoCollection::collectionID() const {
    if (auto stored = GXPhotoMediaCollection::collectionID()) return stored;
    if (!_krxCollection) return std::nullopt;
    pf::Value identifier = _krxCollection->valueForProperty(kKRXDataPropertyID);
    if (identifier.isString()) return identifier.stringValue();
    if (identifier.isNumber()) return pf::format("%@", identifier);
    return std::nullopt;
}

int32_t GXStreamingPhotoCollection::count() const {
    // What the data server says the collection holds; a collection made of ready assets says 0.
    if (_krxCollection) return int32_t(_krxCollection->valueForProperty(kKRXDataPropertyCollectionCount).intValue());
    return int32_t(_krxItems.size());
}

std::vector<pf::IRef<GXMediaAsset>> GXStreamingPhotoCollection::mediaAssets() const {
    if (_assets) return *_assets;
    std::vector<pf::Ref<KRXDataItem>> items = _krxItems;
    if (items.empty() && _krxCollection) {
        for (const pf::Value& entry : _krxCollection->valueForProperty(kKRXDataPropertyCollectionMediaItems).arrayValue()) {
            if (auto item = entry.objectValueAs<KRXDataItem>()) items.push_back(item);
        }
    }
    // Nothing is kept until there are items: a library's photos may arrive later.
    if (items.empty()) return {};
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (const auto& item : items) {
        auto asset = GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(item, _dataClient);
        if (!asset) continue;
        asset->setUseForScreenSaver(_useForScreenSaver);
        assets.emplace_back(asset);
    }
    _assets = assets;
    return assets;
}

std::vector<pf::IRef<GXMediaAsset>> GXStreamingPhotoCollection::photoAssets() const {
    std::vector<pf::IRef<GXMediaAsset>> photos;
    pf::Ref<GXMediaType> photo = GXMediaType::photo();
    for (const auto& asset : mediaAssets()) {
        if (asset->mediaType() == photo) photos.push_back(asset);
    }
    return photos;
}

pf::Ref<GXMediaCollectionType> GXStreamingPhotoCollection::collectionType() const {
    if (_type) return _type;
    if (!_krxCollection) return nullptr;
    const std::string& type = _krxCollection->valueForProperty(kKRXDataPropertyCollectionType).stringValue();
    if (type == kKRXDataPropertyCollectionTypePhotoEvent) _type = GXMediaCollectionType::pixendraEvent();
    else if (type == kKRXDataPropertyCollectionTypePhotoAlbum || type == kKRXDataPropertyCollectionTypePhotoAll)
        _type = GXMediaCollectionType::pixendraAlbum();
    else if (type == kKRXDataPropertyCollectionTypePhotoFaces) _type = GXMediaCollectionType::pixendraFaces();
    else _type = GXMediaCollectionType::unknown();
    return _type;
}

std::optional<std::string> GXStreamingPhotoCollection::collectionName() const {
    if (!_krxCollection) return std::nullopt;
    pf::Value name = _krxCollection->valueForProperty(kKRXDataPropertyName);
    if (!name.isString()) return std::nullopt;
    return name.stringValue();
}

std::optional<std::string> GXStreamingPhotoCollection::keyAssetID() const {
    if (!_krxCollection) return std::nullopt;
    pf::Value key = _krxCollection->valueForProperty(kKRXDataPropertyCollectionPrimaryItemID);
    if (key.isNull()) return std::nullopt;
    return key.isString() ? key.stringValue() : pf::format("%@", key);
}

bool GXStreamingPhotoCollection::isLibrary() const {
    return _krxCollection &&
           _krxCollection->valueForProperty(kKRXDataPropertyCollectionType).stringValue() == kKRXDataPropertyCollectionTypePhotoAll;
}

std::vector<pf::Ref<GXMediaType>> GXStreamingPhotoCollection::mediaTypes() const { return {GXMediaType::photo()}; }

pf::Ref<pf::Object> GXStreamingPhotoCollection::preferredImageManager() const {
    if (_useForScreenSaver) return GXImageManager::screenSaverManager();
    return _krxCollection ? _krxCollection->valueForProperty(kKRXDataPropertyImageManager).objectValue() : nullptr;
}

pf::Value GXStreamingPhotoCollection::archivableCollectionInfo() const {
    if (!_krxCollection) return {};
    pf::Value identifier = _krxCollection->valueForProperty(kKRXDataPropertyID);
    if (identifier.isNull()) return {};
    return pf::Value::dictionary({{kKRXDataPropertyID, identifier}});
}

std::string GXStreamingPhotoCollection::description() const {
    pf::Ref<GXMediaCollectionType> type = collectionType();
    pf::IRef<GXMediaAsset> key = keyAsset();
    return pf::format("\n<%p GXStreamingPhotoCollection>\n{\n  Name             = %@\n  Collection type  = %@\n"
                      "\tCollection ID\t = %@\n\tAsset count\t\t = %lu\n\tKey asset\t\t = %@\n}",
                      static_cast<const void*>(this), collectionName().value_or("(null)"), type ? type->typeString() : std::string("(null)"),
                      collectionID().value_or("(null)"), (unsigned long)mediaAssets().size(),
                      key ? pf::Value(key.object()) : pf::Value());
}
