#include "media/model/GXMediaUtilities.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManagerInterface.h"
#include "settings/parental/GXParentalControlManagerInterface.h"

namespace {

constexpr double kUnwatchedBookmarkSeconds = 15;
constexpr int32_t kAccessModeHidden = 1;
constexpr int32_t kAccessModeAfterPasscode = 2;

bool isKind(const GXMediaType* type, const pf::Ref<GXMediaType>& of) {
    return type && type->isKindOfMediaType(of.get());
}

}  // namespace

double GXMediaUtilities::playedThresholdForMediaTypeDuration(const GXMediaType* mediaType,
                                                             double duration) {
    bool longForm = isKind(mediaType, GXMediaType::movie()) || isKind(mediaType, GXMediaType::TVShow());
    // Films and shows end with credits, so more of their end may stay unwatched.
    if (longForm && duration > 3900) return duration - 360;
    if (duration > 1200) return duration - 120;
    if (duration > 10) return duration - 10;
    return duration;
}

GXWatchedState GXMediaUtilities::watchedStateForMediaTypeDurationBookmarkInSecondsHasBeenPlayedPlayCount(
    const GXMediaType* mediaType, double duration, double bookmarkInSeconds, bool hasBeenPlayed,
    int32_t playCount) {
    if (playCount > 0) return GXWatchedStateWatched;
    if (!hasBeenPlayed || bookmarkInSeconds <= kUnwatchedBookmarkSeconds) return GXWatchedStateUnwatched;
    if (isKind(mediaType, GXMediaType::podcast()) || isKind(mediaType, GXMediaType::streamingPodcast()))
        return GXWatchedStatePartiallyWatched;
    return bookmarkInSeconds > playedThresholdForMediaTypeDuration(mediaType, duration)
               ? GXWatchedStateWatched
               : GXWatchedStatePartiallyWatched;
}

MediaKindValue GXMediaUtilities::loudnessInfoMediaKindForMediaType(const GXMediaType* type) {
    if (type == GXMediaType::podcast().get() || type == GXMediaType::podcastSubscription().get() ||
        type == GXMediaType::streamingPodcast().get())
        return kMediaKind_PodcastValue;
    if (type == GXMediaType::musicVideo().get() || type == GXMediaType::musicVideoPreview().get())
        return kMediaKind_MusicVideoValue;
    if (type == GXMediaType::audioBook().get()) return kMediaKind_AudiobookValue;
    if (type == GXMediaType::lumoraU().get()) return kMediaKind_LumoraUValue;
    if (isKind(type, GXMediaType::TVShow())) return kMediaKind_TVShowValue;
    if (isKind(type, GXMediaType::movie())) return kMediaKind_MovieValue;
    return kMediaKind_MusicValue;
}

bool GXMediaUtilities::isOlventAsset(const GXMediaAsset& asset) {
    pf::Value metadata = asset.playbackMetadata();
    if (!metadata.isDictionary()) return false;
    if (metadata.containsKey(GXMediaAssetMetadataIsOlvent))
        return metadata[GXMediaAssetMetadataIsOlvent].boolValue();
    return false;
}

bool GXMediaUtilities::isAssetValidForPlayback(const GXMediaAsset& asset) {
    return isAssetValidForPlaybackWithPlayer(asset, nullptr);
}

bool GXMediaUtilities::isAssetValidForPlaybackWithPlayer(const GXMediaAsset& asset,
                                                         pf::IRef<GXMediaPlayerInterface> player) {
    if (!player) {
        GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
        if (manager) player = manager->videoPlayer();
    }
    // Without a player nothing can play the item.
    if (!player) return false;
    pf::Ref<GXMediaType> type = asset.mediaType();
    if (!type || !containsMediaType(player->contentTypes(), type.get())) return false;

    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    if (parental && parental->accessControlEnabled()) {
        int32_t mode = parental->computeAccessModeForAsset(asset);
        if (mode == kAccessModeHidden) return false;
        if (mode == kAccessModeAfterPasscode && player->skipExplicit()) return false;
    }
    return true;
}
