/*
 * Keeps a movie on the wish list, using the store record for storage, order and refresh but its
 * own identifier, _adamID, which itemID() and hasItemID() answer from. Setup replaces the base
 * version and accepts movies only. Saving and removing go through the base class first and then
 * adjust a usage counter.
 */
#include "podcasts/favorites/KRXWishListFavorite.h"

#include "podcasts/favorites/KRXFavoriteValues.h"
#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"
#include "ui/core/foundation/GXUsageReporter.h"

using namespace KRXFavoriteValues;

namespace {
constexpr int32_t kMovieType = 3;
}

KRXWishListFavorite::KRXWishListFavorite(const pf::Value& dictionary) : KRXStoreFavorite(dictionary) {
    _adamID = stringOf(dictionary["wishlist.adam-id"]);
}

pf::Ref<KRXWishListFavorite> KRXWishListFavorite::initWithCatalogItem(const pf::Value& item) {
    auto favorite = pf::make<KRXWishListFavorite>();
    if (!favorite->_setupWithCatalogItem(item)) return nullptr;
    return favorite;
}

bool KRXWishListFavorite::_setupWithCatalogItem(const pf::Value& item) {
    setItemType(static_cast<int32_t>(KRXFavoritesCatalogInterface::itemTypeOf(item)));
    if (itemType() != kMovieType) return false;
    // An item without "item-id" still gives a record, but hasItemID() is then false and itemID()
    // is empty.
    _adamID = textOf(item["item-id"]);
    setTitle(stringOf(item["title"]).value_or(""));
    const pf::Value& artwork = item["artwork-urls"];
    // Only the single address is kept. The multi-resolution map stays empty, so artworkURLString()
    // returns this one at any display height.
    if (artwork.isArray() && artwork.count() > 0) _artworkURL = stringOf(artwork[0]["url"]);
    if (item.containsKey("thumbnail-artwork")) _thumbnailArtworkURL = stringOf(item["thumbnail-artwork"]["url"]);
    setDateAdded(pf::Date::now());
    return true;
}

void KRXWishListFavorite::encodeWithDictionary(pf::Value& dictionary) const {
    KRXStoreFavorite::encodeWithDictionary(dictionary);
    setIfPresent(dictionary, _adamID, "wishlist.adam-id");
}

void KRXWishListFavorite::save() {
    KRXStoreFavorite::save();
    if (itemType() == kMovieType) GXUsageReporter::incrementScalarKey(kUsageKey);
}

void KRXWishListFavorite::remove() {
    KRXStoreFavorite::remove();
    if (itemType() == kMovieType) GXUsageReporter::decrementScalarKey(kUsageKey);
}
