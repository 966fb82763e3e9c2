#pragma once

#include "media/engine/KRXVideoCacheManagerDelegate.h"
#include "media/model/GXChapter.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXTransportDataProvider.h"
#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

class GXMediaAsset;
class KRXDataItem;
class PFPlayerItem;
class PFPlayerLayer;
class PFQueuePlayer;

// Posted by the cache, object: its notificationSender(). An item's player is ready, caching has
// ended, and the set of cached items or their states changed.
inline constexpr const char* KRXVideoCacheManagerItemPrepared = "KRXVideoCacheManagerItemPrepared";
inline constexpr const char* KRXVideoCacheManagerCachingStopped = "KRXVideoCacheManagerCachingStopped";
inline constexpr const char* KRXVideoCacheManagerCachedItemsStatedChanged = "KRXVideoCacheManagerCachedItemsStatedChanged";

// The video cache with its pre-buffering player, as the system player asks it. Until the cache
// itself exists this answers that nothing is loading and that no asset has cache options; the
// cache (and tests) install their own with setShared(). Main thread.
// As a transport data provider it shows the download of the item it caches; the idle cache
// answers as a player that plays nothing.
class KRXVideoCacheManager : public GXTransportDataProvider {
public:
    KRXVideoCacheManager();
    virtual ~KRXVideoCacheManager();

    // The object of the cache's notifications.
    const pf::Object* notificationSender() const { return _sender.get(); }

    virtual bool isItemLoading(const KRXDataItem* item) const;
    virtual bool isAssetLoading(const GXMediaAsset* asset) const;
    virtual bool isItemReadyToPlay(const KRXDataItem* item) const;
    // What the playback screen waits on while a rental downloads. The idle cache caches nothing:
    // no item, no start time, no estimate (negative), and starting or stopping does nothing.
    virtual pf::IRef<KRXVideoCacheManagerDelegate> delegate() const;
    virtual void setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate> delegate);
    virtual pf::Ref<KRXDataItem> currentlyCachingItem() const;
    virtual double videoStartTime() const;
    virtual double secondsUntilItemWillBeReadyToPlay(const KRXDataItem* item) const;
    virtual void startCachingItemWithElapsedTime(const pf::Ref<KRXDataItem>& item, double elapsedTime);
    virtual pf::Ref<PFQueuePlayer> currentPlayer() const;
    virtual pf::Ref<PFPlayerItem> currentPlayerItem() const;
    virtual pf::Ref<PFPlayerLayer> currentPlayerLayer() const;
    double elapsedTime() const override;
    // Ends pre-buffering and hands the player over.
    virtual void stopCaching();
    // URL-asset creation options that place the asset's media in the cache, or null.
    virtual pf::Value cacheInfoForAsset(const GXMediaAsset* asset) const;
    // Remembers the cache key under the asset's identifier; nothing for a missing key or
    // identifier.
    virtual void saveCacheKeyForAsset(const std::optional<std::string>& key, const GXMediaAsset* asset);

    // The installed cache, or one that answers as above. Not owned.
    static KRXVideoCacheManager* sharedInstance();
    static void setShared(KRXVideoCacheManager* cache);

    // GXTransportDataProvider
    int32_t playerState() const override { return 0; }
    double duration() const override { return 0; }
    bool supportsBufferedRange() const override { return false; }
    GXTimeRange bufferedRange() const override { return {}; }
    bool bufferedRangeIsSubset() const override { return false; }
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
    pf::Ref<pf::Object> _sender;
};
