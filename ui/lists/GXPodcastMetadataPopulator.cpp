/*
 * Adds metadata rows for a podcast, summed up from its episodes, or for a single episode, read
 * straight from the asset.
 */
#include "ui/lists/GXPodcastMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"

void GXPodcastMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    if (auto* collection = collectionOf(asset)) {
        std::vector<pf::IRef<GXMediaAsset>> episodes = collection->mediaAssets();
        rows.add("MetadataNumberOfEpisodes", std::to_string(episodes.size()));
        // Earlier than any real publishing date, so the first dated episode replaces it; episodes
        // without a date are skipped.
        pf::Date latest = pf::Date::distantPast();
        for (const auto& episode : episodes) {
            std::optional<pf::Date> published = episode->datePublished();
            if (published && *published > latest) latest = *published;
        }
        rows.add("MetadataMostRecent", fullDate(latest));
        return;
    }
    auto* item = assetOf(asset);
    // A value that is neither collection nor asset adds no rows.
    if (!item) return;
    rows.add("MetadataProvider", text(item->artist()));
    rows.add("MetadataDuration", time(item->duration(), true));
    rows.add("MetadataAcquiredDate", fullDate(item->dateAcquired()));
    rows.add("MetadataReleaseDate", fullDate(item->datePublished()));
}
