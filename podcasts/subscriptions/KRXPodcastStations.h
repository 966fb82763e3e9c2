#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>

class KRXPodcastFavorite;

// Puts together the episodes of one podcast station from the shown subscriptions, the podcasts'
// store pages and the station's settings. Runs on a background queue: the page source blocks.
namespace KRXPodcastStations {

inline constexpr const char* kMostRecent = "PlaylistMostRecent";
inline constexpr const char* kAllUnplayed = "PlaylistAllUnplayed";

struct Sources {
    // The podcast's store page, or null.
    std::function<pf::Value(int64_t podcastPID)> pageForPodcastPID;
    // The podcast item (from the page, prepared for new-episode marks) as a favourite, or null.
    std::function<pf::Ref<KRXPodcastFavorite>(const pf::Value& podcast)> favoriteForPodcast;
    // The podcast item with its episodes prepared for new-episode marks.
    std::function<pf::Value(const pf::Value& podcast)> preparedForBlueDots;
    // Whether the episode is not fully watched, for its podcast's favourite (which may be null).
    std::function<bool(const pf::Value& episode, const pf::Ref<KRXPodcastFavorite>& favorite)> isUnwatched;
};

// The store's pages, podcast favourites and watched states.
Sources storeSources();

// 1 → 1, 2 → 2, 3 → 3, 4 → 5, 5 → 10; any other number (6 aside, which the caller resolves) →
// all, as -1.
int64_t episodeCountForCode(int64_t code);
// The offer kinds of a media type: 1 audio, 2 video, anything else both (video first).
std::vector<std::string> offerKindsForMediaType(int64_t mediaType);

// The station's episodes in their final order, each a copy carrying its podcast's favourite and
// the whole list under KRXPodcastStationPlaylistKey.
pf::Value episodesOfStation(const pf::Value& station, const pf::Value& shownRecords, const Sources& sources);

}  // namespace KRXPodcastStations
