/*
 * Turns a music video asset into labelled rows for artist, genre, year and length, and adds none
 * for a value that is not an asset.
 */
#include "ui/lists/GXMusicVideoMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"

void GXMusicVideoMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = assetOf(asset);
    if (!item) return;
    rows.add("MetadataArtist", text(item->artist()));
    rows.add("MetadataGenre", item->primaryGenre());
    rows.add("MetadataReleaseDate", year(item->datePublished()));
    rows.add("MetadataDuration", time(item->duration(), false));
}
