/*
 * Turns the platform's media times and item state into plain answers: which range was loaded last,
 * its seconds, and whether there is video. The functions hold no state beyond one constant key
 * list, and unusable times give zero values instead of reaching arithmetic.
 */
#include "media/engine/KRXPlayerMediaTime.h"

#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFPlayerItem.h"

const std::vector<std::string>& KRXPlayerAssetKeysToLoad() {
    static const std::vector<std::string> keys = {
        "tracks", "availableMediaCharacteristicsWithMediaSelectionOptions", "availableChapterLocales",
        "duration", "availableMetadataFormats", "preferredSoundCheckVolumeNormalization", "playable",
        "metadata",
    };
    return keys;
}

bool KRXPlayerItemHasVideoTrack(const PFPlayerItem* item) {
    // Readiness is tested before the tracks are read, so an item that is still loading answers
    // false and can answer true later.
    if (!item || item->status() != PFPlayerItemStatusReadyToPlay) return false;
    for (const auto& track : item->tracks())
        if (track->assetTrack() && track->assetTrack()->mediaType() == PFMediaTypeVideo) return true;
    return false;
}

pf::MediaTimeRange KRXLatestTimeRange(const std::vector<pf::MediaTimeRange>& ranges) {
    pf::MediaTimeRange latest = pf::MediaTimeRange::zero();
    // Negative infinity lets the first usable range win whatever its start. With starts 10, 40 and
    // 40 the result is the first range at 40, because an equal start compares as 0 and is skipped.
    pf::MediaTime latestStart = pf::MediaTime::negativeInfinity();
    for (const auto& range : ranges) {
        if (!range.isValid() || !range.start.isNumeric() || !range.duration.isNumeric()) continue;
        if (pf::MediaTime::compare(range.start, latestStart) <= 0) continue;
        latest = range;
        latestStart = range.start;
    }
    return latest;
}

GXTimeRange KRXTimeRangeToGXTimeRange(const pf::MediaTimeRange& range) {
    if (!range.isValid() || !range.start.isNumeric() || !range.duration.isNumeric()) return {};
    return {range.start.seconds(), range.duration.seconds()};
}
