#include "system/screensaver/KRXScreenSaverCachedPhotos.h"

#include "system/screensaver/KRXScreenSaverManager.h"

pf::Value KRXScreenSaverCachedPhotos::screenSaverMetadata() { return KRXScreenSaverManager::screenSaverMetadata(); }

bool KRXScreenSaverCachedPhotos::screenSaverRequiresPrefetch() {
    return KRXScreenSaverManager::sharedInstance()->screenSaverRequiresPrefetch();
}

void KRXScreenSaverCachedPhotos::installShared() {
    // Lives for the process, as the manager it asks.
    static auto* photos = new KRXScreenSaverCachedPhotos;
    setShared(photos);
}
