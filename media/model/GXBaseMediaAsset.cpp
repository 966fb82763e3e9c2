#include "media/model/GXBaseMediaAsset.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaProvider.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXResolution.h"

namespace {

constexpr int32_t kPlayerStatePaused = 1;
constexpr int32_t kPlayerStatePlaying = 3;

// Millisecond readings of a second or less are taken as "at the start".
uint32_t wholeSecondsAboveOne(uint32_t ms) { return ms <= 1000 ? 0 : ms / 1000; }

std::optional<std::string> dateText(const std::optional<pf::Date>& date) {
    if (!date) return std::nullopt;
    return pf::Value(*date).description();
}

}  // namespace

GXBaseMediaAsset::GXBaseMediaAsset(pf::IRef<GXMediaProvider> provider)
    : _provider(std::move(provider)) {}

GXBaseMediaAsset::~GXBaseMediaAsset() = default;

pf::Value GXBaseMediaAsset::mediaObjectID() const {
    std::optional<std::string> identifier = assetID();
    return identifier ? pf::Value(*identifier) : pf::Value();
}

std::optional<std::string> GXBaseMediaAsset::serviceID() const {
    pf::IRef<GXMerchantInterface> channel = merchant();
    if (!channel) return std::nullopt;
    std::optional<std::string> identifier = channel->identifier();
    if (!identifier) return std::nullopt;
    return pf::format("com.zelto.vimmera.provider.%@", *identifier);
}

pf::Ref<GXMediaType> GXBaseMediaAsset::mediaType() const { return nullptr; }

std::optional<std::string> GXBaseMediaAsset::title() const {
    return GXLocalizedString("MediaTitleDefault");
}

std::optional<std::string> GXBaseMediaAsset::primaryCollectionTitle() const {
    pf::IRef<GXMediaCollection> collection = primaryCollection();
    return collection ? collection->title() : std::nullopt;
}

std::optional<std::string> GXBaseMediaAsset::primaryCollectionTitleForSorting() const {
    pf::IRef<GXMediaCollection> collection = primaryCollection();
    return collection ? collection->titleForSorting() : std::nullopt;
}

bool GXBaseMediaAsset::isLocal() const {
    std::optional<std::string> url = mediaURL();
    return url && pf::hasPrefix(pf::lowercase(*url), "file://");
}

pf::Ref<GXResolution> GXBaseMediaAsset::resolution() const { return GXResolution::unknown(); }

uint32_t GXBaseMediaAsset::bookmarkTimeInSeconds() const {
    // A bookmark is read signed: a negative one (an item that keeps -1 for "none") is the start.
    const int32_t ms = int32_t(bookmarkTimeInMS());
    return ms < 0 ? 0 : wholeSecondsAboveOne(uint32_t(ms));
}

void GXBaseMediaAsset::setBookmarkTimeInSeconds(uint32_t seconds) {
    setBookmarkTimeInMS(seconds * 1000);
}

uint32_t GXBaseMediaAsset::startTimeInSeconds() const {
    return wholeSecondsAboveOne(startTimeInMS());
}

// Unlike the bookmark and the start, a stop time of exactly one second is a real stop time.
uint32_t GXBaseMediaAsset::stopTimeInSeconds() const { return stopTimeInMS() / 1000; }

std::optional<std::string> GXBaseMediaAsset::dateAcquiredString() const {
    return dateText(dateAcquired());
}

std::optional<std::string> GXBaseMediaAsset::dateCreatedString() const {
    return dateText(dateCreated());
}

std::optional<std::string> GXBaseMediaAsset::datePublishedString() const {
    return dateText(datePublished());
}

pf::IRef<GXImageProxy> GXBaseMediaAsset::imageProxy() const { return nullptr; }

bool GXBaseMediaAsset::isPlaying() const { return isThePlayingItem(false); }

bool GXBaseMediaAsset::isPlayingOrPaused() const { return isThePlayingItem(true); }

bool GXBaseMediaAsset::isThePlayingItem(bool acceptPaused) const {
    // Without a manager nothing plays.
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    if (!manager) return false;
    pf::Ref<GXMediaPlayer> player = manager->activePlayer();
    if (!player) return false;
    int32_t state = player->playerState();
    if (state != kPlayerStatePlaying && !(acceptPaused && state == kPlayerStatePaused)) return false;

    pf::IRef<GXMediaAsset> playing = player->media();
    if (!playing) return false;
    if (playing.get() == static_cast<const GXMediaAsset*>(this)) return true;

    // A radio station is the same station again when it is re-made from the directory, so two
    // station objects count as one by their title (and, when paused counts, their stream).
    pf::Ref<GXMediaType> station = GXMediaType::radioStation();
    pf::Ref<GXMediaType> mine = mediaType(), theirs = playing->mediaType();
    if (!mine || !theirs || !mine->isKindOfMediaType(station.get()) ||
        !theirs->isKindOfMediaType(station.get()))
        return false;
    std::optional<std::string> name = title();
    if (!name || name != playing->title()) return false;
    if (!acceptPaused) return true;
    std::optional<std::string> stream = mediaURL();
    return stream && stream == playing->mediaURL();
}

bool GXBaseMediaAsset::isEqual(const pf::Object& other) const {
    if (this == &other) return true;
    const auto* asset = dynamic_cast<const GXMediaAsset*>(&other);
    if (!asset) return false;
    std::optional<std::string> mine = assetID();
    if (!mine) return false;
    return asset->assetID() == mine;
}

size_t GXBaseMediaAsset::hash() const {
    std::optional<std::string> identifier = assetID();
    return identifier ? std::hash<std::string>()(*identifier) : 0;
}
