#include "photos/KRXFlickrProviderForCollection.h"

#include "media/model/GXMediaAsset.h"
#include "photos/KRXFlickrCollection.h"
#include "photos/KRXFlickrMonitor.h"

#include <algorithm>

KRXFlickrProviderForCollection::KRXFlickrProviderForCollection(pf::Ref<KRXFlickrCollection> collection)
    : _collection(std::move(collection)) {
    KRXFlickrMonitor* shared = monitor();
    if (!shared) return;
    shared->registerCollectionListenerWithID(uniqueID());
    observeListenerNotification(KRXInternetPhotosMonitorCollectionListenerNotification);
    shared->loadAssetsForCollection(_collection.get());
}

KRXFlickrProviderForCollection::~KRXFlickrProviderForCollection() {
    if (KRXFlickrMonitor* shared = monitor()) {
        shared->unregisterCollectionListenerWithID(uniqueID());
        shared->cancelDataMonitoringForCollection(_collection.get());
    }
}

pf::IRef<GXPhotoProviderForCollection> KRXFlickrProviderForCollection::providerForCollection(const pf::Ref<pf::Object>& collection) {
    if (Maker maker = makerSlot().load(std::memory_order_acquire)) return collection ? maker(collection) : nullptr;
    pf::Ref<KRXFlickrCollection> flickr = pf::dynamicCast<KRXFlickrCollection>(collection);
    if (!flickr) return nullptr;
    return pf::IRef<GXPhotoProviderForCollection>(pf::make<KRXFlickrProviderForCollection>(flickr));
}

pf::Ref<pf::Object> KRXFlickrProviderForCollection::collection() const { return _collection; }

std::vector<pf::Value> KRXFlickrProviderForCollection::rows() const {
    std::vector<pf::Value> rows;
    for (const auto& asset : _collection->mediaAssets())
        if (auto* object = dynamic_cast<pf::Object*>(asset.get())) rows.emplace_back(pf::Ref<pf::Object>(object));
    return rows;
}

std::optional<std::string> KRXFlickrProviderForCollection::rowIdentity(const pf::Value& row) const {
    auto* asset = dynamic_cast<GXMediaAsset*>(row.objectValue().get());
    return asset ? asset->assetID() : std::nullopt;
}

bool KRXFlickrProviderForCollection::reactsToObject(pf::Object* object) const {
    if (object == _collection.get()) return true;
    std::vector<pf::IRef<GXMediaAsset>> photos = _collection->mediaAssets();
    return std::any_of(photos.begin(), photos.end(), [&](const auto& photo) { return dynamic_cast<pf::Object*>(photo.get()) == object; });
}
