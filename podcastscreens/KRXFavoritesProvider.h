#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <cstdint>
#include <vector>

class KRXFavorite;
class KRXFavoritesControlFactory;

// A fixed list of favourite records for lists and grids, made with the favourite controls'
// factory. A change of a store favourite's data is passed on to whoever shows it.
class KRXFavoritesProvider final : public pf::Object, public GXProvider {
public:
    // Every favourite of the shared manager.
    static pf::Ref<KRXFavoritesProvider> provider();
    static pf::Ref<KRXFavoritesProvider> providerWithItemType(int64_t itemType);
    static pf::Ref<KRXFavoritesProvider> providerWithFavorites(std::vector<pf::Ref<KRXFavorite>> favorites);
    explicit KRXFavoritesProvider(std::vector<pf::Ref<KRXFavorite>> favorites);

    int32_t dataCount() const override { return int32_t(_favorites.size()); }
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t) const override { return std::nullopt; }
    pf::IRef<GXControlFactory> controlFactory() const override;

private:
    ~KRXFavoritesProvider() override;

    const std::vector<pf::Ref<KRXFavorite>> _favorites;
    const pf::Ref<KRXFavoritesControlFactory> _factory;
    pf::Ref<pf::Object> _observer;
};
