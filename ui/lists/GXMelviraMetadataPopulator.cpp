/*
 * Fills the song's rows into a scratch set first, so that blanking the values for a negative
 * duration cannot touch rows the caller already holds, then appends labels and values together.
 */
#include "ui/lists/GXMelviraMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "ui/lists/GXSongMetadataPopulator.h"

#include <algorithm>

void GXMelviraMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = assetOf(asset);
    // A null item leaves the rows as they were.
    if (!item) return;
    GXMetadataRows song;
    GXSongMetadataPopulator::populateSongRows(song, *item);
    // A stream without a length shows no rows at all.
    if (item->duration() < 0) std::fill(song.values.begin(), song.values.end(), pf::Value());
    rows.labels.insert(rows.labels.end(), song.labels.begin(), song.labels.end());
    rows.values.insert(rows.values.end(), song.values.begin(), song.values.end());
}
