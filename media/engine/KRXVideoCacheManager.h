#pragma once

#include "media/engine/KRXVideoCacheManagerDelegate.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXTransportDataProvider.h"
#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXKeyValueObservingRegistry;
class GXMediaAsset;
class GXStreamingMediaAsset;
class KRXDataItem;
class PFPlayerItem;
class PFPlayerItemAccessLog;
class PFPlayerLayer;
class PFQueuePlayer;
class PFURLAsset;
namespace pf {
class AssetCache;
class AssetDownloadSession;
class Notification;
class Timer;
class URL;
}  // namespace pf

// Posted by the cache, object: its notificationSender(). An item's player is ready, caching has
// ended, and the set of cached items or their states changed.
inline constexpr const char* KRXVideoCacheManagerItemPrepared = "KRXVideoCacheManagerItemPrepared";
inline constexpr const char* KRXVideoCacheManagerCachingStopped = "KRXVideoCacheManagerCachingStopped";
inline constexpr const char* KRXVideoCacheManagerCachedItemsStatedChanged = "KRXVideoCacheManagerCachedItemsStatedChanged";
// User-info key of the state change: the data-server item.
inline constexpr const char* KRXVideoCacheManagerMediaItemKey = "mediaItem";
// A data-server item whose value under this key is true is prepared without the "ready to play"
// pop-up (its screen shows readiness itself).
inline constexpr const char* KRXMediaCacheManagerShouldSuppressReadyToPlayDialogKey =
    "KRXMediaCacheManagerShouldSuppressReadyToPlayDialogKey";

// The video cache. It starts loading a video before the user presses play: the item is built
// with the cache's options, prepared on a queue player of the cache's own until it is likely to
// keep up (or its buffer is full, or the scene it plays has loaded), and then the delegate is
// told, or the "ready to play" pop-up is posted. The system player takes the prepared player,
// item and layer over. The cache also owns the on-disk repositories "LocalAndRental" and
// "Other" that the system player's own items use, gives up space in them when the software
// update asks, and drops cached data when the store account changes or rentals expire.
//
// One cache is installed with setShared() at start-up; until then sharedInstance() answers with
// an idle cache that loads nothing and has no options (tests install doubles the same way).
// Main thread only.
//
// As a transport data provider it shows the download of the item it prepares.
class KRXVideoCacheManager : public GXTransportDataProvider {
public:
    KRXVideoCacheManager();
    virtual ~KRXVideoCacheManager();
    KRXVideoCacheManager(const KRXVideoCacheManager&) = delete;
    KRXVideoCacheManager& operator=(const KRXVideoCacheManager&) = delete;

    // The object of the cache's notifications.
    const pf::Object* notificationSender() const;

    // Repositories. Both are made now; otherwise each is made on first use.
    void setupCacheRepositories();
    // Figures of both repositories, for the configuration report.
    std::string configurationInfo() const;

    // Caching.
    void startCachingItem(const pf::Ref<KRXDataItem>& item) { startCachingItemWithElapsedTime(item, 0); }
    virtual void startCachingItemWithElapsedTime(const pf::Ref<KRXDataItem>& item, double elapsedTime);
    // Prepares the URL's item and nothing more: no observation, no delegate, no notification.
    virtual void startCachingURL(const pf::URL& url);
    // Ends pre-buffering and lets go of the player (the system player keeps what it took).
    virtual void stopCaching();
    // Empties the private scratch cache.
    void deleteCloudCacheContents();

