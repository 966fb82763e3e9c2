#include "media/model/GXPhotoProviderForCollectionImpl.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"

GXPhotoProviderForCollectionImpl::GXPhotoProviderForCollectionImpl(pf::Ref<GXPhotoMediaCollection> collection,
                                                                   pf::IRef<GXControlFactory> controlFactory)
    : GXPhotoProvider({}, std::move(controlFactory)), _collection(std::move(collection)) {}

GXPhotoProviderForCollectionImpl::~GXPhotoProviderForCollectionImpl() = default;

pf::Ref<GXPhotoProviderForCollectionImpl> GXPhotoProviderForCollectionImpl::providerForCollectionControlFactory(
    pf::Ref<GXPhotoMediaCollection> collection, pf::IRef<GXControlFactory> controlFactory) {
    return pf::make<GXPhotoProviderForCollectionImpl>(std::move(collection), std::move(controlFactory));
}

pf::IRef<GXPhotoProviderForCollection> GXPhotoProviderForCollectionImpl::make(
    const pf::Ref<pf::Object>& collection, const pf::IRef<GXControlFactory>& controlFactory) {
    auto photos = pf::dynamicCast<GXPhotoMediaCollection>(collection);
    if (!photos) return nullptr;
    return pf::IRef<GXPhotoProviderForCollection>(providerForCollectionControlFactory(photos, controlFactory));
}

pf::Ref<pf::Object> GXPhotoProviderForCollectionImpl::collection() const { return _collection; }

std::vector<pf::IRef<GXMediaAsset>> GXPhotoProviderForCollectionImpl::data() const {
    if (!_collection) return {};
    return _vendPhotoDataOnly ? _collection->photoAssets() : _collection->mediaAssets();
}

int32_t GXPhotoProviderForCollectionImpl::dataCount() const { return int32_t(data().size()); }

pf::Value GXPhotoProviderForCollectionImpl::dataAtIndex(int32_t index) const {
    std::vector<pf::IRef<GXMediaAsset>> assets = data();
    if (index < 0 || size_t(index) >= assets.size()) return {};
    return pf::Value(assets[size_t(index)].object());
}

std::optional<std::string> GXPhotoProviderForCollectionImpl::hashForDataAtIndex(int32_t index) const {
    std::vector<pf::IRef<GXMediaAsset>> assets = data();
    if (index < 0 || size_t(index) >= assets.size()) return std::nullopt;
    return assets[size_t(index)]->assetID();
}
