/*
 * Asks whether to keep or remove a favourite that is unavailable, then closes itself. The
 * constructor chooses the wording by the favourite's class and item type and registers
 * _optionSelected(), which acts on the index of the chosen option.
 */
#include "podcasts/favorites/KRXFavoriteUnavailableController.h"

#include "podcasts/favorites/KRXInternetRadioFavorite.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/widgets/KRXImageUtilities.h"

// Radio favourites are told by class alone, store favourites by item type: type 5 gives the TV
// show text, type 6 the podcast text. Any other type or class gives no key, and the dialog then
// gets no info text.
std::optional<std::string> KRXFavoriteUnavailableController::infoTextKeyForFavorite(const KRXFavorite& favorite) {
    if (dynamic_cast<const KRXInternetRadioFavorite*>(&favorite)) return "FavoriteInternetRadioStationUnavailable";
    auto* store = dynamic_cast<const KRXStoreFavorite*>(&favorite);
    if (!store) return std::nullopt;
    switch (store->itemType()) {
    case 4:
    case 5:
        return "FavoriteTVShowUnavailable";
    case 6:
    case 7:
        return "FavoritePodcastUnavailable";
    case 3:
        return "WishListMovieUnavailable";
    default:
        return std::nullopt;
    }
}

KRXFavoriteUnavailableController::KRXFavoriteUnavailableController(pf::Ref<KRXFavorite> favorite)
    : _favorite(std::move(favorite)) {
    setHeaderWidthFactor(2.0f);
    // A null favourite gets the favourites wording.
    const bool wishList = _favorite && dynamic_cast<KRXWishListFavorite*>(_favorite.get());
    setTitle(localizedStoreString(wishList ? "WishListUnavailableTitle" : "FavoriteUnavailableTitle"));
    // The order matters: _optionSelected() takes index 1 for removal, so "keep" must be added
    // first. As the default, it also makes an unconsidered Select harmless to the list.
    addOptionTextIsDefault(localizedStoreString(wishList ? "KeepInWishList" : "KeepInFavorites"), true);
    addOptionText(localizedStoreString(wishList ? "RemoveFromWishList" : "RemoveFromFavorites"));
    if (_favorite) {
        if (auto key = infoTextKeyForFavorite(*_favorite)) setPrimaryInfoText(localizedStoreString(*key));
    }
    setActionSelectorTarget(&KRXFavoriteUnavailableController::_optionSelected, this);
}

KRXFavoriteUnavailableController::~KRXFavoriteUnavailableController() = default;

void KRXFavoriteUnavailableController::_optionSelected(GXOptionDialog& dialog) {
    // The stack may hold the last other reference, so this one keeps the dialog alive until the
    // method ends.
    pf::Ref<KRXFavoriteUnavailableController> protectedThis(this);
    if (dialog.selectedIndex() == 1 && _favorite) _favorite->remove();
    // Only while nothing was pushed over it: closing would otherwise take that screen away.
    GXControllerStack* stack = this->stack();
    if (stack && stack->peekController() == this) stack->removeController(protectedThis);
}
