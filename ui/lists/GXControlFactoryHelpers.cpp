/*
 * Reads the object inside a datum by its runtime type and answers with a reference that also keeps
 * that object alive. `shownAssetOfDatum` tries the asset reading first and the trailer reading
 * after it, so a datum that is an asset does not reach the collection test.
 */
#include "ui/lists/GXControlFactoryHelpers.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaCollectionType.h"

pf::IRef<GXMediaAsset> mediaAssetOfDatum(const pf::Value& datum) {
    pf::Ref<pf::Object> object = datum.objectValue();
    auto* asset = dynamic_cast<GXMediaAsset*>(object.get());
    if (!asset) return nullptr;
    // `asset` was taken before the move, so it still points at the object whose ownership passes
    // into the result.
    return pf::IRef<GXMediaAsset>(std::move(object), asset);
}

pf::IRef<GXMediaCollection> trailerCollectionOfDatum(const pf::Value& datum) {
    pf::Ref<pf::Object> object = datum.objectValue();
    auto* collection = dynamic_cast<GXMediaCollection*>(object.get());
    // The trailer collection lives with the players, above this library; its collection type
    // is what tells it apart here.
    if (!collection || collection->collectionType() != GXMediaCollectionType::movieTrailer()) return nullptr;
    return pf::IRef<GXMediaCollection>(std::move(object), collection);
}

pf::IRef<GXMediaAsset> shownAssetOfDatum(const pf::Value& datum) {
    if (auto asset = mediaAssetOfDatum(datum)) return asset;
    auto trailers = trailerCollectionOfDatum(datum);
    if (!trailers) return nullptr;
    auto assets = trailers->mediaAssets();
    return assets.empty() ? nullptr : assets.front();
}
