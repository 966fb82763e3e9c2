#include "ui/lists/GXMovieTrailerMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"

void GXMovieTrailerMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = assetOf(asset);
    if (!item) return;
    rows.add("MetadataCast", joinedNames(item->cast()));
    pf::Value directors = item->directors();
    rows.add(directors.count() > 1 ? "MetadataDirectors" : "MetadataDirector", joinedNames(directors));
    rows.add("MetadataGenre", item->primaryGenre());
    rows.add("LabelInTheaters", fullDate(item->datePublished()));
}

std::string GXMovieTrailerMetadataPopulator::copyrightForAsset(const pf::Value& asset) const {
    auto* item = assetOf(asset);
    return item ? item->copyright().value_or(std::string()) : std::string();
}
