/*
 * Fills a metadata control for a radio station: title line, summary, and rows for station, genre
 * and duration in that order. Whether the station is the one now playing decides what the title
 * line holds.
 */
#include "ui/lists/GXRadioMetadataPopulator.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "ui/controls/GXMetadataControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

// Compares addresses, so another asset object for the same station does not count as playing. No
// manager or no active player means false.
bool isPlayingNow(const GXMediaAsset& station) {
    auto* manager = GXMediaPlayerManagerInterface::shared();
    pf::Ref<GXMediaPlayer> player = manager ? manager->activeAudioPlayer() : nullptr;
    return player && player->media().get() == &station;
}

}  // namespace

void GXRadioMetadataPopulator::populateLayerFromAsset(GXMetadataControl& layer, const pf::Value& asset) const {
    auto* station = assetOf(asset);
    // A datum that is no media asset leaves the layer as it was.
    if (!station) return;
    std::string artist = station->artist().value_or(std::string());
    std::string title = station->title().value_or(std::string());
    std::string genre = station->primaryCollectionTitle().value_or(std::string());
    GXMetadataRows rows;
    std::string line = title;
    // Without an artist text the station's name stays in the title line, so the line is not
    // blanked while it plays.
    if (!artist.empty() && isPlayingNow(*station)) {
        line = artist;
        rows.add("MetadataStation", title);
    }
    if (!genre.empty()) rows.add("MetadataGenre", genre);
    rows.add("MetadataDuration", GXLocalizedString("MetadataContinuousDuration"));
    layer.setTitle(line);
    layer.setSummary(summaryForAsset(asset));
    layer.setMetadataWithLabels(pf::Value(rows.values), pf::Value(rows.labels));
}
