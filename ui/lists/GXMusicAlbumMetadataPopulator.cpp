/*
 * Turns a music collection into labelled metadata rows, combining the album's own values with
 * those of its first track.
 */
#include "ui/lists/GXMusicAlbumMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"

void GXMusicAlbumMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* album = collectionOf(asset);
    if (!album) return;
    std::vector<pf::IRef<GXMediaAsset>> tracks = album->mediaAssets();
    // A compilation's first track speaks for nobody else on it.
    GXMediaAsset* first = album->isCompilation() || tracks.empty() ? nullptr : tracks.front().get();
    rows.add("MetadataArtist", text(album->artist()));
    rows.add("MetadataGenre", first ? first->primaryGenre() : pf::Value());
    rows.add("MetadataReleaseDate", first ? year(first->datePublished()) : pf::Value());
    rows.add("MetadataNumberOfTracks", int64_t(album->count()));
    rows.add("MetadataDuration", time(album->duration(), true));
}
