#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <optional>
#include <string>

class GXMediaAsset;
class GXTransportDataProvider;
class KRXDataItem;

// What the DACP handler asks about what the box plays for remote-control apps, read from the
// Tapdeck manager's touchable player. Times are unsigned milliseconds. No state; main thread.
class KRXServerUtilites {
public:
    KRXServerUtilites() = delete;

    static pf::IRef<GXMediaAsset> nowPlayingAsset();
    // The library item of an asset that wraps one.
    static pf::Ref<KRXDataItem> dataItemForAsset(const GXMediaAsset* asset);
    // The library item of an asset from the radio service's client (client type 64).
    static pf::Ref<KRXDataItem> radioDataItemForAsset(const GXMediaAsset* asset);
    static pf::Ref<KRXDataItem> nowPlayingRadioDataItem();
    static bool isNowPlayingAssetScrubbable();
    // The player's delegate when it provides the transport data, else the player itself.
    static pf::IRef<GXTransportDataProvider> transportDataProvider();
    // 0 during an advertising break.
    static uint32_t nowPlayingDuration();
    // The item's duration less the elapsed time; 0 once the elapsed time passed the duration.
    static uint32_t nowPlayingRemainingTime();
    // 0 to 100.
    static uint32_t playerVolume();
    // The current chapter's name for video, the album title for anything else.
    static std::optional<std::string> albumForMedia(const GXMediaAsset* asset);
};
