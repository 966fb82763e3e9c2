/*
 * Turns a song into labelled rows: the value is resolved to an asset, and a static helper that
 * needs only that asset adds the rows in a fixed order.
 */
#include "ui/lists/GXSongMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

void GXSongMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = assetOf(asset);
    // A value that yields no asset leaves the rows untouched.
    if (!item) return;
    populateSongRows(rows, *item);
}

void GXSongMetadataPopulator::populateSongRows(GXMetadataRows& rows, const GXMediaAsset& item) {
    rows.add("MetadataAlbum", text(item.primaryCollectionTitle()));
    // A missing artist and an empty one both fall back to the localized text.
    std::optional<std::string> artist = item.artist();
    rows.add("MetadataArtist", artist && !artist->empty() ? pf::Value(*artist)
                                                          : pf::Value(GXLocalizedString("MetadataArtistUnknown")));
    rows.add("MetadataGenre", item.primaryGenre());
    rows.add("MetadataReleaseDate", year(item.datePublished()));
    rows.add("MetadataDuration", time(item.duration(), false));
}
