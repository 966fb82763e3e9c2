#include "shell/services/KRXVideoCacheManagerService.h"

#include "media/engine/KRXVideoCacheManager.h"
#include "platform/services/KRXDiskSpaceUtility.h"

void KRXVideoCacheManagerService::setupCacheRepositories() { _cache.setupCacheRepositories(); }

uint64_t KRXVideoCacheManagerService::mainRepositoryRequestedSize() {
    return KRXDiskSpaceUtility::primaryStreamedMediaRepositorySize();
}

uint64_t KRXVideoCacheManagerService::secondaryRepositoryRequestedSize() {
    return KRXDiskSpaceUtility::shortContentStreamedMediaRepositorySize();
}

std::string KRXVideoCacheManagerService::configurationInfo() { return _cache.configurationInfo(); }

void KRXVideoCacheManagerService::installShared() {
    // Never destroyed: the system player and the screens ask the cache until the program ends,
    // and observers outlive nothing they observe.
    auto* cache = new KRXVideoCacheManager();
    KRXVideoCacheManager::setShared(cache);
    static KRXVideoCacheManagerService service(*cache);
    KRXVideoCacheManagerInterface::setShared(&service);
}
