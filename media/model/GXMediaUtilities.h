#pragma once

#include "media/images/GXImageProxy.h"
#include "platform/base/Object.h"
#include "platform/media/LoudnessMediaKinds.h"

#include <cstdint>
#include <vector>

class GXMediaAsset;
class GXMediaPlayerInterface;
class GXMediaType;
class KRXDataItem;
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

    // Whether the asset was sent to the box wirelessly.
    static bool isOlventAsset(const GXMediaAsset& asset);

    // With the player manager's video player.
    static bool isAssetValidForPlayback(const GXMediaAsset& asset);
    // Playable by that player's class, allowed by parental controls and, for a data-server item,
    // enabled and available. Without a player the manager's video player is asked.
    static bool isAssetValidForPlaybackWithPlayer(const GXMediaAsset& asset,
                                                  pf::IRef<GXMediaPlayerInterface> player);
};
