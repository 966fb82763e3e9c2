/*
 * Adapts store favourites to the interfaces the new-episode marks read, and passes the favourites'
 * questions on to the blue-dot utilities, the catalog agent and the refresh task. Two adapters do
 * the work: BlueDotView borrows a favourite for the length of a call, while RedDotFavorite owns
 * one and can also refresh it. install() registers a single catalog object in both roles. The
 * catalog keeps no state of its own, so each answer is worked out from the favourite or item
 * passed in, or from the shared favourites manager.
 */
#include "store/catalog/KRXStoreFavoritesCatalog.h"

#include "media/model/GXMediaType.h"
#include "podcasts/favorites/KRXFavorite.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "store/catalog/KRXBlueDotUtilities.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"

namespace {

// What the new-episode marks read of a store favourite.
class BlueDotView final : public KRXBlueDotStoreFavorite {
public:
    // Only a reference is kept, so the favourite has to outlive the view. The methods here use
    // views as locals for that reason.
    explicit BlueDotView(const KRXStoreFavorite& favorite) : _favorite(favorite) {}
    std::optional<pf::Date> autoBlueDotStartDate() const override { return _favorite.autoBlueDotStartDate(); }
    std::set<int64_t> autoBlueDotSeasons() const override { return _favorite.autoBlueDotSeasons(); }
    std::optional<int64_t> latestSeasonID() const override { return _favorite.latestSeasonID(); }
    // The favourite stores its episodes as plain objects; those of another type are dropped, so
    // the result can be shorter than the stored list.
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> episodeBlueDotParametersForLatestSeason() const override {
        std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> params;
        for (const auto& object : _favorite.episodeBlueDotParametersForLatestSeason())
            if (auto episode = pf::dynamicCast<KRXEpisodeBlueDotParameters>(object)) params.push_back(episode);
        return params;
    }
    std::optional<bool> isSaved() const override { return _favorite.subscriptionIsSaved(); }

private:
    const KRXStoreFavorite& _favorite;
};

// A store favourite as the red-dot refresh sees it: it owns the favourite while the refresh runs.
class RedDotFavorite final : public pf::Object, public KRXBlueDotStoreFavorite {
public:
    // The favourite must not be null, since it is dereferenced here. _favorite has to stay
    // declared before _view: members are initialised in declaration order, and the view refers to
    // the object that _favorite holds.
    explicit RedDotFavorite(pf::Ref<KRXStoreFavorite> favorite) : _favorite(std::move(favorite)), _view(*_favorite) {}
    std::optional<pf::Date> autoBlueDotStartDate() const override { return _view.autoBlueDotStartDate(); }
    std::set<int64_t> autoBlueDotSeasons() const override { return _view.autoBlueDotSeasons(); }
    std::optional<int64_t> latestSeasonID() const override { return _view.latestSeasonID(); }
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> episodeBlueDotParametersForLatestSeason() const override {
        return _view.episodeBlueDotParametersForLatestSeason();
    }
    // The periodic refresh calls this on each favourite it was given; `completion` is moved on, so
    // the favourite decides when it runs.
    void refreshStoreData(std::function<void()> completion) override { _favorite->refreshStoreData(std::move(completion)); }

private:
    ~RedDotFavorite() override = default;
    const pf::Ref<KRXStoreFavorite> _favorite;
    const BlueDotView _view;
};

}  // namespace

void KRXStoreFavoritesCatalog::install() {
    // A function-local static keeps the address valid for the rest of the process, and calling
    // install() again registers the same object.
    static KRXStoreFavoritesCatalog catalog;
    KRXFavoritesCatalogInterface::setShared(&catalog);
    KRXRedDotFavoritesSource::setShared(&catalog);
}

// Each store favourite gets a new owning wrapper, so the list stays usable even if the manager
// drops a favourite meanwhile. Favourites of other kinds are left out, and without a manager the
// list is empty.
std::vector<pf::IRef<KRXBlueDotStoreFavorite>> KRXStoreFavoritesCatalog::storeFavoritesForRedDots() {
    std::vector<pf::IRef<KRXBlueDotStoreFavorite>> favorites;
    auto manager = KRXFavoritesManager::sharedInstance();
    if (!manager) return favorites;
    for (const auto& favorite : manager->favorites())
        if (auto store = pf::dynamicCast<KRXStoreFavorite>(favorite)) favorites.push_back(pf::make<RedDotFavorite>(store));
    return favorites;
}

