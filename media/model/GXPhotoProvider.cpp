#include "media/model/GXPhotoProvider.h"

#include "media/model/GXPhotoMediaCollection.h"

GXPhotoProvider::GXPhotoProvider(std::vector<pf::Ref<GXPhotoMediaCollection>> collections,
                                 pf::IRef<GXControlFactory> controlFactory)
    : _collections(std::move(collections)), _controlFactory(std::move(controlFactory)) {}

GXPhotoProvider::~GXPhotoProvider() = default;

pf::Ref<GXPhotoProvider> GXPhotoProvider::providerWithCollectionsControlFactory(
    std::vector<pf::Ref<GXPhotoMediaCollection>> collections, pf::IRef<GXControlFactory> controlFactory) {
    return pf::make<GXPhotoProvider>(std::move(collections), std::move(controlFactory));
}

int32_t GXPhotoProvider::dataCount() const { return int32_t(_collections.size()); }

pf::Value GXPhotoProvider::dataAtIndex(int32_t index) const {
    if (index < 0 || index >= dataCount()) return {};
    return pf::Value(_collections[size_t(index)]);
}

std::optional<std::string> GXPhotoProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || index >= dataCount()) return std::nullopt;
    return _collections[size_t(index)]->collectionID();
}
