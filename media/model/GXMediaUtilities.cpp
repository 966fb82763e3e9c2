/*
 * Derives facts about media assets and library items: watched state, loudness, media type, origin
 * and whether a player may play them. Most questions about an asset are reduced to questions about
 * the library item it wraps; an asset that wraps none yields a null item, which the origin tests
 * answer with false. Type tests come in two forms, by pointer for one exact type and through
 * isKind() where previews and rentals count too. Nothing is kept between calls.
 */
#include "media/model/GXMediaUtilities.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kUnwatchedBookmarkSeconds = 15;
constexpr int32_t kAccessModeHidden = 1;
constexpr int32_t kAccessModeAfterPasscode = 2;

// Data client kinds, as bits of clientType.
constexpr uint32_t kLumoraLibraryClient = 0x02;
constexpr uint32_t kHalvernClient = 0x10;
constexpr uint32_t kFennickClient = 0x20;
constexpr uint32_t kQuenbyClient = 0x40;

// Accepts a null type and follows parents, unlike the == comparisons below, which match one exact
// type.
bool isKind(const GXMediaType* type, const pf::Ref<GXMediaType>& of) {
    return type && type->isKindOfMediaType(of.get());
}

// Null for an asset that is not a GXKRXMediaItem, so callers must allow for a missing item.
pf::Ref<KRXDataItem> itemOf(const GXMediaAsset& asset) {
    const auto* wrapper = dynamic_cast<const GXKRXMediaItem*>(&asset);
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

bool clientHasBit(const KRXDataItem* item, uint32_t bit) {
    if (!item) return false;
    pf::Ref<KRXDataClient> client = item->dataClient();
    return client && (client->clientType() & bit);
}

bool flag(const KRXDataItem* item, const char* property) {
    return item && item->valueForProperty(property).boolValue();
}

}  // namespace

// Returns the position in seconds beyond which an item counts as finished. A 7200 s movie gives
// 6840, while a song of the same length gives 7080. The limits are strict: a movie of exactly 3900
// s falls through to 3780, and an item of 10 s or less gets its full duration. A null type is
// treated as short form.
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
    // A play count settles the matter before anything else, so an item played once and now halfway
    // through again is still watched.
    if (playCount > 0) return GXWatchedStateWatched;
    if (!hasBeenPlayed || bookmarkInSeconds <= kUnwatchedBookmarkSeconds) return GXWatchedStateUnwatched;
    // Podcasts never become watched by position, only by play count. podcastSubscription has no
    // parent and is not caught here.
    if (isKind(mediaType, GXMediaType::podcast()) || isKind(mediaType, GXMediaType::streamingPodcast()))
        return GXWatchedStatePartiallyWatched;
    // For a 7200 s movie, a bookmark at 6840 is partial and one at 6841 is watched.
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
    // From here on types are tested by kind, so storeRentalTVShow and movieTrailer get their
    // parent's value. Whatever is left, including null and the unknown type, counts as music.
    if (isKind(type, GXMediaType::TVShow())) return kMediaKind_TVShowValue;
    if (isKind(type, GXMediaType::movie())) return kMediaKind_MovieValue;
    return kMediaKind_MusicValue;
}

GXWatchedState GXMediaUtilities::watchedStateForMediaItem(const KRXDataItem* item) {
    if (!item) return GXWatchedStateUnwatched;
    return watchedStateForMediaTypeDurationBookmarkInSecondsHasBeenPlayedPlayCount(
        mediaTypeForKRXDataAsset(item).get(),
        item->valueForProperty(kKRXDataPropertyDuration).doubleValue(),
        item->valueForProperty(kKRXDataPropertyBookmarkTime).doubleValue(),
        item->valueForProperty(kKRXDataPropertyHasBeenPlayed).boolValue(),
        int32_t(item->valueForProperty(kKRXDataPropertyUserPlayCount).intValue()));
}

float GXMediaUtilities::soundCheckValueForMediaAsset(const GXMediaAsset& asset) {
    const auto* streaming = dynamic_cast<const GXStreamingMediaAsset*>(&asset);
    // Assets of other classes get 0, the same as an item without a measurement.
    return streaming ? soundCheckValueForMediaItem(streaming->mediaItemRef().get()) : 0;
}

// Turns the stored measurement into a whole number of decibels. 1000 is the neutral value: it
// gives gain 1 and 0 dB, while 4000 gives sqrt(0.25) = 0.5, about -6.02 dB, hence -6.
float GXMediaUtilities::soundCheckValueForMediaItem(const KRXDataItem* item) {
    if (!item) return 0;
    pf::Value stored = item->valueForProperty(kKRXDataPropertySoundCheckData);
    double value = stored.isNumber() ? stored.doubleValue() : 0;
    // 0 and 0xFFFF are what encoders write when they measured nothing.
    double gain = 1.0;
    // Infinity has to be kept out, since it would give gain 0 and end at the lower limit; NaN
    // already fails the first comparison.
    if (value >= 1 && value != 0xFFFF && std::isfinite(value)) gain = std::sqrt(1000.0 / value);
    // These limits are -12 and +12 dB. A stored 1 would give a gain of about 31.6 and is held at
    // 3.98, so the result is 12.
    gain = std::clamp(gain, 0.25118864, 3.9810717);
    // Adding 0.5 before floor rounds to the nearest whole number for negative values too, where a
    // plain cast would cut towards zero.
    return float(std::floor(20 * std::log10(gain) + 0.5));
}

