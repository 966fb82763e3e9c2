#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"
#include "platform/media/LoudnessMediaKinds.h"

#include <cstdint>
#include <vector>

class GXMediaAsset;
class GXMediaPlayer;
class GXMediaType;
class KRXDataItem;
class KRXDataObject;
class KRXDataType;
class KRXImage;

// Watched state shown by list badges. A list of several items is unwatched when any item is,
// else partially watched when any item is, else watched.
using GXWatchedState = int32_t;
inline constexpr GXWatchedState GXWatchedStateWatched = 0;
inline constexpr GXWatchedState GXWatchedStatePartiallyWatched = 1;
inline constexpr GXWatchedState GXWatchedStateUnwatched = 2;

// Class operations on assets and data items that many subsystems share.
class GXMediaUtilities {
public:
    GXMediaUtilities() = delete;

    static GXWatchedState watchedStateForMediaTypeDurationBookmarkInSecondsHasBeenPlayedPlayCount(
        const GXMediaType* mediaType, double duration, double bookmarkInSeconds, bool hasBeenPlayed,
        int32_t playCount);
    // The position (seconds) past which an item counts as played.
    static double playedThresholdForMediaTypeDuration(const GXMediaType* mediaType, double duration);
    static MediaKindValue loudnessInfoMediaKindForMediaType(const GXMediaType* mediaType);

    // Data items: their kind, watched state, loudness and artwork.
    static GXWatchedState watchedStateForMediaItem(const KRXDataItem* item);
    // The volume adjustment in whole decibels, -12 to +12; 0 for anything but a streaming asset.
    static float soundCheckValueForMediaAsset(const GXMediaAsset& asset);
    static float soundCheckValueForMediaItem(const KRXDataItem* item);
    // An item's kind, or a collection's when it names one (a collection without one is unknown).
    static pf::Ref<GXMediaType> mediaTypeForKRXDataAsset(const KRXDataObject* object);
    // Kinds compared by identity; anything outside the table, and none, is unknown.
    static pf::Ref<GXMediaType> mediaTypeForKRXDataType(const KRXDataType* dataType);
    static pf::Ref<KRXImage> defaultImageForKRXDataAssetImageSize(const KRXDataObject* object,
                                                                  GXImageSize size);
    // One streaming asset per item, in order.
    static std::vector<pf::IRef<GXMediaAsset>> mediaAssetsFromMediaItems(
        const std::vector<pf::Ref<KRXDataItem>>& items);

    // Which service an item comes from. An asset that wraps no data item, an item without a data
    // client, and a missing property all answer NO.
    static bool isLumoraAsset(const GXMediaAsset& asset);
    static bool isLumoraMediaItem(const KRXDataItem* item);
    // Whether the asset was sent to the box wirelessly.
    static bool isOlventAsset(const GXMediaAsset& asset);
    static bool isGlenvar2Asset(const GXMediaAsset& asset);
    static bool isGlenvar2MediaItem(const KRXDataItem* item);
    static bool isGlenvar2AudioAsset(const GXMediaAsset& asset);
    static bool isLanshareRental(const GXMediaAsset& asset);
    static bool isStoreRental(const GXMediaAsset& asset);
    static bool isTovrinMediaItem(const KRXDataItem* item);
    static bool isTovrinMediaAsset(const GXMediaAsset& asset);
    static bool isFennickMediaItem(const KRXDataItem* item);
    static bool isFennickMediaAsset(const GXMediaAsset& asset);
    static bool isQuenbyMediaAsset(const GXMediaAsset& asset);
    static bool isHalvernMediaAsset(const GXMediaAsset& asset);

    // With the player manager's video player.
    static bool isAssetValidForPlayback(const GXMediaAsset& asset);
    // Playable by that player's class, allowed by parental controls and, for a data-server item,
    // enabled and available. Without a player the manager's video player is asked; without
    // either nothing is valid. Main thread, as the manager is.
    static bool isAssetValidForPlaybackWithPlayer(const GXMediaAsset& asset,
                                                  pf::Ref<GXMediaPlayer> player);
};
