/*
 * Shows whether a favourite is on the wish list and toggles it on Select. The texts are worked out
 * anew from isSaved() when the favourite is set, when the control is activated and after a toggle.
 * The toggle itself is the menu item's, so both controls act alike.
 */
#include "podcasts/favorites/KRXAddToFavoritesButtonControl.h"

#include "podcasts/favorites/KRXAddToFavoritesMenuItem.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"

KRXAddToFavoritesButtonControl::KRXAddToFavoritesButtonControl() {
    setButtonStyle(GXButtonStyleAction);
    auto theme = GXThemeInfo::sharedTheme();
    setImage(theme->wishListActionImage());
    setHighlightedImage(theme->wishListActionHighlightedImage());
}
KRXAddToFavoritesButtonControl::~KRXAddToFavoritesButtonControl() = default;

void KRXAddToFavoritesButtonControl::showWishListState(GXButtonControl& button, bool saved) {
    const std::string subtitle = GXLocalizedString(saved ? "WishlistRemoveButtonTitle" : "WishlistAddButtonTitle");
    button.setNonAttributedSubtitle(&subtitle);
    button.setAccessibilityLabel(
        GXLocalizedStringManager::accessibilityLocalizedStringForKey(saved ? "RemoveFromWishlist" : "AddToWishlist"));
}

void KRXAddToFavoritesButtonControl::setFavorite(pf::Ref<KRXFavorite> favorite) {
    _favorite = std::move(favorite);
    refresh();
}

// Without a favourite the button shows the "add" texts.
void KRXAddToFavoritesButtonControl::refresh() { showWishListState(*this, _favorite && _favorite->isSaved()); }

void KRXAddToFavoritesButtonControl::controlWasActivated() {
    // The entry may have been saved or removed elsewhere since the last refresh, so the texts are
    // renewed before the base class activates the control.
    refresh();
    GXButtonControl::controlWasActivated();
}

bool KRXAddToFavoritesButtonControl::gxEventAction(GXEvent& event) {
    if (event.remoteAction() != kGXRemotePlayPauseSelectButton) return GXButtonControl::gxEventAction(event);
    // Keeps the button alive for refresh(), should the toggle lead to its last other reference
    // being dropped.
    pf::Ref<KRXAddToFavoritesButtonControl> protectedThis(this);
    KRXAddToFavoritesMenuItem::toggleFavorite(_favorite.get());
    refresh();
    return true;
}