pf::Ref<GXMediaType> GXMediaUtilities::mediaTypeForKRXDataAsset(const KRXDataObject* object) {
    if (!object) return mediaTypeForKRXDataType(nullptr);
    pf::Ref<KRXDataType> dataType = object->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
    return mediaTypeForKRXDataType(dataType.get());
}

pf::Ref<GXMediaType> GXMediaUtilities::mediaTypeForKRXDataType(const KRXDataType* dataType) {
    if (!dataType) return GXMediaType::unknown();
    // Holds accessor pointers instead of types, so only the matching media type is fetched.
    // Several data types may share one media type, as home videos become movie, so the mapping
    // cannot be reversed.
    const std::pair<const pf::Ref<KRXDataType>*, pf::Ref<GXMediaType> (*)()> table[] = {
        {&kKRXDataTypeSong, &GXMediaType::song},
        {&kKRXDataTypeSongPreview, &GXMediaType::songPreview},
        {&kKRXDataTypeMovie, &GXMediaType::movie},
        {&kKRXDataTypeHomeVideo, &GXMediaType::movie},
        {&kKRXDataTypeMoviePreview, &GXMediaType::moviePreview},
        {&kKRXDataTypeMovieTrailer, &GXMediaType::movieTrailer},
        {&kKRXDataTypeMovieRental, &GXMediaType::storeRentalMovie},
        {&kKRXDataTypeTVShowRental, &GXMediaType::storeRentalTVShow},
        {&kKRXDataTypePodcast, &GXMediaType::podcast},
        {&kKRXDataTypeVideoPodcast, &GXMediaType::podcast},
        {&kKRXDataTypeAudioBook, &GXMediaType::audioBook},
        {&kKRXDataTypeMusicVideo, &GXMediaType::musicVideo},
        {&kKRXDataTypeMusicVideoPreview, &GXMediaType::musicVideoPreview},
        {&kKRXDataTypeTVShow, &GXMediaType::TVShow},
        {&kKRXDataTypeTVShowPreview, &GXMediaType::TVShowPreview},
        {&kKRXDataTypePhoto, &GXMediaType::photo},
        {&kKRXDataTypeRadioStation, &GXMediaType::radioStation},
        {&kKRXDataTypeAlbumExtras, &GXMediaType::lumoraLP},
        {&kKRXDataTypeVideoExtras, &GXMediaType::lumoraExtras},
        {&kKRXDataTypeLumoraU, &GXMediaType::lumoraU},
        {&kKRXDataTypeLumoraUVideo, &GXMediaType::lumoraU},
        {&kKRXDataTypeVideoClip, &GXMediaType::videoClip},
    };
    for (const auto& [constant, mediaType] : table) {
        // Matches the shared constant itself, not an equal copy of it. A constant that is null
        // cannot match, since dataType is not null here.
        if (constant->get() == dataType) return mediaType();
    }
    return GXMediaType::unknown();
}

pf::Ref<KRXImage> GXMediaUtilities::defaultImageForKRXDataAssetImageSize(const KRXDataObject* object,
                                                                         GXImageSize size) {
    // A null object or an unmapped data type becomes the unknown type, which shows the song
    // artwork.
    return GXMediaType::defaultImageForMediaTypeForImageSize(mediaTypeForKRXDataAsset(object).get(), size);
}

std::vector<pf::IRef<GXMediaAsset>> GXMediaUtilities::mediaAssetsFromMediaItems(
    const std::vector<pf::Ref<KRXDataItem>>& items) {
    std::vector<pf::IRef<GXMediaAsset>> assets;
    for (const auto& item : items) {
        // Items that yield no asset are left out, so the result can be shorter than the input and
        // its indexes need not match.
        if (auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item))
            assets.push_back(asset);
    }
    return assets;
}

bool GXMediaUtilities::isLumoraAsset(const GXMediaAsset& asset) {
    return isLumoraMediaItem(itemOf(asset).get());
}

bool GXMediaUtilities::isLumoraMediaItem(const KRXDataItem* item) {
    return clientHasBit(item, kLumoraLibraryClient);
}

