/*
 * Shows whether a favourite is saved and toggles it on Select, with the text renewed on each
 * activation and after each toggle. The static toggleFavorite() holds the whole action and needs
 * no row, so other controls can call it.
 */
#include "podcasts/favorites/KRXAddToFavoritesMenuItem.h"

#include "podcasts/favorites/KRXFavorite.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/widgets/KRXImageUtilities.h"

KRXAddToFavoritesMenuItem::KRXAddToFavoritesMenuItem() = default;
KRXAddToFavoritesMenuItem::~KRXAddToFavoritesMenuItem() = default;

void KRXAddToFavoritesMenuItem::setFavorite(pf::Ref<KRXFavorite> favorite) {
    _favorite = std::move(favorite);
    refresh();
}

void KRXAddToFavoritesMenuItem::refresh() {
    const bool saved = _favorite && _favorite->isSaved();
    setText(localizedStoreString(saved ? "RemoveFromFavorites" : "AddToFavorites"));
}

void KRXAddToFavoritesMenuItem::controlWasActivated() {
    refresh();
    GXMenuItem::controlWasActivated();
}

bool KRXAddToFavoritesMenuItem::gxEventAction(GXEvent& event) {
    if (event.remoteAction() != kGXRemotePlayPauseSelectButton) return GXMenuItem::gxEventAction(event);
    pf::Ref<KRXAddToFavoritesMenuItem> protectedThis(this);
    toggleFavorite(_favorite.get());
    refresh();
    // The press counts as handled even without a favourite, and so does not reach the base class.
    return true;
}

void KRXAddToFavoritesMenuItem::toggleFavorite(KRXFavorite* favorite) {
    // Played before the null check, so Select is heard even when there is nothing to toggle.
    GXSoundHandler::playSound(1);
    if (!favorite) return;
    // Removal may drop the list's reference to the favourite; this one keeps it alive until
    // remove() has returned.
    pf::Ref<KRXFavorite> protectedFavorite(favorite);
    if (favorite->isSaved())
        favorite->remove();
    else
        favorite->save();
}
