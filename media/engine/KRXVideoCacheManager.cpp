#include "media/engine/KRXVideoCacheManager.h"

#include "platform/services/KRXDataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"
#include "platform/media/PFQueuePlayer.h"

#include <atomic>

namespace {

std::atomic<KRXVideoCacheManager*>& sharedSlot() {
    static std::atomic<KRXVideoCacheManager*> slot{nullptr};
    return slot;
}

}  // namespace

KRXVideoCacheManager::KRXVideoCacheManager() : _sender(pf::make<pf::Object>()) {}

KRXVideoCacheManager::~KRXVideoCacheManager() = default;

bool KRXVideoCacheManager::isItemLoading(const KRXDataItem*) const { return false; }
bool KRXVideoCacheManager::isAssetLoading(const GXMediaAsset*) const { return false; }
bool KRXVideoCacheManager::isItemReadyToPlay(const KRXDataItem*) const { return false; }
pf::IRef<KRXVideoCacheManagerDelegate> KRXVideoCacheManager::delegate() const { return nullptr; }
void KRXVideoCacheManager::setDelegate(pf::IWeak<KRXVideoCacheManagerDelegate>) {}
pf::Ref<KRXDataItem> KRXVideoCacheManager::currentlyCachingItem() const { return nullptr; }
double KRXVideoCacheManager::videoStartTime() const { return 0; }
double KRXVideoCacheManager::secondsUntilItemWillBeReadyToPlay(const KRXDataItem*) const { return -1; }
void KRXVideoCacheManager::startCachingItemWithElapsedTime(const pf::Ref<KRXDataItem>&, double) {}
pf::Ref<PFQueuePlayer> KRXVideoCacheManager::currentPlayer() const { return nullptr; }
pf::Ref<PFPlayerItem> KRXVideoCacheManager::currentPlayerItem() const { return nullptr; }
pf::Ref<PFPlayerLayer> KRXVideoCacheManager::currentPlayerLayer() const { return nullptr; }
double KRXVideoCacheManager::elapsedTime() const { return 0; }
void KRXVideoCacheManager::stopCaching() {}
pf::Value KRXVideoCacheManager::cacheInfoForAsset(const GXMediaAsset*) const { return pf::Value(); }
void KRXVideoCacheManager::saveCacheKeyForAsset(const std::optional<std::string>&, const GXMediaAsset*) {}

KRXVideoCacheManager* KRXVideoCacheManager::sharedInstance() {
    static KRXVideoCacheManager idle;
    KRXVideoCacheManager* installed = sharedSlot().load(std::memory_order_acquire);
    return installed ? installed : &idle;
}

void KRXVideoCacheManager::setShared(KRXVideoCacheManager* cache) { sharedSlot().store(cache, std::memory_order_release); }