bool GXMediaUtilities::isOlventAsset(const GXMediaAsset& asset) {
    pf::Value metadata = asset.playbackMetadata();
    if (!metadata.isDictionary()) return false;
    // An explicit entry decides, even when it is false; only a dictionary without the key falls
    // back to the item's property. Without a dictionary the item is not consulted at all.
    if (metadata.containsKey(GXMediaAssetMetadataIsOlvent))
        return metadata[GXMediaAssetMetadataIsOlvent].boolValue();
    return isGlenvar2Asset(asset);
}

bool GXMediaUtilities::isGlenvar2Asset(const GXMediaAsset& asset) {
    return isGlenvar2MediaItem(itemOf(asset).get());
}

bool GXMediaUtilities::isGlenvar2MediaItem(const KRXDataItem* item) {
    return item && item->objectForKey(kKRXDataPropertyGlenvar2Media).boolValue();
}

bool GXMediaUtilities::isGlenvar2AudioAsset(const GXMediaAsset& asset) {
    if (!isGlenvar2Asset(asset)) return false;
    pf::Ref<GXMediaType> type = asset.mediaType();
    return type == GXMediaType::song() || type == GXMediaType::musicVideo();
}

bool GXMediaUtilities::isLanshareRental(const GXMediaAsset& asset) {
    pf::Ref<GXMediaType> type = asset.mediaType();
    bool lumora = isLumoraAsset(asset);
    if (type == GXMediaType::storeRentalMovie() || type == GXMediaType::storeRentalTVShow())
        return lumora;
    if (type != GXMediaType::movie() && type != GXMediaType::TVShow()) return false;
    // A shared library reports rentals as plain movies and shows that carry a rental start.
    pf::Ref<KRXDataItem> item = itemOf(asset);
    // The order of the operands matters: lumora is true only if itemOf() found an item, so it
    // guards the dereference.
    return lumora && !item->valueForProperty(kKRXDataPropertyRentalStartDate).isNull();
}

bool GXMediaUtilities::isStoreRental(const GXMediaAsset& asset) {
    pf::Ref<KRXDataItem> item = itemOf(asset);
    return clientHasBit(item.get(), kFennickClient) && asset.mediaType() == GXMediaType::storeRentalMovie();
}

bool GXMediaUtilities::isTovrinMediaItem(const KRXDataItem* item) {
    return flag(item, kKRXDataPropertyTovrinMedia);
}

bool GXMediaUtilities::isTovrinMediaAsset(const GXMediaAsset& asset) {
    return isTovrinMediaItem(itemOf(asset).get());
}

bool GXMediaUtilities::isFennickMediaItem(const KRXDataItem* item) {
    if (!clientHasBit(item, kFennickClient)) return false;
    pf::Ref<KRXDataType> type = item->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>();
    return type && (type == kKRXDataTypeSong || type == kKRXDataTypeMusicVideo);
}

bool GXMediaUtilities::isFennickMediaAsset(const GXMediaAsset& asset) {
    return isFennickMediaItem(itemOf(asset).get());
}

bool GXMediaUtilities::isQuenbyMediaAsset(const GXMediaAsset& asset) {
    return clientHasBit(itemOf(asset).get(), kQuenbyClient);
}

bool GXMediaUtilities::isHalvernMediaAsset(const GXMediaAsset& asset) {
    return clientHasBit(itemOf(asset).get(), kHalvernClient);
}

bool GXMediaUtilities::isAssetValidForPlayback(const GXMediaAsset& asset) {
    return isAssetValidForPlaybackWithPlayer(asset, nullptr);
}

bool GXMediaUtilities::isAssetValidForPlaybackWithPlayer(const GXMediaAsset& asset,
                                                         pf::Ref<GXMediaPlayer> player) {
    // A null player stands for the shared manager's video player, which may itself be absent.
    if (!player) {
        GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
        if (manager) player = manager->videoPlayer();
    }
    // Without a player nothing can play the item.
    if (!player) return false;
    pf::Ref<GXMediaType> type = asset.mediaType();
    // The player must list the exact type: one that offers movie does not thereby accept
    // moviePreview.
    if (!type || !containsMediaType(player->contentTypes(), type.get())) return false;

    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    if (parental && parental->accessControlEnabled()) {
        int32_t mode = parental->computeAccessModeForAsset(asset);
        if (mode == kAccessModeHidden) return false;
        // In passcode mode the asset is refused only to a player that skips explicit items; for
        // others the checks go on.
        if (mode == kAccessModeAfterPasscode && player->skipExplicit()) return false;
    }

    pf::Ref<KRXDataItem> item = itemOf(asset);
    if (!item) return true;
    if (item->valueForProperty(kKRXDataPropertyIsItemDisabled).intValue() != 0) return false;
    pf::Ref<KRXDataClient> client = item->dataClient();
    // Only a client that supports the property has its value read; otherwise the item counts as
    // available.
    if (client && client->supportsProperty(kKRXDataPropertyIsMediaAvailable))
        return item->valueForProperty(kKRXDataPropertyIsMediaAvailable).boolValue();
    return true;
}
