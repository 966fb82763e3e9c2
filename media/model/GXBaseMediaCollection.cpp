/*
 * Derives a collection's answers from the values a subclass overrides: count, media types and
 * availability come from mediaAssets() and childCollections(), while the object id and hash come
 * from collectionID(). The calls are virtual and this class caches none of the results, so an
 * override of mediaAssets() changes count() and mediaTypes() with it.
 */
#include "media/model/GXBaseMediaCollection.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/model/GXMediaProvider.h"
#include "media/model/GXMediaType.h"

GXBaseMediaCollection::GXBaseMediaCollection(pf::IRef<GXMediaProvider> provider)
    : _provider(std::move(provider)) {}

GXBaseMediaCollection::~GXBaseMediaCollection() = default;

pf::Value GXBaseMediaCollection::mediaObjectID() const {
    std::optional<std::string> identifier = collectionID();
    return identifier ? pf::Value(*identifier) : pf::Value();
}

int32_t GXBaseMediaCollection::count() const { return int32_t(mediaAssets().size()); }

pf::Ref<GXMediaType> GXBaseMediaCollection::mediaType() const { return GXMediaType::unknown(); }

// Lists distinct types in order of first appearance, passing over null assets and assets without a
// type.
std::vector<pf::Ref<GXMediaType>> GXBaseMediaCollection::mediaTypes() const {
    std::vector<pf::Ref<GXMediaType>> types;
    for (const auto& asset : mediaAssets()) {
        if (!asset) continue;
        pf::Ref<GXMediaType> type = asset->mediaType();
        if (type && !containsMediaType(types, type.get())) types.push_back(type);
    }
    return types;
}

pf::IRef<GXImageProxy> GXBaseMediaCollection::imageProxy() const { return nullptr; }

pf::Ref<GXMediaCollectionType> GXBaseMediaCollection::collectionType() const {
    return GXMediaCollectionType::unknown();
}

// Recurses through the children's own isAvailable() and stops at the first hit; an empty
// collection is unavailable.
bool GXBaseMediaCollection::isAvailable() const {
    for (const auto& asset : mediaAssets()) {
        if (asset && asset->isAvailable()) return true;
    }
    for (const auto& child : childCollections()) {
        if (child && child->isAvailable()) return true;
    }
    return false;
}

size_t GXBaseMediaCollection::hash() const {
    std::optional<std::string> identifier = collectionID();
    // Collections without an id all hash to 0 and share a bucket, where identity still tells them
    // apart.
    return identifier ? std::hash<std::string>()(*identifier) : 0;
}
