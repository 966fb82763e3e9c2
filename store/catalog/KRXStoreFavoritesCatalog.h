#pragma once

#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"
#include "store/catalog/KRXRedDotCachingTask.h"

class KRXEpisodeBlueDotParameters;

// Answers the favourite records' questions about store items from the store catalog, and hands
// the shared manager's store favourites to the periodic new-episode refresh.
class KRXStoreFavoritesCatalog final : public KRXFavoritesCatalogInterface, public KRXRedDotFavoritesSource {
public:
    // Installs the one catalog (and red-dot source), once per process.
    static void install();
    // The new-episode count of a favourite's poster.
    static int64_t redDotCountForStoreFavorite(const KRXStoreFavorite& favorite);
    // An episode's state (0 watched, 1 partly, 2 unwatched) for its favourite, season left aside;
    // watched for no episode.
    static int64_t watchedStateForEpisode(const pf::Ref<KRXEpisodeBlueDotParameters>& episode, const KRXStoreFavorite* favorite);

    int64_t itemType(const pf::Value& item) override;
    std::optional<pf::Date> dateOfMostRecentEpisodeWithBlueDot(const KRXStoreFavorite& favorite) override;
    pf::Ref<KRXBackgroundTask> refreshTaskForFavorite(const pf::Ref<KRXStoreFavorite>& favorite) override;
    void updateFavoriteWithLatestSeason(KRXStoreFavorite& favorite, const pf::Value& season) override;
    pf::Value itemDictionaryPreparedForBlueDots(const pf::Value& item) override;
    std::optional<Episode> episodeFromItemDictionary(const pf::Value& item) override;
    int64_t watchedStateOfEpisode(const Episode& episode, const KRXStoreFavorite& favorite) override;
    std::vector<pf::IRef<KRXBlueDotStoreFavorite>> storeFavoritesForRedDots() override;
};
