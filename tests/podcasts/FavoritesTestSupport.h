/*
 * Helpers for the favourites tests: a small catalog that turns item type names into the store's
 * numbers, and builders for stored records and lists. The catalog registers itself as the shared
 * one for as long as it lives, so a test that makes favourites from catalog items declares one
 * first.
 */
#pragma once

#include "platform/base/Value.h"
#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"

#include <map>
#include <string>

namespace favtest {

// The store's types of the items the favourites are made of, as the catalog names them.
class CatalogTypes final : public KRXFavoritesCatalogInterface {
public:
    CatalogTypes() { KRXFavoritesCatalogInterface::setShared(this); }
    // Unregisters before the object goes away, so the shared pointer never outlives it. Nested
    // instances would leave none registered.
    ~CatalogTypes() override { KRXFavoritesCatalogInterface::setShared(nullptr); }
    int64_t itemType(const pf::Value& item) override {
        static const std::map<std::string, int64_t> types = {
            {"movie", 3}, {"tv-season", 4}, {"podcast", 6}, {"album", 8}, {"movie-bundle", 25}};
        auto found = types.find(item["type"].stringValue());
        // A type name that is not in the table gives 0, so a new kind of item needs an entry here.
        return found == types.end() ? 0 : found->second;
    }
};

// The keys are those a saved record uses. Without a title one is made from the ID: "9" gives "Show
// 9". The default type 4 is the "tv-season" of the table above.
inline pf::Value storeFavoriteDictionary(const std::string& id, int64_t type = 4, int64_t order = 0,
                                         const std::string& title = "") {
    return pf::Value::dictionary({{"fav.class", "KRXStoreFavorite"},
                                  {"fav.itemID", id},
                                  {"fav.title", title.empty() ? "Show " + id : title},
                                  {"store.item-type", type},
                                  {"store.userindex", order}});
}

inline pf::Value listOf(std::initializer_list<pf::Value> items) {
    pf::Value list = pf::Value::array();
    for (const auto& item : items) list.append(item);
    return list;
}

}  // namespace favtest
