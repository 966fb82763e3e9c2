/*
 * Builds podcast favourites from store lookup items or catalog items and answers their saved state
 * through the podcast manager. Both builders set the numeric item ID first, since the subscription
 * date is looked up by it, then sort the episodes newest first and walk them to find the feed and
 * the start of the new-episode marks. Catalog favourites are shared through a small cache with its
 * own lock; lookup favourites are built afresh. The episode keys gathered on the way are what
 * redDotCount later checks against the catalog.
 */
#include "podcasts/subscriptions/KRXPodcastFavorite.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPodcastGUID.h"
#include "platform/store/QVLookupItem.h"
#include "platform/store/RadioItemLookupRequestUtilities.h"
#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcasts/subscriptions/KRXPodcastMetadataBookmarkKey.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <list>
#include <mutex>

namespace {

constexpr int64_t kRedDotCount = 2147483647;

// The podcast favourites last made from catalog items, newest use first, at most kCacheLimit.
class FavoriteCache {
public:
    // Made on first use and never deleted, so the observer's block can call in for as long as the
    // process runs.
    static FavoriteCache& shared() {
        static FavoriteCache* cache = [] {
            auto* made = new FavoriteCache;
            // Observed for the whole life of the process.
            made->_observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                KRXShouldClearCachedFavoritesNotification, nullptr, nullptr,
                [](pf::Notification*) { KRXPodcastFavorite::_clearPodcastFavoriteCache(); });
            return made;
        }();
        return *cache;
    }
    pf::Ref<KRXPodcastFavorite> find(const std::string& id) {
        std::lock_guard guard(_lock);
        auto found = std::find_if(_entries.begin(), _entries.end(), [&](const auto& entry) { return entry.first == id; });
        if (found == _entries.end()) return nullptr;
        // splice moves the hit to the front without copying it, which makes the back the least
        // recently used entry.
        _entries.splice(_entries.begin(), _entries, found);
        return _entries.front().second;
    }
    void insert(const std::string& id, pf::Ref<KRXPodcastFavorite> favorite) {
        std::lock_guard guard(_lock);
        // Two threads can both miss and build the same favourite; dropping the old entry first
        // keeps one entry per ID. With four IDs cached, a fifth pushes out the one at the back.
        _entries.remove_if([&](const auto& entry) { return entry.first == id; });
        _entries.emplace_front(id, std::move(favorite));
        while (_entries.size() > KRXPodcastFavorite::kCacheLimit) _entries.pop_back();
    }
    void clear() {
        std::lock_guard guard(_lock);
        _entries.clear();
    }

private:
    std::mutex _lock;
    std::list<std::pair<std::string, pf::Ref<KRXPodcastFavorite>>> _entries;
    pf::Ref<pf::Object> _observer;
};

// "yyyy-MM-dd" as midnight at offset 0 from GMT; none unless it is a real day.
std::optional<pf::Date> releaseDayOf(const pf::Value& value) {
    // Ten characters are needed before positions 4 and 7 may be read.
    if (!value.isString() || value.stringValue().size() != 10) return std::nullopt;
    const std::string& text = value.stringValue();
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    int year = 0, month = 0, day = 0;
    auto read = [&](size_t at, size_t length, int& out) {
        auto [end, error] = std::from_chars(text.data() + at, text.data() + at + length, out);
        // A field counts only if the number fills it: "1a" as a month stops after one character
        // and is refused.
        return error == std::errc() && end == text.data() + at + length;
    };
    if (!read(0, 4, year) || !read(5, 2, month) || !read(8, 2, day)) return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    const time_t seconds = timegm(&parts);
    // timegm normalises 30 February to 2 March; such a date is refused.
    std::tm back{};
    if (!gmtime_r(&seconds, &back) || back.tm_year != parts.tm_year || back.tm_mon != month - 1 || back.tm_mday != day)
        return std::nullopt;
    return pf::Date::dateWithTimeIntervalSince1970(double(seconds));
}

// The date's day in the local calendar, as midnight at offset 0 from GMT.
pf::Date localDayAtGMTMidnight(pf::Date date) {
    // An episode out at 23:30 GMT on 9 June is already 10 June where the clock is two hours ahead,
    // so it gives 10 June at midnight GMT, the form releaseDayOf gives too.
    const time_t seconds = time_t(date.timeIntervalSince1970());
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return date;
    std::tm midnight{};
    midnight.tm_year = local.tm_year;
    midnight.tm_mon = local.tm_mon;
    midnight.tm_mday = local.tm_mday;
    return pf::Date::dateWithTimeIntervalSince1970(double(timegm(&midnight)));
}

pf::Value sizedArtwork(int64_t side, const std::optional<std::string>& url) {
    return pf::Value::dictionary({{"box-width", side}, {"box-height", side}, {"url", url.value_or("")}});
}

// The large picture is both the top-level entry and the "1080" one; the small one is only under
// "720".
pf::Value multiResolutionArtwork(int64_t large, const std::optional<std::string>& largeURL, int64_t small,
                                 const std::optional<std::string>& smallURL) {
    pf::Value urls = sizedArtwork(large, largeURL);
    urls.setObjectForKey(sizedArtwork(large, largeURL), "1080");
    urls.setObjectForKey(sizedArtwork(small, smallURL), "720");
    return urls;
}

