/*
 * Builds a radio station's favourite from a data item or a media asset, stores it in a dictionary
 * and reads it back, and tells whether the active audio player holds it. Both factories end in
 * _initWithMediaItem, which derives title, category and item ID together. isPlayingOrPaused sends
 * the playing station down that same path, so both sides of its comparison follow one category
 * rule.
 */
#include "podcasts/favorites/KRXInternetRadioFavorite.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaType.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "podcasts/favorites/KRXFavoriteValues.h"

using namespace KRXFavoriteValues;

namespace {

constexpr int32_t kPlayerStatePaused = 1;
constexpr int32_t kPlayerStatePlaying = 3;

// The data item a media asset wraps, or null.
pf::Ref<KRXDataItem> dataItemOfAsset(const GXMediaAsset* asset) {
    // The cast gives null for a null asset as well as for an asset of another class, so callers
    // need one check for both.
    const auto* wrapper = dynamic_cast<const GXKRXMediaItem*>(asset);
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

}  // namespace

pf::Ref<KRXInternetRadioFavorite> KRXInternetRadioFavorite::favoriteFromMediaItem(const pf::Ref<KRXDataItem>& item) {
    if (!item) return nullptr;
    auto favorite = pf::make<KRXInternetRadioFavorite>();
    favorite->_initWithMediaItem(*item);
    return favorite;
}

pf::Ref<KRXInternetRadioFavorite> KRXInternetRadioFavorite::favoriteFromAsset(const pf::IRef<GXMediaAsset>& asset) {
    return favoriteFromMediaItem(dataItemOfAsset(asset.get()));
}

bool KRXInternetRadioFavorite::isPlayingOrPaused() const {
    GXMediaPlayerManagerInterface* manager = GXMediaPlayerManagerInterface::shared();
    if (!manager) return false;
    pf::Ref<GXMediaPlayer> player = manager->activeAudioPlayer();
    if (!player) return false;
    const int32_t state = player->playerState();
    // A player in another state, such as stopped or loading, counts as not holding the station
    // even if its media is still set.
    if (state != kPlayerStatePlaying && state != kPlayerStatePaused) return false;
    pf::IRef<GXMediaAsset> media = player->media();
    if (!media) return false;
    pf::Ref<GXMediaType> type = media->mediaType();
    if (!type || !type->isKindOfMediaType(GXMediaType::radioStation().get())) return false;
    pf::Ref<KRXDataItem> item = dataItemOfAsset(media.get());
    if (!item) return false;
    // The playing station read as a favourite, so that a genre equal to the name (no category)
    // matches a favourite made from that same station.
    pf::Ref<KRXInternetRadioFavorite> playing = favoriteFromMediaItem(item);
    // The station ID takes no part, because a favourite made from a media item has none. Two
    // missing categories compare equal.
    return playing->title() == title() && playing->_category == _category;
}

KRXInternetRadioFavorite::KRXInternetRadioFavorite(const pf::Value& dictionary) : KRXFavorite(dictionary) {
    _category = stringOf(dictionary["internetRadio.collectionTitle"]);
    _stationID = stringOf(dictionary["internetRadio.stationID"]).value_or("");
}

void KRXInternetRadioFavorite::_initWithMediaItem(const KRXDataItem& item) {
    std::string title = stringOf(item.valueForProperty(kKRXDataPropertyName)).value_or("");
    std::optional<std::string> genre = stringOf(item.valueForProperty(kKRXDataPropertyGenre));
    // With the title "Blue FM", the genre "Jazz" is kept and gives the item ID "Jazz-Blue FM",
    // while the genre "Blue FM" is dropped and gives "(null)-Blue FM". This must happen before the
    // ID is built below.
    if (genre == title) genre.reset();
    setTitle(title);
    _category = genre;
    _setItemIdForTitleGenre(title, genre);
}

void KRXInternetRadioFavorite::_setItemIdForTitleGenre(const std::string& title, const std::optional<std::string>& genre) {
    // A missing category prints as the formatter's "(null)"; item IDs already stored on other boxes
    // have that form, so it must stay.
    setItemID(genre.value_or("(null)") + "-" + title);
}

void KRXInternetRadioFavorite::encodeWithDictionary(pf::Value& dictionary) const {
    KRXFavorite::encodeWithDictionary(dictionary);
    setIfPresent(dictionary, _category, "internetRadio.collectionTitle");
    // Empty means unknown, so the key is left out and reads back as empty again.
    if (!_stationID.empty()) dictionary.setObjectForKey(_stationID, "internetRadio.stationID");
}

std::string KRXInternetRadioFavorite::description() const { return KRXFavorite::description() + " " + itemID(); }