    virtual bool isItemLoading(const KRXDataItem* item) const;
    virtual bool isAssetLoading(const GXMediaAsset* asset) const;
    virtual bool isItemReadyToPlay(const KRXDataItem* item) const;
    // What the playback screen waits on while a rental downloads: -1 when the item is not the one
    // prepared or no estimate is known, 0 once it can play.
    virtual double secondsUntilItemWillBeReadyToPlay(const KRXDataItem* item) const;
    virtual pf::IRef<KRXVideoCacheManagerDelegate> delegate() const;
    virtual void setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate> delegate);
    virtual pf::Ref<KRXDataItem> currentlyCachingItem() const;
    virtual double videoStartTime() const;
    virtual pf::Ref<PFQueuePlayer> currentPlayer() const;
    virtual pf::Ref<PFPlayerItem> currentPlayerItem() const;
    // The access log of the item being prepared, taken now; null while it has loaded nothing.
    virtual pf::Ref<PFPlayerItemAccessLog> currentAccessLog() const;
    virtual pf::Ref<PFPlayerLayer> currentPlayerLayer() const;

    // Cache options and keys.
    // URL-asset creation options that place the asset's media in a repository, or null.
    virtual pf::Value cacheInfoForAsset(const GXMediaAsset* asset) const;
    // Remembers the cache key under the asset's identifier; nothing for a missing key or
    // identifier.
    virtual void saveCacheKeyForAsset(const std::optional<std::string>& key, const GXMediaAsset* asset);
    void saveCacheKeyForURL(const std::optional<std::string>& key, const pf::URL& url);
    // Removes the remembered entry of the asset (from the repository its options name) or of
    // the URL (from "Other").
    void evictAsset(const GXMediaAsset* asset);
    virtual void evictURL(const pf::URL& url);

    // The installed cache, or an idle one. Not owned.
    static KRXVideoCacheManager* sharedInstance();
    static void setShared(KRXVideoCacheManager* cache);

    // How a finished, undelegated caching offers the title; the pop-up by default. Tests record.
    using PlayableAlertPoster = std::function<void(const pf::IRef<GXMediaAsset>& asset)>;
    static void setPlayableAlertPoster(PlayableAlertPoster poster);

    // GXTransportDataProvider
    int32_t playerState() const override;
    double duration() const override;
    double elapsedTime() const override;
    bool supportsBufferedRange() const override { return true; }
    GXTimeRange bufferedRange() const override;
    bool bufferedRangeIsSubset() const override;
    float bufferingProgress() const override { return -1.0f; }
    bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>&) const override { return false; }
    std::vector<pf::Ref<GXChapter>> chapters() const override { return {}; }
    pf::Ref<GXChapter> chapterAtIndex(int64_t) const override { return nullptr; }
    int64_t currentChapterIndex() const override { return 0; }
    double virtualChapterMark() const override { return 0; }
    std::optional<pf::Date> playbackDate() const override { return std::nullopt; }
    int64_t chapterGroupCount() const override { return 0; }
    int64_t chapterGroupIndex() const override { return 0; }
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t) const override { return nullptr; }
    std::vector<double> interstitialTimes() const override { return {}; }
    int64_t currentInterstitialIndex() const override { return -1; }

private:
    class Anchor;
    struct IdleTag {};
    explicit KRXVideoCacheManager(IdleTag);
    // The cache a completion or observer was made for, or null once it has gone.
    static KRXVideoCacheManager* ownerOf(const pf::Weak<Anchor>& anchor);

    // Repositories, made on first use; null when the folder cannot be made.
    pf::Ref<pf::AssetCache> rentalCache() const;
    pf::Ref<pf::AssetCache> otherCache() const;
    pf::Ref<pf::AssetCache> repositoryAt(pf::Ref<pf::AssetCache>& slot, const char* name, uint64_t size,
                                         uint64_t maximumEntrySize) const;
    bool _verifyDirectoryExists(const std::string& path) const;
    bool _assetIsLiveStreaming(const GXMediaAsset& asset) const;
    // The repository the asset's options name, or null.
    pf::Ref<pf::AssetCache> repositoryForAsset(const GXMediaAsset& asset) const;

    void _startCaching(const pf::URL* url, const pf::Ref<KRXDataItem>& item, double elapsedTime);
    void _assetKeysLoaded(const pf::Ref<PFURLAsset>& asset);
    void _configurePlayerItem();
    void _preparingEnded();
    void _playbackLikelyToKeepUpChanged();
    void _playbackBufferFullChanged();
    void _statusChanged();
    void _loadedTimeRangesChanged();
    void _bufferProgressTimerFired();
    void _finishCaching(bool success);
    void _announceStateChange(const pf::Ref<KRXDataItem>& item);
    bool _latestLoadedRangeReachesSceneEnd() const;

    void _diskSpaceRequested(const pf::Notification& notification);
    uint64_t _clearSpaceInCache(pf::AssetCache& cache, bool smallestFirst, uint64_t wanted);
    void _forgetKeysOfEntry(const std::string& key);
    void _physicalNetworkChanged();
    void _storeAccountActivity(const pf::Notification& notification);
    void _dataClientUpdated(const pf::Notification& notification);

    const bool _idle = false;
    pf::Ref<Anchor> _sender;
    std::vector<pf::Ref<pf::Object>> _observations;

    pf::Ref<pf::AssetCache> _tessivarPrivateCache;
    mutable pf::Ref<pf::AssetCache> _rentalCache;
    mutable pf::Ref<pf::AssetCache> _otherCache;
    pf::Value _cacheKeys = pf::Value::dictionary();

    pf::Ref<GXStreamingMediaAsset> _mediaAssetBeingCached;
    pf::Ref<PFURLAsset> _avAsset;
    pf::Ref<pf::AssetDownloadSession> _avAssetDownloadSession;
    pf::Ref<PFPlayerItem> _playerItem;
    pf::Ref<PFQueuePlayer> _player;
    pf::Ref<PFPlayerLayer> _playerLayer;
    pf::Ref<GXKeyValueObservingRegistry> _kvoRegistry;
    pf::IWeak<KRXVideoCacheManagerDelegate> _delegate;
    bool _isItemLikelyToKeepUp = false;
    bool _itemPrepared = false;
    // The item was offered as ready once; later ready signals say nothing new.
    bool _readyReported = false;
    double _videoStartTime = 0;
    pf::Ref<pf::Timer> _bufferProgressTimer;
    double _computedReadyToPlayTime = -1;
    bool _computedReadyToPlayTimeReady = false;
};
