#include "podcasts/favorites/KRXInternetRadioFavorite.h"

#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "podcasts/favorites/KRXFavoriteValues.h"

using namespace KRXFavoriteValues;

pf::Ref<KRXInternetRadioFavorite> KRXInternetRadioFavorite::favoriteFromMediaItem(const pf::Ref<KRXDataItem>& item) {
    if (!item) return nullptr;
    auto favorite = pf::make<KRXInternetRadioFavorite>();
    favorite->_initWithMediaItem(*item);
    return favorite;
}

KRXInternetRadioFavorite::KRXInternetRadioFavorite(const pf::Value& dictionary) : KRXFavorite(dictionary) {
    _category = stringOf(dictionary["internetRadio.collectionTitle"]);
    _stationID = stringOf(dictionary["internetRadio.stationID"]).value_or("");
}

void KRXInternetRadioFavorite::_initWithMediaItem(const KRXDataItem& item) {
    std::string title = stringOf(item.valueForProperty(kKRXDataPropertyName)).value_or("");
    std::optional<std::string> genre = stringOf(item.valueForProperty(kKRXDataPropertyGenre));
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
    if (!_stationID.empty()) dictionary.setObjectForKey(_stationID, "internetRadio.stationID");
}

std::string KRXInternetRadioFavorite::description() const { return KRXFavorite::description() + " " + itemID(); }
