#pragma once

#include "platform/foundation/URL.h"
#include "podcasts/favorites/KRXStoreFavorite.h"

#include <optional>
#include <vector>

class KRXPodcastMetadataBookmarkKey;
class QVLookupItem;

// Posted by the podcasts screens when they go away: the cached podcast favourites are dropped.
inline constexpr const char* KRXShouldClearCachedFavoritesNotification = "KRXShouldClearCachedFavoritesNotification";

// A podcast subscription shown as a store favourite. It is kept by the podcast manager, not in
// the favourites list: saving subscribes, removing unsubscribes, and whether it is saved and since
// when are the manager's answers. It never refreshes itself from the store; its recent episodes'
// bookmark keys tell whether anything is left to watch.
class KRXPodcastFavorite final : public KRXStoreFavorite {
public:
    static constexpr int32_t kItemType = 6;
    static constexpr size_t kCacheLimit = 4;

    // The cached favourite of the item's "item-id", else a new one (cached when it has an ID).
    static pf::Ref<KRXPodcastFavorite> podcastFavoriteWithCatalogItem(const pf::Value& item);
    static void _clearPodcastFavoriteCache();
    // Null unless the lookup item is a podcast.
    static pf::Ref<KRXPodcastFavorite> initWithStoreItem(const pf::Ref<QVLookupItem>& item);
    // Null when the catalog item cannot be a favourite.
    static pf::Ref<KRXPodcastFavorite> initWithCatalogItem(const pf::Value& item);

    KRXPodcastFavorite() = default;
    // The stored form; such a favourite has no item-ID number, feed or episodes.
    explicit KRXPodcastFavorite(const pf::Value& dictionary);

    std::string className() const override { return "KRXPodcastFavorite"; }
    const pf::URL& podcastFeedURL() const { return _podcastFeedURL; }
    std::optional<int64_t> itemIDNumber() const { return _itemIDNumber; }
    const std::vector<pf::Ref<KRXPodcastMetadataBookmarkKey>>& childrenBookmarkKeys() const { return _childrenBookmarkKeys; }
    static std::vector<pf::Ref<KRXPodcastMetadataBookmarkKey>> _childrenKeysForStoreItem(const QVLookupItem& item);

    bool isSaved() const override;
    std::optional<bool> subscriptionIsSaved() const override { return isSaved(); }
    void save() override;
    void remove() override;
    // The subscription date; now while a subscribe is pending; the distant future when not subscribed.
    std::optional<pf::Date> dateAdded() const override;
    std::optional<pf::Date> autoBlueDotStartDate() const override;
    // kPodcastRedDotCount (the largest 32-bit count) when any recent episode is not fully
    // watched, else 0.
    int64_t redDotCount() const;
    std::string description() const override;

    void updateWithPageDictionaryFromLatestSeason(const pf::Value&) override {}

protected:
    void _setupRefreshBackgroundTask() override {}
    void _cancelRefreshBackgroundTask() override {}

private:
    ~KRXPodcastFavorite() override;
    bool _setupWithCatalogItemAsPodcast(const pf::Value& item);

    pf::URL _podcastFeedURL;
    std::vector<pf::Ref<KRXPodcastMetadataBookmarkKey>> _childrenBookmarkKeys;
    std::optional<int64_t> _itemIDNumber;
};
