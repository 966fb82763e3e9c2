#pragma once

#include "platform/base/Date.h"
#include "platform/base/Value.h"
#include "platform/services/KRXBackgroundTask.h"

#include <optional>
#include <vector>

class KRXEpisodeBlueDotParameters;
class KRXStoreFavorite;
class KRXURLDocument;

inline constexpr const char* KRXStoreFavoriteItemsChangedNotification = "KRXStoreFavoriteItemsChangedNotification";

// The episode parameters of a season page's "items", in order, leaving out what is no episode.
std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> KRXEpisodeBlueDotParametersFromPage(const pf::Value& page);
// The latest release date among the episodes; none for an empty list or when none has one.
std::optional<pf::Date> KRXLatestReleaseDateOfItems(const std::vector<pf::Ref<KRXEpisodeBlueDotParameters>>& items);

// Loads a store favourite's latest-content page once and hands its latest season to the
// favourite; the favourite always hears that the attempt ended, unless the task was stopped.
class KRXStoreFavoriteRefreshTask final : public KRXBackgroundTask {
public:
    explicit KRXStoreFavoriteRefreshTask(pf::Ref<KRXStoreFavorite> favorite);

    bool perform() override;
    void stop() override;

    // What the favourite keeps of its latest season: episodes, season, start date, artwork.
    static void updateFavoriteWithLatestSeason(KRXStoreFavorite& favorite, const pf::Value& season);

private:
    ~KRXStoreFavoriteRefreshTask() override;
    void _catalogControlRequestProcessed(const pf::Ref<KRXURLDocument>& document);
    void _finalizePageRefresh(const pf::Value& page);

    // Strong on purpose: the favourite must hear the end of its refresh; cancelling drops it.
    pf::Ref<KRXStoreFavorite> _favorite;
    pf::Ref<KRXURLDocument> _curDocumentBeingFetched;
    bool _stopped = false;
};
