/*
 * Keeps the record of a followed store item: it is filled from a store page item, a feed item or a
 * stored dictionary, and encoded back under "store." keys. The lookup functions ask the favourites
 * manager first and make a new record on request when it has none. Saving gives the record its
 * place in the user's order and starts a refresh, which the store catalog supplies as a background
 * task. One task runs at a time, and completion blocks collect in _completionHandlers until it
 * ends or is cancelled. Both endings take the task and the blocks out of the members before using
 * them.
 */
#include "podcasts/favorites/KRXStoreFavorite.h"

#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "podcasts/favorites/KRXFavoriteValues.h"
#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "settings/store/KRXSettingsFacade.h"

#include <limits>

using namespace KRXFavoriteValues;

// Reads what encodeWithDictionary writes. A value of the wrong kind is passed over, so that field
// keeps its default instead of failing the whole record.
KRXStoreFavorite::KRXStoreFavorite(const pf::Value& dictionary, std::string storedClassName)
    : KRXFavorite(dictionary), _storedClassName(std::move(storedClassName)) {
    _artworkURL = stringOf(dictionary["store.artwork-url"]);
    _thumbnailArtworkURL = stringOf(dictionary["store.thumbnail-artwork-url"]);
    if (dictionary["store.artwork-multi-res-urls"].isDictionary())
        _multiResolutionArtworkURLs = dictionary["store.artwork-multi-res-urls"];
    if (dictionary["store.thumbnail-artwork-multi-res-urls"].isDictionary())
        _multiResolutionThumbnailArtworkURLs = dictionary["store.thumbnail-artwork-multi-res-urls"];
    _latestContentURL = stringOf(dictionary["store.latest-content-url"]);
    // Out-of-range numbers from another box's list are clamped rather than wrapped.
    const int64_t type = dictionary["store.item-type"].intValue();
    // A type that does not fit 32 bits leaves _itemType at 0.
    if (type >= std::numeric_limits<int32_t>::min() && type <= std::numeric_limits<int32_t>::max())
        _itemType = static_cast<int32_t>(type);
    const int64_t order = dictionary["store.userindex"].intValue();
    // Zero, a negative number or a missing key leaves 0, which save() takes as not placed yet. An
    // order of 5000000000 becomes 4294967295.
    if (order > 0) _userOrder = static_cast<uint32_t>(std::min<int64_t>(order, std::numeric_limits<uint32_t>::max()));
    if (dictionary["store.auto-blue-dot-start-date"].isDate())
        _autoBlueDotStartDate = dictionary["store.auto-blue-dot-start-date"].dateValue();
    // Entries that are not numbers are skipped, and the set folds duplicates: 3, "x", 3, 4 gives 3
    // and 4.
    for (const pf::Value& season : dictionary["store.auto-blue-dot-seasons"].arrayValue())
        if (season.isNumber()) _autoBlueDotSeasons.insert(season.intValue());
}

namespace {

// A store page item's identifier: the show's for a TV season, else the item's; without one, the
// address of its favourite link.
std::optional<std::string> catalogItemIDOf(const pf::Value& item) {
    // Using the show's identifier makes all seasons of one show lead to the same favourite.
    std::optional<std::string> id = textOf(item[item["type"].stringValue() == "tv-season" ? "tv-show-id" : "item-id"]);
    return id ? id : stringOf(favoriteLinkOf(item)["url"]);
}

}  // namespace

pf::Ref<KRXStoreFavorite> KRXStoreFavorite::initWithCatalogItem(const pf::Value& item) {
    auto favorite = pf::make<KRXStoreFavorite>();
    if (!favorite->_setupWithCatalogItem(item)) return nullptr;
    return favorite;
}

bool KRXStoreFavorite::_setupWithCatalogItem(const pf::Value& item) {
    // A season's latest content is its show's page. It has to be set before the link is read,
    // since the link's address fills the field further down only when it is still empty.
    if (item["type"].stringValue() == "tv-season") _latestContentURL = stringOf(item["tv-show-url"]);
    const pf::Value& link = favoriteLinkOf(item);
    // The factory drops the half-filled record on false, so the address set above goes no further.
    if (link.isNull()) return false;
    // The identifier the item's page looks its favourite up by, for every kind of item: a record
    // saved without it (an album's) would never be found again, and every such record would
    // share the empty identifier.
    setItemID(catalogItemIDOf(item));
    if (!_latestContentURL) _latestContentURL = stringOf(link["url"]);
    setTitle(stringOf(link["title"]).value_or(""));
    const pf::Value& artwork = link["artwork-urls"];
    if (artwork.isArray() && artwork.count() > 0) {
        // The first artwork entry is kept twice: its "url" as the backup address, and the whole
        // entry as the map that artworkURLString searches by display height.
        _artworkURL = stringOf(artwork[0]["url"]);
        _multiResolutionArtworkURLs = artwork[0];
    }
    if (link.containsKey("thumbnail-artwork")) {
        _thumbnailArtworkURL = stringOf(link["thumbnail-artwork"]["url"]);
        _multiResolutionThumbnailArtworkURLs = link["thumbnail-artwork"];
    }
    _itemType = static_cast<int32_t>(KRXFavoritesCatalogInterface::itemTypeOf(item));
    setDateAdded(pf::Date::now());
    _autoBlueDotSeasons.clear();
    return true;
}

