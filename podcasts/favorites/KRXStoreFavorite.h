#pragma once

#include "platform/services/KRXBackgroundTask.h"
#include "podcasts/favorites/KRXFavorite.h"

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

// A store item the user follows or wants: a TV show, a podcast, a movie. It keeps its artwork, the
// page of its latest content, its place in the user's order within its type (0: not placed yet)
// and its new-episode state.
class KRXStoreFavorite : public KRXFavorite {
public:
    // Null when the catalog item has no favourite link.
    static pf::Ref<KRXStoreFavorite> initWithCatalogItem(const pf::Value& item);
    static pf::Ref<KRXStoreFavorite> initWithKRXFeedDictionary(const pf::Value& feedItem);
    // The favourite of a store page's item: for a podcast its podcast favourite; otherwise the
    // manager's favourite of the item (or of the collection it belongs to), else a new one when
    // `initIfNotFound` (null when the item has no favourite link).
    static pf::Ref<KRXStoreFavorite> lookupStoreFavoriteFromFeedInitIfNotFound(const pf::Value& item, bool initIfNotFound);
    // The manager's favourite for a feed item's "item-id"; a new one when none and `initIfNotFound`.
    static pf::Ref<KRXStoreFavorite> lookupStoreFavoriteFromKRXFeedDictionaryInitIfNotFound(const pf::Value& feedItem,
                                                                                           bool initIfNotFound);

    KRXStoreFavorite() = default;
    // storedClassName: the name it encodes back as (a podcast favourite read without its maker).
    explicit KRXStoreFavorite(const pf::Value& dictionary, std::string storedClassName = "KRXStoreFavorite");

    void encodeWithDictionary(pf::Value& dictionary) const override;
    std::string className() const override { return _storedClassName; }

    // The display height's entry of the multi-resolution URLs ("url"), else the backup.
    static std::optional<std::string> _artworkURLFromMultiResolutionURLsBackup(const pf::Value& urls,
                                                                               const std::optional<std::string>& backup);
    std::optional<std::string> artworkURLString() const;
    std::optional<std::string> thumbnailArtworkURLString() const;

    int32_t itemType() const { return _itemType; }
    void setItemType(int32_t type) { _itemType = type; }
    uint32_t userOrder() const { return _userOrder; }
    void setUserOrder(uint32_t order) { _userOrder = order; }
    const std::optional<std::string>& artworkURL() const { return _artworkURL; }
    const std::optional<std::string>& thumbnailArtworkURL() const { return _thumbnailArtworkURL; }
    const pf::Value& multiResolutionArtworkURLs() const { return _multiResolutionArtworkURLs; }
    const pf::Value& multiResolutionThumbnailArtworkURLs() const { return _multiResolutionThumbnailArtworkURLs; }
    const std::optional<std::string>& latestContentURLString() const { return _latestContentURL; }
    void setLatestContentURL(std::optional<std::string> url) { _latestContentURL = std::move(url); }
    virtual std::optional<pf::Date> autoBlueDotStartDate() const { return _autoBlueDotStartDate; }
    void setAutoBlueDotStartDate(std::optional<pf::Date> date) { _autoBlueDotStartDate = date; }
    const std::set<int64_t>& autoBlueDotSeasons() const { return _autoBlueDotSeasons; }
    void setAutoBlueDotSeasons(std::set<int64_t> seasons) { _autoBlueDotSeasons = std::move(seasons); }

    // Refreshes from the store page of the latest content. Every block given during one refresh
    // runs once, in order, when it ends (or is cancelled).
    void refreshStoreData(std::function<void()> completion);
    void didCompleteRefreshStoreDataAttempt();
    bool isRefreshing() const { return _refreshTask != nullptr; }
    const pf::Ref<KRXBackgroundTask>& refreshTask() const { return _refreshTask; }
    virtual void updateWithPageDictionaryFromLatestSeason(const pf::Value& season);
    // What the last refresh found; not stored.
    const std::vector<pf::Ref<pf::Object>>& episodeBlueDotParametersForLatestSeason() const { return _blueDotParams; }
    void setEpisodeBlueDotParametersForLatestSeason(std::vector<pf::Ref<pf::Object>> params) {
        _blueDotParams = std::move(params);
    }
    std::optional<int64_t> latestSeasonID() const { return _latestSeasonID; }
    void setLatestSeasonID(std::optional<int64_t> id) { _latestSeasonID = id; }
    void setArtwork(std::optional<std::string> url, pf::Value urls) {
        _artworkURL = std::move(url);
        _multiResolutionArtworkURLs = std::move(urls);
    }
    void setThumbnailArtwork(std::optional<std::string> url, pf::Value urls) {
        _thumbnailArtworkURL = std::move(url);
        _multiResolutionThumbnailArtworkURLs = std::move(urls);
    }

    // Whether the subscription behind a podcast favourite is kept; none for other favourites.
    virtual std::optional<bool> subscriptionIsSaved() const { return std::nullopt; }

    // Newest episode not fully watched of the latest season (the store catalog answers it).
    std::optional<pf::Date> _dateOfMostRecentEpisodeWithBlueDot() const;

    // Takes the next place of its type when it has none yet.
    void save() override;
    void remove() override;

protected:
    ~KRXStoreFavorite() override;
    virtual void _setupRefreshBackgroundTask();
    virtual void _cancelRefreshBackgroundTask();
    // Fills the record from a store page's item; false when it cannot be a favourite.
    virtual bool _setupWithCatalogItem(const pf::Value& item);

    std::optional<std::string> _artworkURL;
    std::optional<std::string> _thumbnailArtworkURL;

private:
    std::string _storedClassName = "KRXStoreFavorite";
    int32_t _itemType = 0;
    uint32_t _userOrder = 0;
    pf::Value _multiResolutionArtworkURLs;
    pf::Value _multiResolutionThumbnailArtworkURLs;
    std::optional<std::string> _latestContentURL;
    std::optional<pf::Date> _autoBlueDotStartDate;
    std::set<int64_t> _autoBlueDotSeasons;
    std::optional<int64_t> _latestSeasonID;
    std::vector<pf::Ref<pf::Object>> _blueDotParams;
    pf::Ref<KRXBackgroundTask> _refreshTask;
    std::vector<std::function<void()>> _completionHandlers;
};
