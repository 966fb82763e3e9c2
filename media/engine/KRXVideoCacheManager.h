#pragma once

#include "media/engine/KRXVideoCacheManagerDelegate.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

class GXMediaAsset;
class KRXDataItem;
class PFPlayerItem;
class PFPlayerLayer;
class PFQueuePlayer;

// The video cache with its pre-buffering player, as the system player asks it. Until the cache
// itself exists this answers that nothing is loading and that no asset has cache options; the
// cache (and tests) install their own with setShared(). Main thread.
class KRXVideoCacheManager {
public:
    virtual ~KRXVideoCacheManager();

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
    virtual double elapsedTime() const;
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
};
