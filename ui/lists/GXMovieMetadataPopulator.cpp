/*
 * Turns a movie asset into labelled metadata rows, added in the order they are listed; a value
 * that is not an asset adds none.
 */
#include "ui/lists/GXMovieMetadataPopulator.h"

#include "media/model/GXGenre.h"
#include "media/model/GXMediaAsset.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

void GXMovieMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = assetOf(asset);
    if (!item) return;
    rows.add("MetadataCast", joinedNames(item->cast()));
    pf::Value directors = item->directors();
    // Two or more names take the plural label; one or none takes the singular.
    rows.add(directors.count() > 1 ? "MetadataDirectors" : "MetadataDirector", joinedNames(directors));
    pf::Value producers = item->producers();
    rows.add(producers.count() > 1 ? "MetadataProducers" : "MetadataProducer", joinedNames(producers));
    pf::Value genre = item->primaryGenre();
    // The shared unknown genre is recognised by identity and replaced by a localised text.
    if (!genre.isNull() && genre.objectValue() == pf::Ref<pf::Object>(GXGenre::unknown()))
        genre = GXLocalizedString("MetadataGenreUnknown");
    rows.add("MetadataGenre", genre);
    rows.add("MetadataReleaseDate", year(item->datePublished()));
    rows.add("MetadataDuration", labelledTime(item->duration()));
}