int64_t KRXStoreFavoritesCatalog::redDotCountForStoreFavorite(const KRXStoreFavorite& favorite) {
    return KRXBlueDotUtilities::redDotCountForStoreFavorite(BlueDotView(favorite));
}

int64_t KRXStoreFavoritesCatalog::watchedStateForEpisode(const pf::Ref<KRXEpisodeBlueDotParameters>& episode,
                                                         const KRXStoreFavorite* favorite) {
    // With no favourite there is nothing to wrap, so the utilities get a null view and judge the
    // episode alone.
    if (!favorite) return KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(episode, std::nullopt, nullptr);
    BlueDotView view(*favorite);
    return KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(episode, std::nullopt, &view);
}

int64_t KRXStoreFavoritesCatalog::itemType(const pf::Value& item) { return KRXMusicStoreCatalogAgent::itemType(item); }

// Collects the latest season's episodes that are not fully watched and takes their latest release
// date. Unlike the other state queries here it passes the season's ID along. The result is none
// when all are watched or when the unwatched ones carry no date.
std::optional<pf::Date> KRXStoreFavoritesCatalog::dateOfMostRecentEpisodeWithBlueDot(const KRXStoreFavorite& favorite) {
    BlueDotView view(favorite);
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> unwatched;
    for (const auto& episode : view.episodeBlueDotParametersForLatestSeason()) {
        const int64_t state =
            KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(episode, view.latestSeasonID(), &view);
        if (state == KRXBlueDotUtilities::kPartlyWatched || state == KRXBlueDotUtilities::kUnwatched)
            unwatched.push_back(episode);
    }
    return KRXLatestReleaseDateOfItems(unwatched);
}

pf::Ref<KRXBackgroundTask> KRXStoreFavoritesCatalog::refreshTaskForFavorite(const pf::Ref<KRXStoreFavorite>& favorite) {
    return pf::make<KRXStoreFavoriteRefreshTask>(favorite);
}

// Shares the refresh task's static update, so a season handed in directly changes the favourite by
// the same rules as one a task has loaded.
void KRXStoreFavoritesCatalog::updateFavoriteWithLatestSeason(KRXStoreFavorite& favorite, const pf::Value& season) {
    KRXStoreFavoriteRefreshTask::updateFavoriteWithLatestSeason(favorite, season);
}

pf::Value KRXStoreFavoritesCatalog::itemDictionaryPreparedForBlueDots(const pf::Value& item) {
    return KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(item);
}

std::optional<KRXFavoritesCatalogInterface::Episode> KRXStoreFavoritesCatalog::episodeFromItemDictionary(const pf::Value& item) {
    auto parameters = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(item);
    if (!parameters) return std::nullopt;
    // The values are positional and must follow the order of Episode's members. Only the HD
    // duration is copied out; the whole parameters object goes along, so watchedStateOfEpisode()
    // can use it without losing the rest.
    return Episode{parameters->releaseDate(), parameters->durationHD(), parameters->itemID(),
                   parameters->podcastGUID(), parameters->podcastURL(), parameters};
}

int64_t KRXStoreFavoritesCatalog::watchedStateOfEpisode(const Episode& episode, const KRXStoreFavorite& favorite) {
    auto parameters = pf::dynamicCast<KRXEpisodeBlueDotParameters>(episode.parameters);
    // An episode that did not come from episodeFromItemDictionary() may lack its parameters, so
    // they are rebuilt from the plain fields as an unpurchased podcast. The one duration stands
    // for both qualities: 1800 becomes 1800 for HD and for SD.
    if (!parameters) {
        parameters = pf::make<KRXEpisodeBlueDotParameters>();
        parameters->setReleaseDate(episode.releaseDate);
        parameters->setDurationHD(episode.duration);
        parameters->setDurationSD(episode.duration);
        parameters->setHasBeenPurchased(false);
        parameters->setMediaType(GXMediaType::podcast());
        parameters->setItemID(episode.itemID);
        parameters->setPodcastGUID(episode.podcastGUID);
        parameters->setPodcastURL(episode.podcastURL);
    }
    // The season is left out here, as in watchedStateForEpisode(), so only the episode and its
    // favourite decide the state.
    BlueDotView view(favorite);
    return KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(parameters, std::nullopt, &view);
}
