#pragma once

#include "ui/lists/GXMenuItem.h"

class KRXFavorite;

// The row of a channel item page that adds the page's store item to the favourites or takes it
// off again; its text says which Select will do.
class KRXAddToFavoritesMenuItem final : public GXMenuItem {
public:
    KRXAddToFavoritesMenuItem();

    // The channel the page belongs to, kept for whoever made the row; the row never reads it.
    const pf::Ref<pf::Object>& merchant() const { return _merchant; }
    void setMerchant(pf::Ref<pf::Object> merchant) { _merchant = std::move(merchant); }
    const pf::Ref<KRXFavorite>& favorite() const { return _favorite; }
    void setFavorite(pf::Ref<KRXFavorite> favorite);

    void controlWasActivated() override;
    bool gxEventAction(GXEvent& event) override;

    // What Select does on either control of an item page: the selection sound, then a saved
    // favourite is removed and any other saved.
    static void toggleFavorite(KRXFavorite* favorite);

private:
    ~KRXAddToFavoritesMenuItem() override;
    void refresh();

    pf::Ref<pf::Object> _merchant;
    pf::Ref<KRXFavorite> _favorite;
};
