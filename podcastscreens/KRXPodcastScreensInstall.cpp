/*
 * Connects the podcast code to two seams: the shared maker of favourite buttons and menu rows, and
 * the native merchant's registration of root controllers. After KRXInstallPodcastScreens has run,
 * a page that asks for a favourite control gets one tied to the favourite its value names, or null
 * if none is found.
 */
#include "podcastscreens/KRXPodcastScreensInstall.h"

#include "channels/screens/KRXFavoriteButtonMakerInterface.h"
#include "channels/script/KRXNativeMerchant.h"
#include "merchants/GXMerchant.h"
#include "podcasts/favorites/KRXAddToFavoritesButtonControl.h"
#include "podcasts/favorites/KRXAddToFavoritesMenuItem.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "podcastscreens/PodcastsMainController.h"

namespace {

// The favourite a page's "favorite" value names: a record, a stored record's dictionary, or the
// catalog item of a movie for the wish list.
pf::Ref<KRXFavorite> favoriteOfValue(const pf::Value& value) {
    if (auto favorite = value.objectValueAs<KRXFavorite>()) return favorite;
    if (!value.isDictionary()) return nullptr;
    // Both remaining forms are dictionaries; the "fav.class" key tells a stored record from a
    // catalog item, so it is tested first.
    if (value.containsKey("fav.class")) return KRXFavorite::favoriteFromDictionary(value);
    return KRXWishListFavorite::initWithCatalogItem(value);
}

class FavoriteControls final : public KRXFavoriteButtonMakerInterface {
public:
    pf::Ref<GXControl> addToFavoritesButton(const pf::Ref<GXMerchant>& merchant, const pf::Value& value) override {
        pf::Ref<KRXFavorite> favorite = favoriteOfValue(value);
        if (!favorite) return nullptr;
        auto button = pf::make<KRXAddToFavoritesButtonControl>();
        button->setMerchant(merchant);
        button->setFavorite(favorite);
        return button;
    }
    pf::Ref<GXControl> addToFavoritesMenuItem(const pf::Value& value) override {
        // Unlike the button, the row looks up a store favourite from a feed dictionary and so
        // doesn't go through favoriteOfValue.
        auto favorite = KRXStoreFavorite::lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(value, true);
        if (!favorite) return nullptr;
        auto row = pf::make<KRXAddToFavoritesMenuItem>();
        row->setFavorite(favorite);
        return row;
    }
};

}  // namespace

void KRXInstallPodcastScreens() {
    // Static because its address is handed over and must stay valid after this function returns.
    static FavoriteControls controls;
    KRXFavoriteButtonMakerInterface::setShared(&controls);
    KRXNativeMerchant::registerRootControllerMaker("internet-podcasts", [] { return pf::Ref<GXController>(pf::make<PodcastsMainController>()); });
}
