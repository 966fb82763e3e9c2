#pragma once

#include "podcasts/favorites/KRXStoreFavorite.h"

// A store movie the user wants; buying or renting it takes it off the list.
class KRXWishListFavorite final : public KRXStoreFavorite {
public:
    static constexpr const char* kUsageKey = "com.zelto.vimmera.wishlist.movie";

    // Null unless the item is a movie.
    static pf::Ref<KRXWishListFavorite> initWithCatalogItem(const pf::Value& item);

    KRXWishListFavorite() = default;
    explicit KRXWishListFavorite(const pf::Value& dictionary);

    void encodeWithDictionary(pf::Value& dictionary) const override;
    std::string className() const override { return "KRXWishListFavorite"; }

    std::string itemID() const override { return _adamID.value_or(""); }
    bool hasItemID() const override { return _adamID.has_value(); }
    const std::optional<std::string>& adamID() const { return _adamID; }
    void setAdamID(std::optional<std::string> adamID) { _adamID = std::move(adamID); }

    bool removeUponAcquisition() const override { return true; }
    void save() override;
    void remove() override;

private:
    ~KRXWishListFavorite() override = default;
    bool _setupWithCatalogItem(const pf::Value& item) override;

    std::optional<std::string> _adamID;
};
