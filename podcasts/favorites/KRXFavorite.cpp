/*
 * Converts favourites to and from their stored dictionaries and passes saving and removal on to
 * the shared manager. Reading starts in favoriteFromDictionary(), which picks the class by
 * "fav.class"; writing starts in dictionaryRepresentation(), which calls the virtual
 * encodeWithDictionary(). A class's className() must therefore be in the reading table, or its
 * entries cannot be read back.
 */
#include "podcasts/favorites/KRXFavorite.h"

#include "platform/base/Format.h"
#include "podcasts/favorites/KRXFavoriteValues.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"

#include <functional>

using namespace KRXFavoriteValues;

pf::Ref<KRXFavorite> KRXFavorite::favoriteFromDictionary(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    const pf::Value& name = dictionary["fav.class"];
    if (!name.isString()) return nullptr;
    // A fixed table: a stored name never chooses code beyond these four records.
    const std::string& className = name.stringValue();
    if (className == "KRXInternetRadioFavorite") return pf::make<KRXInternetRadioFavorite>(dictionary);
    if (className == "KRXStoreFavorite") return pf::make<KRXStoreFavorite>(dictionary);
    if (className == "KRXWishListFavorite") return pf::make<KRXWishListFavorite>(dictionary);
    if (className == "KRXPodcastFavorite") return pf::make<KRXPodcastFavorite>(dictionary);
    return nullptr;
}

KRXFavorite::KRXFavorite(const pf::Value& dictionary) {
    _title = stringOf(dictionary["fav.title"]).value_or("");
    // Stays unset when the dictionary has no usable ID, which is how hasItemID() can tell that
    // from an empty one.
    _itemID = stringOf(dictionary["fav.itemID"]);
    if (dictionary["fav.date-added"].isDate()) _dateAdded = dictionary["fav.date-added"].dateValue();
}

void KRXFavorite::encodeWithDictionary(pf::Value& dictionary) const {
    dictionary.setObjectForKey(className(), "fav.class");
    if (!_title.empty()) dictionary.setObjectForKey(_title, "fav.title");
    // Goes through the virtual methods, not the field, so a subclass that works out its ID gets it
    // stored. A missing ID is left out, since a stored "" would read back as an ID that is set.
    if (hasItemID()) dictionary.setObjectForKey(itemID(), "fav.itemID");
    if (_dateAdded) dictionary.setObjectForKey(*_dateAdded, "fav.date-added");
}

pf::Value KRXFavorite::dictionaryRepresentation() const {
    pf::Value dictionary = pf::Value::dictionary();
    encodeWithDictionary(dictionary);
    return dictionary;
}

bool KRXFavorite::isSaved() const {
    auto manager = KRXFavoritesManager::sharedInstance();
    // The manager is asked by ID, so another object for the same item counts as saved too. Without
    // a manager nothing is saved.
    return manager && manager->favoriteExistsForItemID(itemID());
}

void KRXFavorite::save() {
    if (auto manager = KRXFavoritesManager::sharedInstance()) manager->saveFavorite(pf::Ref<KRXFavorite>(this));
}

void KRXFavorite::remove() {
    if (auto manager = KRXFavoritesManager::sharedInstance()) manager->removeFavorite(pf::Ref<KRXFavorite>(this));
}

// Compares IDs alone, across subclasses. Two records that both lack an ID are not equal, although
// itemID() gives "" for both.
bool KRXFavorite::isEqual(const pf::Object& other) const {
    auto* favorite = dynamic_cast<const KRXFavorite*>(&other);
    return favorite && favorite->hasItemID() && hasItemID() && favorite->itemID() == itemID();
}

// Hashes the same itemID() that isEqual() compares, so equal favourites have equal hashes; change
// the two together.
size_t KRXFavorite::hash() const { return std::hash<std::string>()(itemID()); }

std::string KRXFavorite::description() const { return pf::format("<%s: %s>", className().c_str(), _title.c_str()); }
