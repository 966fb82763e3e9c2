/*
 * Answers the shared-library photo clients by forwarding each question to the screen-saver manager
 * or the archiver, and keeps no state of its own.
 */
#include "system/screensaver/KRXScreenSaverCachedPhotos.h"

#include "platform/services/KRXDataServer.h"
#include "system/screensaver/KRXScreenSaverArchiver.h"
#include "system/screensaver/KRXScreenSaverManager.h"

pf::Value KRXScreenSaverCachedPhotos::screenSaverMetadata() { return KRXScreenSaverManager::screenSaverMetadata(); }

bool KRXScreenSaverCachedPhotos::screenSaverRequiresPrefetch() {
    return KRXScreenSaverManager::sharedInstance()->screenSaverRequiresPrefetch();
}

pf::Ref<KRXDataServer> KRXScreenSaverCachedPhotos::screenSaverServerFromArchive(const pf::Value& archive) {
    return KRXScreenSaverArchiver::screenSaverServerFromArchive(archive);
}

pf::Value KRXScreenSaverCachedPhotos::screenSaverCollectionIDFromArchive(const pf::Value& archive) {
    return KRXScreenSaverArchiver::screenSaverCollectionIDFromArchive(archive);
}

void KRXScreenSaverCachedPhotos::installShared() {
    // Lives for the process, as the manager it asks.
    static auto* photos = new KRXScreenSaverCachedPhotos;
    // The function-local static is built on the first call, so a repeated call registers the same
    // object again instead of a second one.
    setShared(photos);
}