// Unlike initWithCatalogItem this never returns null: a feed item without a title gives an empty
// one, and the artwork fields are filled only from dictionaries.
pf::Ref<KRXStoreFavorite> KRXStoreFavorite::initWithKRXFeedDictionary(const pf::Value& feedItem) {
    auto favorite = pf::make<KRXStoreFavorite>();
    favorite->setTitle(stringOf(feedItem["title"]).value_or(""));
    favorite->setItemID(textOf(feedItem["item-id"]));
    favorite->_itemType = static_cast<int32_t>(KRXFavoritesCatalogInterface::itemTypeOf(feedItem));
    favorite->_latestContentURL = stringOf(feedItem["latest-content"]);
    if (feedItem["image"].isDictionary()) {
        favorite->_multiResolutionArtworkURLs = feedItem["image"];
        favorite->_artworkURL = stringOf(feedItem["image"]["url"]);
    }
    if (feedItem["thumbnail-image"].isDictionary()) {
        favorite->_multiResolutionThumbnailArtworkURLs = feedItem["thumbnail-image"];
        favorite->_thumbnailArtworkURL = stringOf(feedItem["thumbnail-image"]["url"]);
    }
    favorite->setDateAdded(pf::Date::now());
    return favorite;
}

pf::Ref<KRXStoreFavorite> KRXStoreFavorite::lookupStoreFavoriteFromFeedInitIfNotFound(const pf::Value& item,
                                                                                bool initIfNotFound) {
    // Podcasts leave here before the manager is asked, and initIfNotFound has no say in the
    // result.
    if (KRXFavoritesCatalogInterface::itemTypeOf(item) == KRXPodcastFavorite::kItemType)
        return KRXPodcastFavorite::podcastFavoriteWithCatalogItem(item);
    // An item inside a collection stands for that collection: both the lookup and a new record use
    // the parent, so its items share one favourite.
    const pf::Value& parent = item["KRXMusicStoreParentCollection"];
    const pf::Value& source = parent.isDictionary() ? parent : item;
    std::optional<std::string> id = catalogItemIDOf(source);
    if (auto manager = KRXFavoritesManager::sharedInstance())
        if (id)
            if (auto found = pf::dynamicCast<KRXStoreFavorite>(manager->favoriteForItemID(*id))) return found;
    return initIfNotFound ? initWithCatalogItem(source) : nullptr;
}

pf::Ref<KRXStoreFavorite> KRXStoreFavorite::lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(
    const pf::Value& feedItem, bool initIfNotFound) {
    if (auto manager = KRXFavoritesManager::sharedInstance())
        if (auto id = textOf(feedItem["item-id"]))
            if (auto found = pf::dynamicCast<KRXStoreFavorite>(manager->favoriteForItemID(*id))) return found;
    return initIfNotFound ? initWithKRXFeedDictionary(feedItem) : nullptr;
}

// Type and order are written even when 0; the other store fields are written only when they hold
// something, so an absent key reads back as an absent value.
void KRXStoreFavorite::encodeWithDictionary(pf::Value& dictionary) const {
    KRXFavorite::encodeWithDictionary(dictionary);
    setIfPresent(dictionary, _artworkURL, "store.artwork-url");
    if (_multiResolutionArtworkURLs.isDictionary())
        dictionary.setObjectForKey(_multiResolutionArtworkURLs, "store.artwork-multi-res-urls");
    setIfPresent(dictionary, _thumbnailArtworkURL, "store.thumbnail-artwork-url");
    if (_multiResolutionThumbnailArtworkURLs.isDictionary())
        dictionary.setObjectForKey(_multiResolutionThumbnailArtworkURLs, "store.thumbnail-artwork-multi-res-urls");
    setIfPresent(dictionary, _latestContentURL, "store.latest-content-url");
    dictionary.setObjectForKey(static_cast<int64_t>(_itemType), "store.item-type");
    dictionary.setObjectForKey(static_cast<int64_t>(_userOrder), "store.userindex");
    if (_autoBlueDotStartDate) dictionary.setObjectForKey(*_autoBlueDotStartDate, "store.auto-blue-dot-start-date");
    if (!_autoBlueDotSeasons.empty()) {
        pf::Value seasons = pf::Value::array();
        for (int64_t season : _autoBlueDotSeasons) seasons.append(season);
        dictionary.setObjectForKey(seasons, "store.auto-blue-dot-seasons");
    }
}

