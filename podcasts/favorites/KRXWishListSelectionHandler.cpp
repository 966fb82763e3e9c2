/*
 * Toggles a movie's place on the wish list when its row or button is selected. The entry comes
 * from the control's object, its saved state decides between save and remove, and the control's
 * text is then changed to offer the opposite action.
 */
#include "podcasts/favorites/KRXWishListSelectionHandler.h"

#include "podcasts/favorites/KRXAddToFavoritesButtonControl.h"
#include "podcasts/favorites/KRXWishListFavorite.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"

bool KRXWishListSelectionHandler::handleSelectionForControl(GXControl& control) {
    auto entry = control.object().objectValueAs<KRXWishListFavorite>();
    if (!entry) return false;
    // Saving or removing may lead to the page being rebuilt; this keeps the control alive until
    // its text and focus are dealt with.
    pf::Ref<GXControl> protectedControl(&control);
    GXSoundHandler::playSound(1);
    // Read before the change, because the new text depends on the old state: an entry that was
    // saved is removed and its row then shows "WishListAdd".
    const bool wasSaved = entry->isSaved();
    if (auto* row = dynamic_cast<GXMenuItem*>(&control)) {
        if (wasSaved)
            entry->remove();
        else
            entry->save();
        row->setTextWithAttributes(GXLocalizedString(wasSaved ? "WishListAdd" : "WishListRemove"),
                                   GXThemeInfo::sharedTheme()->smallHeightListItemAttributes());
    } else if (auto* button = dynamic_cast<GXButtonControl*>(&control)) {
        if (wasSaved)
            entry->remove();
        else
            entry->save();
        KRXAddToFavoritesButtonControl::showWishListState(*button, !wasSaved);
    } else {
        // Another kind of control leaves the list unchanged and reports the selection as not
        // handled, though the sound has played.
        GXAXPostFocusContextChange(&control);
        return false;
    }
    GXAXPostFocusContextChange(&control);
    return true;
}
