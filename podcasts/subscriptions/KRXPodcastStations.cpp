/*
 * Turns a station's settings and the shown subscriptions into one flat episode list.
 * episodesOfStation first settles which feeds take part and in what order, then loads one store
 * page per feed, sorts, cuts and filters its episodes, and finally joins the feeds' blocks. All
 * store, favourite and watched-state access goes through the Sources functions, which storeSources
 * binds to the real services. The set of chosen feeds links the phases: it removes duplicates and
 * later decides which records are worth a page load.
 */
#include "podcasts/subscriptions/KRXPodcastStations.h"

#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcasts/subscriptions/KRXPodcastStoreRequests.h"

#include <algorithm>
#include <map>
#include <set>

namespace KRXPodcastStations {

namespace {

// Container orders 1 and 3 order the station by date: 1 newest first, 3 oldest first.
constexpr int64_t kNewestFirst = 1;
constexpr int64_t kOldestFirst = 3;

// Accepts a date value or ISO 8601 text; an episode with anything else under the key counts as
// undated and sorts last.
std::optional<pf::Date> releaseDateOf(const pf::Value& episode) {
    const pf::Value& date = episode["release-date"];
    if (date.isDate()) return date.dateValue();
    if (date.isString()) return pf::Date::fromISO8601(date.stringValue());
    return std::nullopt;
}

// Code of "episodesToShowTruth", else "episodesToShow"; not a number counts as 1.
int64_t codeOf(const pf::Value& settings) {
    // The key's presence decides, not its type: text under "episodesToShowTruth" gives 1 even when
    // "episodesToShow" holds 5.
    const pf::Value& code = settings.containsKey("episodesToShowTruth") ? settings["episodesToShowTruth"]
                                                                         : settings["episodesToShow"];
    return code.isNumber() && !code.isBool() ? code.intValue() : 1;
}

// Falls back to 1, audio, when the setting is missing or not a number; booleans are refused too.
int64_t mediaTypeOf(const pf::Value& settings) {
    const pf::Value& type = settings["mediaType"];
    return type.isNumber() && !type.isBool() ? type.intValue() : 1;
}

// One matching key is enough, and its value is not looked at; hasMediaURLOfKind is the stricter
// test that needs an address to play.
bool hasOfferOfKind(const pf::Value& episode, const std::vector<std::string>& kinds) {
    const pf::Value& offers = episode["store-offers"];
    if (!offers.isDictionary()) return false;
    for (const auto& kind : kinds)
        if (offers.containsKey(kind)) return true;
    return false;
}

bool hasMediaURLOfKind(const pf::Value& episode, const std::vector<std::string>& kinds) {
    for (const auto& kind : kinds) {
        const pf::Value& offer = episode["store-offers"][kind];
        if (offer.isDictionary() && offer["asset-url"].isString()) return true;
    }
    return false;
}

// Whether `first` goes before `second` in a date order. Everything undated goes after every dated
// one, in either direction: taken as equal to every date, one undated episode would let a newer
// episode stay behind an older, and a count limit would then keep the wrong ones.
bool comesBefore(const std::optional<pf::Date>& first, const std::optional<pf::Date>& second, bool newestFirst) {
    // Two undated episodes give false both ways, so they count as equal. The sort needs that
    // consistency, and being stable it keeps their order.
    if (!first) return false;
    if (!second) return true;
    return newestFirst ? *first > *second : *first < *second;
}

// Sorted by release date, undated episodes last; the sort is stable.
void sortByReleaseDate(std::vector<pf::Value>& episodes, bool newestFirst) {
    std::stable_sort(episodes.begin(), episodes.end(), [newestFirst](const pf::Value& a, const pf::Value& b) {
        return comesBefore(releaseDateOf(a), releaseDateOf(b), newestFirst);
    });
}

}  // namespace

Sources storeSources() {
    Sources sources;
    sources.pageForPodcastPID = [](int64_t pid) { return KRXPodcastPageForPodcastPID(pid); };
    sources.favoriteForPodcast = [](const pf::Value& podcast) { return KRXPodcastFavorite::podcastFavoriteWithCatalogItem(podcast); };
    // Without a catalog the podcast passes through unchanged, so its episodes can still be listed.
    sources.preparedForBlueDots = [](const pf::Value& podcast) {
        auto* catalog = KRXFavoritesCatalogInterface::shared();
        return catalog ? catalog->itemDictionaryPreparedForBlueDots(podcast) : podcast;
    };
    sources.isUnwatched = [](const pf::Value& episode, const pf::Ref<KRXPodcastFavorite>& favorite) {
        auto* catalog = KRXFavoritesCatalogInterface::shared();
        // False here means that an unwatched-only station drops the podcast's episodes when there
        // is no catalog or no favourite to ask about.
        if (!catalog || !favorite) return false;
        auto parameters = catalog->episodeFromItemDictionary(episode);
        return parameters && catalog->watchedStateOfEpisode(*parameters, *favorite) != 0;
    };
    return sources;
}

// The result is a limit for the caller to apply: -1 leaves the list whole, and so does a code 6
// that is still unresolved.
int64_t episodeCountForCode(int64_t code) {
    switch (code) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 4: return 5;
    case 5: return 10;
    default: return -1;
    }
}