std::optional<std::string> KRXStoreFavorite::_artworkURLFromMultiResolutionURLsBackup(
    const pf::Value& urls, const std::optional<std::string>& backup) {
    if (!urls.isDictionary()) return backup;
    // The map is keyed by display height. A missing entry, or one without a "url" string, falls
    // through to the backup.
    const pf::Value& entry = urls[KRXSettingsFacade::sharedInstance()->resourceDisplayHeight()];
    if (auto url = stringOf(entry["url"])) return url;
    return backup;
}

std::optional<std::string> KRXStoreFavorite::artworkURLString() const {
    return _artworkURLFromMultiResolutionURLsBackup(_multiResolutionArtworkURLs, _artworkURL);
}

std::optional<std::string> KRXStoreFavorite::thumbnailArtworkURLString() const {
    return _artworkURLFromMultiResolutionURLsBackup(_multiResolutionThumbnailArtworkURLs, _thumbnailArtworkURL);
}

// A virtual call from a destructor runs this class's version, so an override in a subclass does
// not take part here. Blocks still waiting are run during destruction.
KRXStoreFavorite::~KRXStoreFavorite() { _cancelRefreshBackgroundTask(); }

void KRXStoreFavorite::save() {
    auto manager = KRXFavoritesManager::sharedInstance();
    // The place is taken before the base class saves, so that it is part of what gets stored. A
    // record that already has one keeps it on later saves; without a manager it stays 0.
    if (manager && _userOrder == 0) _userOrder = manager->_nextUserOrderForType(_itemType);
    KRXFavorite::save();
    _setupRefreshBackgroundTask();
}

void KRXStoreFavorite::remove() {
    // Removal may let go of the last reference to this object, and the cancel below still uses its
    // members.
    pf::Ref<KRXStoreFavorite> protectedThis(this);
    KRXFavorite::remove();
    _cancelRefreshBackgroundTask();
}

void KRXStoreFavorite::refreshStoreData(std::function<void()> completion) {
    // Queued before the task is set up, so a block given while a refresh is running joins that
    // refresh, and one given when no task can be made is run by the call below before this method
    // returns.
    if (completion) _completionHandlers.push_back(std::move(completion));
    _setupRefreshBackgroundTask();
    // Nothing can refresh it (no store catalog): the caller still hears back.
    if (!_refreshTask) didCompleteRefreshStoreDataAttempt();
}

void KRXStoreFavorite::_setupRefreshBackgroundTask() {
    // Keeps to one task: a save during a refresh does not start a second.
    if (_refreshTask) return;
    auto* catalog = KRXFavoritesCatalogInterface::shared();
    if (!catalog) return;
    _refreshTask = catalog->refreshTaskForFavorite(pf::Ref<KRXStoreFavorite>(this));
    if (_refreshTask) KRXBackgroundTaskManager::sharedInstance()->registerBackgroundTask(_refreshTask.get());
}

void KRXStoreFavorite::_cancelRefreshBackgroundTask() {
    // The member is emptied first, so isRefreshing() is already false, and a nested cancel finds
    // no task, while the manager stops this one.
    if (pf::Ref<KRXBackgroundTask> task = std::exchange(_refreshTask, nullptr)) {
        // The manager stops it, which abandons its page.
        KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(task.get());
    }
    // A cancelled refresh still ends once for whoever waits on it; nothing changed.
    std::vector<std::function<void()>> handlers = std::move(_completionHandlers);
    _completionHandlers.clear();
    for (auto& handler : handlers) handler();
}

void KRXStoreFavorite::didCompleteRefreshStoreDataAttempt() {
    // Letting go of the task, or a block run below, may release the last other reference to this
    // favourite.
    pf::Ref<KRXStoreFavorite> protectedThis(this);
    if (pf::Ref<KRXBackgroundTask> task = std::exchange(_refreshTask, nullptr))
        KRXBackgroundTaskManager::sharedInstance()->unregisterBackgroundTask(task.get());
    // Taken after the task is cleared, so a block can start a new refresh, which gets its own task
    // and list.
    std::vector<std::function<void()>> handlers = std::move(_completionHandlers);
    _completionHandlers.clear();
    for (auto& handler : handlers) handler();
}

void KRXStoreFavorite::updateWithPageDictionaryFromLatestSeason(const pf::Value& season) {
    // Without a catalog the season is ignored and the record stays as it is.
    if (auto* catalog = KRXFavoritesCatalogInterface::shared()) catalog->updateFavoriteWithLatestSeason(*this, season);
}

std::optional<pf::Date> KRXStoreFavorite::_dateOfMostRecentEpisodeWithBlueDot() const {
    auto* catalog = KRXFavoritesCatalogInterface::shared();
    return catalog ? catalog->dateOfMostRecentEpisodeWithBlueDot(*this) : std::nullopt;
}
