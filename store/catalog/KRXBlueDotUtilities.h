#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class KRXEpisodeBlueDotParameters;

// What the new-episode marks read of a store favourite (a TV show or a podcast the user keeps).
// The favourites implement it.
class KRXBlueDotStoreFavorite {
public:
    virtual ~KRXBlueDotStoreFavorite() = default;
    // Episodes released on or after it are new to the user; none: no automatic marks.
    virtual std::optional<pf::Date> autoBlueDotStartDate() const = 0;
    // The seasons whose new episodes are marked by themselves.
    virtual std::set<int64_t> autoBlueDotSeasons() const = 0;
    virtual std::optional<int64_t> latestSeasonID() const = 0;
    virtual std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> episodeBlueDotParametersForLatestSeason() const = 0;
    // A podcast favourite answers whether its subscription is kept; others nullopt.
    virtual std::optional<bool> isSaved() const { return std::nullopt; }
    // Loads the favourite's latest store page again and calls back once, on the main thread,
    // whatever came of it. One without store data calls back at once.
    virtual void refreshStoreData(std::function<void()> completion) { completion(); }
};

// New-episode marks of store episodes and favourites.
class KRXBlueDotUtilities {
public:
    static constexpr int64_t kWatched = 0;
    static constexpr int64_t kPartlyWatched = 1;
    static constexpr int64_t kUnwatched = 2;
    // What a podcast favourite with any episode not fully played counts: the largest 32-bit value.
    static constexpr int64_t kPodcastRedDotCount = 2147483647;

    // 0 watched (also when no mark applies: a bought or rented episode, a kind without marks),
    // 1 partly played, 2 marked unwatched or new since the favourite's start date (of one of its
    // marked seasons, when a season is given). Read from the episode's bookmark, its watch record
    // and the favourite.
    static int64_t watchedStateForEpisodeWithSeasonIDWithStoreFavorite(const pf::Ref<KRXEpisodeBlueDotParameters>& episode,
                                                                       std::optional<int64_t> seasonID,
                                                                       const KRXBlueDotStoreFavorite* favorite);
    // The latest season's episodes in state 1 or 2, or kPodcastRedDotCount for a podcast
    // favourite that has any.
    static int64_t redDotCountForStoreFavorite(const KRXBlueDotStoreFavorite& favorite);
};
