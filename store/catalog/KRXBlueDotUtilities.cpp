/*
 * Works out whether an episode carries a new-episode mark, and counts such marks for a favourite.
 * Three sources are asked in turn, and the first that settles the state returns: the playback
 * bookmark, the mark in the show record, then the favourite's rules. The count runs the same check
 * over the latest season.
 */
#include "store/catalog/KRXBlueDotUtilities.h"

#include "platform/services/KRXBookmark.h"
#include "platform/services/KRXBookmarkKey.h"
#include "platform/services/KRXBookmarkService.h"
#include "platform/services/KRXDataType.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"

int64_t KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(
    const pf::Ref<KRXEpisodeBlueDotParameters>& episode, std::optional<int64_t> seasonID,
    const KRXBlueDotStoreFavorite* favorite) {
    if (!episode || episode->itemID().empty()) return kWatched;
    auto bookmarkType = KRXMusicStoreShowInfo::dataTypeForMediaType(episode->mediaType().get());
    if (!bookmarkType) return kWatched;
    auto bookmark = KRXBookmarkService::sharedInstance()->bookmarkForKey(
        pf::make<KRXBookmarkKey>(episode->itemID(), bookmarkType));
    // Playing part of an episode after marking it still leaves it partly played.
    if (!bookmark->hasBeenPlayed() && bookmark->bookmarkTime() > 0) return kPartlyWatched;
    // The false asks for no new record, since reading a state should not create one.
    if (auto record = KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(
            episode->itemID(), episode->mediaType(), false)) {
        // An explicit mark wins over a purchase or a finished bookmark; without one the rules
        // below decide.
        if (auto unwatched = record->isMarkedUnwatched()) return *unwatched ? kUnwatched : kWatched;
    }
    if (bookmark->hasBeenPlayed() || episode->hasBeenPurchased() || !favorite) return kWatched;
    if (auto saved = favorite->isSaved(); saved && !*saved) return kWatched;
    auto start = favorite->autoBlueDotStartDate();
    // An episode released exactly at the start date is still new.
    if (!start || episode->releaseDate() < *start) return kWatched;
    if (seasonID && !favorite->autoBlueDotSeasons().count(*seasonID)) return kWatched;
    return kUnwatched;
}

int64_t KRXBlueDotUtilities::redDotCountForStoreFavorite(const KRXBlueDotStoreFavorite& favorite) {
    const bool isPodcast = favorite.isSaved().has_value();
    const auto seasonID = isPodcast ? std::nullopt : favorite.latestSeasonID();
    int64_t count = 0;
    for (const auto& episode : favorite.episodeBlueDotParametersForLatestSeason()) {
        int64_t state = watchedStateForEpisodeWithSeasonIDWithStoreFavorite(episode, seasonID, &favorite);
        if (state == kWatched) continue;
        // One marked episode settles a podcast, whereas a show with three counts 3.
        if (isPodcast) return kPodcastRedDotCount;
        ++count;
    }
    return count;
}
