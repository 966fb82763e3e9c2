/*
 * Fills label and value rows for a shared video, reading a collection through its first asset.
 */
#include "ui/lists/GXYTMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"

namespace {

// A collection is shown as its first asset.
GXMediaAsset* firstAssetOf(const pf::Value& asset) {
    // A collection is tried before a single asset; an empty one gives null, as the caller expects.
    // The pointer is borrowed.
    if (auto* collection = GXBaseMetadataPopulator::collectionOf(asset)) {
        auto assets = collection->mediaAssets();
        return assets.empty() ? nullptr : assets.front().get();
    }
    return GXBaseMetadataPopulator::assetOf(asset);
}

}  // namespace

void GXYTMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = firstAssetOf(asset);
    // With nothing to describe, the rows stay as they were.
    if (!item) return;
    rows.add("MetadataFrom", text(item->authorName()));
    rows.add("MetadataDateAdded", fullDate(item->datePublished()));
    rows.add("MetadataCategory", text(item->category()));
    rows.add("MetadataTags", text(item->keywords()));
    rows.add("MetadataViews", item->viewCount());
}
