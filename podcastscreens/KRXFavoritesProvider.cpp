/*
 * Serves a list of favourites, taken from the shared manager or given by the caller, to the
 * controls that show it by index. The list is fixed at construction, so a favourite added later
 * needs a new provider. While it lives, the provider listens for changes to store favourites'
 * items and answers with a provider-modified notification that carries itself as the object.
 */
#include "podcastscreens/KRXFavoritesProvider.h"

#include "platform/foundation/NotificationCenter.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "podcastscreens/KRXFavoritesControlFactory.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"

pf::Ref<KRXFavoritesProvider> KRXFavoritesProvider::provider() {
    auto manager = KRXFavoritesManager::sharedInstance();
    return providerWithFavorites(manager ? manager->favorites() : std::vector<pf::Ref<KRXFavorite>>());
}

pf::Ref<KRXFavoritesProvider> KRXFavoritesProvider::providerWithItemType(int64_t itemType) {
    std::vector<pf::Ref<KRXFavorite>> favorites;
    // Without a manager the list stays empty, and the caller still gets a provider.
    if (auto manager = KRXFavoritesManager::sharedInstance())
        for (const auto& favorite : manager->favoritesForType(itemType)) favorites.push_back(favorite);
    return providerWithFavorites(std::move(favorites));
}

pf::Ref<KRXFavoritesProvider> KRXFavoritesProvider::providerWithFavorites(std::vector<pf::Ref<KRXFavorite>> favorites) {
    return pf::make<KRXFavoritesProvider>(std::move(favorites));
}

KRXFavoritesProvider::KRXFavoritesProvider(std::vector<pf::Ref<KRXFavorite>> favorites)
    : _favorites(std::move(favorites)), _factory(KRXFavoritesControlFactory::factory()) {
    // The block holds the provider weakly: a strong reference kept by the notification centre
    // would stop the destructor from running, and the destructor is what removes the observer.
    pf::Weak<KRXFavoritesProvider> weak(this);
    _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXStoreFavoriteItemsChangedNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto strong = weak.strongRef())
                pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderItemsModifiedNotification, strong.get());
        });
}

KRXFavoritesProvider::~KRXFavoritesProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get()); }

pf::Value KRXFavoritesProvider::dataAtIndex(int32_t index) const {
    // With three favourites, 3 and -1 both give an empty Value.
    if (index < 0 || size_t(index) >= _favorites.size()) return pf::Value();
    return pf::Value(pf::Ref<pf::Object>(_favorites[size_t(index)]));
}

pf::IRef<GXControlFactory> KRXFavoritesProvider::controlFactory() const { return pf::IRef<GXControlFactory>(_factory); }
