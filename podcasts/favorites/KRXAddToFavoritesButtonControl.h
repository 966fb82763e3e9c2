#pragma once

#include "ui/controls/GXButtonControl.h"

class KRXFavorite;

// The action button of a channel item page that puts the page's movie on the wish list or takes
// it off; its subtitle says which Select will do.
class KRXAddToFavoritesButtonControl final : public GXButtonControl {
public:
    KRXAddToFavoritesButtonControl();

    // The channel the page belongs to, kept for whoever made the button; the button never reads it.
    const pf::Ref<pf::Object>& merchant() const { return _merchant; }
    void setMerchant(pf::Ref<pf::Object> merchant) { _merchant = std::move(merchant); }
    const pf::Ref<KRXFavorite>& favorite() const { return _favorite; }
    void setFavorite(pf::Ref<KRXFavorite> favorite);

    void controlWasActivated() override;
    bool gxEventAction(GXEvent& event) override;

    // The wish-list texts of a button for an entry that is saved or not.
    static void showWishListState(GXButtonControl& button, bool saved);

private:
    ~KRXAddToFavoritesButtonControl() override;
    void refresh();

    pf::Ref<pf::Object> _merchant;
    pf::Ref<KRXFavorite> _favorite;
};