void sortNewestFirst(std::vector<pf::Ref<KRXPodcastMetadataBookmarkKey>>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a->podcastDate() > b->podcastDate(); });
}

}  // namespace

// Only the base class is filled in; with no item-ID number, isSaved answers false and dateAdded
// the distant future.
KRXPodcastFavorite::KRXPodcastFavorite(const pf::Value& dictionary) : KRXStoreFavorite(dictionary, "KRXPodcastFavorite") {}

KRXPodcastFavorite::~KRXPodcastFavorite() = default;

pf::Ref<KRXPodcastFavorite> KRXPodcastFavorite::podcastFavoriteWithCatalogItem(const pf::Value& item) {
    const pf::Value& id = item["item-id"];
    // A string "123" and a number 123 lead to the same cache entry; a boolean is not taken for an
    // ID. Without an ID the favourite is built each time and never cached.
    std::optional<std::string> key;
    if (id.isString() && !id.stringValue().empty()) key = id.stringValue();
    if (id.isNumber() && !id.isBool()) key = std::to_string(id.intValue());
    if (key)
        if (auto cached = FavoriteCache::shared().find(*key)) return cached;
    auto favorite = initWithCatalogItem(item);
    if (favorite && key) FavoriteCache::shared().insert(*key, favorite);
    return favorite;
}

void KRXPodcastFavorite::_clearPodcastFavoriteCache() { FavoriteCache::shared().clear(); }

pf::Ref<KRXPodcastFavorite> KRXPodcastFavorite::initWithStoreItem(const pf::Ref<QVLookupItem>& item) {
    if (!item || item->kind() != "podcast") return nullptr;
    auto favorite = pf::make<KRXPodcastFavorite>();
    favorite->setItemType(kItemType);
    favorite->setDateAdded(pf::Date::now());
    favorite->setAutoBlueDotSeasons({});
    const int64_t identifier = item->LumoraStoreIdentifier();
    favorite->setItemID(std::to_string(identifier));
    // Has to be set before dateAdded is read below, which asks the manager by this number and
    // gives the distant future without it.
    favorite->_itemIDNumber = identifier;
    favorite->setTitle(item->displayName());
    if (item->valueForProperty("url").isString()) favorite->setLatestContentURL(item->valueForProperty("url").stringValue());

    const pf::Value artwork = item->artwork();
    auto closest = [&](int64_t height) { return RadioItemLookupRequestUtilities::findArtworkWithClosestHeight(artwork, height); };
    // Each pair keeps the 1080 to 720 ratio: 489 / 326 and 255 / 170 are both 1.5.
    const auto large = closest(489), medium = closest(326), thumbnail = closest(255), small = closest(170);
    favorite->setArtwork(large, multiResolutionArtwork(489, large, 326, medium));
    favorite->setThumbnailArtwork(thumbnail, multiResolutionArtwork(255, thumbnail, 170, small));

    favorite->_childrenBookmarkKeys = _childrenKeysForStoreItem(*item);
    // The release of the newest episode out by the subscription date starts the new-episode marks.
    const pf::Date added = favorite->dateAdded().value_or(pf::Date::distantFuture());
    // Stands when no episode was out by then. Without a subscription, added is the distant future,
    // so the newest episode sets the start.
    favorite->setAutoBlueDotStartDate(added);
    for (const auto& key : favorite->_childrenBookmarkKeys) {
        // Taken from each key passed, so the feed is that of the episode the walk stops at, or of
        // the oldest when none stops it.
        favorite->_podcastFeedURL = key->podcastFeedURL();
        if (key->podcastDate() <= added) {
            favorite->setAutoBlueDotStartDate(key->podcastDate());
            break;
        }
    }
    return favorite;
}

std::vector<pf::Ref<KRXPodcastMetadataBookmarkKey>> KRXPodcastFavorite::_childrenKeysForStoreItem(const QVLookupItem& item) {
    std::vector<pf::Ref<KRXPodcastMetadataBookmarkKey>> keys;
    for (const auto& [name, child] : item.lookupDictionary()["children"].dictionaryValue()) {
        if (!child.isDictionary()) continue;
        auto date = releaseDayOf(child["releaseDate"]);
        if (!date) {
            // Dating it now would sort it first and keep a new-episode mark on it for ever.
            _KRXLog(3, "KRXPodcastFavorite", "Expecting date in 'yyyy-MM-dd' format. Received: %@", child["releaseDate"]);
            continue;
        }
        const std::string identifier = child["id"].isNull() ? "" : child["id"].description();
        const pf::URL feed = pf::URL::URLWithString(child["feedUrl"].stringValue());
        auto guid = pf::make<KRXPodcastGUID>(child["podcastEpisodeGuid"].stringValue(), feed.absoluteString());
        auto key = KRXPodcastMetadataBookmarkKey::initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(identifier, guid, feed);
        if (!key) continue;
        key->setPodcastDate(*date);
        key->setDuration(child["offers"][0]["assets"][0]["duration"].doubleValue());
        keys.push_back(key);
    }
    // The walk in initWithStoreItem stops at the first match, which is the newest only in this
    // order.
    sortNewestFirst(keys);
    return keys;
}

