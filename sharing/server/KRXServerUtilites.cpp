/*
 * Reads the state of the touchable player and turns it into the plain values a remote expects:
 * whole milliseconds, a volume percentage, titles and library items. Nothing is cached; a call
 * fetches the player, its media or its transport provider afresh, so two calls in a row can
 * describe different items. A missing player, asset or provider gives zero, false, null or an
 * empty optional. The time methods go through transportDataProvider, which prefers the player's
 * delegate to the player.
 */
#include "sharing/server/KRXServerUtilites.h"

#include "media/model/GXChapter.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/model/GXTransportDataProvider.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"

#include <cmath>

namespace {

constexpr uint32_t kRadioServiceClientType = 64;

// Seconds to whole milliseconds, halves away from zero; what is not a number, negative or too
// long for 32 bits is brought inside them.
uint32_t milliseconds(double seconds) {
    // NaN needs its own test because every ordered comparison with it is false, so it would slip
    // past both range checks and reach the cast.
    if (std::isnan(seconds) || seconds <= 0) return 0;
    // 0.0625 s is 62.5 ms and becomes 63.
    double value = std::round(seconds * 1000.0);
    // Checked before the cast, as converting a double outside the range of uint32_t is undefined.
    // Infinity ends up here too; the limit is reached at roughly 49.7 days.
    if (value >= 4294967295.0) return UINT32_MAX;
    return uint32_t(value);
}

double numberOrZero(double value) { return std::isnan(value) ? 0 : value; }

}  // namespace

pf::IRef<GXMediaAsset> KRXServerUtilites::nowPlayingAsset() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    return player ? player->media() : nullptr;
}

pf::Ref<KRXDataItem> KRXServerUtilites::dataItemForAsset(const GXMediaAsset* asset) {
    // The cast gives null for a null asset and for one that isn't a GXKRXMediaItem, so callers may
    // pass either.
    auto* wrapped = dynamic_cast<const GXKRXMediaItem*>(asset);
    return wrapped ? wrapped->mediaItemRef() : nullptr;
}

pf::Ref<KRXDataItem> KRXServerUtilites::radioDataItemForAsset(const GXMediaAsset* asset) {
    pf::Ref<KRXDataItem> item = dataItemForAsset(asset);
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client || client->clientType() != kRadioServiceClientType) return nullptr;
    return item;
}

pf::Ref<KRXDataItem> KRXServerUtilites::nowPlayingRadioDataItem() {
    // The temporary reference lives until the end of the full expression, which keeps the raw
    // pointer valid during the call.
    return radioDataItemForAsset(nowPlayingAsset().get());
}

bool KRXServerUtilites::isNowPlayingAssetScrubbable() {
    pf::IRef<GXMediaAsset> asset = nowPlayingAsset();
    return asset && asset->isScrubbable();
}

pf::IRef<GXTransportDataProvider> KRXServerUtilites::transportDataProvider() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player) return nullptr;
    pf::IRef<GXPlayerDelegate> delegate = player->playerDelegate();
    // A cross-cast, as the delegate interface need not be related to the provider interface. The
    // result pairs the delegate's owning object with the provider pointer, so holding it keeps the
    // delegate alive.
    if (auto* provider = dynamic_cast<GXTransportDataProvider*>(delegate.get()))
        return pf::IRef<GXTransportDataProvider>(delegate.object(), provider);
    return pf::IRef<GXTransportDataProvider>(pf::Ref<pf::Object>(player), player.get());
}

uint32_t KRXServerUtilites::nowPlayingDuration() {
    pf::IRef<GXTransportDataProvider> provider = transportDataProvider();
    if (!provider) return 0;
    // An index of 0 or more means a break is on; -1 means none.
    if (provider->currentInterstitialIndex() >= 0) return 0;
    return milliseconds(provider->duration());
}

uint32_t KRXServerUtilites::nowPlayingRemainingTime() {
    pf::IRef<GXTransportDataProvider> provider = transportDataProvider();
    if (!provider) return 0;
    // An unknown duration counts as 0, so subtracting the elapsed time gives zero or less and the
    // result is 0. With a duration of 200 s and 50.5 s elapsed it is 149500.
    return milliseconds(numberOrZero(provider->duration()) - provider->elapsedTime());
}

uint32_t KRXServerUtilites::playerVolume() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player) return 0;
    // Rounding matters because a float such as 0.29 is stored slightly low: times 100 it is
    // 28.999999, which a bare cast would cut to 28.
    double volume = std::round(double(player->volume()) * 100.0);
    return volume <= 0 || std::isnan(volume) ? 0 : uint32_t(volume);
}

std::optional<std::string> KRXServerUtilites::albumForMedia(const GXMediaAsset* asset) {
    if (!asset) return std::nullopt;
    if (!asset->hasVideoContent()) return asset->primaryCollectionTitle();
    pf::IRef<GXTransportDataProvider> provider = transportDataProvider();
    if (!provider) return std::nullopt;
    // The chapter comes from the current player and not from `asset`, so for video the answer fits
    // the asset now playing.
    pf::Ref<GXChapter> chapter = provider->chapterAtIndex(provider->currentChapterIndex());
    return chapter ? chapter->name() : std::nullopt;
}