std::vector<std::string> offerKindsForMediaType(int64_t mediaType) {
    if (mediaType == 1) return {"standard-audio"};
    if (mediaType == 2) return {"standard-video"};
    return {"standard-video", "standard-audio"};
}

pf::Value episodesOfStation(const pf::Value& station, const pf::Value& shownRecords, const Sources& sources) {
    const std::string uuid = station["uuid"].isString() ? station["uuid"].stringValue() : "";
    const bool builtIn = uuid == kMostRecent || uuid == kAllUnplayed;
    const pf::Value defaults = station["defaultSettings"].isDictionary() ? station["defaultSettings"] : pf::Value::dictionary();

    // Each podcast's settings laid over the defaults; a later entry of a feed replaces an earlier.
    std::map<std::string, pf::Value> settingsByFeed;
    std::vector<pf::Value> ownSettings;
    for (const auto& entry : station["settings"].arrayValue()) {
        if (!entry.isDictionary()) continue;
        ownSettings.push_back(entry);
        // The overlay works key by key: defaults of mediaType 2 and episodesToShow 3 under an
        // entry with episodesToShow 5 give mediaType 2 and episodesToShow 5.
        pf::Value merged = defaults;
        for (const auto& [key, value] : entry.dictionaryValue()) merged.setObjectForKey(value, key);
        if (merged["podcastFeedUrl"].isString()) settingsByFeed[merged["podcastFeedUrl"].stringValue()] = merged;
    }

    const int64_t order = station["containerOrder"].intValue();
    const bool dateOrdered = order == kNewestFirst || order == kOldestFirst;
    std::vector<pf::Value> podcastSettings;
    // Order 0 follows the shown subscriptions, so a podcast without its own settings entry drops
    // out of this list. Other orders start from the station's own listing; a date order leaves it
    // alone here because the feeds are sorted once their episodes are known.
    if (order == 0) {
        for (const auto& record : shownRecords.arrayValue()) {
            auto found = settingsByFeed.find(record["feedURL"].stringValue());
            if (found != settingsByFeed.end()) podcastSettings.push_back(found->second);
        }
    } else {
        podcastSettings = ownSettings;
        if (!dateOrdered)
            std::stable_sort(podcastSettings.begin(), podcastSettings.end(), [](const pf::Value& a, const pf::Value& b) {
                return a["sortOrder"].doubleValue() < b["sortOrder"].doubleValue();
            });
    }

    // A feed takes part once, at its first place, however often the station lists it.
    std::vector<std::string> feeds;
    std::set<std::string> seen;
    auto addFeed = [&](const pf::Value& feed) {
        // insert reports true only for a feed not met before, which keeps the first place. The set
        // is used again below to pick the records to load.
        if (feed.isString() && seen.insert(feed.stringValue()).second) feeds.push_back(feed.stringValue());
    };
    // Built-in stations and those including all podcasts take every shown feed and ignore the
    // "visible" setting.
    if (builtIn || station["includesAllPodcasts"].boolValue()) {
        for (const auto& record : shownRecords.arrayValue()) addFeed(record["feedURL"]);
    } else {
        for (const auto& settings : podcastSettings)
            if (settings["visible"].isNumber() && settings["visible"].boolValue()) addFeed(settings["podcastFeedUrl"]);
    }

    std::map<std::string, std::vector<pf::Value>> episodesByFeed;
    for (const auto& record : shownRecords.arrayValue()) {
        const pf::Value& feed = record["feedURL"];
        // Tested before the page is requested, because that call blocks. A feed counts as done
        // only once its episodes are stored, so after a failed load a second record of the same
        // feed gets another try.
        if (!feed.isString() || !seen.count(feed.stringValue()) || episodesByFeed.count(feed.stringValue())) continue;
        if (!record["podcastPID"].isNumber()) continue;
        // Pages load one after another: with the store's source, three podcasts that never answer
        // hold the queue for about 40 s (3 × 13.37).
        pf::Value page = sources.pageForPodcastPID(record["podcastPID"].intValue());
        const pf::Value& items = page["items"];
        // The podcast is the last item of the page. The count is tested first, since an empty
        // array has no last index.
        if (!items.isArray() || items.count() == 0 || !items[items.count() - 1].isDictionary()) continue;
        pf::Value podcast = sources.preparedForBlueDots(items[items.count() - 1]);

        std::vector<pf::Value> episodes;
        for (const auto& episode : podcast["items"].arrayValue()) episodes.push_back(episode);
        // Newest first whatever the station's order, so that the limit below keeps the newest
        // episodes.
        sortByReleaseDate(episodes, true);

        auto own = settingsByFeed.find(feed.stringValue());
        const pf::Value& settings = own != settingsByFeed.end() ? own->second : defaults;
        int64_t code = codeOf(settings);
        // Code 6 defers to the station's defaults: with a default code of 4 the podcast shows 5
        // episodes. If the default is 6 as well, there is no limit.
        if (code == 6) code = codeOf(defaults);
        int64_t limit = uuid == kAllUnplayed ? -1 : uuid == kMostRecent ? 1 : episodeCountForCode(code);
        // The cut comes before the filters: with a limit of 3 and one of the three newest already
        // played, an unwatched-only station shows two, not a fourth in its place.
        if (limit >= 0 && size_t(limit) < episodes.size()) episodes.resize(size_t(limit));

        const std::vector<std::string> kinds = offerKindsForMediaType(mediaTypeOf(settings));
        auto favorite = sources.favoriteForPodcast(podcast);
        // The two built-in stations ignore "showPlayedEpisodes": one always filters, the other
        // never does.
        const bool unwatchedOnly =
            uuid == kAllUnplayed || (!settings["showPlayedEpisodes"].boolValue() && uuid != kMostRecent);
        std::vector<pf::Value> kept;
        for (const auto& episode : episodes) {
            if (!episode.isDictionary()) continue;
            if (!builtIn && !hasOfferOfKind(episode, kinds)) continue;
            // The media address is tested first, which spares the watched-state lookup for
            // episodes that have nothing to play.
            if (unwatchedOnly && !(hasMediaURLOfKind(episode, kinds) && sources.isUnwatched(episode, favorite))) continue;
            pf::Value copy = episode;
            if (favorite) copy.setObjectForKey(pf::Value(favorite), KRXPodcastStationEpisodeFavoriteKey);
            kept.push_back(std::move(copy));
        }
        // Stored even when nothing was kept, so that a repeated record does not load the page
        // again.
        episodesByFeed[feed.stringValue()] = std::move(kept);
    }

    if (dateOrdered) {
        // Undated episodes sort last within a feed, so an undated first episode means that the
        // feed has no dates at all. In both date orders a feed is placed by its newest kept
        // episode.
        auto firstDate = [&](const std::string& feed) -> std::optional<pf::Date> {
            auto found = episodesByFeed.find(feed);
            if (found == episodesByFeed.end() || found->second.empty()) return std::nullopt;
            return releaseDateOf(found->second.front());
        };
        // Feeds without a dated first episode go last, in their own order.
        std::stable_sort(feeds.begin(), feeds.end(), [&](const std::string& a, const std::string& b) {
            return comesBefore(firstDate(a), firstDate(b), order == kNewestFirst);
        });
    }
    std::vector<pf::Value> list;
    for (const auto& feed : feeds) {
        auto found = episodesByFeed.find(feed);
        if (found != episodesByFeed.end()) list.insert(list.end(), found->second.begin(), found->second.end());
    }
    // Grouped, feed A with episodes of 10 and 1 May and feed B with one of 5 May list newest first
    // as A10, A1, B5; ungrouped they become A10, B5, A1.
    if (dateOrdered && station["ungroupedList"].boolValue()) sortByReleaseDate(list, order == kNewestFirst);

    // Completed before any copy receives it, so the playlist's own entries carry no playlist and
    // the structure does not nest.
    pf::Value playlist = pf::Value::array();
    for (const auto& episode : list) playlist.append(episode);
    pf::Value result = pf::Value::array();
    for (const auto& episode : list) {
        pf::Value copy = episode;
        copy.setObjectForKey(playlist, KRXPodcastStationPlaylistKey);
        result.append(copy);
    }
    return result;
}

}  // namespace KRXPodcastStations
