#include "ui/lists/GXAudiobookMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"

void GXAudiobookMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = assetOf(asset);
    if (!item) return;
    rows.add("MetadataTitle", text(item->primaryCollectionTitle()));
    rows.add("MetadataAuthor", text(item->artist()));
    rows.add("MetadataDuration", time(item->duration(), false));
}
