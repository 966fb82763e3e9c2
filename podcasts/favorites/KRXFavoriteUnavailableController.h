#pragma once

#include "ui/controls/GXOptionDialog.h"

class KRXFavorite;

// Asks what to do with a saved favourite, wish-list entry or radio station the store no longer
// offers: keep it (the default) or remove it. Either answer closes the dialog.
class KRXFavoriteUnavailableController final : public GXOptionDialog {
public:
    explicit KRXFavoriteUnavailableController(pf::Ref<KRXFavorite> favorite);

    const pf::Ref<KRXFavorite>& favorite() const { return _favorite; }
    // The explanation shown for a record, none when there is nothing particular to say.
    static std::optional<std::string> infoTextKeyForFavorite(const KRXFavorite& favorite);

    void _optionSelected(GXOptionDialog& dialog);

private:
    ~KRXFavoriteUnavailableController() override;

    pf::Ref<KRXFavorite> _favorite;
};
