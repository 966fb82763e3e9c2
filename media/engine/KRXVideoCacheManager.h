#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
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
    virtual ~KRXVideoCacheManager() = default;

    virtual bool isItemLoading(const KRXDataItem*) const { return false; }
    virtual bool isAssetLoading(const GXMediaAsset*) const { return false; }
    virtual bool isItemReadyToPlay(const KRXDataItem*) const { return false; }
    virtual pf::Ref<PFQueuePlayer> currentPlayer() const { return nullptr; }
    virtual pf::Ref<PFPlayerItem> currentPlayerItem() const { return nullptr; }
    virtual pf::Ref<PFPlayerLayer> currentPlayerLayer() const { return nullptr; }
    virtual double elapsedTime() const { return 0; }
    // Ends pre-buffering and hands the player over.
    virtual void stopCaching() {}
    // URL-asset creation options that place the asset's media in the cache, or null.
    virtual pf::Value cacheInfoForAsset(const GXMediaAsset*) const { return pf::Value(); }
    // Remembers the cache key under the asset's identifier; nothing for a missing key or
    // identifier.
    virtual void saveCacheKeyForAsset(const std::optional<std::string>&, const GXMediaAsset*) {}

    // The installed cache, or one that answers as above. Not owned.
    static KRXVideoCacheManager* sharedInstance() {
        static KRXVideoCacheManager idle;
        KRXVideoCacheManager* installed = sharedSlot().load(std::memory_order_acquire);
        return installed ? installed : &idle;
    }
    static void setShared(KRXVideoCacheManager* cache) { sharedSlot().store(cache, std::memory_order_release); }

private:
    static std::atomic<KRXVideoCacheManager*>& sharedSlot() {
        static std::atomic<KRXVideoCacheManager*> slot{nullptr};
        return slot;
    }
};
