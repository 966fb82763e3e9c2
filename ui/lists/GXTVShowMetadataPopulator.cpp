/*
 * Resolves the value to one asset and adds its rows, or adds none if there is no asset. A
 * collection is resolved through its first asset, so an empty collection adds nothing either.
 */
#include "ui/lists/GXTVShowMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// A collection is shown as its first asset.
GXMediaAsset* firstAssetOf(const pf::Value& asset) {
    if (auto* collection = GXBaseMetadataPopulator::collectionOf(asset)) {
        auto assets = collection->mediaAssets();
        return assets.empty() ? nullptr : assets.front().get();
    }
    return GXBaseMetadataPopulator::assetOf(asset);
}

}  // namespace

void GXTVShowMetadataPopulator::populateMetadataLabelsAndValuesForAsset(GXMetadataRows& rows, const pf::Value& asset) const {
    auto* item = firstAssetOf(asset);
    if (!item) return;
    rows.add("MetadataCast", joinedNames(item->cast()));
    rows.add("MetadataDuration", labelledTime(item->duration()));
    rows.add("MetadataAcquiredDate", fullDate(item->dateAcquired()));
    rows.add("MetadataAirDate", fullDate(item->datePublished()));
    // An episode number of 0 leaves the value empty, whatever the season. Episode 3 with season 0
    // gives "3"; with season 2 it gives "3", a space and the localized season text for 2.
    pf::Value episode;
    if (item->episode() != 0) {
        std::string number = pf::format("%d", int(item->episode()));
        if (item->season() != 0)
            number = pf::format("%@ %@", number, pf::format(GXLocalizedString("MetadataSeasonFormat"), int(item->season())));
        episode = number;
    }
    rows.add("MetadataEpisode", episode);
}