pf::Ref<KRXPodcastFavorite> KRXPodcastFavorite::initWithCatalogItem(const pf::Value& item) {
    auto favorite = pf::make<KRXPodcastFavorite>();
    if (!favorite->_setupWithCatalogItemAsPodcast(item)) return nullptr;
    return favorite;
}

bool KRXPodcastFavorite::_setupWithCatalogItemAsPodcast(const pf::Value& item) {
    if (!_setupWithCatalogItem(item)) return false;
    // dateAdded below finds the subscription by this number; an ID that is no number leaves it
    // empty.
    _itemIDNumber = KRXPodcastItemIDNumber(itemID());
    auto* catalog = KRXFavoritesCatalogInterface::shared();
    std::vector<KRXFavoritesCatalogInterface::Episode> episodes;
    // With no catalog there are no episodes: the favourite is still made, with no keys or feed.
    if (catalog) {
        const pf::Value prepared = catalog->itemDictionaryPreparedForBlueDots(item);
        for (const auto& child : prepared["items"].arrayValue())
            if (auto episode = catalog->episodeFromItemDictionary(child)) episodes.push_back(*episode);
    }
    std::stable_sort(episodes.begin(), episodes.end(), [](const auto& a, const auto& b) { return a.releaseDate > b.releaseDate; });

    const pf::Date added = dateAdded().value_or(pf::Date::distantFuture());
    setAutoBlueDotStartDate(added);
    // Keys are made for the episodes newer than the subscription and the first one out by then.
    // Subscribed on 10 June with episodes of 12, 9 and 1 June, the first two get keys, the marks
    // start on 9 June and the third is not reached. Without a subscription only the newest is
    // looked at.
    for (const auto& episode : episodes) {
        _podcastFeedURL = episode.podcastURL;
        auto guid = pf::make<KRXPodcastGUID>(episode.podcastGUID, episode.podcastURL.absoluteString());
        if (auto key = KRXPodcastMetadataBookmarkKey::initWithIdentifierPodcastEpisodeGUIDPodcastFeedURL(
                episode.itemID, guid, episode.podcastURL)) {
            key->setDuration(episode.duration);
            key->setPodcastDate(episode.releaseDate);
            _childrenBookmarkKeys.push_back(key);
        }
        // The key keeps the exact release time, while the start date uses the local day.
        const pf::Date day = localDayAtGMTMidnight(episode.releaseDate);
        if (day <= added) {
            setAutoBlueDotStartDate(day);
            break;
        }
    }
    return true;
}

bool KRXPodcastFavorite::isSaved() const {
    auto manager = KRXPodcastManager::singleton();
    // singleton does not create a manager, so before one exists the answer is false.
    return manager && _itemIDNumber && manager->isSubscribedToItemID(*_itemIDNumber);
}

void KRXPodcastFavorite::save() {
    // Handed over as a counted reference, because the manager may finish the edit after this call
    // has returned.
    if (auto manager = KRXPodcastManager::singleton()) manager->subscribe(pf::Ref<KRXFavorite>(this));
}

void KRXPodcastFavorite::remove() {
    if (auto manager = KRXPodcastManager::singleton()) manager->unsubscribe(pf::Ref<KRXFavorite>(this));
}

std::optional<pf::Date> KRXPodcastFavorite::dateAdded() const {
    auto manager = KRXPodcastManager::singleton();
    if (!manager || !_itemIDNumber) return pf::Date::distantFuture();
    return manager->subscribedDateForItemID(*_itemIDNumber);
}

std::optional<pf::Date> KRXPodcastFavorite::autoBlueDotStartDate() const {
    // Falls back to the subscription date when the base class holds no start date.
    if (auto own = KRXStoreFavorite::autoBlueDotStartDate()) return own;
    return dateAdded();
}

int64_t KRXPodcastFavorite::redDotCount() const {
    auto* catalog = KRXFavoritesCatalogInterface::shared();
    if (!catalog) return 0;
    // One episode in state 1 or 2 settles the answer, so the count is a flag and not a tally.
    for (const auto& key : _childrenBookmarkKeys) {
        KRXFavoritesCatalogInterface::Episode episode;
        episode.releaseDate = key->podcastDate();
        episode.duration = key->duration();
        episode.itemID = key->identifier();
        episode.podcastGUID = key->podcastEpisodeGUID() ? key->podcastEpisodeGUID()->guid() : "";
        episode.podcastURL = key->podcastFeedURL();
        const int64_t state = catalog->watchedStateOfEpisode(episode, *this);
        if (state == 1 || state == 2) return kRedDotCount;
    }
    return 0;
}

std::string KRXPodcastFavorite::description() const { return pf::format("KRXPodcastFavorite: %@, %@", itemID(), title()); }
